// A game ready to play without asset files: tables built, tiles and sprites as plain patterns.
#pragma once

#include "test_screen.h"

// Tile image k is a 30x30 block of colour 100 + k with a colour-1 dot at its centre; the
// character is a 20x20 block of colour 7 with a transparent rim; the cursor a colour-14 frame.
struct PlayFixture : TestGame {
  PlayFixture();
  // Sets every play cell from six rows of six codes, and the empty cell and exit to match.
  void SetBoard(const int (&rows)[6][6]);
};
