// Reading a tile-set description: the scenario's look as keyword lines, checked line by line.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// One line of a theme description: a keyword, an optional style word, numbers and colours.
struct ThemeLine {
  std::string keyword;
  std::string word;
  std::vector<double> numbers;
  std::vector<std::uint8_t> colours;
  int line = 0;   // where it stands in its file, for messages
  int salt = 0;   // varies its scattered details: the same whatever stands around it
};

// A scenario's look, read from its description: the ground under everything, the track layers
// painted along every piece, the exit marks, and the objects (empty cell, blocker, porch and the
// two decorative tiles).
struct TileTheme {
  std::string fileName;
  std::uint32_t seed = 1;
  bool crossingOver = false;  // the crossing drawn as one track over the other, not merged
  std::vector<ThemeLine> ground;
  std::vector<ThemeLine> track;
  std::vector<ThemeLine> exit;
  ThemeLine empty, blocker, porch, decor8, decor12;
};

// Reads a description; throws FatalError naming the file and line of anything it cannot use.
TileTheme ParseTileTheme(const std::string& fileName, const std::string& text);

// Every colour the theme paints its track with, the exit pad and the porch's arrow included:
// what the character walks on.
std::set<std::uint8_t> TrackColours(const TileTheme& theme);
