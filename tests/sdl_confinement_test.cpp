// SDL stays in the window back end's files (src/platform/backends/sdl_*, the CMake target
// pathloom_sdl), and out of the headers the programs and tests include. Everything else builds
// and tests without it.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "source_scan.h"

TEST(SdlConfinement, OnlyTheWindowBackEndsOwnFilesIncludeSdl) {
  // An #include of any SDL header, in either spelling (<SDL.h>, "SDL2/SDL_video.h").
  const std::regex sdlInclude(R"(^\s*#\s*include\s*[<"](SDL2/)?SDL[A-Za-z0-9_]*\.h[>"])");
  EXPECT_EQ(SourceFilesWithLine(sdlInclude),
            (std::vector<std::string>{
                "src/platform/backends/sdl_backend.cpp", "src/platform/backends/sdl_fullscreen.h",
                "src/platform/backends/sdl_input.cpp", "src/platform/backends/sdl_keys.h",
                "src/platform/backends/sdl_pads.h", "src/platform/backends/sdl_virtual_pad.cpp",
                "src/platform/backends/sdl_window.h", "src/platform/backends/sdl_x_calls.cpp",
                "src/platform/backends/sdl_x_calls.h"}));
}

TEST(SdlConfinement, TheBackEndsHeadersThatIncludeSdlStayInItsOwnFiles) {
  // A header of the back end that includes SDL, included from elsewhere, would carry SDL along.
  const std::regex sdlHeader(
      R"re(^\s*#\s*include\s*"platform/backends/sdl_(fullscreen|keys|pads|window|x_calls)\.h")re");
  for (const std::string& file : SourceFilesWithLine(sdlHeader)) {
    EXPECT_TRUE(file.starts_with("src/platform/backends/sdl_")) << file;
  }
}
