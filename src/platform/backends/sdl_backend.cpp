// The window back end (SDL2): the only place in the program that talks to SDL.
#include "platform/backends/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <thread>

#include "platform/machine/fatal_error.h"
#include "platform/machine/rounding.h"
#include "platform/machine/screen_services.h"

// The X window system's types for the few calls made to it; its header defines Status as a
// word, which the game's own names use.
#include <SDL_syswm.h>
#undef Status

namespace {

// How long the events read from the display connection count as fresh.
constexpr double kLookInterval = 0.001;
// How long a retrace wait, which no key ends, may go without reading the display connection:
// keys wait in the connection meanwhile, and a window event is acted on this late at most.
constexpr double kRetraceWaitLookInterval = 0.05;
// How long an empty key poll of a loop that never looks at the clock sleeps at most.
constexpr double kKeyOnlyPollSleep = 60.0;

// The key texts of the game's keyboard: ENTER 13, ESC 27, BACKSPACE 8, TAB 9, and the
// extended keys as the byte 0 followed by the PC scan code.
std::string Extended(int scanCode) { return std::string(1, '\0') + static_cast<char>(scanCode); }

// Printable characters come from text input instead, so the keyboard layout is honoured.
std::string KeyText(const SDL_Keysym& key) {
  switch (key.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return "\r";
    case SDLK_ESCAPE: return "\x1b";
    case SDLK_BACKSPACE: return "\b";
    case SDLK_TAB: return "\t";
    case SDLK_UP: return Extended(72);
    case SDLK_DOWN: return Extended(80);
    case SDLK_LEFT: return Extended(75);
    case SDLK_RIGHT: return Extended(77);
    case SDLK_HOME: return Extended(71);
    case SDLK_END: return Extended(79);
    case SDLK_PAGEUP: return Extended(73);
    case SDLK_PAGEDOWN: return Extended(81);
    case SDLK_INSERT: return Extended(82);
    case SDLK_DELETE: return Extended(83);
    default: break;
  }
  if (key.sym >= SDLK_F1 && key.sym <= SDLK_F10) return Extended(59 + (key.sym - SDLK_F1));
  // With Num Lock off the keypad is a second set of cursor keys, as on a PC.
  if ((key.mod & KMOD_NUM) == 0) {
    switch (key.sym) {
      case SDLK_KP_8: return Extended(72);
      case SDLK_KP_2: return Extended(80);
      case SDLK_KP_4: return Extended(75);
      case SDLK_KP_6: return Extended(77);
      case SDLK_KP_7: return Extended(71);
      case SDLK_KP_1: return Extended(79);
      case SDLK_KP_9: return Extended(73);
      case SDLK_KP_3: return Extended(81);
      case SDLK_KP_0: return Extended(82);
      case SDLK_KP_PERIOD: return Extended(83);
      default: break;
    }
  }
  return "";
}

bool TogglesFullscreen(const SDL_Keysym& key) {
  const bool enter = key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER;
  return key.sym == SDLK_F11 || (enter && (key.mod & KMOD_ALT) != 0);
}

// How the game draws into a window surface: pixels of 32 bits with 8-bit red, green and blue,
// or of 15 or 16 bits, taken as they are; none for any other kind.
std::optional<PixelLayout> LayoutFor(const SDL_PixelFormat& format) {
  const bool whole = format.BytesPerPixel == 4 && format.Rloss == 0 && format.Gloss == 0 &&
                     format.Bloss == 0;
  const bool packed = format.BytesPerPixel == 2 && format.BitsPerPixel >= 15;
  if (!whole && !packed) return std::nullopt;
  return PixelLayout{format.Rshift, format.Gshift, format.Bshift, format.Amask,
                     format.BytesPerPixel, format.Rloss, format.Gloss, format.Bloss};
}

// The video drivers that show nothing: used only when SDL_VIDEODRIVER names them.
bool ShowsNothing(const std::string& driver) {
  return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

// Starts SDL's video: the driver SDL_VIDEODRIVER names, or else the first of the drivers that
// show something which finds a display. Without one it says so, naming what was tried, rather
// than running on invisibly. Returns the driver's name.
std::string StartVideo() {
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (asked != nullptr && *asked != '\0') {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      throw FatalError(std::string("cannot start the display: ") + SDL_GetError());
    }
    return SDL_GetCurrentVideoDriver();
  }
  std::string tried;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string driver = SDL_GetVideoDriver(i);
    if (ShowsNothing(driver)) continue;
    // libwayland, asked for a display without either, writes its own line to standard error
    // before the game could say there is none.
    if (driver == "wayland" && SDL_getenv("WAYLAND_DISPLAY") == nullptr &&
        SDL_getenv("XDG_RUNTIME_DIR") == nullptr) {
      tried += (tried.empty() ? "" : "; ") + driver + ": neither WAYLAND_DISPLAY nor XDG_RUNTIME_DIR is set";
      continue;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver.c_str());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return driver;
    tried += (tried.empty() ? "" : "; ") + driver + ": " + SDL_GetError();
  }
  throw FatalError("no display (tried " + (tried.empty() ? std::string("nothing") : tried) + ")");
}

