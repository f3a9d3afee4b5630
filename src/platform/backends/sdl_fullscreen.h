// Fullscreen and back for the window, also where no window manager would act on SDL's request.
#pragma once

#include <SDL.h>

#include "platform/backends/sdl_x_calls.h"

// Whether the window is fullscreen, and how it got there.
struct FullscreenState {
  bool Fullscreen = false;
  // Without a window manager the window is made fullscreen by placing it over the whole
  // display itself; where it was before.
  bool PlacedOverDisplay = false;
  SDL_Rect Windowed{};
};

// Fullscreen and back. A window manager acts on SDL's request; without one nobody would, so
// the window is placed over the whole display and back again by the game itself.
void ToggleFullscreen(SDL_Window* window, const XWindowCalls& x, FullscreenState& state);
