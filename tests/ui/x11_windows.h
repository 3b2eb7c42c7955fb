// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Finding and closing a top-level window of another process, through Xlib.
// Kept apart because Xlib's macros clash with other headers.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace lumenkeep::test {

class X11Session {
 public:
  X11Session();  // connects to $DISPLAY
  ~X11Session();
  X11Session(const X11Session&) = delete;
  X11Session& operator=(const X11Session&) = delete;

  bool Connected() const { return display_ != nullptr; }
  // A mapped window with exactly this title, or 0.
  unsigned long FindWindow(const std::string& title);
  // Asks the window to close, as a window manager's close box does.
  void RequestClose(unsigned long window);
  // Width and height of each icon the window offers the window manager
  // (_NET_WM_ICON), in the order given.
  std::vector<std::pair<int, int>> IconSizes(unsigned long window);

  struct Rect {
    int x, y, width, height;
  };
  // Where a window's content lies on the screen, and the screen's size.
  Rect WindowRect(unsigned long window);
  Rect ScreenRect();

 private:
  void* display_;
};

}  // namespace lumenkeep::test
