// The few Xlib calls the window makes itself, taken from the X library SDL has loaded.
#pragma once

#include <SDL.h>

#include <csetjmp>
#include <memory>
#include <optional>
#include <utility>

// Whether a window manager runs, the size the X window really has, and the X errors and a lost
// display connection, which the game survives: an X error is named and passed by, and a lost
// display is noted for the back end to end the game its normal way.
class XWindowCalls {
 public:
  // Takes the calls for the window when it is on X, and installs the error handlers on its
  // display; otherwise every answer is "unknown" and the display is never lost.
  explicit XWindowCalls(SDL_Window* window);
  ~XWindowCalls();
  XWindowCalls(const XWindowCalls&) = delete;
  XWindowCalls& operator=(const XWindowCalls&) = delete;

  // Whether this is an X window and no window manager of the desktop conventions runs, so that
  // nobody would act on a fullscreen request.
  bool WithoutWindowManager() const;
  // The X window's size in pixels, when it is an X window. The X window is looked up each
  // time: SDL may replace it (a texture framebuffer makes a new one for its renderer).
  std::optional<std::pair<int, int>> RealSize() const;
  // Whether the connection to the display has been lost (the X server ended).
  bool DisplayLost() const { return displayLost_; }
  // Destroys the window with SDL, unless the display is lost: SDL waits for the display to
  // say the window is hidden, and once the connection is gone Xlib's wait for that never ends
  // (it spins on a core). A loss found before or during SDL's work leaves the window as it is,
  // only forgotten. Returns whether the display is lost.
  bool DestroyWindow();

 private:
  struct Calls;  // the Xlib functions, as Xlib declares them
  SDL_Window* window_;
  void* library_ = nullptr;  // the X library, loaded once more while the calls are kept
  std::unique_ptr<const Calls> calls_;  // all of them found, on an X window; else none
  void* display_ = nullptr;  // the X display the handlers were installed on
  bool displayLost_ = false;
  std::jmp_buf* closing_ = nullptr;  // where a loss found while SDL destroys the window goes on
};
