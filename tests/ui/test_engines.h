// Engines for window tests: the real engine with a sealed cost cheap enough
// for a test, and engines whose commands wait at a gate until the test opens
// it, so that a test can look at the window while a command runs.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "engine/formats/impexp.h"
#include "ui/engine_command.h"

namespace lumenkeep::test {

// The program's engines, but for the sealed format's cost: one pass over
// 8 KiB. Default-format carriers are the real ones; sealed carriers open only
// with these engines.
ui::EngineMaker CheapEngines();

// Where held-back commands wait. A command still held after ten seconds
// goes on by itself, so that a window that waits for its command where it
// should not fails its test instead of hanging it.
class CommandGate {
 public:
  // Lets every command through, now and later.
  void Open();
  // Whether a command has arrived and waits.
  bool Reached() const;
  // Whether a command went on by itself.
  bool GaveUp() const;

  // On the worker thread: waits until the gate is open.
  void Pass();

 private:
  mutable std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
  bool reached_ = false;
  bool gaveUp_ = false;
};

// `engines` whose Embed and Extract wait at `gate` first. Their other
// operations, which the window calls on its own thread, do not wait.
ui::EngineMaker HeldEngines(std::shared_ptr<CommandGate> gate, ui::EngineMaker engines);

}  // namespace lumenkeep::test
