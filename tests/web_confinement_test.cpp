// Emscripten stays in one file: the browser back end. Everything else builds for any platform.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "source_scan.h"

TEST(WebConfinement, OnlyTheBrowserBackEndIncludesEmscripten) {
  // An #include of emscripten.h or any of emscripten's own headers (<emscripten/html5.h>).
  const std::regex emscriptenInclude(
      R"(^\s*#\s*include\s*[<"]emscripten(/[A-Za-z0-9_/]+)?\.h[>"])");
  EXPECT_EQ(SourceFilesWithLine(emscriptenInclude),
            std::vector<std::string>{"src/platform/backends/web_backend.cpp"});
}
