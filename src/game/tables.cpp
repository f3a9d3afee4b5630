// The fixed tables built at start-up: top ten, menu, Board border, movement curves, score display
// and gradient presets, and the scenario list read from the tile-set file.
#include "game/tables.h"

#include <iterator>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/machine/rounding.h"

namespace {

constexpr std::string_view kArcAdvance = "34679:<=>?ABCDEFGHIJJKLLMMMNNN";
constexpr std::string_view kArcTurn = "111222344567789:;<>?@ACDEGHJKM";
constexpr std::size_t kScenarioCount = 12;

// The twelve movement curves, in their order in Tables::MoveCurves: the side a tile is entered
// from, the codes that have this curve (the crossing shares the straights' curves) and the side
// it leaves by.
enum CurveIndex {
  kLeftStraight, kLeftDown, kLeftUp,
  kRightStraight, kRightDown, kRightUp,
  kTopStraight, kTopRight, kTopLeft,
  kBottomStraight, kBottomRight, kBottomLeft,
};

struct CurveShape {
  char Entry;
  int Code;
  int OtherCode;
  char Exit;
};

constexpr CurveShape kCurveShapes[] = {
    {'l', 1, 3, 'r'}, {'l', 5, 5, 'd'}, {'l', 7, 7, 'u'},
    {'r', 1, 3, 'l'}, {'r', 4, 4, 'd'}, {'r', 6, 6, 'u'},
    {'u', 2, 3, 'd'}, {'u', 6, 6, 'r'}, {'u', 7, 7, 'l'},
    {'d', 2, 3, 'u'}, {'d', 4, 4, 'r'}, {'d', 5, 5, 'l'},
};
static_assert(std::size(kCurveShapes) == std::tuple_size_v<decltype(Tables::MoveCurves)>);

// Half of a quarter-circle entry, to the nearest whole pixel.
float Half(int v) { return static_cast<float>(RoundHalfEven(v / 2.0)); }

void FillArcTable(std::array<int, 31>& table, std::string_view text) {
  for (std::size_t i = 1; i <= 30; ++i) table[i] = text[i - 1] - 48;
}

void FillMoveCurves(Tables& tables) {
  auto& curves = tables.MoveCurves;
  for (int i = 1; i <= 30; ++i) {
    const auto at = static_cast<std::size_t>(i);
    const float fi = static_cast<float>(i);
    const float advance = Half(tables.ArcAdvance[at]);
    const float turn = Half(tables.ArcTurn[at]);
    auto set = [&](CurveIndex which, float x, float y) {
      curves[which].X[at] = x;
      curves[which].Y[at] = y;
    };
    set(kLeftStraight, fi, 15);
    set(kLeftDown, advance, 15 + turn);
    set(kLeftUp, advance, 15 - turn);
    set(kRightStraight, 31 - fi, 15);
    set(kRightDown, 30 - advance, 15 + turn);
    set(kRightUp, 30 - advance, 15 - turn);
    set(kTopStraight, 15, fi);
    set(kTopRight, 15 + turn, advance);
    set(kTopLeft, 15 - turn, advance);
    set(kBottomStraight, 15, 31 - fi);
    set(kBottomRight, 15 + turn, 30 - advance);
    set(kBottomLeft, 15 - turn, 30 - advance);
  }
  for (std::size_t k = 0; k < curves.size(); ++k) curves[k].ExitSide = kCurveShapes[k].Exit;
}

void FillGradientPresets(Tables& tables) {
  tables.GradientPreset = {};  // rows 8 to 10 stay all 0
  tables.GradientPreset[0] = {36, 11, 0, 2.4f, 2.4f, 1.3f};
  tables.GradientPreset[1] = {0, 0, 0, 1.3f, 1.3f, 1.3f};
  tables.GradientPreset[2] = {13, 43, 63, 2.5f, 1, 0};
  tables.GradientPreset[3] = {43, 13, 63, 1, 2.5f, 0};
  tables.GradientPreset[4] = {63, 13, 43, 0, 2.5f, 1};
  tables.GradientPreset[5] = {63, 13, 0, 0, 2.5f, 0};
  tables.GradientPreset[6] = {0, 20, 0, 0, 2, 0};
  tables.GradientPreset[7] = {0, 20, 0, 0, 2, 0};
  tables.GradientChoice = 5;
}

}  // namespace

void InitTables(Game& game) {
  Tables& tables = game.tables;
  for (int i = 1; i <= 10; ++i) {
    const auto at = static_cast<std::size_t>(i);
    game.topTen.TopNames[at] = "Name " + std::string(1, static_cast<char>(64 + i));
    game.topTen.TopScores[at] = static_cast<float>(100 - 10 * i);
  }
  tables.MenuLabels = {"", "PLAY GAME!", "ABOUT GAME", "HOW TO PLAY", "EXIT GAME"};
  for (auto& column : game.board.Cells) column.fill(kBorderCode);
  FillArcTable(tables.ArcAdvance, kArcAdvance);
  FillArcTable(tables.ArcTurn, kArcTurn);
  tables.RotateMap = "2135746";
  FillMoveCurves(tables);
  tables.ScoreWaveStep = {0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};  // entries 1 to 10
  tables.ScoreWave = {0, -2, -1, 0, 1, 2, 1, 0, -1, -2, -1};
  tables.ScoreColours.clear();
  for (int i = 1; i <= 20; ++i) {
    tables.ScoreColours =
        static_cast<char>(65 + i) + tables.ScoreColours + static_cast<char>(64 + i);
  }
  game.ChosenCharacter = 1;
  FillGradientPresets(tables);
  TextFile file = OpenTextFile("tileset.dat");
  ReadTileSet(tables, file);
  CloseFile(file);
}

void ReadTileSet(Tables& tables, TextFile& file) {
  for (std::size_t k = 1; k <= kScenarioCount; ++k) {
    tables.ScenarioPicture[k] = ReadField(file);
    tables.ScenarioTitle[k] = ReadField(file);
    tables.ScenarioRating[k] = ReadNumber(file);
  }
}

const MoveCurve* FindMoveCurve(const Tables& tables, char side, int code) {
  // The exit tile in both blink phases is passable like the crossing.
  if (code == 9 || code == 10) code = 3;
  for (std::size_t k = 0; k < std::size(kCurveShapes); ++k) {
    const CurveShape& shape = kCurveShapes[k];
    if (shape.Entry == side && (shape.Code == code || shape.OtherCode == code)) {
      return &tables.MoveCurves[k];
    }
  }
  return nullptr;
}
