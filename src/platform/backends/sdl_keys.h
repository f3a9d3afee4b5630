// The window's keys: what an SDL key press gives the game, and the keys the window keeps.
#pragma once

#include <SDL.h>

#include <optional>
#include <string>

// The game's characters for a key press ("" for a key the game has no use for). Printable
// characters come from text input instead, so that the keyboard layout is honoured.
std::string KeyText(const SDL_Keysym& key);

// Whether the key press asks for fullscreen and back (F11, or Alt with ENTER).
bool TogglesFullscreen(const SDL_Keysym& key);

// The key press that gives the game these characters, as the keyboard would send it: a
// printable character as text input, any other as its key; nothing for characters no key gives.
std::optional<SDL_Event> KeyPressFor(const std::string& keyText);
