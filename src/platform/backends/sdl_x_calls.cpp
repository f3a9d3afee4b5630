// The few Xlib calls the window makes itself, loaded from the X library through SDL.
#include "platform/backends/sdl_x_calls.h"

#include <array>
#include <cstdio>
#include <memory>
#include <type_traits>
#include <utility>

// The X window system's types for the few calls made to it; its header defines Status as a
// word, which the game's own names use.
#include <SDL_syswm.h>
#undef Status

namespace {

// The names of the core protocol's errors, by their codes (1 to 17).
constexpr std::array<const char*, 18> kErrorNames = {
    "error 0",   "BadRequest", "BadValue",  "BadWindow", "BadPixmap", "BadAtom",
    "BadCursor", "BadFont",    "BadMatch",  "BadDrawable", "BadAccess", "BadAlloc",
    "BadColor",  "BadGC",      "BadIDChoice", "BadName", "BadLength", "BadImplementation"};

// An X error (a request on a window that has gone, say) is named and passed by: Xlib's own
// handler would end the game on the spot, with the player's entry unsaved.
int NameXError(Display*, XErrorEvent* error) {
  const char* name = error->error_code < kErrorNames.size() ? kErrorNames[error->error_code]
                                                            : "an extension's error";
  std::fprintf(stderr, "pathloom: X error %s (code %d) of request %d.%d; going on\n", name,
               error->error_code, error->request_code, error->minor_code);
  return 0;
}

// The display's connection is lost: Xlib's own handler would print its line and end the game
// at once. The exit handler below notes it instead, and the game ends its own way.
int PassLostDisplay(Display*) { return 0; }

}  // namespace

// The Xlib functions, as Xlib declares them.
struct XWindowCalls::Calls {
  Atom (*InternAtom)(Display*, const char*, Bool);
  int (*GetProperty)(Display*, ::Window, Atom, long, long, Bool, Atom, Atom*, int*,
                     unsigned long*, unsigned long*, unsigned char**);
  int (*Free)(void*);
  int (*GetGeometry)(Display*, Drawable, ::Window*, int*, int*, unsigned*, unsigned*,
                     unsigned*, unsigned*);
  XErrorHandler (*SetErrorHandler)(XErrorHandler);
  XIOErrorHandler (*SetIOErrorHandler)(XIOErrorHandler);
  void (*SetIOErrorExitHandler)(Display*, XIOErrorExitHandler, void*);
};

namespace {

// The window's X display and X window now; none when it is not on X.
std::pair<Display*, ::Window> XWindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return {nullptr, 0};
  }
  return {info.info.x11.display, info.info.x11.window};
}

}  // namespace

XWindowCalls::XWindowCalls(SDL_Window* window) : window_(window) {
  const auto [display, xWindow] = XWindowOf(window);
  if (display == nullptr) return;
  library_ = SDL_LoadObject("libX11.so.6");
  if (library_ == nullptr) return;
  auto calls = std::make_unique<Calls>();
  const auto load = [this](auto& function, const char* name) {
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
        SDL_LoadFunction(library_, name));
    return function != nullptr;
  };
  if (!load(calls->InternAtom, "XInternAtom") ||
      !load(calls->GetProperty, "XGetWindowProperty") || !load(calls->Free, "XFree") ||
      !load(calls->GetGeometry, "XGetGeometry") ||
      !load(calls->SetErrorHandler, "XSetErrorHandler") ||
      !load(calls->SetIOErrorHandler, "XSetIOErrorHandler")) {
    return;
  }
  // An X library older than 1.7 cannot go on after a lost display: it ends the game itself.
  const bool survivesLoss = load(calls->SetIOErrorExitHandler, "XSetIOErrorExitHandler");
  calls_ = std::move(calls);
  calls_->SetErrorHandler(NameXError);
  if (!survivesLoss) return;
  display_ = display;
  calls_->SetIOErrorHandler(PassLostDisplay);
  calls_->SetIOErrorExitHandler(
      display,
      [](Display*, void* calls) {
        XWindowCalls& self = *static_cast<XWindowCalls*>(calls);
        if (!self.displayLost_) {
          std::fputs("pathloom: the connection to the display was lost\n", stderr);
        }
        self.displayLost_ = true;
        // Inside SDL's destroying of the window: back out of SDL and Xlib (C code, which holds
        // nothing to destroy), as Xlib would otherwise wait for the lost display for ever.
        if (self.closing_ != nullptr) std::longjmp(*self.closing_, 1);
      },
      this);
}

XWindowCalls::~XWindowCalls() {
  // The display outlives these calls (SDL closes it later): what it may still lose is noted
  // nowhere, as the game is ending.
  if (display_ != nullptr) calls_->SetIOErrorExitHandler(static_cast<Display*>(display_),
                                                     [](Display*, void*) {}, nullptr);
  if (library_ != nullptr) SDL_UnloadObject(library_);
}

bool XWindowCalls::DestroyWindow() {
  if (displayLost_) return true;
  // Without the exit handler (an X library older than 1.7) a lost display ends the game in
  // Xlib itself, so there is nothing to back out of.
  if (display_ == nullptr) {
    SDL_DestroyWindow(window_);
    return false;
  }
  std::jmp_buf closing;
  closing_ = &closing;
  if (setjmp(closing) == 0) SDL_DestroyWindow(window_);
  closing_ = nullptr;
  return displayLost_;
}

bool XWindowCalls::WithoutWindowManager() const {
  const auto [display, xWindow] = XWindowOf(window_);
  if (calls_ == nullptr || display == nullptr || displayLost_) return false;
  const Atom check = calls_->InternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const int status = calls_->GetProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                         XA_WINDOW, &type, &format, &count, &after, &data);
  if (data != nullptr) calls_->Free(data);
  return status != Success || count == 0;
}

std::optional<std::pair<int, int>> XWindowCalls::RealSize() const {
  const auto [display, xWindow] = XWindowOf(window_);
  if (calls_ == nullptr || display == nullptr || displayLost_) return std::nullopt;
  ::Window root = 0;
  int x = 0;
  int y = 0;
  unsigned width = 0;
  unsigned height = 0;
  unsigned border = 0;
  unsigned depth = 0;
  if (calls_->GetGeometry(display, xWindow, &root, &x, &y, &width, &height, &border, &depth) ==
      0) {
    return std::nullopt;
  }
  return std::pair{static_cast<int>(width), static_cast<int>(height)};
}
