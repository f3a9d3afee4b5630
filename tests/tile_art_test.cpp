// Tests of the tile-set drawing library: its track geometry against the game's walking curves,
// and its reading of theme descriptions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "fatal_message.h"
#include "game/tables.h"
#include "play_fixture.h"
#include "tiles/tile_art.h"
#include "tiles/tile_theme.h"
#include "tiles/tile_track.h"

namespace {

// The game's movement curves, as its start-up tables build them.
const Tables& GameTables() {
  static const Tables tables = PlayFixture().game.tables;
  return tables;
}

// How far a point lies from the nearest walking line of a tile's pieces.
double DistanceFromTrack(int code, double x, double y) {
  double nearest = 1e9;
  for (const TrackPiece& piece : TrackPiecesOf(code)) {
    nearest = std::min(nearest, std::abs(PlaceOnPiece(piece, x, y).across));
  }
  return nearest;
}

struct Side {
  char letter;
  double x, y;  // the point where the walking line crosses the side
};
constexpr Side kSides[] = {{'l', 0, 15}, {'r', 30, 15}, {'u', 15, 0}, {'d', 15, 30}};

TEST(TileArtGeometry, EveryWalkingCurveRunsAlongItsTilesTrackPieces) {
  int curves = 0;
  for (int code = 0; code <= 20; ++code) {
    for (const Side& side : kSides) {
      const MoveCurve* curve = FindMoveCurve(GameTables(), side.letter, code);
      if (curve == nullptr) continue;
      ++curves;
      ASSERT_FALSE(TrackPiecesOf(code).empty()) << "code " << code;
      for (std::size_t i = 1; i <= 30; ++i) {
        // The curve tables hold halved arc entries taken to whole pixels, so a bend's points
        // stray from the exact quarter circle by less than a pixel.
        EXPECT_LT(DistanceFromTrack(code, curve->X[i], curve->Y[i]), 1.0)
            << "code " << code << " from " << side.letter << ", point " << i;
      }
    }
  }
  EXPECT_EQ(curves, 24);
}

TEST(TileArtGeometry, PiecesExistExactlyForCodesTheCharacterCanCross) {
  for (int code = 0; code <= 20; ++code) {
    bool crossable = false;
    for (const Side& side : kSides) {
      crossable = crossable || FindMoveCurve(GameTables(), side.letter, code) != nullptr;
    }
    EXPECT_EQ(!TrackPiecesOf(code).empty(), crossable) << "code " << code;
  }
  EXPECT_EQ(TrackPiecesOf(3).size(), 2u);
  EXPECT_EQ(TrackPiecesOf(9).size(), 2u);
}

TEST(TileArtGeometry, PiecesEndOnTheMiddlesOfTheirOpenSides) {
  for (int code = 0; code <= 12; ++code) {
    for (const TrackPiece& piece : TrackPiecesOf(code)) {
      int ends = 0;
      for (const Side& side : kSides) {
        const TrackPlace place = PlaceOnPiece(piece, side.x, side.y);
        if (std::abs(place.across) > 1e-9) continue;
        ++ends;
        EXPECT_NE(FindMoveCurve(GameTables(), side.letter, code), nullptr)
            << "code " << code << " reaches the closed side " << side.letter;
        // Each end is where the piece starts or stops, and its cross line passes through it.
        const double u = place.along < place.length / 2 ? 0 : 1;
        EXPECT_NEAR(place.along, u * place.length, 1e-9) << "code " << code;
        EXPECT_NEAR(DistanceFromCrossLine(piece, side.x, side.y, u), 0, 1e-9) << "code " << code;
      }
      EXPECT_EQ(ends, 2) << "code " << code;
    }
  }
}

TEST(TileArtGeometry, BendsAreQuarterCirclesOfRadiusFifteenAboutTheirCorner) {
  const struct {
    int code;
    int cornerX, cornerY;
  } cases[] = {{4, 30, 30}, {5, 0, 30}, {6, 30, 0}, {7, 0, 0}};
  for (const auto& c : cases) {
    const auto pieces = TrackPiecesOf(c.code);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].kind, TrackPiece::Kind::Bend);
    EXPECT_EQ(pieces[0].cornerX, c.cornerX) << "code " << c.code;
    EXPECT_EQ(pieces[0].cornerY, c.cornerY) << "code " << c.code;
    const TrackPlace middle = PlaceOnPiece(pieces[0], std::abs(c.cornerX - 15 / std::sqrt(2.0)),
                                           std::abs(c.cornerY - 15 / std::sqrt(2.0)));
    EXPECT_NEAR(middle.across, 0, 1e-9) << "code " << c.code;
    EXPECT_NEAR(middle.length, 15 * 3.14159265358979 / 2, 1e-6);
    EXPECT_NEAR(middle.along, middle.length / 2, 1e-9) << "code " << c.code;
  }
}

