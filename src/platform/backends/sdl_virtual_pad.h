// A gamepad for tests: SDL's virtual joystick, a real SDL device whose buttons and stick the test
// moves, which reaches the window through SDL's own event path as a plugged-in pad does.
#pragma once

// The pad's buttons, by their place (A south, B east, X west, Y north).
enum class PadButton { A, B, X, Y, Back, Start, Up, Down, Left, Right };

// Plugged in while it lives (the window must be open: it starts SDL's game controllers).
class VirtualPad {
 public:
  // Plugs the pad in; the window takes it up at its next look at its events.
  VirtualPad();
  // Unplugs it, unless Unplug already did.
  ~VirtualPad();
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  // Whether SDL made the pad (false, with the reason in Problem, where it could not).
  bool Plugged() const { return joystick_ != nullptr; }
  // Why SDL could not make the pad: SDL's last error message.
  const char* Problem() const;
  // Presses or lets go of a button.
  void SetButton(PadButton button, bool down);
  // Moves the left stick to (x, y), each -32768 to 32767 (up and left negative).
  void SetStick(int x, int y);
  // Unplugs the pad now.
  void Unplug();

 private:
  int device_ = -1;            // the device index SDL gave it
  void* joystick_ = nullptr;   // SDL's joystick, opened to set its state
};