// The few Xlib calls the window makes itself, taken from the X library SDL has loaded: whether
// a window manager runs, and the size the X window really has.
class XWindowCalls {
 public:
  // Takes the calls for the window when it is an X window; otherwise every answer is "unknown".
  explicit XWindowCalls(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
    library_ = SDL_LoadObject("libX11.so.6");
    if (library_ == nullptr) return;
    internAtom_ = reinterpret_cast<InternAtom>(SDL_LoadFunction(library_, "XInternAtom"));
    getProperty_ =
        reinterpret_cast<GetProperty>(SDL_LoadFunction(library_, "XGetWindowProperty"));
    free_ = reinterpret_cast<Free>(SDL_LoadFunction(library_, "XFree"));
    getGeometry_ = reinterpret_cast<GetGeometry>(SDL_LoadFunction(library_, "XGetGeometry"));
    if (internAtom_ == nullptr || getProperty_ == nullptr || free_ == nullptr ||
        getGeometry_ == nullptr) {
      return;
    }
    display_ = info.info.x11.display;
    window_ = info.info.x11.window;
  }
  ~XWindowCalls() {
    if (library_ != nullptr) SDL_UnloadObject(library_);
  }
  XWindowCalls(const XWindowCalls&) = delete;
  XWindowCalls& operator=(const XWindowCalls&) = delete;

  // Whether this is an X window and no window manager of the desktop conventions runs, so that
  // nobody would act on a fullscreen request.
  bool WithoutWindowManager() const {
    if (display_ == nullptr) return false;
    const Atom check = internAtom_(display_, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status = getProperty_(display_, DefaultRootWindow(display_), check, 0, 1, False,
                                    XA_WINDOW, &type, &format, &count, &after, &data);
    if (data != nullptr) free_(data);
    return status != Success || count == 0;
  }

  // The X window's size in pixels, when it is an X window.
  std::optional<std::pair<int, int>> RealSize() const {
    if (display_ == nullptr) return std::nullopt;
    ::Window root = 0;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    if (getGeometry_(display_, window_, &root, &x, &y, &width, &height, &border, &depth) == 0) {
      return std::nullopt;
    }
    return std::pair{static_cast<int>(width), static_cast<int>(height)};
  }

 private:
  // The Xlib functions, as Xlib declares them.
  using InternAtom = Atom (*)(Display*, const char*, Bool);
  using GetProperty = int (*)(Display*, ::Window, Atom, long, long, Bool, Atom, Atom*, int*,
                              unsigned long*, unsigned long*, unsigned char**);
  using Free = int (*)(void*);
  using GetGeometry = int (*)(Display*, Drawable, ::Window*, int*, int*, unsigned*,
                                 unsigned*, unsigned*, unsigned*);
  void* library_ = nullptr;  // the X library, loaded once more while the calls are kept
  InternAtom internAtom_ = nullptr;
  GetProperty getProperty_ = nullptr;
  Free free_ = nullptr;
  GetGeometry getGeometry_ = nullptr;
  Display* display_ = nullptr;  // the window's X display and X window, when all calls were found
  ::Window window_ = 0;
};

}  // namespace

