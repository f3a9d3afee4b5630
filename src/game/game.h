// Everything a run of the game keeps: the play record, the Board, the tables, the top ten, the
// sprites and the player's choices, on top of the graphics library's state.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "gfx/gfx.h"
#include "platform/machine/sprite_block.h"
#include "platform/files/text_file.h"

// Reals of the current play; whole values where the game counts cells, steps and codes.
struct PlayState {
  float Outcome = 0;  // 0 running, -1 lost, 1 won
  float Score = 0;
  float Countdown = 0;  // seconds left; -1 once the walk has begun
  float CursorX = 3, CursorY = 3;
  float EmptyX = 3, EmptyY = 3;
  float ExitX = 0, ExitY = 0, ExitBlinkPhase = 0;
  float CharCellX = 1, CharCellY = 1, CharStep = 1;
  std::array<float, 31> CurveX{}, CurveY{};  // points 1 to 30
  float NextCellX = 0, NextCellY = 0;
  char NextEntrySide = 'l';  // one of l, r, u, d
  float CharSpriteX = 0, CharSpriteY = 0;
  float LastCharacterPointX = 0, LastCharacterPointY = 0;
  float ScoreColourPhase = 0;
  float StepClock = 0, BlinkClock = 0, TenthClock = 0, SecondClock = 0;
};

// The code of every cell round the play area, for the whole run.
inline constexpr int kBorderCode = 20;
// The tile-set entry a custom scenario overwrites.
inline constexpr int kCustomScenario = 11;

// 8 by 8 cells, column x and row y from 0 to 7; the play area is 1 to 6.
struct Board {
  std::array<std::array<int, 8>, 8> Cells{};  // Cells[x][y]
  // The code of cell (x, y), to read or change.
  int& operator()(int x, int y) { return Cells[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)]; }
  // The code of cell (x, y).
  int operator()(int x, int y) const { return Cells[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)]; }
};

// One movement curve: 30 points inside a cell and the side it leaves by.
struct MoveCurve {
  std::array<float, 31> X{};  // points 1 to 30
  std::array<float, 31> Y{};
  char ExitSide = 'r';
};

// One background gradient preset: the first band's levels and what each band adds.
struct GradientRow {
  float StartRed = 0, StartGreen = 0, StartBlue = 0;
  float StepRed = 0, StepGreen = 0, StepBlue = 0;
};

// The fixed tables built at start-up, and the scenario list read from tileset.dat.
struct Tables {
  std::array<int, 31> ArcAdvance{}, ArcTurn{};  // entries 1 to 30
  std::array<MoveCurve, 12> MoveCurves{};       // in the order of the curve table
  std::string RotateMap;
  std::array<float, 11> ScoreWave{}, ScoreWaveStep{};  // entries 1 to 10
  std::string ScoreColours;
  std::array<GradientRow, 11> GradientPreset{};
  float GradientChoice = 5;
  std::array<std::array<float, 3>, 55> GradientCycle{};  // red, green, blue levels
  std::array<std::string, 5> MenuLabels{};               // entries 1 to 4
  std::array<std::string, 13> ScenarioPicture{}, ScenarioTitle{};  // entries 1 to 12
  std::array<float, 13> ScenarioRating{};
};

// The ten best scores and their names; scores never increase from place 1 to place 10.
struct TopTen {
  std::array<std::string, 11> TopNames{};  // positions 1 to 10, best first
  std::array<float, 11> TopScores{};
};

// The images cut at start-up and for each scenario, each block with its fixed capacity.
struct Sprites {
  std::array<SpriteBlock, 11> CharacterSprites = MakeBlocks<11>(400);  // characters 1 to 10
  std::array<SpriteBlock, 11> CharacterMasks = MakeBlocks<11>(400);
  SpriteBlock CursorImage{900}, CursorMask{900};
  std::array<SpriteBlock, 3> LossImage = MakeBlocks<3>(900);  // frames 1 and 2
  std::array<SpriteBlock, 3> LossMask = MakeBlocks<3>(900);
  SpriteBlock DifficultyIcon{225}, DifficultyIconMask{225};
  std::array<SpriteBlock, 13> TileImages = MakeBlocks<13>(900);  // by tile code 0 to 12
  SpriteBlock StartMarkerImage{600};
  SpriteBlock CursorBackground{900};
  SpriteBlock CharacterBackground{484};
  SpriteBlock ScoreDigitBackground{112};
  SpriteBlock ScratchBlock{8000};

  // N blocks of the same capacity.
  template <std::size_t N>
  static std::array<SpriteBlock, N> MakeBlocks(int capacity) {
    std::array<SpriteBlock, N> blocks;
    for (auto& block : blocks) block = SpriteBlock(capacity);
    return blocks;
  }
};

// The player's choices in the set-up, handed to the play it starts.
struct PlaySetup {
  float ChosenScenario = 4;    // 1 to 8, or 11 for a custom scenario
  float ChosenCharacter = 1;   // 1 to 10
  float CountdownSetting = 10;  // 5 to 30 seconds
};

// Where the top ten is kept between runs (scores/top_ten_store.h).
class TopTenStore;

// Everything a run keeps, over the graphics library's state and the screen services.
struct Game : Gfx {
  // A fresh game on backendToUse (its clock, keys and display); StartUp fills it.
  explicit Game(Backend& backendToUse) : Gfx(backendToUse) {}

  PlayState play;
  Board board;
  Tables tables;
  TopTen topTen;
  Sprites sprites;
  float MenuChoice = 1;
  float ChosenScenario = 4;
  float ChosenCharacter = 1;
  float CountdownSetting = 10;
  // The custom scenario's picture as it was checked when its name was accepted: its tiles are
  // cut from this copy, so a file changed or removed since cannot stop the game.
  std::optional<TextFile> CustomPicture;
  std::string KeyText;  // the last key read by the play loop, upper-cased
  // Where the top ten is kept between runs; none keeps it in memory for this run only.
  TopTenStore* KeptTopTen = nullptr;
};
