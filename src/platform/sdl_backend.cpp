// The window back end (SDL2): the only place in the program that talks to SDL.
#include "platform/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <string>

#include "platform/fatal_error.h"
#include "platform/rounding.h"
#include "platform/screen_services.h"

namespace {

constexpr int kStartWidth = 320;   // one 4:3 step of the window size
constexpr int kStartHeight = 240;
// How long the events read from the display connection count as fresh.
constexpr double kLookInterval = 0.001;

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

// The frame shown as 8-bit colour, through the palette's lookup of 256 entries.
using ColourLookup = std::array<std::uint32_t, 256>;

ColourLookup LookupFor(const std::array<Rgb6, 256>& palette) {
  ColourLookup lookup{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    lookup[i] = 0xFF000000u | static_cast<std::uint32_t>(LevelTo8Bit(palette[i].red)) << 16 |
                static_cast<std::uint32_t>(LevelTo8Bit(palette[i].green)) << 8 |
                LevelTo8Bit(palette[i].blue);
  }
  return lookup;
}

}  // namespace

ShownArea AreaForOutput(int outputWidth, int outputHeight) {
  ShownArea area;
  area.width = std::max(0, outputWidth);
  area.height = std::max(0, outputHeight);
  if (area.width * 3 > area.height * 4) {
    area.width = area.height * 4 / 3;
  } else {
    area.height = area.width * 3 / 4;
  }
  area.x = (outputWidth - area.width) / 2;
  area.y = (outputHeight - area.height) / 2;
  area.factor = std::max(1, std::min(area.width / kScreenWidth, area.height / kScreenHeight));
  return area;
}

struct SdlBackend::Window {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* frameTexture = nullptr;  // 320x200, nearest-neighbour
  SDL_Texture* sharpTexture = nullptr;  // the frame times a whole factor, filtered to the window
  int sharpFactor = 0;
  bool fullscreen = false;
  // What the window shows now; a present that would show the same again is skipped.
  bool needsPresent = true;
  std::array<std::uint8_t, kScreenWidth * kScreenHeight> shownFrame{};
  ColourLookup shownLookup{};
  std::array<std::uint32_t, kScreenWidth * kScreenHeight> pixels{};

  ~Window() {
    DropTextures();
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) SDL_DestroyWindow(window);
  }

  void DropTextures() {
    if (sharpTexture != nullptr) SDL_DestroyTexture(sharpTexture);
    if (frameTexture != nullptr) SDL_DestroyTexture(frameTexture);
    sharpTexture = nullptr;
    frameTexture = nullptr;
    sharpFactor = 0;
    needsPresent = true;
  }

  void Open() {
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
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer == nullptr) {
      throw FatalError(std::string("cannot draw in the window: ") + SDL_GetError());
    }
    SDL_StartTextInput();
  }

  bool MakeFrameTexture() {
    if (frameTexture != nullptr) return true;
    frameTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
    if (frameTexture == nullptr) return false;
    SDL_SetTextureScaleMode(frameTexture, SDL_ScaleModeNearest);
    return true;
  }

  // The sharp copy is as large as whole pixels allow inside the 4:3 area; without render
  // targets the frame goes to the window directly.
  SDL_Texture* SharpTexture(int factor) {
    if (factor != sharpFactor && sharpTexture != nullptr) {
      SDL_DestroyTexture(sharpTexture);
      sharpTexture = nullptr;
    }
    if (sharpTexture == nullptr && SDL_RenderTargetSupported(renderer)) {
      sharpTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_TARGET, kScreenWidth * factor,
                                       kScreenHeight * factor);
      if (sharpTexture != nullptr) SDL_SetTextureScaleMode(sharpTexture, SDL_ScaleModeLinear);
    }
    sharpFactor = factor;
    return sharpTexture;
  }

  void Present(const ScreenServices& screen) {
    const ColourLookup lookup = LookupFor(screen.palette);
    if (!needsPresent && screen.frame == shownFrame && lookup == shownLookup) return;
    if (!MakeFrameTexture()) return;
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = lookup[screen.frame[i]];
    SDL_UpdateTexture(frameTexture, nullptr, pixels.data(),
                      kScreenWidth * static_cast<int>(sizeof(std::uint32_t)));
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer, &width, &height);
    const ShownArea shownArea = AreaForOutput(width, height);
    const SDL_Rect area{shownArea.x, shownArea.y, shownArea.width, shownArea.height};
    SDL_Texture* shown = SharpTexture(shownArea.factor);
    if (shown != nullptr) {
      SDL_SetRenderTarget(renderer, shown);
      SDL_RenderCopy(renderer, frameTexture, nullptr, nullptr);
      SDL_SetRenderTarget(renderer, nullptr);
    } else {
      shown = frameTexture;
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, shown, nullptr, &area);
    SDL_RenderPresent(renderer);
    shownFrame = screen.frame;
    shownLookup = lookup;
    needsPresent = false;
  }

  void ToggleFullscreen() {
    fullscreen = !fullscreen;
    SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    needsPresent = true;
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
  return startTimeOfDay_ +
         std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void SdlBackend::Pump(ScreenServices& screen) {
  // Reading the display connection costs a dozen system calls; right after the event wait has
  // read it, once is enough.
  if (Now() - lastLook_ >= kLookInterval) {
    SDL_PumpEvents();
    lastLook_ = Now();
  }
  HandleEvents(screen);
}

void SdlBackend::HandleEvents(ScreenServices& screen) {
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    switch (event.type) {
      case SDL_QUIT: throw ProgramExit{0};
      case SDL_WINDOWEVENT:
        if (window_) window_->needsPresent = true;
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        if (window_) window_->DropTextures();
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
  const int retrace = RoundHalfEven(std::floor(Now() * kRetracesPerSecond));
  if (retrace != lastRetrace_) {
    lastRetrace_ = retrace;
    if (window_) window_->Present(screen);
  }
}

void SdlBackend::Wait(ScreenServices& screen, double until, bool wakeOnKey) {
  // A key poll that finds nothing sleeps on to the next retrace at least. The game reads the
  // clock in whole timer ticks of 55 ms and shows frames only at retraces, so waking more often
  // would change nothing it can see, while an idle poll loop would cost a busy core's share.
  if (wakeOnKey) until = std::max(until, NextRetrace(Now()));
  // The event wait looks at the display connection itself, before and after sleeping.
  HandleEvents(screen);
  while (true) {
    if (wakeOnKey && !screen.keys.empty()) return;
    const double now = Now();
    if (now >= until) return;
    // Sleep until the next retrace or the end of the wait, whichever comes first; a key or a
    // window event wakes it early.
    const double seconds = std::min(until, NextRetrace(now)) - now;
    SDL_WaitEventTimeout(nullptr, std::max(1, RoundHalfEven(std::ceil(seconds * 1000.0))));
    lastLook_ = Now();
    HandleEvents(screen);
  }
}

ShownImage SdlBackend::ReadShownImage() {
  ShownImage image;
  if (!window_) return image;
  SDL_GetRendererOutputSize(window_->renderer, &image.width, &image.height);
  image.pixels.resize(static_cast<std::size_t>(image.width) *
                      static_cast<std::size_t>(image.height));
  if (image.pixels.empty() ||
      SDL_RenderReadPixels(window_->renderer, nullptr, SDL_PIXELFORMAT_ARGB8888,
                           image.pixels.data(), image.width * 4) != 0) {
    return ShownImage{};
  }
  return image;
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
