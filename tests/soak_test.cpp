// Whole games with random keys on the real assets: the Board and the top ten stay sound after
// every key, and nothing stops the program. PATHLOOM_SOAK_RUNS sets how many runs of five minutes of game time (default 60).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "board_invariants.h"
#include "flow/game_flow.h"
#include "platform/machine/fatal_error.h"
#include "platform/machine/headless_backend.h"

namespace {

// Keys as a player mashing at random would press them, weighted towards the play.
std::string RandomKey(std::mt19937& rng) {
  static const std::string kKeys[] = {
      std::string("\0H", 2), std::string("\0P", 2), std::string("\0K", 2), std::string("\0M", 2),
      std::string("\0H", 2), std::string("\0P", 2), std::string("\0K", 2), std::string("\0M", 2),
      " ", " ", " ", "\r", "\r", "\r", "\r", "\r", "\r", "\r", "\r", "x", "X", "X", "X",
      "\x1b", "c", "a", "Z", "\b", "&",
      std::string("\0;", 2)};
  return kKeys[std::uniform_int_distribution<std::size_t>(0, std::size(kKeys) - 1)(rng)];
}

// One run of the game: random keys at random moments, a check before each of them.
std::vector<ScriptEvent> RandomScript(std::mt19937& rng, double seconds) {
  std::vector<ScriptEvent> events;
  std::exponential_distribution<double> gap(8.0);
  for (double t = 0.2; t < seconds; t += gap(rng)) {
    events.push_back({t, ScriptEvent::EventKind::State, "", 0});
    events.push_back({t, ScriptEvent::EventKind::Key, RandomKey(rng), 0});
  }
  events.push_back({seconds, ScriptEvent::EventKind::End, "", 0});
  return events;
}

void CheckGame(const Game& game) {
  for (int i = 1; i < 10; ++i) {
    ASSERT_GE(game.topTen.TopScores[static_cast<std::size_t>(i)],
              game.topTen.TopScores[static_cast<std::size_t>(i + 1)]);
  }
  if (game.board(0, 0) != kBorderCode || game.play.ExitX == 0) return;  // not dealt yet
  ExpectBoardInvariants(game);
}

}  // namespace

TEST(Soak, RandomGamesKeepTheBoardAndTheTopTenSound) {
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(PATHLOOM_SOURCE_DIR "/assets");
  const char* setting = std::getenv("PATHLOOM_SOAK_RUNS");
  const int runs = setting != nullptr ? std::atoi(setting) : 60;
  std::mt19937 rng(20261223);
  int finished = 0;
  for (int run = 0; run < runs && !HasFatalFailure(); ++run) {
    HeadlessBackend backend(std::uniform_real_distribution<double>(0, 86399)(rng));
    Game game(backend);
    backend.Schedule(RandomScript(rng, 300));
    float lastOutcome = 0;
    backend.SetActionHook([&](const ScriptEvent&) {
      CheckGame(game);
      // A play's result shows once; count each as a finished game.
      if (game.play.Outcome != 0 && lastOutcome == 0) ++finished;
      lastOutcome = game.play.Outcome;
    });
    try {
      RunGame(game);
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.Status, 0);
    } catch (const FatalError& error) {
      ADD_FAILURE() << "run " << run << ": " << error.what();
    }
  }
  std::filesystem::current_path(previous);
  EXPECT_GT(finished, runs) << "the random keys should finish more than one game a run";
  std::printf("%d runs, %d games finished\n", runs, finished);
}
