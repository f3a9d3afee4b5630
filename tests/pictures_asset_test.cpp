// Tests of the committed fixed pictures: current with their descriptions, drawn inside their
// places, and the lose lettering split into seven closed letters around the game's fill points.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "pictures/fixed_pictures.h"
#include "gfx/picture.h"
#include "gfx/vector_font.h"
#include "platform/files/asset_file.h"
#include "test_screen.h"

namespace {

constexpr int kMarker = 253;  // a colour none of the pictures uses

// Where the game draws each picture, by the name it asks for, and the rectangle (both corners
// included) that the picture must stay inside so that the screen around it keeps its drawing.
struct Placement {
  const char* file;
  const char* askedAs;
  int x, y;
  int left, top, right, bottom;
};

const std::vector<Placement>& Placements() {
  static const std::vector<Placement> placements = {
      {"TITLE.TXT", "pic\\TITLE", 30, 10, 30, 10, 200, 100},
      {"title2.txt", "pic/title2", 10, 2, 10, 2, 210, 23},
      {"READY.TXT", "PIC/READY", 50, 90, 50, 90, 205, 147},
      {"TOPTEN.TXT", "PIC/TOPTEN", 215, 5, 215, 5, 315, 20},
      {"youLOSE.txt", "pic\\youLOSE", 40, 50, 40, 50, 209, 135},
      {"youwin.txt", "pic\\youwin", 40, 50, 40, 50, 209, 135},
  };
  return placements;
}

// The lose screen's fill points, one inside each letter: YOU above, LOSE below.
struct Point {
  int x, y;
};
constexpr Point kLetterPoints[7] = {{60, 70},   {90, 70},   {120, 70}, {105, 110},
                                    {130, 110}, {160, 110}, {175, 110}};

// Runs the test body inside the committed assets folder, as the game runs.
class PicturesAsset : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(std::string(PATHLOOM_SOURCE_DIR) + "/assets");
  }
  void TearDown() override { std::filesystem::current_path(previous_); }

  static void Fill(ScreenServices& screen, int colour) {
    screen.Frame.fill(static_cast<std::uint8_t>(colour));
  }

 private:
  std::filesystem::path previous_;
};

TEST_F(PicturesAsset, CommittedFilesAreCurrentWithTheirDescriptions) {
  const auto built = BuildFixedPictures(std::string(PATHLOOM_SOURCE_DIR) + "/assets-src/pictures");
  std::set<std::string> expected;
  for (const Placement& p : Placements()) expected.insert(p.file);
  std::set<std::string> names;
  for (const auto& [name, text] : built) names.insert(name);
  EXPECT_EQ(names, expected);
  for (const auto& [name, text] : built) {
    const auto committed = ReadWholeFile("pic/" + name);
    ASSERT_TRUE(committed.has_value()) << "assets/pic/" << name << " is missing";
    EXPECT_TRUE(*committed == text)
        << "assets/pic/" << name << " is stale: run pathloom-make-pictures assets-src/pictures "
        << "assets/pic";
  }
}

TEST_F(PicturesAsset, EachPictureStaysInsideItsPlaceAndDrawsThere) {
  for (const Placement& p : Placements()) {
    TestGame test;
    Fill(test.game, kMarker);
    DrawPicture(test.game, p.askedAs, p.x, p.y);
    int drawn = 0;
    int outside = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        if (PixelAt(test.game, x, y) == kMarker) continue;
        const bool inside = x >= p.left && x <= p.right && y >= p.top && y <= p.bottom;
        if (inside) {
          ++drawn;
        } else if (++outside <= 3) {
          ADD_FAILURE() << p.askedAs << " draws at (" << x << ", " << y << ")";
        }
      }
    }
    EXPECT_EQ(outside, 0) << p.askedAs;
    EXPECT_GT(drawn, 20) << p.askedAs << " draws next to nothing";
  }
}

// The ornament is drawn after the heading "<< TOP TEN >>" and must not cover any of its pixels.
TEST_F(PicturesAsset, TopTenOrnamentLeavesTheHeadingAlone) {
  TestGame heading;
  LoadVectorFont(heading.game, "HAETTEN");
  Fill(heading.game, kMarker);
  heading.game.text.TextBold = 1;
  SetTextColour(heading.game, 4);
  SetTextPosition(heading.game, 224, 6);
  DrawText(heading.game, "<< TOP TEN >>");
  SetTextColour(heading.game, 92);
  SetTextPosition(heading.game, 225, 5);
  DrawText(heading.game, "<< TOP TEN >>");

  TestGame ornament;
  Fill(ornament.game, kMarker);
  DrawPicture(ornament.game, "PIC/TOPTEN", 215, 5);
  int headingPixels = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (PixelAt(heading.game, x, y) == kMarker) continue;
      ++headingPixels;
      EXPECT_EQ(PixelAt(ornament.game, x, y), kMarker)
          << "the ornament covers the heading at (" << x << ", " << y << ")";
    }
  }
  EXPECT_GT(headingPixels, 100);
}

// Each fill point lies in a dark letter closed by colour 15; a fill from it covers exactly the
// dark pixels of that letter, stays inside the picture and apart from every other letter, and
// the seven fills together light every dark pixel the picture draws. Around the picture and in
// its see-through holes the screen shows another colour, which a leaking fill would run into.
TEST_F(PicturesAsset, LoseLettersAreSevenClosedRegionsAroundTheFillPoints) {
  TestGame test;
  ScreenServices& screen = test.game;
  Fill(screen, 17);
  DrawPicture(screen, "pic\\youLOSE", 40, 50);
  const auto drawn = screen.Frame;
  const Placement& place = Placements()[4];

  for (int i = 0; i < 7; ++i) {
    const Point point = kLetterPoints[i];
    ASSERT_EQ(PixelAt(screen, point.x, point.y), 16)
        << "point " << i + 1 << " is not in a dark letter, or shares a letter with another";
    FloodFill(screen, point.x, point.y, 100 + i, 15);
  }

  std::vector<int> sizes(7, 0);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const int colour = PixelAt(screen, x, y);
      if (colour < 100 || colour > 106) {
        EXPECT_NE(colour, 16) << "the dark pixel (" << x << ", " << y << ") belongs to no letter";
        continue;
      }
      const int letter = colour - 99;
      ++sizes[static_cast<std::size_t>(letter - 1)];
      ASSERT_TRUE(x > place.left && x < place.right && y > place.top && y < place.bottom)
          << "the fill from point " << letter << " leaks out to (" << x << ", " << y << ")";
      ASSERT_EQ(drawn[static_cast<std::size_t>(y * kScreenWidth + x)], 16)
          << "the fill from point " << letter << " runs out of its letter at (" << x << ", " << y
          << ")";
      // A letter's neighbours are its own pixels or its outline, never another letter.
      for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const int next = PixelAt(screen, x + dx, y + dy);
        EXPECT_TRUE(next == colour || next == 15)
            << "letter " << letter << " at (" << x << ", " << y << ") touches colour " << next;
      }
    }
  }
  for (int i = 0; i < 7; ++i) {
    EXPECT_GT(sizes[static_cast<std::size_t>(i)], 150) << "letter " << i + 1 << " is a sliver";
  }
}

}  // namespace
