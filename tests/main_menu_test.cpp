// The main menu: the highlight and its wrap, the chosen item, and the gradient key's presets.
#include <gtest/gtest.h>

#include "play_fixture.h"
#include "platform/machine/fatal_error.h"
#include "screens/main_menu.h"
#include "temp_folder.h"
#include "test_assets.h"

namespace {

// The length is given because the literal starts with a zero byte: built from the bare pointer,
// the string would end there and be empty.
const std::string kUp("\0H", 2);
const std::string kDown("\0P", 2);
const std::string kLeft("\0K", 2);

// The pictures are written and the keys queued before the menu runs, and the folder object lives
// until it has returned. The start item goes in through choice, which must come back equal to
// result.
float RunMenu(PlayFixture& f, float start, const std::vector<std::string>& keys) {
  TempFolder folder;
  folder.Write("pic/TITLE.TXT", SolidPictureText(4, 4, 3));
  folder.Write("pic/TOPTEN.TXT", SolidPictureText(2, 2, 4));
  ScheduleKeys(f.backend, keys);
  float choice = start;
  float result = 0;
  RunMainMenu(f.game, choice, result);
  EXPECT_EQ(choice, result);
  return result;
}

}  // namespace

TEST(MainMenu, ArrowsMoveAndWrapAndOtherKeysDoNothing) {
  // Four items form a ring: up from 1 gives 4, down from 4 gives 1.
  const struct { float start; std::vector<std::string> keys; float result; } cases[] = {
      {1, {"\r"}, 1},
      {1, {kUp, "\r"}, 4},
      {4, {kDown, "\r"}, 1},
      {2, {kDown, kDown, "\r"}, 4},
      {1, {"\x1b", "a", kLeft, "\r"}, 1},
      {2, {"\r"}, 2},  // the menu opens on the item chosen last time
  };
  for (const auto& c : cases) {
    PlayFixture f;
    LoadTestFont(f.game);
    EXPECT_EQ(RunMenu(f, c.start, c.keys), c.result);
    // The highlighted button's left edge, colour 250, stands at its row.
    const int y = 13 * static_cast<int>(c.result) + 105;
    // For item 1, y is 118 and the pixel read is in row 124; the loop's 13 * other + 111 is the
    // same row formula for the other items.
    EXPECT_EQ(PixelAt(f.game, 60, y + 6), 250);
    for (int other = 1; other <= 4; ++other) {
      if (other != c.result) {
        EXPECT_NE(PixelAt(f.game, 60, 13 * other + 111), 250);
      }
    }
  }
}

TEST(MainMenu, GradientKeyRedrawsAndStoresANewPreset) {
  PlayFixture f;
  LoadTestFont(f.game);
  // A copy, not a reference: the menu changes this row in place, so a reference would compare the
  // new preset with itself.
  const GradientRow before = f.game.tables.GradientPreset[5];
  EXPECT_EQ(RunMenu(f, 1, {"c", "\r"}), 1);
  const GradientRow after = f.game.tables.GradientPreset[5];
  EXPECT_FALSE(before.StartRed == after.StartRed && before.StepRed == after.StepRed &&
               before.StartGreen == after.StartGreen && before.StepBlue == after.StepBlue);
  EXPECT_EQ(PixelAt(f.game, 215, 100), 4);  // the panel was redrawn
}

TEST(MainMenu, SetGradientPresetScalesToSixBitsAndStepsOverTwentyOneBands) {
  // From 0 to 255 the scaled ends are 0 and 63, and 63 / 21 gives a step of 3; swapped ends give
  // -3. Equal ends give 0, and 10 scales to a whole 2.
  const struct { float red1, red2, start, step; } cases[] = {
      {0, 255, 0, 3}, {10, 10, 2, 0}, {255, 0, 63, -3}};
  for (const auto& c : cases) {
    PlayFixture f;
    float r1 = c.red1, g1 = 0, b1 = 0, r2 = c.red2, g2 = 0, b2 = 0;
    SetGradientPreset(f.game, 6, r1, g1, b1, r2, g2, b2);
    EXPECT_EQ(f.game.tables.GradientPreset[6].StartRed, c.start);
    EXPECT_FLOAT_EQ(f.game.tables.GradientPreset[6].StepRed, c.step);
    EXPECT_EQ(r1, c.start);  // the arguments are replaced by their scaled values
  }
}
