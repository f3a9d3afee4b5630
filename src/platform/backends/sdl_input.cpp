// What tests put on the window's event queue, through SDL's own queue.
#include "platform/backends/sdl_input.h"

#include <SDL.h>

#include <array>

#include "platform/backends/sdl_keys.h"

// Builds SDL events by hand and pushes them on SDL's queue, where the back end's event loop takes
// them. Key, text and window events carry the window's id; the quit event needs none. Text that no
// key gives queues nothing.
void WindowInput::KeyPress(const std::string& keyText) const {
  if (auto event = KeyPressFor(keyText)) {
    if (event->type == SDL_KEYDOWN) event->key.windowID = windowId_;
    if (event->type == SDL_TEXTINPUT) event->text.windowID = windowId_;
    SDL_PushEvent(&*event);
  }
}

void WindowInput::FullscreenToggle() const {
  // Zeroed, so key.repeat is 0; the back end ignores a fullscreen key that repeats.
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.windowID = windowId_;
  event.key.keysym.sym = SDLK_F11;
  SDL_PushEvent(&event);
}

void WindowInput::Event(WindowEvent event) const {
  // In the order of WindowEvent, whose value is the index: Moved is 4 and picks
  // SDL_WINDOWEVENT_MOVED.
  static constexpr std::array<SDL_WindowEventID, 6> kEvents = {
      SDL_WINDOWEVENT_ENTER,      SDL_WINDOWEVENT_LEAVE, SDL_WINDOWEVENT_FOCUS_GAINED,
      SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MOVED, SDL_WINDOWEVENT_EXPOSED};
  SDL_Event queued{};
  queued.type = SDL_WINDOWEVENT;
  queued.window.windowID = windowId_;
  queued.window.event = static_cast<std::uint8_t>(kEvents[static_cast<std::size_t>(event)]);
  SDL_PushEvent(&queued);
}

void WindowInput::Close() const {
  SDL_Event event{};
  event.type = SDL_QUIT;
  SDL_PushEvent(&event);
}
