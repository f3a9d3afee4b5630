// The title screen and the drawing the front end, the end screens and the play share.
#pragma once

#include <string>

#include "game/game.h"

void DrawBackground(Game& game, float width);
void ShowTitle(Game& game, float width);
void DrawTitlePlate(Game& game, float x, float y, const std::string& label, float width);
void BlindsWipe(Game& game, float y);
