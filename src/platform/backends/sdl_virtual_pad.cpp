// A gamepad for tests: SDL's virtual joystick, described as a game controller.
#include "platform/backends/sdl_virtual_pad.h"

#include <SDL.h>

#include <array>

namespace {

// SDL's button for each of the pad's.
constexpr std::array<SDL_GameControllerButton, 10> kButtons = {
    SDL_CONTROLLER_BUTTON_A,         SDL_CONTROLLER_BUTTON_B,         SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,         SDL_CONTROLLER_BUTTON_BACK,      SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_DPAD_UP,   SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT,
    SDL_CONTROLLER_BUTTON_DPAD_RIGHT};

SDL_Joystick* Joystick(void* joystick) { return static_cast<SDL_Joystick*>(joystick); }

}  // namespace

VirtualPad::VirtualPad() {
  // A virtual game controller has SDL's own mapping: button n is the controller's button n,
  // axis n its axis n.
  SDL_VirtualJoystickDesc description{};
  description.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  description.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  description.naxes = SDL_CONTROLLER_AXIS_MAX;
  description.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  // One bit for each button, and below for each axis: 6 axes give (1 << 6) - 1 = 0x3F.
  description.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
  description.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
  description.name = "PATHLOOM test pad";
  device_ = SDL_JoystickAttachVirtualEx(&description);
  // A negative index means the attach failed; nothing is opened then, and the setters and Unplug
  // return early on a null joystick_.
  if (device_ >= 0) joystick_ = SDL_JoystickOpen(device_);
}

VirtualPad::~VirtualPad() { Unplug(); }

// SDL keeps only its latest error message, so ask before further SDL calls can replace it.
const char* VirtualPad::Problem() const { return SDL_GetError(); }

// The PadButton value indexes kButtons, so the two must keep the same order. SDL reports the
// change as an event at its next joystick update, not during this call.
void VirtualPad::SetButton(PadButton button, bool down) {
  if (joystick_ == nullptr) return;
  SDL_JoystickSetVirtualButton(Joystick(joystick_), kButtons[static_cast<std::size_t>(button)],
                               down ? SDL_PRESSED : SDL_RELEASED);
}

// Both values must fit in 16 signed bits. Through Gamepads, x = 20000 with y = 0 gives RIGHT,
// 10000 then keeps it held, and 5000 lets it go.
void VirtualPad::SetStick(int x, int y) {
  if (joystick_ == nullptr) return;
  SDL_JoystickSetVirtualAxis(Joystick(joystick_), SDL_CONTROLLER_AXIS_LEFTX,
                             static_cast<Sint16>(x));
  SDL_JoystickSetVirtualAxis(Joystick(joystick_), SDL_CONTROLLER_AXIS_LEFTY,
                             static_cast<Sint16>(y));
}

// Clearing joystick_ makes a second call do nothing, so the destructor may follow an explicit
// Unplug.
void VirtualPad::Unplug() {
  if (joystick_ == nullptr) return;
  SDL_JoystickClose(Joystick(joystick_));
  joystick_ = nullptr;
  SDL_JoystickDetachVirtual(device_);
}
