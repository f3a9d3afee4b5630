// SDL stays in one file: the window back end. Everything else builds and tests without it.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "source_scan.h"

TEST(SdlConfinement, OnlyTheWindowBackEndIncludesSdl) {
  // An #include of any SDL header, in either spelling (<SDL.h>, "SDL2/SDL_video.h").
  const std::regex sdlInclude(R"(^\s*#\s*include\s*[<"](SDL2/)?SDL[A-Za-z0-9_]*\.h[>"])");
  EXPECT_EQ(SourceFilesWithLine(sdlInclude),
            std::vector<std::string>{"src/platform/backends/sdl_backend.cpp"});
}
