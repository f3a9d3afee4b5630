// The credit and contact lines shown on the about screen and in the farewell.
#pragma once

inline constexpr const char* kCreditLine = "The PATHLOOM developers";
inline constexpr const char* kEmailLine = "team@pathloom.invalid";
inline constexpr const char* kWebLine = "www.pathloom.invalid";
inline constexpr const char* kSecondWebLine = "www.pathloom.invalid/maps";
