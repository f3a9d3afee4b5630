// Indexed PNG output: what is written reads back as the same indices and palette.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/machine/fatal_error.h"
#include "headless_run.h"
#include "platform/files/png_writer.h"
#include "test_screen.h"

namespace {

// The shared prefix keeps these files apart from others in the system's temporary folder. The
// tests must use different names, or two of them running at once would write the same file.
std::string TempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("pathloom_png_" + name)).string();
}

// Colours are compared as 8-bit values, after the 6-bit levels have been scaled. A failed
// ASSERT_LT leaves only this helper, so the calling test carries on with its next check.
void ExpectColour(const PngImage& image, int index, int red, int green, int blue) {
  SCOPED_TRACE("palette entry " + std::to_string(index));
  ASSERT_LT(static_cast<std::size_t>(index), image.palette.size());
  const auto& colour = image.palette[static_cast<std::size_t>(index)];
  EXPECT_EQ(colour[0], red);
  EXPECT_EQ(colour[1], green);
  EXPECT_EQ(colour[2], blue);
}

}  // namespace

TEST(PngWriter, ScreenReadsBackAsIndexedImageWithTheDefaultPalette) {
  TestGame t;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      // Since 7 is odd, any 256 neighbouring pixels of a row hold all 256 indices. The 13 per row
      // shifts each row, so swapped or slipped rows show up: (1,0) holds 7, (0,1) holds 13.
      t.game.Frame[static_cast<std::size_t>(y * kScreenWidth + x)] =
          static_cast<std::uint8_t>((x * 7 + y * 13) & 255);
    }
  }
  const std::string path = TempPath("screen.png");
  WriteScreenPng(path, t.game);
  const PngImage image = ReadPng(path);
  EXPECT_EQ(image.width, 320);
  EXPECT_EQ(image.height, 200);
  EXPECT_EQ(image.bitDepth, 8);
  EXPECT_TRUE(image.indexed);
  ASSERT_EQ(image.palette.size(), 256u);
  ExpectColour(image, 15, 255, 255, 255);
  ExpectColour(image, 1, 0, 0, 170);
  ExpectColour(image, 40, 255, 0, 0);
  ExpectColour(image, 6, 170, 85, 0);
  ExpectColour(image, 17, 20, 20, 20);  // grey level 5
  for (int index = 248; index <= 255; ++index) ExpectColour(image, index, 0, 0, 0);
  // The sizes must agree first, because std::equal takes its length from the read pixels alone and
  // would run past a shorter Frame.
  ASSERT_EQ(image.pixels.size(), t.game.Frame.size());
  EXPECT_TRUE(std::equal(image.pixels.begin(), image.pixels.end(), t.game.Frame.begin()));
  std::filesystem::remove(path);
}

TEST(PngWriter, PaletteLevelsShowOnlyTheirLowSixBits) {
  std::array<Rgb6, 256> palette{};
  palette[0] = Rgb6{63, 32, 1};
  // Levels count modulo 64: 127 and 255 both leave 63, shown as 255, and 149 leaves 21, shown as
  // 85.
  palette[1] = Rgb6{64 + 63, 255, 128 + 21};  // high bits are not shown
  palette[255] = Rgb6{31, 42, 0};
  const std::uint8_t indices[] = {0, 1, 255, 1, 0, 255};
  const std::string path = TempPath("levels.png");
  WriteIndexedPng(path, indices, 3, 2, palette);
  const PngImage image = ReadPng(path);
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 2);
  // The expected values are level * 255 / 63 to the nearest whole number: 32 gives 129.5, shown as
  // 130, and 1 gives 4.
  ExpectColour(image, 0, 255, 130, 4);
  ExpectColour(image, 1, 255, 255, 85);
  ExpectColour(image, 255, 125, 170, 0);
  EXPECT_EQ(image.pixels, std::vector<std::uint8_t>(std::begin(indices), std::end(indices)));
  std::filesystem::remove(path);
}

TEST(PngWriter, FailuresNameTheFile) {
  const std::uint8_t pixel = 0;
  // The slash puts the file in a folder that nothing creates, so opening it for writing fails.
  const std::string missingFolder = TempPath("no_such_folder/x.png");
  try {
    WriteIndexedPng(missingFolder, &pixel, 1, 1, DefaultPalette());
    ADD_FAILURE() << "no error for " << missingFolder;
  } catch (const FatalError& error) {
    EXPECT_NE(std::string(error.what()).find(missingFolder + ": cannot write"), std::string::npos)
        << error.what();
  }
  // Each of these calls has one wrong argument, a zero width or null pixels, and is otherwise
  // valid.
  EXPECT_THROW(WriteIndexedPng(TempPath("empty.png"), &pixel, 0, 1, DefaultPalette()), FatalError);
  EXPECT_THROW(WriteIndexedPng(TempPath("null.png"), nullptr, 1, 1, DefaultPalette()), FatalError);
}