TEST(TileArtGeometry, TileImagesLieOnAThirtyPixelGridOfFivePerRow) {
  EXPECT_EQ(TileOrigin(0), std::make_pair(0, 0));
  EXPECT_EQ(TileOrigin(4), std::make_pair(120, 0));
  EXPECT_EQ(TileOrigin(5), std::make_pair(0, 30));
  EXPECT_EQ(TileOrigin(9), std::make_pair(120, 30));
  EXPECT_EQ(TileOrigin(12), std::make_pair(60, 60));
}

// A small description of everything a theme needs; the cases below spoil one line of it.
std::string Description(const std::string& extra = "", const std::string& without = "") {
  std::string text =
      "colour grass 2\ncolour path 7\ncolour edge 8\ncolour lit 14\ncolour dark 6\n"
      "ground grass\nband edge 5\nband path 4\ncrossing merge\n"
      "exitpad 6 lit path dark edge\nexitcorners 8 lit dark\n"
      "empty pit dark edge lit\nblocker blob 10 dark edge lit\nporch gate 8 dark edge lit lit\n"
      "decor8 scatter 5 lit dark\ndecor12 crate 6 dark edge lit\n";
  if (!without.empty()) {
    const std::size_t at = text.find(without);
    if (at != std::string::npos) text.erase(at, text.find('\n', at) - at + 1);
  }
  return text + extra;
}

TEST(TileArtDescription, AWholeDescriptionDrawsAnOpaqueTileSet) {
  const TileTheme theme = ParseTileTheme("t.txt", Description());
  const IndexedImage picture = DrawTileSet(theme);
  ASSERT_EQ(picture.width, kTileSetWidth);
  ASSERT_EQ(picture.height, kTileSetHeight);
  // The straight across: path on its walking line, grass by its closed sides.
  const auto [x1, y1] = TileOrigin(1);
  for (int x = 0; x < 30; ++x) EXPECT_EQ(picture.at(x1 + x, y1 + 15), 7) << x;
  EXPECT_EQ(picture.at(x1 + 15, y1), 2);
  EXPECT_EQ(picture.at(x1 + 15, y1 + 20), 8);  // the edge band, five off the line
  // What counts as track: the track layers, the exit pad and the porch's arrow.
  EXPECT_EQ(TrackColours(theme), (std::set<std::uint8_t>{6, 7, 8, 14}));
}

TEST(TileArtDescription, FaultsAreReportedWithFileAndLine) {
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {Description("wobble 3\n"), "t.txt: line 17: \"wobble\" is no keyword"},
      {Description("band mauve 3\n"), "t.txt: line 17: \"mauve\" is no colour named before"},
      {Description("band path\n"), "t.txt: line 17: band needs more arguments"},
      {Description("band path 3 4\n"), "t.txt: line 17: band has more arguments"},
      {Description("band path 31\n"), "t.txt: line 17: \"31\" lies outside 0 to 30"},
      {Description("band path 1e400\n"), "t.txt: line 17: \"1e400\" is no number"},
      {Description("colour red 256\n"), "t.txt: line 17: \"256\" is no colour index"},
      {Description("colour red 2.5\n"), "t.txt: line 17: \"2.5\" is no colour index"},
      {Description("bricks path edge lit 7 5\n"), "t.txt: line 17: the brick width must divide 30"},
      {Description("dots path 0\n"), "t.txt: line 17: the spacing must be a whole number"},
      {Description("ties path 2.5 2 5 3\n"), "t.txt: line 17: the count on a straight must be"},
      {Description("speckle path 2 1\n"), "t.txt: line 17: a share of pixels lies from 0 to 1"},
      {Description("crossing sideways\n"), "t.txt: line 17: crossing is either over or merge"},
      {Description("bridge dark 5\n"), "t.txt: line 17: a bridge needs crossing over"},
      {Description("seed -1\n"), "t.txt: line 17: seed takes one whole number"},
      {Description("blocker blob 10 dark edge lit\n"), "t.txt: line 17: blocker is given twice"},
      {Description("", "blocker"), "t.txt: line 15: the description gives no blocker"},
      {Description("", "decor12"), "t.txt: line 15: the description gives no decor12"},
      {Description("", "ground grass"), "t.txt: line 15: the description must start its ground"},
      {"colour a 1\nground a\n", "t.txt: line 2: the description gives no track"},
      {Description("", "empty pit").append("empty hole dark edge lit\n"),
       "t.txt: line 16: \"hole\" is no style of empty"},
      {Description("", "porch").append("porch gate 8 dark edge lit\n"),
       "t.txt: line 16: porch gate takes 4 colours"},
      {Description("", "blocker").append("blocker blob 8 dark\n"),
       "t.txt: line 16: blocker blob takes 3 or 4 colours"},
  };
  for (const auto& c : cases) {
    const std::string message = FatalMessage([&] { ParseTileTheme("t.txt", c.text); });
    EXPECT_EQ(message.rfind(c.message, 0), 0u) << "got: " << message << "\nfor:\n" << c.text;
  }
}

