// Indexed PNG output: what is written reads back with libpng as the same indices and palette.
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/fatal_error.h"
#include "platform/png_writer.h"
#include "test_screen.h"

namespace {

struct ReadBack {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bitDepth = 0;
  int colourType = 0;
  std::vector<png_color> palette;
  std::vector<std::uint8_t> indices;
};

// A plain libpng reader, independent of the writer under test.
ReadBack ReadPng(const std::string& path) {
  ReadBack result;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    ADD_FAILURE() << "cannot open " << path;
    return result;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  result.width = png_get_image_width(png, info);
  result.height = png_get_image_height(png, info);
  result.bitDepth = png_get_bit_depth(png, info);
  result.colourType = png_get_color_type(png, info);
  png_colorp colours = nullptr;
  int count = 0;
  if (png_get_PLTE(png, info, &colours, &count) != 0) {
    result.palette.assign(colours, colours + count);
  }
  png_bytepp rows = png_get_rows(png, info);
  for (png_uint_32 y = 0; y < result.height; ++y) {
    result.indices.insert(result.indices.end(), rows[y], rows[y] + result.width);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return result;
}

std::string TempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("pathloom_png_" + name)).string();
}

void ExpectColour(const ReadBack& image, int index, int red, int green, int blue) {
  SCOPED_TRACE("palette entry " + std::to_string(index));
  ASSERT_LT(static_cast<std::size_t>(index), image.palette.size());
  EXPECT_EQ(image.palette[static_cast<std::size_t>(index)].red, red);
  EXPECT_EQ(image.palette[static_cast<std::size_t>(index)].green, green);
  EXPECT_EQ(image.palette[static_cast<std::size_t>(index)].blue, blue);
}

}  // namespace

TEST(PngWriter, ScreenReadsBackAsIndexedImageWithTheDefaultPalette) {
  TestGame t;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      t.game.frame[static_cast<std::size_t>(y * kScreenWidth + x)] =
          static_cast<std::uint8_t>((x * 7 + y * 13) & 255);
    }
  }
  const std::string path = TempPath("screen.png");
  WriteScreenPng(path, t.game);
  const ReadBack image = ReadPng(path);
  EXPECT_EQ(image.width, 320u);
  EXPECT_EQ(image.height, 200u);
  EXPECT_EQ(image.bitDepth, 8);
  EXPECT_EQ(image.colourType, PNG_COLOR_TYPE_PALETTE);
  ASSERT_EQ(image.palette.size(), 256u);
  ExpectColour(image, 15, 255, 255, 255);
  ExpectColour(image, 1, 0, 0, 170);
  ExpectColour(image, 40, 255, 0, 0);
  ExpectColour(image, 6, 170, 85, 0);
  ExpectColour(image, 17, 20, 20, 20);  // grey level 5
  for (int index = 248; index <= 255; ++index) ExpectColour(image, index, 0, 0, 0);
  ASSERT_EQ(image.indices.size(), t.game.frame.size());
  EXPECT_TRUE(std::equal(image.indices.begin(), image.indices.end(), t.game.frame.begin()));
  std::filesystem::remove(path);
}

TEST(PngWriter, PaletteLevelsShowOnlyTheirLowSixBits) {
  std::array<Rgb6, 256> palette{};
  palette[0] = Rgb6{63, 32, 1};
  palette[1] = Rgb6{64 + 63, 255, 128 + 21};  // high bits are not shown
  palette[255] = Rgb6{31, 42, 0};
  const std::uint8_t indices[] = {0, 1, 255, 1, 0, 255};
  const std::string path = TempPath("levels.png");
  WriteIndexedPng(path, indices, 3, 2, palette);
  const ReadBack image = ReadPng(path);
  EXPECT_EQ(image.width, 3u);
  EXPECT_EQ(image.height, 2u);
  ExpectColour(image, 0, 255, 130, 4);
  ExpectColour(image, 1, 255, 255, 85);
  ExpectColour(image, 255, 125, 170, 0);
  EXPECT_EQ(image.indices, std::vector<std::uint8_t>(std::begin(indices), std::end(indices)));
  std::filesystem::remove(path);
}

TEST(PngWriter, FailuresNameTheFile) {
  const std::uint8_t pixel = 0;
  const std::string missingFolder = TempPath("no_such_folder/x.png");
  try {
    WriteIndexedPng(missingFolder, &pixel, 1, 1, DefaultPalette());
    ADD_FAILURE() << "no error for " << missingFolder;
  } catch (const FatalError& error) {
    EXPECT_NE(std::string(error.what()).find(missingFolder + ": cannot write"), std::string::npos)
        << error.what();
  }
  EXPECT_THROW(WriteIndexedPng(TempPath("empty.png"), &pixel, 0, 1, DefaultPalette()), FatalError);
  EXPECT_THROW(WriteIndexedPng(TempPath("null.png"), nullptr, 1, 1, DefaultPalette()), FatalError);
}
