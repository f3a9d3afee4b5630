// The game's keys that are not printable characters, by name, and the characters each arrives
// as: ENTER 13, ESC 27, BACKSPACE 8, TAB 9, and the extended keys (arrows, HOME to DELETE, F1 to
// F10) as the byte 0 followed by the PC scan code. Every back end and the script reader take
// their keys from this one table; the game itself compares the characters, as the keyboard gives
// them.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

// One of the game's keys: its name (as scripts write it) and the characters it arrives as.
struct GameKey {
  std::string_view Name;
  std::string_view Text;
};

// Every named key, SPACE included (a blank, which a script cannot write as itself).
std::span<const GameKey> GameKeys();

// The characters of the key of that name, in any case ("up", "F10"); nothing for another name.
std::optional<std::string> GameKeyText(std::string_view name);

// The name of the key that arrives as these characters; nothing for characters no named key
// gives (a printable character other than the blank is its own name).
std::optional<std::string_view> GameKeyName(std::string_view text);
