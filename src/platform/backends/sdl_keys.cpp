// The window's keys: SDL's key codes to the game's named keys, and back for the test input.
#include "platform/backends/sdl_keys.h"

#include <array>
#include <string_view>
#include <utility>

#include "platform/machine/game_keys.h"

namespace {

// SDL's key for each of the game's named keys (SPACE comes as text input).
constexpr std::array<std::pair<SDL_Keycode, std::string_view>, 24> kKeys = {{
    {SDLK_RETURN, "ENTER"},  {SDLK_ESCAPE, "ESC"},    {SDLK_BACKSPACE, "BACKSPACE"},
    {SDLK_TAB, "TAB"},       {SDLK_UP, "UP"},         {SDLK_DOWN, "DOWN"},
    {SDLK_LEFT, "LEFT"},     {SDLK_RIGHT, "RIGHT"},   {SDLK_HOME, "HOME"},
    {SDLK_END, "END"},       {SDLK_PAGEUP, "PGUP"},   {SDLK_PAGEDOWN, "PGDN"},
    {SDLK_INSERT, "INSERT"}, {SDLK_DELETE, "DELETE"}, {SDLK_F1, "F1"},
    {SDLK_F2, "F2"},         {SDLK_F3, "F3"},         {SDLK_F4, "F4"},
    {SDLK_F5, "F5"},         {SDLK_F6, "F6"},         {SDLK_F7, "F7"},
    {SDLK_F8, "F8"},         {SDLK_F9, "F9"},         {SDLK_F10, "F10"},
}};

// With Num Lock off the keypad is a second set of cursor keys, as on a PC; its ENTER is ENTER.
constexpr std::array<std::pair<SDL_Keycode, std::string_view>, 10> kKeypadKeys = {{
    {SDLK_KP_8, "UP"},   {SDLK_KP_2, "DOWN"},  {SDLK_KP_4, "LEFT"},   {SDLK_KP_6, "RIGHT"},
    {SDLK_KP_7, "HOME"}, {SDLK_KP_1, "END"},   {SDLK_KP_9, "PGUP"},   {SDLK_KP_3, "PGDN"},
    {SDLK_KP_0, "INSERT"}, {SDLK_KP_PERIOD, "DELETE"},
}};

// The game's characters for the key's name in the table, "" when the table does not hold it.
template <std::size_t N>
std::string Lookup(const std::array<std::pair<SDL_Keycode, std::string_view>, N>& table,
                   SDL_Keycode key) {
  for (const auto& [code, name] : table) {
    if (code == key) return GameKeyText(name).value_or("");
  }
  return "";
}

}  // namespace

std::string KeyText(const SDL_Keysym& key) {
  if (key.sym == SDLK_KP_ENTER) return GameKeyText("ENTER").value_or("");
  std::string text = Lookup(kKeys, key.sym);
  if (text.empty() && (key.mod & KMOD_NUM) == 0) text = Lookup(kKeypadKeys, key.sym);
  return text;
}

bool TogglesFullscreen(const SDL_Keysym& key) {
  const bool enter = key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER;
  return key.sym == SDLK_F11 || (enter && (key.mod & KMOD_ALT) != 0);
}

std::optional<SDL_Event> KeyPressFor(const std::string& keyText) {
  SDL_Event event{};
  if (keyText.size() == 1 && keyText[0] >= 32 && keyText[0] <= 126) {
    event.type = SDL_TEXTINPUT;
    event.text.text[0] = keyText[0];
    return event;
  }
  for (const auto& [code, name] : kKeys) {
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = code;
    event.key.keysym.mod = KMOD_NUM;
    if (KeyText(event.key.keysym) == keyText) return event;
  }
  return std::nullopt;
}
