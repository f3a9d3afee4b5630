// The recording as it stands while a session goes on: the clock line it starts with (the
// window's or one given), and the checkpoint that ends it, for now, just after the last moment
// the game has seen.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "platform/machine/headless_backend.h"
#include "platform/machine/screen_services.h"
#include "platform/session/headless_script.h"
#include "platform/session/recording_file.h"
#include "platform/session/session_recorder.h"
#include "temp_folder.h"

namespace {

// A deal's clock whose double lies a hair below its microsecond: 66355.058851 * 1e6 is
// 66355058850.99999.
constexpr double kClock = 66355.058851;

// The file's waits added up, in whole microseconds.
std::int64_t WaitedMicros(const std::string& script) {
  std::istringstream lines(script);
  std::int64_t total = 0;
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("wait ")) continue;
    const std::size_t point = line.find('.');
    total += std::stoll(line.substr(5, point - 5)) * 1000000 + std::stoll(line.substr(point + 1));
  }
  return total;
}

}  // namespace

TEST(SessionRecorder, StartsAtTheDealsClockFromTheWindowOrGivenAndToItsMicrosecond) {
  struct Case {
    double windowClock;
    std::optional<double> given;  // the clock pathloom --record --clock names
  };
  for (const Case& start : {Case{kClock, std::nullopt}, Case{43200, kClock}}) {
    SCOPED_TRACE(start.windowClock);
    TempFolder folder;
    const auto path = folder.path() / "session.script";
    HeadlessBackend window(start.windowClock);
    window.Schedule(ParseHeadlessScript("wait 1000\n"));
    auto recorder = start.given
                        ? std::make_unique<SessionRecorder>(window, RecordingFile(path.string()), *start.given)
                        : std::make_unique<SessionRecorder>(window, path.string());
    EXPECT_NE(FileBytes(path).find("\nclock 66355.058851\n"), std::string::npos) << FileBytes(path);
    EXPECT_EQ(recorder->Now(), 66355058851 / 1e6);
  }
}

TEST(SessionRecorder, ACheckpointEndsTheFileJustAfterWhatTheGameSawAndLaterKeysFollowOn) {
  TempFolder folder;
  const auto path = folder.path() / "session.script";
  // The window: a clock that starts at the deal's, and one key typed at 3 s.
  HeadlessBackend window(kClock);
  window.Schedule(ParseHeadlessScript("wait 3\nkey a\nwait 1000\n"));
  SessionRecorder recorder(window, path.string());
  auto screen = std::make_unique<ScreenServices>(recorder);

  recorder.Wait(*screen, kClock + 2.5, false);
  recorder.Checkpoint();
  const std::string first = FileBytes(path);
  EXPECT_EQ(first.substr(first.find("\nclock ") + 1),
            "clock 66355.058851\n" + RecordingVersionLine() + "\nwait 2.500001\n");
  // Nothing more happened: a second checkpoint adds nothing.
  recorder.Checkpoint();
  EXPECT_EQ(FileBytes(path), first);

  recorder.Wait(*screen, kClock + 4, false);
  recorder.Checkpoint();
  const std::string second = FileBytes(path);
  ASSERT_TRUE(second.starts_with(first));
  const std::string added = second.substr(first.size());
  EXPECT_NE(added.find("\nkey a\nwait "), std::string::npos) << added;
  EXPECT_EQ(WaitedMicros(second), 4000001) << second;
}
