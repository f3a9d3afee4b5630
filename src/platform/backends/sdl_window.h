// The window itself: SDL's video started, the window opened, its surface and what it shows.
#pragma once

#include <SDL.h>

#include <array>
#include <memory>
#include <string>

#include "platform/backends/sdl_fullscreen.h"
#include "platform/backends/sdl_window_choice.h"
#include "platform/backends/window_scaler.h"
#include "platform/backends/sdl_x_calls.h"
#include "platform/machine/screen_services.h"

// Starts SDL's video: the driver SDL_VIDEODRIVER names, or else the first of the drivers that
// show something which finds a display. Without one it says so (FatalError), naming what was
// tried, rather than running on invisibly. Returns the driver's name.
std::string StartVideo();

// The open window and the picture drawn into its surface.
struct SdlWindow {
  // A window yet to be opened on the video driver of that name.
  explicit SdlWindow(std::string driverName) : driver(std::move(driverName)) {}
  ~SdlWindow() { Close(); }
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Opens the window at the largest 4:3 size that fits the display's usable area with room for
  // its frame, and makes sure the game can draw in it.
  void Open(FramebufferChoice choice);
  // Closes the window, if open (one whose display has gone, before or while it closes, is only
  // forgotten). Returns whether the display is lost, when SDL's video cannot be ended either.
  bool Close();
  // The window surface of the present size, the picture pointed at it. A resized window has a
  // new surface (its size in pixels, which on a HiDPI display is not its size in points). The
  // picture is drawn for the size the X window really has, where a fullscreen request left
  // the surface larger than the window.
  SDL_Surface* CurrentSurface();
  // Whether the frame or the palette changed since the picture was last drawn.
  bool NeedsPresent(const ScreenServices& screen);
  // Scales what changed into the window surface and shows those parts of rows.
  void Present(const ScreenServices& screen);
  // Acts on a window event: a new size needs a new picture, and an exposed window lost what
  // it showed, which is then shown whole (and its size looked at again, as an X window that
  // grew is exposed). Anything else (the pointer, the focus, a move) leaves the picture as it is.
  void OnWindowEvent(const SDL_WindowEvent& event);
  // Fullscreen and back; the picture is drawn whole for the new size.
  void ToggleFullscreen();
  // Whether the window's X display has gone (never for a window on another video driver).
  bool DisplayLost() const { return x != nullptr && x->DisplayLost(); }

  std::string driver;  // the video driver the window is on
  SDL_Window* window = nullptr;
  std::unique_ptr<XWindowCalls> x;  // the calls made to X itself
  FullscreenState fullscreen;
  long long sentPixels = 0;  // window pixels sent to the display so far

 private:
  // Creates the window at its start size, with no surface looked at yet.
  void Create();
  // SDL keeps the window's pixels in a texture instead: the video driver is started again.
  void OpenThroughTexture(const std::string& reason);
  // The screen's palette as 8-bit colour, made again only when the palette changed: the waits
  // look at it at every wake.
  const ColourLookup& Lookup(const ScreenServices& screen);

  // The window surface the picture was drawn for; a resize replaces it.
  SDL_Surface* surface_ = nullptr;
  int surfaceWidth_ = 0;
  int surfaceHeight_ = 0;
  bool checkSize_ = false;  // the window may have another size than its surface: look again
  WindowPicture picture_;
  std::array<Rgb6, 256> lookupPalette_{};  // the palette that lookup was made from
  ColourLookup lookup_{};
  bool lookupMade_ = false;
};
