// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/files/interruption.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

#include "engine/files/interruption_slots.h"

namespace lumenkeep {
namespace {

interruption::FileSlots<char, PATH_MAX> g_files;

std::atomic<int> g_holdDepth{0};
std::atomic<int> g_heldSignal{0};
std::atomic<void (*)()> g_programCleanup{nullptr};

constexpr int kInterruptions[] = {SIGINT, SIGTERM, SIGHUP};

static_assert(std::atomic<int>::is_always_lock_free, "signal handlers need lock-free atomics");

void RemoveRegisteredFiles() {
  g_files.RemoveArmed([](const char* path) { ::unlink(path); });
}

// The signal is blocked while its handler runs; raised again with the default
// action, it ends the program as soon as the handler returns, and the parent
// sees the real cause (a shell prints nothing and stops a script on Ctrl-C).
void EndLikeTheSignal(int signal) {
  struct sigaction byDefault;
  std::memset(&byDefault, 0, sizeof byDefault);
  byDefault.sa_handler = SIG_DFL;
  ::sigemptyset(&byDefault.sa_mask);
  ::sigaction(signal, &byDefault, nullptr);
  ::raise(signal);
}

// True when the signal was left for the holder to raise again.
bool LeaveToHolder(int signal) {
  if (g_holdDepth.load() == 0) return false;
  int none = 0;
  if (!g_heldSignal.compare_exchange_strong(none, signal)) return false;  // a second one: act now
  if (g_holdDepth.load() > 0) return true;
  // The hold ended meanwhile. Whoever takes the signal back acts on it.
  int mine = signal;
  return !g_heldSignal.compare_exchange_strong(mine, 0);
}

void OnInterruption(int signal) {
  const int savedErrno = errno;
  if (!LeaveToHolder(signal)) {
    if (void (*cleanup)() = g_programCleanup.load()) cleanup();
    RemoveRegisteredFiles();
    EndLikeTheSignal(signal);
  }
  errno = savedErrno;
}

}  // namespace

void InstallInterruptionHandlers(void (*programCleanup)()) {
  g_programCleanup.store(programCleanup);
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnInterruption;
  ::sigemptyset(&action.sa_mask);
  for (int signal : kInterruptions) ::sigaddset(&action.sa_mask, signal);
  // A held interruption lets the program go on; its reads and writes resume.
  action.sa_flags = SA_RESTART;
  for (int signal : kInterruptions) {
    struct sigaction current;
    if (::sigaction(signal, nullptr, &current) != 0) continue;
    if (current.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
}

RemoveOnInterruption::RemoveOnInterruption(const std::string& path) : slot_(g_files.Arm(path)) {}

void RemoveOnInterruption::Forget() {
  if (slot_ < 0) return;
  g_files.Disarm(slot_);
  slot_ = -1;
}

HoldInterruptions::HoldInterruptions() { g_holdDepth.fetch_add(1); }

HoldInterruptions::~HoldInterruptions() {
  if (g_holdDepth.fetch_sub(1) != 1) return;
  if (const int signal = g_heldSignal.exchange(0)) ::raise(signal);
}

}  // namespace lumenkeep
