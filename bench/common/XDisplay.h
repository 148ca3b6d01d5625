#pragma once
// The real window on the X display, as the benchmarks drive it: found by its
// process, given keys and clicks through XTEST (to the window they are the
// keyboard's and the mouse's), asked for a _NET_WM_PING, and read back as
// pixels. Also the waits and the machine's load the benchmarks print.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/WaitFor.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit,
                      std::chrono::microseconds step = std::chrono::microseconds(200)) {
  return WaitFor(done, limit, [step] { std::this_thread::sleep_for(step); });
}

inline std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  in >> a >> b >> c;
  return a + " " + b + " " + c;
}

class XSession {
 public:
  XSession() : dpy_(XOpenDisplay(nullptr)) {
    if (!dpy_) return;
    root_ = DefaultRootWindow(dpy_);
    protocols_ = XInternAtom(dpy_, "WM_PROTOCOLS", False);
    ping_ = XInternAtom(dpy_, "_NET_WM_PING", False);
    pidAtom_ = XInternAtom(dpy_, "_NET_WM_PID", False);
    // A window answers a ping at the root (Qt's answer goes to those who
    // watch the root's structure, other toolkits' to its children's).
    XSelectInput(dpy_, root_, StructureNotifyMask | SubstructureNotifyMask);
  }
  ~XSession() {
    if (dpy_) XCloseDisplay(dpy_);
  }
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;
  bool Open() const { return dpy_ != nullptr; }

  // The largest viewable top-level window of the process, or 0.
  Window WindowOf(pid_t pid) {
    Window found = 0;
    long bestArea = 0;
    Window rootReturn, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy_, root_, &rootReturn, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes attr;
      if (!XGetWindowAttributes(dpy_, children[i], &attr) || attr.map_state != IsViewable) continue;
      if (PidOf(children[i]) != pid) continue;
      const long area = static_cast<long>(attr.width) * attr.height;
      if (area > bestArea) bestArea = area, found = children[i];
    }
    if (children) XFree(children);
    return found;
  }

  void Focus(Window w) {
    XSetInputFocus(dpy_, w, RevertToPointerRoot, CurrentTime);
    XSync(dpy_, False);
  }

  // A key with a modifier held (0 for none), e.g. PressKey(XK_Control_L, XK_i).
  void PressKey(KeySym modifier, KeySym key) {
    const KeyCode mod = modifier ? XKeysymToKeycode(dpy_, modifier) : 0, code = XKeysymToKeycode(dpy_, key);
    if (mod) XTestFakeKeyEvent(dpy_, mod, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
    if (mod) XTestFakeKeyEvent(dpy_, mod, False, CurrentTime);
    XFlush(dpy_);
  }

  // A left click at a point of the window.
  void Click(Window w, int x, int y) {
    Window child;
    int rx = 0, ry = 0;
    XTranslateCoordinates(dpy_, w, root_, x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(dpy_, -1, rx, ry, CurrentTime);
    XTestFakeButtonEvent(dpy_, 1, True, CurrentTime);
    XTestFakeButtonEvent(dpy_, 1, False, CurrentTime);
    XFlush(dpy_);
  }

  struct Size {
    int width = 0, height = 0;
  };
  Size SizeOf(Window w) {
    XWindowAttributes attr;
    if (!XGetWindowAttributes(dpy_, w, &attr)) return {};
    return {attr.width, attr.height};
  }

  // The pixels of a rectangle of the window, 0xRRGGBB each (empty when the
  // server cannot give them).
  std::vector<unsigned long> Pixels(Window w, int x, int y, int width, int height) {
    std::vector<unsigned long> out;
    XImage* image =
        XGetImage(dpy_, w, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) return out;
    out.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int j = 0; j < height; ++j)
      for (int i = 0; i < width; ++i) out.push_back(XGetPixel(image, i, j) & 0xffffff);
    XDestroyImage(image);
    return out;
  }

  // Sends a _NET_WM_PING and waits for its answer; false after `limit`.
  bool Ping(Window w, std::chrono::milliseconds limit) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = protocols_;
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(ping_);
    e.xclient.data.l[1] = ++stamp_;
    e.xclient.data.l[2] = static_cast<long>(w);
    XSendEvent(dpy_, w, False, NoEventMask, &e);
    XFlush(dpy_);
    const auto end = Clock::now() + limit;
    for (;;) {
      while (XPending(dpy_)) {
        XEvent got;
        XNextEvent(dpy_, &got);
        if (got.type == ClientMessage && got.xclient.window == root_ &&
            got.xclient.data.l[0] == static_cast<long>(ping_) && got.xclient.data.l[1] == stamp_)
          return true;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      if (left <= 0) return false;
      pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
      ::poll(&p, 1, static_cast<int>(std::min<long>(left, 100)));
    }
  }

 private:
  pid_t PidOf(Window w) {
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    pid_t pid = -1;
    if (XGetWindowProperty(dpy_, w, pidAtom_, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) ==
            Success &&
        data && items == 1 && format == 32)
      pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return pid;
  }

  Display* dpy_;
  Window root_ = 0;
  Atom protocols_ = 0, ping_ = 0, pidAtom_ = 0;
  long stamp_ = 0;
};

}  // namespace bench
