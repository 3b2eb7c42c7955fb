// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The files an interruption removes, kept the same way by the handlers of
// both systems: in fixed-size slots changed only by atomic steps, so that a
// handler may walk them at any moment, even while a slot is being filled.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstring>
#include <string>

namespace lumenkeep::interruption {

// Paths of one system's characters (char; wchar_t on Windows), each shorter
// than kPathRoom. A longer one is not watched: the file is then left, as it
// would be after a kill.
template <typename Char, std::size_t kPathRoom>
class FileSlots {
 public:
  // Copies `path` into a free slot. Returns the slot, or -1 when the path is
  // empty or too long or every slot is taken.
  int Arm(const std::basic_string<Char>& path) {
    if (path.empty() || path.size() >= kPathRoom) return -1;
    for (int i = 0; i < kCount; ++i) {
      int free = kFree;
      if (!slots_[i].state.compare_exchange_strong(free, kFilling)) continue;
      std::memcpy(slots_[i].path, path.c_str(), (path.size() + 1) * sizeof(Char));
      slots_[i].state.store(kArmed);
      return i;
    }
    return -1;
  }

  // Gives an armed slot back. Fails only when a handler is already removing
  // the file: the slot is then left to it.
  void Disarm(int slot) {
    int armed = kArmed;
    slots_[slot].state.compare_exchange_strong(armed, kFree);
  }

  // For a handler: `remove(path)` for each armed slot, which is never given
  // back: the program is ending, and the path must not change meanwhile.
  template <typename Remove>
  void RemoveArmed(Remove remove) {
    for (Slot& slot : slots_) {
      int armed = kArmed;
      if (slot.state.compare_exchange_strong(armed, kRemoving)) remove(slot.path);
    }
  }

 private:
  // A slot goes Free -> Filling -> Armed -> Free while its owner uses it, and
  // Armed -> Removing when a handler takes it.
  enum SlotState : int { kFree, kFilling, kArmed, kRemoving };

  struct Slot {
    std::atomic<int> state{kFree};
    Char path[kPathRoom];
  };

  // A save names at most two files at once; a few saves may run side by side.
  static constexpr int kCount = 16;
  Slot slots_[kCount];
};

}  // namespace lumenkeep::interruption