// Whether two tile-set pictures agree everywhere but in one tile code's cell and the porch.
bool SameElsewhere(const IndexedImage& a, const IndexedImage& b, int exceptCode) {
  for (int code = 0; code < kTileCodeCount; ++code) {
    if (code == exceptCode) continue;
    const auto [x0, y0] = TileOrigin(code);
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 30; ++x) {
        if (a.at(x0 + x, y0 + y) != b.at(x0 + x, y0 + y)) return false;
      }
    }
  }
  return true;
}

TEST(TileArtDescription, ObjectsOfEverySizeStayInsideTheirCells) {
  // Every style at the smallest and the largest size a description may give: its drawing stays
  // in its own cell (or the porch), and every other cell comes out as before.
  const IndexedImage plain = DrawTileSet(ParseTileTheme("t.txt", Description()));
  const struct {
    std::string keyword, style, colours;
  } objects[] = {
      {"blocker", "blob", "dark edge lit"},    {"blocker", "crate", "dark edge lit"},
      {"blocker", "chip", "dark edge lit path"}, {"blocker", "door", "dark edge lit path"},
      {"blocker", "crystal", "dark edge lit"}, {"blocker", "cactus", "dark edge lit"},
      {"blocker", "scatter", "lit dark"},      {"porch", "gate", "dark edge lit lit"},
      {"porch", "block", "dark edge lit lit"},
  };
  for (const auto& object : objects) {
    for (const char* size : {"0", "30"}) {
      const std::string text = Description("", object.keyword + " ") + object.keyword + " " +
                               object.style + " " + size + " " + object.colours + "\n";
      const IndexedImage picture = DrawTileSet(ParseTileTheme("t.txt", text));
      ASSERT_EQ(picture.width, kTileSetWidth);
      ASSERT_EQ(picture.height, kTileSetHeight);
      EXPECT_TRUE(SameElsewhere(picture, plain, object.keyword == "blocker" ? 11 : -1))
          << object.keyword << " " << object.style << " " << size;
    }
  }
}

// The pixels of colour in the cell of a tile code.
std::set<std::pair<int, int>> PixelsOf(const IndexedImage& picture, int code, int colour) {
  std::set<std::pair<int, int>> pixels;
  const auto [left, top] = TileOrigin(code);
  for (int y = 0; y < kTileSize; ++y) {
    for (int x = 0; x < kTileSize; ++x) {
      if (picture.at(left + x, top + y) == colour) pixels.insert({x, y});
    }
  }
  return pixels;
}

TEST(TileArtDescription, SpeckleClumpsGrowRightAndDownFromTheirPixelsRoundTheCell) {
  // Cell 8 holds a scatter of no flowers: nothing but its ground, where only the speckles are
  // lit. A clump of one shows which pixels are chosen; larger clumps grow from the same ones.
  auto drawn = [](const std::string& clump) {
    const std::string text = Description("decor8 scatter 0 lit dark\nspeckle lit 0.05 " + clump +
                                         "\n", "decor8 ");
    return PixelsOf(DrawTileSet(ParseTileTheme("t.txt", text)), 8, 14);
  };
  const std::set<std::pair<int, int>> chosen = drawn("1");
  ASSERT_GE(chosen.size(), 10u);
  ASSERT_LE(chosen.size(), 100u);
  for (const int clump : {3, 30}) {
    std::set<std::pair<int, int>> grown;
    for (const auto& [x, y] : chosen) {
      for (int dy = 0; dy < clump; ++dy) {
        for (int dx = 0; dx < clump; ++dx) grown.insert({(x + dx) % 30, (y + dy) % 30});
      }
    }
    EXPECT_EQ(drawn(std::to_string(clump)), grown) << clump;
  }
  EXPECT_EQ(drawn("30").size(), 900u);
}

TEST(TileArtDescription, CommentsBlankLinesAndSpareColoursChangeNothing) {
  const std::string text = "# a theme\n\ncolour spare 9\n" + Description() + "   # trailing\n";
  EXPECT_EQ(DrawTileSet(ParseTileTheme("t.txt", text)).pixels,
            DrawTileSet(ParseTileTheme("t.txt", Description())).pixels);
}

}  // namespace
