// The credit and contact lines shown on the about screen and in the farewell.
#pragma once

// Who made the game.
inline constexpr const char* kCreditLine = "The PATHLOOM developers";
// Where to write to them.
inline constexpr const char* kEmailLine = "team@pathloom.invalid";
// The game's web page.
inline constexpr const char* kWebLine = "www.pathloom.invalid";
// A second web address, shown under the first.
inline constexpr const char* kSecondWebLine = "www.pathloom.invalid/maps";
