// Running the real pathloom-headless on a script (see headless_run.h).
#include "headless_run.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include "temp_folder.h"

namespace {

// Reads the whole PNG from an open file; false when libpng refuses it. The file is closed by the
// caller, once, whatever happens here.
bool ReadPngFrom(FILE* file, PngImage& image) {
  // The null handlers leave libpng's default error handling in place, which jumps back to the
  // setjmp below.
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // An error in the libpng calls that follow lands here a second time with a nonzero value.
  // `image` may be half filled by then, so the caller must discard it on false.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  // IDENTITY leaves the samples as stored, so an 8-bit indexed image gives one palette index per
  // byte and a row is image.width bytes long.
  png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  image.bitDepth = png_get_bit_depth(png, info);
  image.indexed = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
  png_bytepp rows = png_get_rows(png, info);
  for (int y = 0; y < image.height; ++y) {
    image.pixels.insert(image.pixels.end(), rows[y], rows[y] + image.width);
  }
  png_colorp colours = nullptr;
  int count = 0;
  // The palette belongs to `info`, so it is copied before the destroy call below. An image without
  // one leaves image.palette empty.
  if (png_get_PLTE(png, info, &colours, &count) != 0) {
    for (int i = 0; i < count; ++i) image.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

// The single quotes let `folder` and the scratch path contain spaces, but not a single quote. If
// the cd fails, commandLine does not run and the status is that of the cd.
HeadlessRun RunInFolder(const std::string& folder, const std::string& commandLine) {
  TempFolder scratch;
  const std::string base = scratch.path().string();
  const std::string command = "cd '" + folder + "' && " + commandLine + " > '" + base +
                              "/out.txt' 2> '" + base + "/err.txt'";
  HeadlessRun run;
  const int raw = std::system(command.c_str());
  // std::system returns a wait status, not an exit code: on Linux an exit with 3 arrives as 768. A
  // shell that did not exit normally gives -1.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = FileBytes(base + "/out.txt");
  run.err = FileBytes(base + "/err.txt");
  return run;
}

// The script is passed by its path in the scratch folder because the command runs in `folder`.
// `options` goes in unquoted so that the shell splits it into words. The clock is written with six
// decimals, as in 43200.000000.
HeadlessRun RunHeadless(const std::string& script, double clock, const std::string& folder,
                        const std::string& options) {
  TempFolder scratch;
  scratch.Write("run.script", script);
  // --data keeps the game in the folder; one without the font or the tile-set list is refused,
  // naming the file missing.
  return RunInFolder(folder, "'" PATHLOOM_HEADLESS "' --data . --clock " + std::to_string(clock) +
                                 " " + options + " '" + scratch.path().string() +
                                 "/run.script'");
}

PngImage ReadPng(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    ADD_FAILURE() << path << ": cannot open";
    return PngImage{};
  }
  PngImage image;
  const bool read = ReadPngFrom(file, image);
  // Closed before the result is looked at, so both outcomes release the file.
  std::fclose(file);
  if (!read) {
    ADD_FAILURE() << path << ": not a readable PNG";
    return PngImage{};
  }
  return image;
}

void ExpectGameScreenshot(const PngImage& shot) {
  ASSERT_EQ(shot.width, 320);
  ASSERT_EQ(shot.height, 200);
  EXPECT_EQ(shot.bitDepth, 8);
  EXPECT_TRUE(shot.indexed);
  // Fatal because the checks below index the palette up to entry 255.
  ASSERT_EQ(shot.palette.size(), 256u);
  // The sprite sheet may rewrite entries 0 to 63, but with the same standard colours.
  EXPECT_EQ(shot.palette[15], (std::array<std::uint8_t, 3>{255, 255, 255}));
  EXPECT_EQ(shot.palette[1], (std::array<std::uint8_t, 3>{0, 0, 170}));
  EXPECT_EQ(shot.palette[40], (std::array<std::uint8_t, 3>{255, 0, 0}));
  for (std::size_t i = 248; i <= 255; ++i) {
    EXPECT_EQ(shot.palette[i], (std::array<std::uint8_t, 3>{0, 0, 0})) << "entry " << i;
  }
}

std::map<std::string, std::string> ReadState(const std::string& path) {
  std::map<std::string, std::string> state;
  std::istringstream lines(FileBytes(path));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string name;
    words >> name;
    // These names repeat with an index, which joins the key so that the lines do not overwrite one
    // another: "Board 3 1 2" is stored as "Board 3" with the value "1 2".
    if (name == "Board" || name == "Top") {
      std::string index;
      words >> index;
      name += " " + index;
    }
    std::string rest;
    // Skips the blanks before the value but keeps those inside it. A name with nothing after it
    // gets an empty value.
    std::getline(words >> std::ws, rest);
    state[name] = rest;
  }
  return state;
}
