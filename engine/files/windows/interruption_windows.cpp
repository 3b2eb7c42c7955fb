// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Interruptions on Windows: Ctrl-C, Ctrl-Break and a closed console window.
// The system runs the handler on a thread of its own, so it may wait for a
// held stretch to end, and may call anything; the registry stays lock-free
// all the same, since the handler can come while a slot is being filled.
#include <windows.h>

#include <atomic>
#include <cstring>

#include "engine/files/interruption.h"
#include "engine/files/windows/win32_text.h"

namespace lumenkeep {
namespace {

// A slot goes Free -> Filling -> Armed -> Free while its owner uses it. A
// handler takes an armed slot to Removing and never gives it back.
enum SlotState : int { kFree, kFilling, kArmed, kRemoving };

// Long enough for any path a save writes beside a file; a longer one is
// not watched (the file is then left, as it would be after a kill).
constexpr std::size_t kPathRoom = 4096;

struct Slot {
  std::atomic<int> state{kFree};
  wchar_t path[kPathRoom];
};

constexpr int kSlotCount = 16;
Slot g_slots[kSlotCount];

std::atomic<int> g_holdDepth{0};
std::atomic<bool> g_interruptionWaiting{false};
std::atomic<bool> g_secondInterruption{false};
std::atomic<void (*)()> g_programCleanup{nullptr};

void RemoveRegisteredFiles() {
  for (Slot& slot : g_slots) {
    int armed = kArmed;
    // A file still open for writing here cannot be removed by name; it was
    // created to be deleted when its handle closes, which ending does.
    if (slot.state.compare_exchange_strong(armed, kRemoving)) ::DeleteFileW(slot.path);
  }
}

BOOL WINAPI OnControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  if (g_interruptionWaiting.exchange(true)) {
    g_secondInterruption.store(true);  // a second one: act now
  } else {
    // A held stretch ends first; the system gives a closing console a few
    // seconds, which the stretches held here never need.
    while (g_holdDepth.load() > 0 && !g_secondInterruption.load()) ::Sleep(5);
  }
  if (void (*cleanup)() = g_programCleanup.load()) cleanup();
  RemoveRegisteredFiles();
  // The exit status a console program ended by Ctrl-C has.
  ::ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace

void InstallInterruptionHandlers(void (*programCleanup)()) {
  g_programCleanup.store(programCleanup);
  ::SetConsoleCtrlHandler(OnControl, TRUE);
}

RemoveOnInterruption::RemoveOnInterruption(const std::string& path) {
  std::wstring wide;
  if (path.empty() || !Utf8ToUtf16(path, &wide) || wide.size() >= kPathRoom) return;
  for (int i = 0; i < kSlotCount; ++i) {
    int free = kFree;
    if (!g_slots[i].state.compare_exchange_strong(free, kFilling)) continue;
    std::memcpy(g_slots[i].path, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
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
  g_slots[slot_].state.compare_exchange_strong(armed, kFree);
  slot_ = -1;
}

HoldInterruptions::HoldInterruptions() { g_holdDepth.fetch_add(1); }

// The waiting handler sees the depth fall to zero and goes on by itself.
HoldInterruptions::~HoldInterruptions() { g_holdDepth.fetch_sub(1); }

}  // namespace lumenkeep
