// The game's named keys and the characters they arrive as.
#include "platform/machine/game_keys.h"

#include <array>
#include <cctype>

namespace {

using namespace std::string_view_literals;

// The PC scan codes behind the byte 0: the arrows 72 80 75 77, HOME 71, END 79, PGUP 73, PGDN 81,
// INSERT 82, DELETE 83, and F1 to F10 59 to 68.
constexpr std::array<GameKey, 25> kGameKeys = {{
    {"ENTER", "\r"sv},      {"ESC", "\x1b"sv},      {"SPACE", " "sv},
    {"BACKSPACE", "\b"sv},  {"TAB", "\t"sv},        {"UP", "\0\x48"sv},
    {"DOWN", "\0\x50"sv},   {"LEFT", "\0\x4b"sv},   {"RIGHT", "\0\x4d"sv},
    {"HOME", "\0\x47"sv},   {"END", "\0\x4f"sv},    {"PGUP", "\0\x49"sv},
    {"PGDN", "\0\x51"sv},   {"INSERT", "\0\x52"sv}, {"DELETE", "\0\x53"sv},
    {"F1", "\0\x3b"sv},     {"F2", "\0\x3c"sv},     {"F3", "\0\x3d"sv},
    {"F4", "\0\x3e"sv},     {"F5", "\0\x3f"sv},     {"F6", "\0\x40"sv},
    {"F7", "\0\x41"sv},     {"F8", "\0\x42"sv},     {"F9", "\0\x43"sv},
    {"F10", "\0\x44"sv},
}};

// The length check comes first, so the loop can index both views by one counter, and a prefix such
// as "F1" does not match "F10".
bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // toupper is undefined for a negative char, so each byte goes through unsigned char first.
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::span<const GameKey> GameKeys() { return kGameKeys; }

std::optional<std::string> GameKeyText(std::string_view name) {
  for (const GameKey& key : kGameKeys) {
    // Built from the view, the string takes its length too, so "up" gives two characters, 0 and
    // 72; going through a C string would stop at the 0.
    if (SameLetters(name, key.Name)) return std::string(key.Text);
  }
  return std::nullopt;
}

std::optional<std::string_view> GameKeyName(std::string_view text) {
  for (const GameKey& key : kGameKeys) {
    // Length and bytes must both match: the 0 and 72 that PollKey returns whole give UP, while
    // either half alone, as WaitKey hands them out, finds nothing.
    if (key.Text == text) return key.Name;
  }
  return std::nullopt;
}
