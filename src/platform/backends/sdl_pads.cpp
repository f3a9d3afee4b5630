// Gamepads in the window: SDL's game controllers, their buttons and stick as the game's keys.
#include "platform/backends/sdl_pads.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "platform/machine/game_keys.h"

namespace {

// A held arrow repeats after this long, then at this pace, as the keyboard's keys do.
constexpr double kRepeatDelay = 0.5;
constexpr double kRepeatEvery = 1.0 / 25.0;
// How far the stick goes (of 32767) before it gives its arrow, and how near the middle it comes
// back before it lets go of it, so that a stick held near the line does not chatter.
constexpr int kStickPress = 16384;
constexpr int kStickRelease = 8192;

// The key each button gives: the game's key of that name, or the printable character itself.
constexpr std::array<std::pair<SDL_GameControllerButton, std::string_view>, 10> kButtons = {{
    {SDL_CONTROLLER_BUTTON_A, "ENTER"},        {SDL_CONTROLLER_BUTTON_B, "ESC"},
    {SDL_CONTROLLER_BUTTON_X, "SPACE"},        {SDL_CONTROLLER_BUTTON_Y, "x"},
    {SDL_CONTROLLER_BUTTON_START, "ENTER"},    {SDL_CONTROLLER_BUTTON_BACK, "ESC"},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, "UP"},     {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "DOWN"},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "LEFT"}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "RIGHT"},
}};

bool IsDPad(std::uint8_t button) {
  return button == SDL_CONTROLLER_BUTTON_DPAD_UP || button == SDL_CONTROLLER_BUTTON_DPAD_DOWN ||
         button == SDL_CONTROLLER_BUTTON_DPAD_LEFT || button == SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
}

// The game's characters for a button; "" for a button that gives nothing.
std::string ButtonKey(std::uint8_t button) {
  for (const auto& [pressed, name] : kButtons) {
    if (pressed == button) return GameKeyText(name).value_or(std::string(name));
  }
  return "";
}

// The arrow the stick points at, its longer axis past `reach`; "" for none.
std::string StickArrow(int x, int y, int reach) {
  if (std::abs(x) < reach && std::abs(y) < reach) return "";
  const char* name = std::abs(x) > std::abs(y) ? (x < 0 ? "LEFT" : "RIGHT") : (y < 0 ? "UP" : "DOWN");
  return GameKeyText(name).value_or("");
}

}  // namespace

Gamepads::Gamepads() {
  // The pads are read whether or not the window has the keyboard's focus: without a window
  // manager (the fullscreen of a kiosk) it may never get it.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

Gamepads::~Gamepads() {
  for (const auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool Gamepads::OnEvent(const SDL_Event& event, ScreenServices& screen, double now) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      // The event names the device's index; the pad is known by its instance from then on.
      if (SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which)) {
        pads_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
      }
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (const auto found = pads_.find(event.cdevice.which); found != pads_.end()) {
        SDL_GameControllerClose(found->second);
        pads_.erase(found);
      }
      stickKeys_.erase(event.cdevice.which);
      if (held_ && held_->Pad == event.cdevice.which) held_.reset();
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
      if (IsDPad(event.cbutton.button)) {
        Press(screen, event.cbutton.which, Source::DPad, ButtonKey(event.cbutton.button), now);
      } else {
        PushKey(screen, ButtonKey(event.cbutton.button));
      }
      return true;
    case SDL_CONTROLLERBUTTONUP:
      if (IsDPad(event.cbutton.button) && held_ && held_->Key == ButtonKey(event.cbutton.button)) {
        Release(event.cbutton.which, Source::DPad);
      }
      return true;
    case SDL_CONTROLLERAXISMOTION: OnStick(event.caxis, screen, now); return true;
    default: return false;
  }
}

void Gamepads::OnStick(const SDL_ControllerAxisEvent& motion, ScreenServices& screen, double now) {
  if (motion.axis != SDL_CONTROLLER_AXIS_LEFTX && motion.axis != SDL_CONTROLLER_AXIS_LEFTY) return;
  const auto found = pads_.find(motion.which);
  if (found == pads_.end()) return;
  const int x = SDL_GameControllerGetAxis(found->second, SDL_CONTROLLER_AXIS_LEFTX);
  const int y = SDL_GameControllerGetAxis(found->second, SDL_CONTROLLER_AXIS_LEFTY);
  std::string& before = stickKeys_[motion.which];
  std::string arrow = StickArrow(x, y, kStickPress);
  // Held on, the arrow stays until the stick comes back near the middle.
  if (arrow.empty() && StickArrow(x, y, kStickRelease) == before) arrow = before;
  if (arrow == before) return;
  Release(motion.which, Source::Stick);
  before = arrow;
  if (!arrow.empty()) Press(screen, motion.which, Source::Stick, arrow, now);
}

void Gamepads::Press(ScreenServices& screen, SDL_JoystickID pad, Source from,
                     const std::string& key, double now) {
  PushKey(screen, key);
  held_ = Held{pad, from, key, now + kRepeatDelay};
}

void Gamepads::Release(SDL_JoystickID pad, Source from) {
  if (held_ && held_->Pad == pad && held_->From == from) held_.reset();
}

void Gamepads::Repeat(ScreenServices& screen, double now) {
  while (held_ && now >= held_->Next) {
    PushKey(screen, held_->Key);
    held_->Next += kRepeatEvery;
  }
}

std::optional<double> Gamepads::NextRepeat() const {
  if (!held_) return std::nullopt;
  return held_->Next;
}
