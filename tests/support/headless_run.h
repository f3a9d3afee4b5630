// Running the real pathloom-headless on a script, and reading back what it wrote.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct HeadlessRun {
  int status = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs a shell command line in folder, catching its standard output and error.
HeadlessRun RunInFolder(const std::string& folder, const std::string& commandLine);

inline constexpr const char* kAssetFolder = PATHLOOM_SOURCE_DIR "/assets";

// Runs pathloom-headless in folder (the game's asset folder by default), with --data naming that
// folder, on script text, with further options (words the shell reads, quoted as needed).
HeadlessRun RunHeadless(const std::string& script, double clock = 43200,
                        const std::string& folder = kAssetFolder, const std::string& options = "");

struct PngImage {
  int width = 0;
  int height = 0;
  int bitDepth = 0;
  bool indexed = false;
  std::vector<std::uint8_t> pixels;  // palette indices, row by row
  std::vector<std::array<std::uint8_t, 3>> palette;
  int at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// Reads an 8-bit indexed PNG; fails the test and returns an empty image otherwise.
PngImage ReadPng(const std::string& path);

// Checks that a screenshot is the whole 320 by 200 screen as 8-bit palette indices with all 256
// palette entries, showing the standard colours where the sprite sheet may rewrite the palette
// (1 blue, 15 white, 40 red) and black in entries 248 to 255. A wrong size or palette length is
// a fatal failure (for ASSERT_NO_FATAL_FAILURE), after which pixels must not be read.
void ExpectGameScreenshot(const PngImage& shot);

// The lines "Name value" of a state file; "Board y" and "Top i" keep the rest of the line.
std::map<std::string, std::string> ReadState(const std::string& path);