struct SdlBackend::Window {
  // A window yet to be opened on the video driver of that name.
  explicit Window(std::string driverName) : driver(std::move(driverName)) {}
  std::string driver;  // the video driver the window is on
  SDL_Window* window = nullptr;
  std::unique_ptr<XWindowCalls> x;  // the calls made to X itself
  bool fullscreen = false;
  // Without a window manager the window is made fullscreen by placing it over the whole
  // display itself; where it was before.
  bool placedOverDisplay = false;
  SDL_Rect windowed{};
  // The window surface the picture was drawn for; a resize replaces it.
  SDL_Surface* surface = nullptr;
  int surfaceWidth = 0;
  int surfaceHeight = 0;
  bool checkSize = false;  // the window may have another size than its surface: look again
  WindowPicture picture;
  std::array<Rgb6, 256> lookupPalette{};  // the palette that lookup was made from
  ColourLookup lookup{};
  bool lookupMade = false;
  long long sentPixels = 0;  // window pixels sent to the display so far

  ~Window() { Close(); }

  // Closes the window, if open.
  void Close() {
    x.reset();
    if (window != nullptr) SDL_DestroyWindow(window);
    window = nullptr;
  }

  // Opens the window at the largest 4:3 size that fits the display's usable area with room for
  // its frame, and makes sure the game can draw in it.
  void Open(FramebufferChoice choice) {
    // The picture is scaled by our own code into the window's own pixels, which go to the
    // display as they are: without a graphics card a GL texture path costs a core's share.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    Create();
    SDL_Surface* shown = choice == FramebufferChoice::Texture ? nullptr : SDL_GetWindowSurface(window);
    if (shown == nullptr || !LayoutFor(*shown->format)) {
      const std::string reason =
          shown == nullptr ? std::string(choice == FramebufferChoice::Texture
                                             ? "a texture was asked for"
                                             : SDL_GetError())
                           : std::string("its pixels are ") +
                                 SDL_GetPixelFormatName(shown->format->format);
      SDL_DisplayMode mode{};
      const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
      if (SDL_GetDesktopDisplayMode(display, &mode) == 0 &&
          SDL_BITSPERPIXEL(mode.format) < 15) {
        throw FatalError("the display shows too few colours: PATHLOOM needs a display of 15 "
                         "bits per pixel or more");
      }
      // No framebuffer of the window's own (KMSDRM, Wayland): SDL keeps one in a texture. It
      // chooses between the two once for its video driver, so the driver is started again.
      Close();
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
      SDL_SetHint(SDL_HINT_VIDEODRIVER, driver.c_str());
      if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        throw FatalError(std::string("cannot start the display again: ") + SDL_GetError());
      }
      Create();
      shown = SDL_GetWindowSurface(window);
      if (shown == nullptr || !LayoutFor(*shown->format)) {
        throw FatalError("cannot draw in the window: " + reason + "; nor through a texture: " +
                         (shown == nullptr ? std::string(SDL_GetError())
                                           : SDL_GetPixelFormatName(shown->format->format)));
      }
    }
    SDL_StartTextInput();
  }

  // Creates the window at its start size, with no surface looked at yet.
  void Create() {
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = SDL_Rect{0, 0, 0, 0};
    const WindowSize size = StartWindowSize(usable.w, usable.h);
    window = SDL_CreateWindow("PATHLOOM", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              size.Width, size.Height,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window == nullptr) {
      throw FatalError(std::string("cannot open the window: ") + SDL_GetError());
    }
    SDL_SetWindowMinimumSize(window, kSmallestWindow.Width, kSmallestWindow.Height);
    x = std::make_unique<XWindowCalls>(window);
    surface = nullptr;
  }

  // The window surface of the present size, the picture pointed at it. A resized window has a
  // new surface (its size in pixels, which on a HiDPI display is not its size in points). The
  // picture is drawn for the size the X window really has, where a fullscreen request left
  // the surface larger than the window.
  SDL_Surface* CurrentSurface() {
    SDL_Surface* now = SDL_GetWindowSurface(window);
    if (now == nullptr) return nullptr;
    const bool fresh = now != surface || now->w != surfaceWidth || now->h != surfaceHeight;
    if (fresh || checkSize) {
      checkSize = false;
      int width = now->w;
      int height = now->h;
      if (const auto real = x->RealSize()) {
        width = std::min(width, real->first);
        height = std::min(height, real->second);
      }
      if (fresh || width != picture.Target.Width || height != picture.Target.Height) {
        surface = now;
        surfaceWidth = now->w;
        surfaceHeight = now->h;
        PixelTarget target;
        target.Pixels = now->pixels;
        target.Width = width;
        target.Height = height;
        target.Pitch = now->pitch;
        target.Layout = LayoutFor(*now->format).value_or(PixelLayout{});
        RetargetPicture(picture, target);
      }
    }
    return now;
  }

  // The screen's palette as 8-bit colour, made again only when the palette changed: the waits
  // look at it at every wake.
  const ColourLookup& Lookup(const ScreenServices& screen) {
    if (!lookupMade || screen.Palette != lookupPalette) {
      lookupPalette = screen.Palette;
      lookup = LookupFor(screen.Palette);
      lookupMade = true;
    }
    return lookup;
  }

  bool NeedsPresent(const ScreenServices& screen) {
    return PictureNeedsUpdate(picture, screen.Frame, Lookup(screen));
  }

  // Scales what changed into the window surface and shows those parts of rows.
  void Present(const ScreenServices& screen) {
    const ColourLookup& lookup = Lookup(screen);
    if (surface != nullptr && !checkSize && !PictureNeedsUpdate(picture, screen.Frame, lookup)) {
      return;
    }
    SDL_Surface* shown = CurrentSurface();
    if (shown == nullptr || shown->w <= 0 || shown->h <= 0) return;
    if (SDL_MUSTLOCK(shown) && SDL_LockSurface(shown) != 0) return;
    picture.Target.Pixels = shown->pixels;
    const std::vector<RowSpan> spans = UpdatePicture(picture, screen.Frame, lookup);
    if (SDL_MUSTLOCK(shown)) SDL_UnlockSurface(shown);
    std::vector<SDL_Rect> rects;
    rects.reserve(spans.size());
    for (const RowSpan& span : spans) {
      rects.push_back(SDL_Rect{span.Left, span.First, span.Width, span.Count});
      sentPixels += static_cast<long long>(span.Width) * span.Count;
    }
    if (!rects.empty()) {
      SDL_UpdateWindowSurfaceRects(window, rects.data(), static_cast<int>(rects.size()));
    }
  }

  // Acts on a window event: a new size needs a new picture, and an exposed window lost what
  // it showed, which is then shown whole (and its size looked at again, as an X window that
  // grew is exposed). Anything else (the pointer, the focus, a move) leaves the picture as it is.
  void OnWindowEvent(const SDL_WindowEvent& event) {
    if (event.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.event == SDL_WINDOWEVENT_RESIZED) {
      picture.Drawn = false;
      checkSize = true;
    } else if (event.event == SDL_WINDOWEVENT_EXPOSED) {
      MarkPictureExposed(picture);
      checkSize = true;
    }
  }

  // Fullscreen and back. A window manager acts on SDL's request; without one nobody would, so
  // the window is placed over the whole display and back again by the game itself.
  void ToggleFullscreen() {
    fullscreen = !fullscreen;
    if (fullscreen && x->WithoutWindowManager()) {
      SDL_GetWindowPosition(window, &windowed.x, &windowed.y);
      SDL_GetWindowSize(window, &windowed.w, &windowed.h);
      SDL_Rect bounds{};
      if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &bounds) == 0) {
        placedOverDisplay = true;
        SDL_SetWindowPosition(window, bounds.x, bounds.y);
        SDL_SetWindowSize(window, bounds.w, bounds.h);
        SDL_RaiseWindow(window);
      }
    } else if (!fullscreen && placedOverDisplay) {
      placedOverDisplay = false;
      SDL_SetWindowSize(window, windowed.w, windowed.h);
      SDL_SetWindowPosition(window, windowed.x, windowed.y);
    } else {
      SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
    picture.Drawn = false;
    checkSize = true;
  }
};

