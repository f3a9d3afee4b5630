// Gamepads in the window, through SDL's game controller API: each pad's buttons and directions
// become the game's keys, put in the keyboard's queue, so that recordings and replays are as
// with keys. The D-pad and the left stick are the arrows; held, an arrow repeats as a keyboard's
// key does (after half a second, then 25 times a second). A (south) and Start are ENTER, B
// (east) and Back ESC, X (west) SPACE, Y (north) the letter x. Pads plugged in or out while the
// game runs are taken up or let go.
#pragma once

#include <SDL.h>

#include <map>
#include <optional>
#include <string>

#include "platform/machine/screen_services.h"

// The pads plugged in, and the arrow held on one of them.
class Gamepads {
 public:
  // Starts SDL's game controllers; without them (no joystick support) there are no pads.
  Gamepads();
  ~Gamepads();
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;

  // Acts on a pad's event (plugged in or out, a button, the stick moved) at the time now;
  // false for any other event.
  bool OnEvent(const SDL_Event& event, ScreenServices& screen, double now);
  // Queues the repeats of the held arrow that are due at the time now.
  void Repeat(ScreenServices& screen, double now);
  // When the held arrow repeats next; nothing when none is held.
  std::optional<double> NextRepeat() const;

 private:
  // Where a held arrow comes from: a D-pad button, or the stick.
  enum class Source { DPad, Stick };
  // An arrow held on a pad, and when it repeats.
  struct Held {
    SDL_JoystickID Pad;
    Source From;
    std::string Key;
    double Next;  // when it repeats next
  };
  // Queues an arrow and holds it (a new press takes over, as on a keyboard).
  void Press(ScreenServices& screen, SDL_JoystickID pad, Source from, const std::string& key,
             double now);
  // Lets go of the held arrow when it comes from there.
  void Release(SDL_JoystickID pad, Source from);
  // The stick's arrow after it moved: pressed past half way on its longer axis, let go nearer
  // the middle.
  void OnStick(const SDL_ControllerAxisEvent& motion, ScreenServices& screen, double now);

  bool started_ = false;
  std::map<SDL_JoystickID, SDL_GameController*> pads_;
  std::map<SDL_JoystickID, std::string> stickKeys_;  // each pad's stick arrow, "" for none
  std::optional<Held> held_;
};
