// A play across midnight, when the time of day falls from 86399.99 back to 0: the countdown,
// the exit's blinking and the character's walk go on at their pace through pathloom-headless.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "headless_run.h"
#include "temp_folder.h"

namespace {

// The run starts five seconds before midnight, so the clock passes midnight at script time 5.
constexpr double kFiveBeforeMidnight = 86395;
constexpr int kMidnightTenths = 50;

// Start-up, then menu item 1 and ENTER on the scenario, the character, the countdown (10 s, the
// setting at start-up) and the ready screen; the play starts at about 2.4 s.
constexpr const char* kStartAPlay =
    "wait 1\nkey ENTER\nwait 0.35\nkey ENTER\nwait 0.35\nkey ENTER\nwait 0.35\nkey ENTER\n"
    "wait 0.35\nkey ENTER\n";
constexpr int kPlayStartedTenths = 24;

using State = std::map<std::string, std::string>;

struct Sample {
  int tenths;  // script time in tenths of a second
  State state;
};

std::string Seconds(int tenths) {
  char text[32];
  std::snprintf(text, sizeof text, "%d.%d", tenths / 10, tenths % 10);
  return text;
}

// The play started, the lines of between at their script times, then the state every tenth of
// a second from first to last (tenths of a second).
std::vector<Sample> SampleThePlay(const std::map<int, std::string>& between, int first,
                                  int last) {
  TempFolder out;
  std::string script = kStartAPlay;
  int now = kPlayStartedTenths;
  auto waitUntil = [&](int tenths) {
    if (tenths > now) script += "wait " + Seconds(tenths - now) + "\n";
    now = tenths;
  };
  for (const auto& [tenths, line] : between) {
    waitUntil(tenths);
    script += line + "\n";
  }
  std::vector<Sample> samples;
  for (int tenths = first; tenths <= last; ++tenths) {
    waitUntil(tenths);
    const std::string file = (out.path() / ("state" + std::to_string(tenths) + ".txt")).string();
    script += "state " + file + "\n";
    samples.push_back({tenths, {}});
  }
  const HeadlessRun run = RunHeadless(script, kFiveBeforeMidnight);
  EXPECT_EQ(run.status, 0) << run.err;
  for (Sample& sample : samples) {
    sample.state =
        ReadState((out.path() / ("state" + std::to_string(sample.tenths) + ".txt")).string());
  }
  return samples;
}

int Number(const State& state, const std::string& name) {
  const auto found = state.find(name);
  return found == state.end() ? -1000 : std::stoi(found->second);
}

// The code the Board shows at the exit cell.
int ExitCode(const State& state) {
  const auto row = state.find("Board " + std::to_string(Number(state, "ExitY")));
  if (row == state.end()) return -1;
  std::istringstream codes(row->second);
  int code = -1;
  for (int x = 1; x <= Number(state, "ExitX"); ++x) codes >> code;
  return code;
}

// The exit shows 9 and 10 in turn, one phase every 0.2 s (four clock ticks, 0.22 s): no phase
// lasts longer than three samples, and it changes several times on both sides of midnight.
void ExpectTheExitBlinks(const std::vector<Sample>& samples) {
  int changesBefore = 0;
  int changesAfter = 0;
  int run = 1;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const int code = ExitCode(samples[i].state);
    EXPECT_TRUE(code == 9 || code == 10) << "at " << Seconds(samples[i].tenths) << " s: " << code;
    if (i == 0) continue;
    if (code == ExitCode(samples[i - 1].state)) {
      if (++run > 3) {
        ADD_FAILURE() << "the exit stopped blinking at " << Seconds(samples[i].tenths) << " s";
        return;
      }
    } else {
      run = 1;
      ++(samples[i].tenths <= kMidnightTenths ? changesBefore : changesAfter);
    }
  }
  EXPECT_GE(changesBefore, 3);
  EXPECT_GE(changesAfter, 3);
}

}  // namespace

TEST(Midnight, TheCountdownFallsOncePerSecondAndTheExitBlinks) {
  // From 86398 to 86403 o'clock, in the middle of the ten-second countdown.
  const std::vector<Sample> samples = SampleThePlay({}, 30, 80);
  ASSERT_EQ(samples.size(), 51u);
  std::vector<int> drops;  // the sample times at which the countdown fell
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const State& state = samples[i].state;
    EXPECT_EQ(Number(state, "Outcome"), 0) << "at " << Seconds(samples[i].tenths) << " s";
    EXPECT_GT(Number(state, "Countdown"), 0) << "at " << Seconds(samples[i].tenths) << " s";
    if (i == 0) continue;
    const int fall = Number(samples[i - 1].state, "Countdown") - Number(state, "Countdown");
    EXPECT_TRUE(fall == 0 || fall == 1) << "at " << Seconds(samples[i].tenths) << " s: " << fall;
    if (fall == 1) drops.push_back(samples[i].tenths);
  }
  // Once a second (every 19 ticks, 1.04 s), seen through samples a tenth of a second apart.
  for (std::size_t i = 1; i < drops.size(); ++i) {
    EXPECT_GE(drops[i] - drops[i - 1], 9) << "at " << Seconds(drops[i]) << " s";
    EXPECT_LE(drops[i] - drops[i - 1], 12) << "at " << Seconds(drops[i]) << " s";
  }
  int dropsAfter = 0;
  for (const int tenths : drops) dropsAfter += tenths > kMidnightTenths;
  EXPECT_GE(static_cast<int>(drops.size()) - dropsAfter, 1);
  EXPECT_GE(dropsAfter, 2);
  ExpectTheExitBlinks(samples);
}

TEST(Midnight, TheCharacterStepsOn) {
  // X ends the countdown at 86399.1; the walk through the start tile (30 steps of one tick,
  // 1.65 s) then spans midnight.
  const std::vector<Sample> samples = SampleThePlay({{41, "key x"}}, 43, 58);
  ASSERT_EQ(samples.size(), 16u);
  int walkingAfter = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const State& state = samples[i].state;
    const std::string at = "at " + Seconds(samples[i].tenths) + " s";
    EXPECT_EQ(Number(state, "Countdown"), -1) << at;
    if (Number(state, "Outcome") != 0) break;
    if (samples[i].tenths > kMidnightTenths) ++walkingAfter;
    if (i == 0) continue;
    // About 1.8 steps a tenth of a second: at least one, at most three; or into the next cell.
    const State& before = samples[i - 1].state;
    const bool sameCell = Number(state, "CharCellX") == Number(before, "CharCellX") &&
                          Number(state, "CharCellY") == Number(before, "CharCellY");
    if (sameCell) {
      const int steps = Number(state, "CharStep") - Number(before, "CharStep");
      EXPECT_GE(steps, 1) << at;
      EXPECT_LE(steps, 3) << at;
    }
  }
  EXPECT_GE(walkingAfter, 5);
}
