#include "ui/command_worker.h"

#include <utility>

#include <wx/event.h>

namespace lumenkeep::ui {

CommandWorker::CommandWorker(wxEvtHandler* window) : window_(window) {}

CommandWorker::~CommandWorker() { WaitForWork(); }

void CommandWorker::Start(std::function<void()> work, std::function<void()> finished) {
  wxASSERT(!running_);
  running_ = true;
  finished_ = std::move(finished);
  thread_ = std::thread([this, work = std::move(work)] {
    work();
    // Queued on the window, which the worker's owner destroys only after
    // joining this thread: a window gone by then takes the call with it.
    window_->CallAfter([this] { Finish(); });
  });
}

void CommandWorker::WaitForWork() {
  if (thread_.joinable()) thread_.join();
}

void CommandWorker::Finish() {
  // The thread has posted this as its last act; joining it takes no time.
  WaitForWork();
  if (!running_) return;
  running_ = false;
  const std::function<void()> finished = std::move(finished_);
  finished_ = nullptr;
  finished();
}

}  // namespace lumenkeep::ui
