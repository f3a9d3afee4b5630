// The fixed tables of the game, the movement curves and the tile-set file.
#pragma once

#include "game/game.h"
#include "platform/files/text_file.h"

void InitTables(Game& game);
// Reads the twelve records of a tile-set file into the scenario tables.
void ReadTileSet(Tables& tables, TextFile& file);
// The curve for a tile code entered through side (l, r, u, d), or nullptr when there is none.
const MoveCurve* FindMoveCurve(const Tables& tables, char side, int code);