SdlBackend::SdlBackend(FramebufferChoice choice) {
  const auto wall = std::chrono::system_clock::now();
  start_ = std::chrono::steady_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(wall);
  std::tm local{};
  localtime_r(&seconds, &local);
  const double fraction =
      std::chrono::duration<double>(wall - std::chrono::system_clock::from_time_t(seconds)).count();
  startTimeOfDay_ = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
                    std::clamp(fraction, 0.0, 0.999);
  try {
    window_ = std::make_unique<Window>(StartVideo());
    window_->Open(choice);
  } catch (...) {
    window_.reset();
    SDL_Quit();
    throw;
  }
}

SdlBackend::~SdlBackend() {
  window_.reset();
  SDL_Quit();
}

double SdlBackend::Now() {
  // Anything the game asks of the clock counts as looking at it (ClockSeconds, the retrace).
  clockReadSincePoll_ = true;
  return RealNow();
}

double SdlBackend::RealNow() {
  return startTimeOfDay_ +
         std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void SdlBackend::Pump(ScreenServices& screen) {
  // Reading the display connection costs a dozen system calls; right after the event wait has
  // read it, once is enough.
  if (RealNow() - lastLook_ >= kLookInterval) {
    SDL_PumpEvents();
    lastLook_ = RealNow();
  }
  HandleEvents(screen);
}

void SdlBackend::HandleEvents(ScreenServices& screen) {
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    switch (event.type) {
      case SDL_QUIT: throw ProgramExit{0};
      case SDL_WINDOWEVENT:
        if (window_) window_->OnWindowEvent(event.window);
        break;
      case SDL_KEYDOWN:
        if (TogglesFullscreen(event.key.keysym)) {
          if (window_ && event.key.repeat == 0) window_->ToggleFullscreen();
        } else {
          PushKey(screen, KeyText(event.key.keysym));
        }
        break;
      case SDL_TEXTINPUT:
        // Only plain printable characters; the bytes of other characters are left out.
        for (const char* c = event.text.text; *c != '\0'; ++c) {
          if (*c >= 32 && *c <= 126) PushKey(screen, std::string(1, *c));
        }
        break;
      default: break;
    }
  }
  const double now = RealNow();
  const int retrace = RetraceNumber(now);
  if (retrace != lastRetrace_ || InRetraceAt(now)) {
    lastRetrace_ = retrace;
    if (window_) window_->Present(screen);
  }
}

