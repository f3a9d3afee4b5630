// The window back end (SDL2): the only place in the program that talks to SDL.
#include "platform/backends/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <string>
#include <thread>

#include "platform/machine/fatal_error.h"
#include "platform/machine/rounding.h"
#include "platform/machine/screen_services.h"

namespace {

constexpr int kStartWidth = 320;   // one 4:3 step of the window size
constexpr int kStartHeight = 240;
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

// The time of the first retrace after now.
double NextRetrace(double now) {
  return (std::floor(now * kRetracesPerSecond) + 1.0) / kRetracesPerSecond;
}

bool TogglesFullscreen(const SDL_Keysym& key) {
  const bool enter = key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER;
  return key.sym == SDLK_F11 || (enter && (key.mod & KMOD_ALT) != 0);
}

// A window surface whose pixels are 32 bits with 8-bit red, green and blue takes the picture
// directly; any other is drawn through a buffer of this layout and converted.
bool DirectLayout(const SDL_PixelFormat& format, PixelLayout& layout) {
  if (format.BytesPerPixel != 4 || format.Rloss != 0 || format.Gloss != 0 || format.Bloss != 0) {
    return false;
  }
  layout = PixelLayout{format.Rshift, format.Gshift, format.Bshift, format.Amask};
  return true;
}

// The layout of SDL_PIXELFORMAT_ARGB8888, used for the conversion buffer and read-backs.
constexpr PixelLayout kArgbLayout{16, 8, 0, 0xFF000000u};

}  // namespace

struct SdlBackend::Window {
  SDL_Window* window = nullptr;
  bool fullscreen = false;
  // The window surface the picture was drawn for; a resize replaces it.
  SDL_Surface* surface = nullptr;
  int surfaceWidth = 0;
  int surfaceHeight = 0;
  bool direct = false;                   // drawn straight into the surface
  std::vector<std::uint32_t> converted;  // otherwise drawn here in kArgbLayout, then converted
  WindowPicture picture;
  std::array<Rgb6, 256> lookupPalette{};  // the palette that lookup was made from
  ColourLookup lookup{};
  bool lookupMade = false;

  ~Window() {
    if (window != nullptr) SDL_DestroyWindow(window);
  }

  void Open() {
    // The picture is scaled by our own code into the window's own pixels, which go to the
    // display as they are: without a graphics card a GL texture path costs a core's share.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Rect usable{0, 0, 2 * kStartWidth, 2 * kStartHeight};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
      usable = SDL_Rect{0, 0, 2 * kStartWidth, 2 * kStartHeight};
    }
    const int factor = std::max(1, std::min(usable.w / kStartWidth, usable.h / kStartHeight));
    window = SDL_CreateWindow("PATHLOOM", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              kStartWidth * factor, kStartHeight * factor,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window == nullptr) {
      throw FatalError(std::string("cannot open the window: ") + SDL_GetError());
    }
    SDL_SetWindowMinimumSize(window, kStartWidth, kStartHeight);
    if (SDL_GetWindowSurface(window) == nullptr) {
      throw FatalError(std::string("cannot draw in the window: ") + SDL_GetError());
    }
    SDL_StartTextInput();
  }

  // The window surface of the present size, the picture pointed at it. A resized window has a
  // new surface (its size in pixels, which on a HiDPI display is not its size in points).
  SDL_Surface* CurrentSurface() {
    SDL_Surface* now = SDL_GetWindowSurface(window);
    if (now == nullptr) return nullptr;
    if (now != surface || now->w != surfaceWidth || now->h != surfaceHeight) {
      surface = now;
      surfaceWidth = now->w;
      surfaceHeight = now->h;
      PixelTarget target;
      target.Width = now->w;
      target.Height = now->h;
      direct = DirectLayout(*now->format, target.Layout);
      if (direct) {
        target.Pixels = static_cast<std::uint32_t*>(now->pixels);
        target.Pitch = now->pitch / 4;
        converted.clear();
        converted.shrink_to_fit();
      } else {
        converted.assign(static_cast<std::size_t>(now->w) * static_cast<std::size_t>(now->h), 0);
        target.Pixels = converted.data();
        target.Pitch = now->w;
        target.Layout = kArgbLayout;
      }
      RetargetPicture(picture, target);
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

  // Scales what changed into the window surface and shows those rows.
  void Present(const ScreenServices& screen) {
    const ColourLookup& lookup = Lookup(screen);
    if (surface != nullptr && !PictureNeedsUpdate(picture, screen.Frame, lookup)) return;
    SDL_Surface* shown = CurrentSurface();
    if (shown == nullptr || shown->w <= 0 || shown->h <= 0) return;
    if (SDL_MUSTLOCK(shown) && SDL_LockSurface(shown) != 0) return;
    if (direct) picture.Target.Pixels = static_cast<std::uint32_t*>(shown->pixels);
    const std::vector<RowSpan> spans = UpdatePicture(picture, screen.Frame, lookup);
    std::vector<SDL_Rect> rects;
    rects.reserve(spans.size());
    for (const RowSpan& span : spans) {
      if (!direct) {
        const std::size_t offset =
            static_cast<std::size_t>(span.First) * static_cast<std::size_t>(shown->w) +
            static_cast<std::size_t>(span.Left);
        SDL_ConvertPixels(span.Width, span.Count, SDL_PIXELFORMAT_ARGB8888, &converted[offset],
                          shown->w * 4, shown->format->format,
                          static_cast<std::uint8_t*>(shown->pixels) +
                              static_cast<std::ptrdiff_t>(span.First) * shown->pitch +
                              static_cast<std::ptrdiff_t>(span.Left) *
                                  shown->format->BytesPerPixel,
                          shown->pitch);
      }
      rects.push_back(SDL_Rect{span.Left, span.First, span.Width, span.Count});
    }
    if (SDL_MUSTLOCK(shown)) SDL_UnlockSurface(shown);
    if (!rects.empty()) {
      SDL_UpdateWindowSurfaceRects(window, rects.data(), static_cast<int>(rects.size()));
    }
  }

  // Acts on a window event: a new size needs a new picture, anything else may have lost the
  // window's contents (exposed, shown or restored again), which are then shown whole.
  void OnWindowEvent(const SDL_WindowEvent& event) {
    if (event.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.event == SDL_WINDOWEVENT_RESIZED) {
      picture.Drawn = false;
    } else {
      MarkPictureExposed(picture);
    }
  }

  void ToggleFullscreen() {
    fullscreen = !fullscreen;
    SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    picture.Drawn = false;
  }
};

SdlBackend::SdlBackend() {
  const auto wall = std::chrono::system_clock::now();
  start_ = std::chrono::steady_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(wall);
  std::tm local{};
  localtime_r(&seconds, &local);
  const double fraction =
      std::chrono::duration<double>(wall - std::chrono::system_clock::from_time_t(seconds)).count();
  startTimeOfDay_ = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
                    std::clamp(fraction, 0.0, 0.999);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    throw FatalError(std::string("cannot start the display: ") + SDL_GetError());
  }
  window_ = std::make_unique<Window>();
  try {
    window_->Open();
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
  const double position = RealNow() * kRetracesPerSecond;
  const int retrace = RoundHalfEven(std::floor(position));
  if (retrace != lastRetrace_ || position - std::floor(position) < kRetraceFraction) {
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

void SdlBackend::ResizeWindow(int width, int height) {
  if (window_) SDL_SetWindowSize(window_->window, width, height);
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

void SdlBackend::QueueClose() {
  SDL_Event event{};
  event.type = SDL_QUIT;
  SDL_PushEvent(&event);
}
