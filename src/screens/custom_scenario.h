// Checking a typed custom-scenario name before the game accepts it.
#pragma once

#include <optional>
#include <string>

#include "platform/files/text_file.h"

// The drawing work a custom picture may cost (see DrawCommands): some 500 times what the
// costliest picture of the game needs, and small enough that a picture past it is refused within
// a fraction of a second.
inline constexpr long long kCustomPictureBudget = 1LL << 24;

struct CustomPictureCheck {
  std::string Refusal;              // "" when accepted, else the short message for the player
  std::optional<TextFile> Picture;  // the accepted picture as it was read, from its start
};

// Accepts name when it is a plain picture name (letters, digits, "_" and "-") whose tile-set
// picture in pic/ opens, reads and draws without a fault within kCustomPictureBudget, and hands
// back the picture's text, so that the game draws what was checked even if the file changes
// afterwards.
CustomPictureCheck CheckCustomPicture(const std::string& name);
