// Small stand-ins for the game's asset files, written by the tests themselves.
#pragma once

#include <string>
#include <vector>

#include "game/game.h"
#include "platform/machine/headless_backend.h"

// A font whose every glyph is 4 pixels wide, a 6-pixel vertical stroke; LineHeight 8.
std::string TestFontText();
// Loads TestFontText into the game (through a scratch folder).
void LoadTestFont(Game& game);
// A picture file of w by h pixels all of one colour, in row order.
std::string SolidPictureText(int width, int height, int colour);
// Key texts delivered one after another, 0.05 s apart, then the end of the run at endTime.
void ScheduleKeys(HeadlessBackend& backend, const std::vector<std::string>& keys,
                  double endTime = 30.0);
