// The fixed tables of the game, the movement curves and the tile-set file.
#pragma once

#include "game/game.h"
#include "platform/files/text_file.h"

// Builds the fixed tables at start-up: the placeholder top ten, the menu labels, the Board's
// border, the movement curves, the score's waves and colours, the gradient presets, and the
// scenario list read from tileset.dat.
void InitTables(Game& game);
// Reads the twelve records of a tile-set file into the scenario tables.
void ReadTileSet(Tables& tables, TextFile& file);
// The curve for a tile code entered through side (l, r, u, d), or nullptr when there is none.
const MoveCurve* FindMoveCurve(const Tables& tables, char side, int code);
