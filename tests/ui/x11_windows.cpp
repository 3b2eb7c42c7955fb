// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/ui/x11_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>

namespace lumenkeep::test {
namespace {

// Talks to the X server to find, close and measure windows. FindWindow walks the window tree from
// the root and returns an id that the caller hands to RequestClose, IconSizes or WindowRect. They
// share the one connection opened by the constructor, held as void* so that the header needs no
// Xlib types; AsDisplay casts it back. Connected() must be true before they are called.
Display* AsDisplay(void* d) { return static_cast<Display*>(d); }

// The title as the window manager shows it: _NET_WM_NAME in UTF-8, else the
// older WM_NAME.
std::string WindowName(Display* display, Window window) {
  std::string result;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The length is in 32-bit units, so 1024 reads up to 4096 bytes of title. A property of another
  // type yields no text here, and the older name is tried.
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024, False,
                         XInternAtom(display, "UTF8_STRING", False), &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr) {
    result.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
    if (!result.empty()) return result;
  }
  char* name = nullptr;
  if (XFetchName(display, window, &name) && name != nullptr) {
    result = name;
    XFree(name);
  }
  return result;
}

// Searches depth first and stops at the first match. Going below the root's children matters
// because window managers often place a program's window inside a frame of their own. A window
// with the right title that is not viewable does not end the search.
Window FindMapped(Display* display, Window window, const std::string& title) {
  if (WindowName(display, window) == title) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable) return window;
  }
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && found == 0; ++i) found = FindMapped(display, children[i], title);
    if (children) XFree(children);
  }
  return found;
}

}  // namespace

X11Session::X11Session() : display_(XOpenDisplay(nullptr)) {}

X11Session::~X11Session() {
  if (display_) XCloseDisplay(AsDisplay(display_));
}

unsigned long X11Session::FindWindow(const std::string& title) {
  Display* display = AsDisplay(display_);
  return FindMapped(display, DefaultRootWindow(display), title);
}

void X11Session::RequestClose(unsigned long window) {
  Display* display = AsDisplay(display_);
  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // An empty event mask sends the event to the client that created the window, which then decides
  // itself how to answer.
  XSendEvent(display, window, False, NoEventMask, &event);
  // XSendEvent only queues the request; without the flush it could stay in the output buffer.
  XFlush(display);
}

std::vector<std::pair<int, int>> X11Session::IconSizes(unsigned long window) {
  Display* display = AsDisplay(display_);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  std::vector<std::pair<int, int>> sizes;
  const int status = XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), 0, 1L << 24,
                                        False, XA_CARDINAL, &type, &format, &count, &remaining, &data);
  if (status != Success || data == nullptr) return sizes;
  if (type == XA_CARDINAL && format == 32) {
    // Format-32 properties arrive as longs: width, height, then the pixels.
    const long* values = reinterpret_cast<const long*>(data);
    // A 16 by 16 icon fills 2 + 256 = 258 values, so the next header is at index 258. A width or
    // height of zero or less ends the walk.
    for (unsigned long i = 0; i + 2 <= count;) {
      const long width = values[i], height = values[i + 1];
      if (width <= 0 || height <= 0) break;
      sizes.emplace_back(static_cast<int>(width), static_cast<int>(height));
      i += 2 + static_cast<unsigned long>(width * height);
    }
  }
  XFree(data);
  return sizes;
}

X11Session::Rect X11Session::WindowRect(unsigned long window) {
  Display* display = AsDisplay(display_);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return {0, 0, 0, 0};
  int x = 0, y = 0;
  Window child;
  // The position in attributes is relative to the parent, which may be a window manager's frame,
  // so the window's own origin is translated to root coordinates instead.
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  return {x, y, attributes.width, attributes.height};
}

X11Session::Rect X11Session::ScreenRect() {
  Display* display = AsDisplay(display_);
  return {0, 0, DisplayWidth(display, DefaultScreen(display)), DisplayHeight(display, DefaultScreen(display))};
}

}  // namespace lumenkeep::test
