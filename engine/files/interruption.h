// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What a program ended by Ctrl-C, a kill or a closed terminal must still
// undo: temporary files that have a name on disk. The engine registers them
// while they exist; the programs decide whether to handle those signals at
// all, by installing the handlers below once at start-up.
//
// Everything the handlers touch is fixed-size and lock-free, so they may run
// at any moment, on any thread, while the registry is being changed.
#pragma once

#include <string>
#include <utility>

namespace lumenkeep {

// For programs. Installs handlers for SIGINT, SIGTERM and SIGHUP (each one
// that is not ignored when the program starts, so `nohup` and background jobs
// keep their behaviour). On such a signal the handler calls `programCleanup`
// (the program's own undo, such as restoring the terminal; it must be
// async-signal-safe and may be null), removes every registered file, and ends
// the program as the signal would have ended it. On Windows a console control
// handler does the same for Ctrl-C, Ctrl-Break and a closed console, and ends
// the process with STATUS_CONTROL_C_EXIT.
//
// The programs call this at start-up, before the first save, through the
// engine's interface (HandleInterruptions).
void InstallInterruptionHandlers(void (*programCleanup)());

// The file at `path` is removed if the program is interrupted while this
// object lives. Destroying it only forgets the file.
class RemoveOnInterruption {
 public:
  RemoveOnInterruption() = default;
  explicit RemoveOnInterruption(const std::string& path);
  ~RemoveOnInterruption() { Forget(); }
  RemoveOnInterruption(RemoveOnInterruption&& other) noexcept : slot_(std::exchange(other.slot_, -1)) {}
  RemoveOnInterruption& operator=(RemoveOnInterruption&& other) noexcept {
    if (this != &other) {
      Forget();
      slot_ = std::exchange(other.slot_, -1);
    }
    return *this;
  }
  RemoveOnInterruption(const RemoveOnInterruption&) = delete;
  RemoveOnInterruption& operator=(const RemoveOnInterruption&) = delete;

  // Stops watching the file now.
  void Forget();

 private:
  int slot_ = -1;
};

// While one of these lives, an interruption waits: it takes effect when the
// last one ends. For stretches that must not be cut short, such as copying a
// picture over itself. A second interruption during the wait does not wait.
class HoldInterruptions {
 public:
  HoldInterruptions();
  ~HoldInterruptions();
  HoldInterruptions(const HoldInterruptions&) = delete;
  HoldInterruptions& operator=(const HoldInterruptions&) = delete;
};

}  // namespace lumenkeep
