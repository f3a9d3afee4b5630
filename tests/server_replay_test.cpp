// The sandboxed replay of a session and the turns replays take: the entries it reports, the
// limits of its time, output and CPU that stop it, and the fair order of the addresses' turns.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "headless_run.h"
#include "platform/files/asset_file.h"
#include "server/replay.h"
#include "server/replay_turns.h"
#include "server/submitted_session.h"
#include "temp_folder.h"
#include "won_session.h"

// The replay reports the won entries, and a replay over its time or its output is stopped and
// said to be over its limits, never taken for a finished one: started as a program or forked
// by the worker (from a game with its assets loaded) alike, to the microsecond of each entry.
TEST(Replay, TheReplayGivesTheEntriesAndStopsAtItsLimits) {
  const WonSession won = MakeWonSession("Ada");
  const auto plain = std::get<SubmittedSession>(ReadSubmittedSession(won.Text, "1.0"));
  const TwoWins wins = MakeTwoWinSession("Ada", "Bo");
  const auto both = std::get<SubmittedSession>(ReadSubmittedSession(wins.Both, "1.0"));
  std::vector<std::string> reported[2];
  for (const bool worker : {false, true}) {
    SCOPED_TRACE(worker ? "forked by the worker" : "started as a program");
    const auto replay = [&](const ReplayLimits& limits, const std::string& script = "") {
      Replayer replayer(PATHLOOM_HEADLESS, kAssetFolder, limits);
      EXPECT_TRUE(!worker || replayer.StartWorker());
      return ReplaySession(replayer, script.empty() ? plain.Script : script);
    };
    for (const std::string* script : {&plain.Script, &both.Script}) {
      for (const WonEntry& entry : replay(ReplayLimits{}, *script).Entries) {
        reported[worker].push_back(EntryLine(entry));
      }
    }
    const ReplayOutcome finished = replay(ReplayLimits{});
    ASSERT_EQ(finished.Ending, ReplayOutcome::Kind::Finished) << finished.Message;
    ASSERT_EQ(finished.Entries.size(), 1u);
    EXPECT_EQ(finished.Entries[0].Score, won.Score);
    EXPECT_EQ(finished.Entries[0].Name, "Ada");
    EXPECT_EQ(finished.Entries[0].Countdown, 30);

    ReplayLimits quick;
    quick.WallSeconds = 0.001;
    ReplayLimits quiet;
    quiet.OutputBytes = 10;  // the entry line alone is longer
    for (const ReplayLimits& limits : {quick, quiet}) {
      const ReplayOutcome over = replay(limits);
      EXPECT_EQ(over.Ending, ReplayOutcome::Kind::OverLimits) << over.Message;
      EXPECT_TRUE(over.Entries.empty());
    }
  }
  EXPECT_EQ(reported[0].size(), 3u);
  EXPECT_EQ(reported[1], reported[0]);
  Replayer missing("/nonexistent/pathloom-headless", kAssetFolder, ReplayLimits{});
  EXPECT_FALSE(missing.StartWorker());
  EXPECT_EQ(ReplaySession(missing, plain.Script).Ending, ReplayOutcome::Kind::Failed);
}

// A replay that keeps computing is stopped once its CPU time is spent, before its wall time,
// and said to be over its limits: a program that spins stands for the runner (whose replays
// are too cheap to spend a second of CPU within the game time a script may hold).
TEST(Replay, AReplayIsStoppedWhenItsCpuTimeIsSpent) {
  TempFolder folder;
  const std::filesystem::path spinner = folder.path() / "spinner";
  WriteWholeFile(spinner.string(), "#!/bin/sh\nwhile :; do :; done\n");
  std::filesystem::permissions(spinner, std::filesystem::perms::owner_all);
  ReplayLimits hungry;
  hungry.CpuSeconds = 1;
  hungry.WallSeconds = 60;
  Replayer replayer(spinner.string(), kAssetFolder, hungry);
  const ReplayOutcome spent = ReplaySession(replayer, "wait 1\n");
  EXPECT_EQ(spent.Ending, ReplayOutcome::Kind::OverLimits) << spent.Message;
  EXPECT_EQ(spent.Message, "the replay used up its CPU time");
}

// Turns go to the addresses in turn, each address's waiters in their order; an address that
// runs none starts at once in an express slot while there is one; beyond the room to wait, or
// past its patience, a request is told the server is busy (503).
TEST(Replay, TurnsGoRoundTheAddressesAndBeyondTheRoomTheServerIsBusy) {
  ReplayTurns turns(TurnLimits{1, 0, 4, 2});
  std::optional<ReplayTurns::Turn> running(turns.Wait("a", 0));
  ASSERT_TRUE(running->Granted());
  std::mutex mutex;
  std::vector<std::string> order;
  std::vector<std::thread> waiters;
  for (const char* name : {"a1", "a2", "b1"}) {
    waiters.emplace_back([&, name] {
      ReplayTurns::Turn turn = turns.Wait(std::string(1, name[0]), 10);
      std::lock_guard<std::mutex> lock(mutex);
      order.push_back(turn.Granted() ? name : "refused");
    });
    // Each waits before the next asks, so that the order of asking is known.
    while (turns.Waiting() < static_cast<int>(waiters.size())) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // a has two waiting, its room: its third is refused at once; b's turn comes before a's second.
  const auto asked = std::chrono::steady_clock::now();
  EXPECT_FALSE(turns.Wait("a", 10).Granted());
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(5));
  running.reset();
  for (std::thread& waiter : waiters) waiter.join();
  EXPECT_EQ(order, (std::vector<std::string>{"a1", "b1", "a2"}));
  // One slot and one express slot: a second replay of a waits, b (running none) starts at once,
  // and c finds the express slot taken.
  ReplayTurns shared(TurnLimits{1, 1, 4, 2});
  const ReplayTurns::Turn first = shared.Wait("a", 0);
  EXPECT_TRUE(first.Granted());
  EXPECT_FALSE(shared.Wait("a", 0.05).Granted());  // no turn of a came free in time
  const ReplayTurns::Turn express = shared.Wait("b", 0);
  EXPECT_TRUE(express.Granted());
  EXPECT_FALSE(shared.Wait("c", 0.05).Granted());
}