void SdlBackend::WaitAfterEmptyPoll(ScreenServices& screen) {
  // What the game sees changes only at a key, at a clock tick (ClockSeconds moves in whole ticks
  // of 55 ms) or at a retrace; and a retrace matters only to a retrace wait. So a key poll that
  // finds nothing sleeps on to the next tick, unless the game has waited for a retrace since its
  // last poll: a loop paced by retrace waits keeps its pace when the poll ends at the next
  // retrace, as the wait after it would. Waking more often would change nothing the game can
  // see, while a polling loop would cost a busy core's share.
  // A loop that has not looked at the clock at all since its last poll sees nothing but keys:
  // its poll sleeps until a key (or a window event, or the retrace that shows a changed frame).
  const double now = RealNow();
  double until = now + kKeyOnlyPollSleep;
  if (retraceWaitSincePoll_) {
    until = NextRetrace(now);
  } else if (clockReadSincePoll_) {
    until = NextClockTick(now);
  }
  // A loop paced by retrace waits reads its keys at its next poll, which reads the display
  // connection first: a key cannot reach it sooner, so this short sleep need not watch for one.
  const bool watch = !retraceWaitSincePoll_;
  retraceWaitSincePoll_ = false;
  clockReadSincePoll_ = false;
  Sleep(screen, std::max(until, NextRetrace(now)), true, watch);
}

void SdlBackend::WaitForRetraceStartBeforeEnd(ScreenServices& screen, double start, double end) {
  // The game does nothing between the two waits: one sleep serves both.
  static_cast<void>(start);
  Wait(screen, end, false);
}

void SdlBackend::Wait(ScreenServices& screen, double until, bool wakeOnKey) {
  if (wakeOnKey) {
    // Nothing is shown between retraces, so a wait for keys lasts until the next one at least.
    until = std::max(until, NextRetrace(RealNow()));
  } else {
    retraceWaitSincePoll_ = true;
  }
  Sleep(screen, until, wakeOnKey, wakeOnKey);
}

