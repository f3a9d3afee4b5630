// The cell every tile image is painted in: 30 by 30 pixels, the walking line through its middle.
#pragma once

inline constexpr int kTileSize = 30;
inline constexpr int kMiddle = 15;  // the walking line of a straight, and the radius of a bend
inline constexpr double kPi = 3.14159265358979323846;
