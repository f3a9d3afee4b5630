// Fullscreen and back, by SDL's request or by placing the window over the display.
#include "platform/backends/sdl_fullscreen.h"

#include <algorithm>

// Flips the flag, then carries it out either by moving and resizing the window directly, when
// there is no window manager, or by SDL's fullscreen request. The way back follows
// PlacedOverDisplay and does not ask again about a window manager, so a window placed over the
// display gets its saved rectangle back.
void ToggleFullscreen(SDL_Window* window, const XWindowCalls& x, FullscreenState& state) {
  state.Fullscreen = !state.Fullscreen;
  if (state.Fullscreen && x.WithoutWindowManager()) {
    // Read before the window is moved, since the way back restores these values.
    SDL_GetWindowPosition(window, &state.Windowed.x, &state.Windowed.y);
    SDL_GetWindowSize(window, &state.Windowed.w, &state.Windowed.h);
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &bounds) == 0) {
      state.PlacedOverDisplay = true;
      SDL_SetWindowPosition(window, bounds.x, bounds.y);
      SDL_SetWindowSize(window, bounds.w, bounds.h);
      SDL_RaiseWindow(window);
    }
  } else if (!state.Fullscreen && state.PlacedOverDisplay) {
    state.PlacedOverDisplay = false;
    SDL_SetWindowSize(window, state.Windowed.w, state.Windowed.h);
    SDL_SetWindowPosition(window, state.Windowed.x, state.Windowed.y);
  } else {
    SDL_SetWindowFullscreen(window, state.Fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  }
}
