// The horizontal scroll bar with arrow buttons, and its slider thumb.
#pragma once

#include "platform/machine/screen_services.h"

// Draws a bar 12 rows high and length pixels long from (x, y) in colour, with a bevelled arrow
// button at each end.
void DrawScrollBar(ScreenServices& screen, float x, float y, float length, float colour);
// Redraws the sunken track between the buttons of the bar at (x, y) and a shaded thumb
// thumbWidth pixels wide at value's place between minimum and maximum.
void DrawSliderThumb(ScreenServices& screen, float x, float y, float length, float thumbWidth,
                     float colour, float minimum, float maximum, float value);
