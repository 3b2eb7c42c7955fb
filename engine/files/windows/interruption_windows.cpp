// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Interruptions on Windows: Ctrl-C, Ctrl-Break and a closed console window.
// The system runs the handler on a thread of its own, so it may wait for a
// held stretch to end, and may call anything; the registry stays lock-free
// all the same, since the handler can come while a slot is being filled.
#include <windows.h>

#include <atomic>
#include <string>

#include "engine/files/interruption.h"
#include "engine/files/interruption_slots.h"
#include "engine/files/windows/win32_text.h"

namespace lumenkeep {
namespace {

// Long enough for any path a save writes beside a file.
interruption::FileSlots<wchar_t, 4096> g_files;

std::atomic<int> g_holdDepth{0};
std::atomic<bool> g_interruptionWaiting{false};
std::atomic<bool> g_secondInterruption{false};
std::atomic<void (*)()> g_programCleanup{nullptr};

void RemoveRegisteredFiles() {
  // A file still open for writing here cannot be removed by name; it was
  // created to be deleted when its handle closes, which ending does.
  g_files.RemoveArmed([](const wchar_t* path) { ::DeleteFileW(path); });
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
  if (Utf8ToUtf16(path, &wide)) slot_ = g_files.Arm(wide);
}

void RemoveOnInterruption::Forget() {
  if (slot_ < 0) return;
  g_files.Disarm(slot_);
  slot_ = -1;
}

HoldInterruptions::HoldInterruptions() { g_holdDepth.fetch_add(1); }

// The waiting handler sees the depth fall to zero and goes on by itself.
HoldInterruptions::~HoldInterruptions() { g_holdDepth.fetch_sub(1); }

}  // namespace lumenkeep
