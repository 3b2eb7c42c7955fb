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

namespace lumenkeep {
namespace {

// A slot goes Free -> Filling -> Armed -> Free while its owner uses it. A
// handler takes an armed slot to Removing and never gives it back: the
// program is ending, and the path must not change under the handler.
enum SlotState : int { kFree, kFilling, kArmed, kRemoving };

struct Slot {
  std::atomic<int> state{kFree};
  char path[PATH_MAX];
};

// A save names at most two files at once; a few saves may run side by side.
constexpr int kSlotCount = 16;
Slot g_slots[kSlotCount];

std::atomic<int> g_holdDepth{0};
std::atomic<int> g_heldSignal{0};
std::atomic<void (*)()> g_programCleanup{nullptr};

constexpr int kInterruptions[] = {SIGINT, SIGTERM, SIGHUP};

static_assert(std::atomic<int>::is_always_lock_free, "signal handlers need lock-free atomics");

void RemoveRegisteredFiles() {
  for (Slot& slot : g_slots) {
    int armed = kArmed;
    if (slot.state.compare_exchange_strong(armed, kRemoving)) ::unlink(slot.path);
  }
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

RemoveOnInterruption::RemoveOnInterruption(const std::string& path) {
  if (path.empty() || path.size() >= PATH_MAX) return;
  for (int i = 0; i < kSlotCount; ++i) {
    int free = kFree;
    if (!g_slots[i].state.compare_exchange_strong(free, kFilling)) continue;
    std::memcpy(g_slots[i].path, path.c_str(), path.size() + 1);
    g_slots[i].state.store(kArmed);
    slot_ = i;
    return;
  }
}

RemoveOnInterruption::~RemoveOnInterruption() { Forget(); }

RemoveOnInterruption::RemoveOnInterruption(RemoveOnInterruption&& other) noexcept : slot_(other.slot_) {
  other.slot_ = -1;
}

RemoveOnInterruption& RemoveOnInterruption::operator=(RemoveOnInterruption&& other) noexcept {
  if (this != &other) {
    Forget();
    slot_ = other.slot_;
    other.slot_ = -1;
  }
  return *this;
}

void RemoveOnInterruption::Forget() {
  if (slot_ < 0) return;
  int armed = kArmed;
  // Fails only when a handler is already removing the file: leave the slot to it.
  g_slots[slot_].state.compare_exchange_strong(armed, kFree);
  slot_ = -1;
}

HoldInterruptions::HoldInterruptions() { g_holdDepth.fetch_add(1); }

HoldInterruptions::~HoldInterruptions() {
  if (g_holdDepth.fetch_sub(1) != 1) return;
  if (const int signal = g_heldSignal.exchange(0)) ::raise(signal);
}

}  // namespace lumenkeep
