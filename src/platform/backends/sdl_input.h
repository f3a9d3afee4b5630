// What tests put on the window's event queue, as the window system and the keyboard would:
// through SDL's own queue, so that the window takes it as it takes a player's.
#pragma once

#include <cstdint>
#include <string>

// Window events as the window system gives them.
enum class WindowEvent { PointerEntered, PointerLeft, FocusGained, FocusLost, Moved, Exposed };

// Events for one open window (SdlBackend::Input gives it); may be used from any thread.
class WindowInput {
 public:
  // Events addressed to the window of that SDL id.
  explicit WindowInput(std::uint32_t windowId) : windowId_(windowId) {}

  // Queues a key press as the keyboard would give it, a key text as PollKey returns it: a
  // printable character as text input, any other as its key.
  void KeyPress(const std::string& keyText) const;
  // Queues the fullscreen key (F11), which the back end keeps for itself.
  void FullscreenToggle() const;
  // Queues a window event, as the window system would send it.
  void Event(WindowEvent event) const;
  // Queues the window's closing, as its close button would.
  void Close() const;

 private:
  std::uint32_t windowId_;
};
