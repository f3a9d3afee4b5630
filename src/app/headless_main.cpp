// pathloom-headless: runs the whole game from a script with the headless back end.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "flow/game_flow.h"
#include "game/game.h"
#include "game/state_dump.h"
#include "platform/files/asset_file.h"
#include "platform/shell/command_line.h"
#include "platform/shell/data_folder.h"
#include "platform/shell/exit_status.h"
#include "platform/machine/fatal_error.h"
#include "platform/machine/headless_backend.h"
#include "platform/session/headless_script.h"
#include "platform/sandbox/replay_worker.h"
#include "platform/files/png_writer.h"
#include "platform/files/terminal_text.h"
#include "scores/entry_report.h"
#include "scores/file_storage.h"
#include "scores/top_ten_keyed_store.h"

namespace {

constexpr double kSecondsPerDay = 86400.0;

const ProgramUsage kUsage = {
    "pathloom-headless",
    "usage: pathloom-headless [--clock SECONDS] [--data DIR] [--scores FILE | --entries "
    "[--replay-worker]] SCRIPT\n"
    "  SCRIPT          the script to follow, or - for standard input\n"
    "  --clock SECONDS the time of day at start, 0 to 86399.999999 (default: the\n"
    "                  script's clock line, else " +
        std::to_string(static_cast<int>(kDefaultClock)) +
        ")\n"
        "  --scores FILE   keep the top ten in FILE: read at start, saved after a\n"
        "                  change\n"
        "  --entries       write no file (the script's shot and state lines are\n"
        "                  skipped) and print a line 'entry SCORE SCENARIO CHARACTER\n"
        "                  COUNTDOWN MICROS WALK NAME' for each win whose name was\n"
        "                  entered, MICROS the game time it was entered at, WALK the\n"
        "                  game time its walk ended at\n"
        "  --replay-worker with --entries, standard input a Unix socket: the hall of\n"
        "                  fame's server sends replays there, each run in a fork\n"
        "                  with its own standard input, output and error\n" +
        kDataOptionUsage};

struct Options {
  std::string Script;
  std::optional<double> Clock;
  std::optional<std::string> Data;
  std::optional<std::string> Scores;  // the file the top ten is kept in
  bool Entries = false;               // report the entries taken and write no file
  bool Worker = false;                // serve replays sent on standard input, each forked
};

// The runner's options, or a UsageError saying what is wrong with them.
Options ParseArguments(const std::vector<std::string>& arguments) {
  const CommandLine line =
      ParseCommandLine(arguments, {{"--clock", true}, {"--data", true}, {"--scores", true},
                                   {"--entries", false}, {"--replay-worker", false}});
  RequireOperands(line, {"SCRIPT"});
  Options options;
  options.Script = line.Operands.front();
  if (const auto clock = OptionValue(line, "--clock")) options.Clock = TimeOfDayOption("--clock", *clock);
  options.Data = OptionValue(line, "--data");
  options.Scores = OptionValue(line, "--scores");
  if (options.Scores && options.Scores->empty()) throw UsageError("--scores needs a file name");
  options.Entries = HasOption(line, "--entries");
  if (options.Entries && options.Scores) throw UsageError("--entries writes no file: it takes no --scores");
  options.Worker = HasOption(line, "--replay-worker");
  if (options.Worker && !options.Entries) throw UsageError("--replay-worker needs --entries");
  return options;
}

// The script's events; its own clock line, taken out, gives the start, unless --clock names
// another.
std::vector<ScriptEvent> ReadEvents(const Options& options, double& clock) {
  std::vector<ScriptEvent> events = ReadScript(options.Script);
  const auto scriptClock = TakeStartClock(events);
  clock = options.Clock.value_or(scriptClock.value_or(kDefaultClock));
  return events;
}

// Game time in whole microseconds, the microsecond below.
std::int64_t MicrosOf(double seconds) { return static_cast<std::int64_t>(std::floor(seconds * 1e6 + 1e-3)); }

// The game time from the run's start at which the play's walk ended: the start of the clock
// tick of its last step, which the play's StepClock keeps through the win screen.
std::int64_t WalkEndMicros(const Game& game, const HeadlessBackend& backend) {
  const double startOfDay = std::fmod(backend.Start(), kSecondsPerDay);
  double end = TickStartOfReading(game.play.StepClock);
  if (end < startOfDay) end += kSecondsPerDay;  // the walk ended after midnight
  return std::max<std::int64_t>(0, MicrosOf(end - startOfDay));
}

// The top ten that reports each entry's line on standard output. Each line names the game time
// its name was taken at, to the microsecond below: every script event at or before it had
// reached the game (the back end delivers an event once the clock is within a nanosecond of it);
// and the game time its walk ended at.
EntryReportStore& ReportEntries(Game& game, const HeadlessBackend& backend,
                                std::optional<EntryReportStore>& report) {
  return report.emplace(game, [&game, &backend](WonEntry entry) {
    entry.NamedAtMicros = MicrosOf(backend.Elapsed());
    entry.WalkEndedAtMicros = WalkEndMicros(game, backend);
    std::cout << EntryLine(entry) << std::flush;
  });
}

void Run(const Options& options) {
  double clock = 0;
  std::vector<ScriptEvent> events = ReadEvents(options, clock);
  // The script's files are named from where the program was started; the game's own files from
  // the asset folder it enters.
  const std::filesystem::path start = std::filesystem::current_path();
  EnterDataFolder(options.Data, KnownDataFolders());
  HeadlessBackend backend(clock);
  // The game is large (the frame and every sprite block): it lives on the heap.
  auto game = std::make_unique<Game>(backend);
  // The top ten's file, too, is named from where the program was started.
  FileStorage files;
  std::optional<TopTenKeyedStore> scores;
  if (options.Scores) {
    game->KeptTopTen = &scores.emplace(files, (start / *options.Scores).string(), kFileWords);
  }
  std::optional<EntryReportStore> report;
  if (options.Entries) {
    // The entries are reported, and the script's shot and state lines write nothing.
    game->KeptTopTen = &ReportEntries(*game, backend, report);
  } else {
    backend.SetActionHook([&game, &start](const ScriptEvent& event) {
      if (event.Kind == ScriptEvent::EventKind::Shot) {
        WriteScreenPng((start / event.Argument).string(), *game);
      } else if (event.Kind == ScriptEvent::EventKind::State) {
        WriteWholeFile((start / event.Argument).string(), DumpState(*game));
      }
    });
  }
  backend.Schedule(events);
  RunGame(*game);
}

// The replay worker (--entries --replay-worker): one game with its assets loaded, on a back end
// whose clock each forked replay sets from its script before the game first reads it.
void ServeLoadedReplays(const Options& options) {
  EnterDataFolder(options.Data, KnownDataFolders());
  HeadlessBackend backend;
  auto game = std::make_unique<Game>(backend);
  std::optional<EntryReportStore> report;
  game->KeptTopTen = &ReportEntries(*game, backend, report);
  LoadAssets(*game);
  ServeReplays(0, [&options, &backend, &game] {
    const int status = RunToExitStatus(kUsage.Name, [&options, &backend, &game] {
      double clock = 0;
      std::vector<ScriptEvent> events = ReadEvents(options, clock);
      backend = HeadlessBackend(clock);
      backend.Schedule(std::move(events));
      RunGameAfterLoading(*game);
    });
    std::cout.flush();
    return status;
  });
}

}  // namespace

int main(int argc, char** argv) {
  return RunProgram(kUsage, ArgumentsOf(argc, argv), ParseArguments, [](const Options& options) {
    if (options.Worker) {
      ServeLoadedReplays(options);
    } else {
      Run(options);
    }
  });
}