void SdlBackend::Sleep(ScreenServices& screen, double until, bool wakeOnKey, bool watch) {
  // The event wait looks at the display connection itself, before and after sleeping.
  HandleEvents(screen);
  while (true) {
    if (wakeOnKey && !screen.Keys.empty()) return;
    const double now = RealNow();
    if (now >= until) return;
    // Sleep until the end of the wait, or until the next retrace when a changed frame or
    // palette is to be shown there; a key or a window event wakes it early.
    double wake = until;
    if (window_ && window_->NeedsPresent(screen)) wake = std::min(wake, NextRetrace(now));
    if (watch) {
      SDL_WaitEventTimeout(nullptr,
                           std::max(1, RoundHalfEven(std::ceil((wake - now) * 1000.0))));
      lastLook_ = RealNow();
    } else {
      // A retrace wait ends at its time whatever comes, so it sleeps plainly: reading the
      // display connection at every retrace would cost more than all the drawing. Keys taken
      // meanwhile wait in the key buffer.
      std::this_thread::sleep_for(std::chrono::duration<double>(wake - now));
      if (RealNow() - lastLook_ >= kRetraceWaitLookInterval) {
        SDL_PumpEvents();
        lastLook_ = RealNow();
      }
    }
    HandleEvents(screen);
  }
}

ShownImage SdlBackend::ReadShownImage() {
  ShownImage image;
  if (!window_) return image;
  SDL_Surface* surface = window_->CurrentSurface();
  if (surface == nullptr) return image;
  image.Width = surface->w;
  image.Height = surface->h;
  image.Pixels.resize(static_cast<std::size_t>(image.Width) *
                      static_cast<std::size_t>(image.Height));
  if (image.Pixels.empty() ||
      SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels,
                        surface->pitch, SDL_PIXELFORMAT_ARGB8888, image.Pixels.data(),
                        image.Width * 4) != 0) {
    return ShownImage{};
  }
  return image;
}

long long SdlBackend::SentPixels() const { return window_ ? window_->sentPixels : 0; }

bool SdlBackend::ShowsThroughTexture() const {
  return window_ && SDL_GetRenderer(window_->window) != nullptr;
}

void SdlBackend::ResizeWindow(int width, int height) {
  if (window_) SDL_SetWindowSize(window_->window, width, height);
}

void SdlBackend::ShowStatus(const std::string& text) {
  if (!window_ || window_->window == nullptr) return;
  // ASCII only: SDL drops a title it cannot convert to the C locale the game runs in.
  const std::string title = text.empty() ? "PATHLOOM" : "PATHLOOM - " + text;
  SDL_SetWindowTitle(window_->window, title.c_str());
}

void SdlBackend::LeaveGraphics() {
  if (!window_) return;
  SDL_StopTextInput();
  window_.reset();
}

void SdlBackend::QueueKeyPress(const std::string& keyText) {
  SDL_Event event{};
  if (keyText.size() == 1 && keyText[0] >= 32 && keyText[0] <= 126) {
    event.type = SDL_TEXTINPUT;
    event.text.text[0] = keyText[0];
    SDL_PushEvent(&event);
    return;
  }
  static const SDL_Keycode kKeys[] = {
      SDLK_RETURN, SDLK_ESCAPE, SDLK_BACKSPACE, SDLK_TAB, SDLK_UP, SDLK_DOWN, SDLK_LEFT,
      SDLK_RIGHT, SDLK_HOME, SDLK_END, SDLK_PAGEUP, SDLK_PAGEDOWN, SDLK_INSERT, SDLK_DELETE,
      SDLK_F1, SDLK_F2, SDLK_F3, SDLK_F4, SDLK_F5, SDLK_F6, SDLK_F7, SDLK_F8, SDLK_F9, SDLK_F10};
  for (SDL_Keycode key : kKeys) {
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    event.key.keysym.mod = KMOD_NUM;
    if (KeyText(event.key.keysym) == keyText) {
      SDL_PushEvent(&event);
      return;
    }
  }
}

void SdlBackend::QueueFullscreenToggle() {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.sym = SDLK_F11;
  SDL_PushEvent(&event);
}

void SdlBackend::QueueWindowEvent(WindowEvent event) {
  static const std::array<SDL_WindowEventID, 6> kEvents = {
      SDL_WINDOWEVENT_ENTER,      SDL_WINDOWEVENT_LEAVE, SDL_WINDOWEVENT_FOCUS_GAINED,
      SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MOVED, SDL_WINDOWEVENT_EXPOSED};
  SDL_Event queued{};
  queued.type = SDL_WINDOWEVENT;
  queued.window.event = static_cast<std::uint8_t>(kEvents[static_cast<std::size_t>(event)]);
  SDL_PushEvent(&queued);
}

void SdlBackend::QueueClose() {
  SDL_Event event{};
  event.type = SDL_QUIT;
  SDL_PushEvent(&event);
}
