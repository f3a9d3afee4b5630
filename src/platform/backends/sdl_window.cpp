// The window itself: SDL's video, the window, its surface and the picture scaled into it.
#include "platform/backends/sdl_window.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine/fatal_error.h"

namespace {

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

}  // namespace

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

bool SdlWindow::Close() {
  // A window on a display that has gone is left as it is: SDL would wait for the display's
  // answer to its closing for ever. The display can go while SDL closes the window, so the X
  // calls, which notice that, are kept until it is done.
  bool lost = DisplayLost();
  if (window != nullptr) {
    if (x == nullptr) {
      SDL_DestroyWindow(window);
    } else {
      lost = x->DestroyWindow();
    }
  }
  x.reset();
  window = nullptr;
  return lost;
}

void SdlWindow::Open(FramebufferChoice choice) {
  // The picture is scaled by our own code into the window's own pixels, which go to the
  // display as they are: without a graphics card a GL texture path costs a core's share.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  Create();
  SDL_Surface* shown =
      choice == FramebufferChoice::Texture ? nullptr : SDL_GetWindowSurface(window);
  if (shown == nullptr || !LayoutFor(*shown->format)) {
    const std::string reason =
        shown == nullptr ? std::string(choice == FramebufferChoice::Texture
                                           ? "a texture was asked for"
                                           : SDL_GetError())
                         : std::string("its pixels are ") +
                               SDL_GetPixelFormatName(shown->format->format);
    SDL_DisplayMode mode{};
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
    if (SDL_GetDesktopDisplayMode(display, &mode) == 0 && SDL_BITSPERPIXEL(mode.format) < 15) {
      throw FatalError("the display shows too few colours: PATHLOOM needs a display of 15 "
                       "bits per pixel or more");
    }
    OpenThroughTexture(reason);
  }
  SDL_StartTextInput();
}

void SdlWindow::OpenThroughTexture(const std::string& reason) {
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
  SDL_Surface* shown = SDL_GetWindowSurface(window);
  if (shown == nullptr || !LayoutFor(*shown->format)) {
    throw FatalError("cannot draw in the window: " + reason + "; nor through a texture: " +
                     (shown == nullptr ? std::string(SDL_GetError())
                                       : SDL_GetPixelFormatName(shown->format->format)));
  }
}

void SdlWindow::Create() {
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
  surface_ = nullptr;
}

SDL_Surface* SdlWindow::CurrentSurface() {
  SDL_Surface* now = SDL_GetWindowSurface(window);
  if (now == nullptr) return nullptr;
  const bool fresh = now != surface_ || now->w != surfaceWidth_ || now->h != surfaceHeight_;
  if (!fresh && !checkSize_) return now;
  checkSize_ = false;
  int width = now->w;
  int height = now->h;
  if (const auto real = x->RealSize()) {
    width = std::min(width, real->first);
    height = std::min(height, real->second);
  }
  if (fresh || width != picture_.Target.Width || height != picture_.Target.Height) {
    surface_ = now;
    surfaceWidth_ = now->w;
    surfaceHeight_ = now->h;
    PixelTarget target;
    target.Pixels = now->pixels;
    target.Width = width;
    target.Height = height;
    target.Pitch = now->pitch;
    target.Layout = LayoutFor(*now->format).value_or(PixelLayout{});
    RetargetPicture(picture_, target);
  }
  return now;
}

const ColourLookup& SdlWindow::Lookup(const ScreenServices& screen) {
  if (!lookupMade_ || screen.Palette != lookupPalette_) {
    lookupPalette_ = screen.Palette;
    lookup_ = LookupFor(screen.Palette);
    lookupMade_ = true;
  }
  return lookup_;
}

bool SdlWindow::NeedsPresent(const ScreenServices& screen) {
  return PictureNeedsUpdate(picture_, screen.Frame, Lookup(screen));
}

void SdlWindow::Present(const ScreenServices& screen) {
  const ColourLookup& lookup = Lookup(screen);
  if (surface_ != nullptr && !checkSize_ && !PictureNeedsUpdate(picture_, screen.Frame, lookup)) {
    return;
  }
  SDL_Surface* shown = CurrentSurface();
  if (shown == nullptr || shown->w <= 0 || shown->h <= 0) return;
  if (SDL_MUSTLOCK(shown) && SDL_LockSurface(shown) != 0) return;
  picture_.Target.Pixels = shown->pixels;
  const std::vector<RowSpan> spans = UpdatePicture(picture_, screen.Frame, lookup);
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

void SdlWindow::OnWindowEvent(const SDL_WindowEvent& event) {
  if (event.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.event == SDL_WINDOWEVENT_RESIZED) {
    picture_.Drawn = false;
    checkSize_ = true;
  } else if (event.event == SDL_WINDOWEVENT_EXPOSED) {
    MarkPictureExposed(picture_);
    checkSize_ = true;
  }
}

void SdlWindow::ToggleFullscreen() {
  ::ToggleFullscreen(window, *x, fullscreen);
  picture_.Drawn = false;
  checkSize_ = true;
}
