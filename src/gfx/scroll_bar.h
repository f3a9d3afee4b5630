// The horizontal scroll bar with arrow buttons, and its slider thumb.
#pragma once

#include "platform/machine/screen_services.h"

void DrawScrollBar(ScreenServices& screen, float x, float y, float length, float colour);
void DrawSliderThumb(ScreenServices& screen, float x, float y, float length, float thumbWidth,
                     float colour, float minimum, float maximum, float value);
