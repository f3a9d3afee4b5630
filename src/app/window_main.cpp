// pathloom: the game in a real window.
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "flow/game_flow.h"
#include "game/game.h"
#include "platform/files/same_file.h"
#include "platform/machine/headless_backend.h"
#include "platform/shell/command_line.h"
#include "platform/shell/data_folder.h"
#include "platform/shell/exit_status.h"
#include "platform/shell/hang_up.h"
#include "platform/session/headless_script.h"
#include "platform/session/recording_file.h"
#include "platform/session/script_replay.h"
#include "platform/backends/sdl_backend.h"
#include "platform/session/session_recorder.h"
#include "scores/file_storage.h"
#include "scores/top_ten_keyed_store.h"

namespace {

const ProgramUsage kUsage = {
    "pathloom",
    std::string("usage: pathloom [--data DIR] [--scores FILE] [--record FILE [--clock SECONDS] | --replay FILE]\n"
                "  --scores FILE   keep the top ten in FILE: read at start, saved after a\n"
                "                  change\n"
                "  --record FILE   write the session as a pathloom-headless script to FILE, a\n"
                "                  new file: an existing one is refused, as is the --scores file\n"
                "  --clock SECONDS with --record: the game's clock starts at SECONDS after\n"
                "                  midnight (a deal's clock), 0 to 86399.999999, not the time of day\n"
                "  --replay FILE   play a pathloom-headless script in the window; ESC twice\n"
                "                  stops it; the top ten is shown, never saved\n") +
        kDataOptionUsage};

struct Options {
  std::optional<std::string> Data;
  std::optional<std::string> Scores;       // the file the top ten is kept in
  std::optional<std::string> Record;       // the new file the session is recorded to
  std::optional<std::string> Replay;       // the script played in the window
  std::optional<double> RecordClock;       // the recording's clock, not the time of day
};

// The window game's options, or a UsageError saying what is wrong with them.
Options ParseArguments(const std::vector<std::string>& arguments) {
  const CommandLine line = ParseCommandLine(
      arguments, {{"--data", true}, {"--scores", true}, {"--record", true}, {"--replay", true},
                  {"--clock", true}});
  RequireOperands(line, {});
  Options options;
  options.Data = OptionValue(line, "--data");
  options.Scores = OptionValue(line, "--scores");
  options.Record = OptionValue(line, "--record");
  options.Replay = OptionValue(line, "--replay");
  for (const char* option : {"--scores", "--record", "--replay"}) {
    if (OptionValue(line, option) == "") throw UsageError(std::string(option) + " needs a file name");
  }
  if (options.Record && options.Replay) throw UsageError("--record and --replay cannot be combined");
  // A recording written over the top ten would empty it: the two need files of their own.
  if (options.Scores && options.Record && NameOneFile(*options.Scores, *options.Record)) {
    throw UsageError("--scores and --record both name " + *options.Record +
                     "; the recording would write over the top ten: give it a file of its own");
  }
  if (const auto clock = OptionValue(line, "--clock")) {
    if (!options.Record) throw UsageError("--clock needs --record: it sets the recording's clock");
    options.RecordClock = TimeOfDayOption("--clock", *clock);
  }
  return options;
}

// A file named on the command line, named from where the program was started: the game itself
// runs in its asset folder.
std::optional<std::string> FromStart(const std::optional<std::string>& name) {
  if (!name) return std::nullopt;
  return (std::filesystem::current_path() / *name).string();
}

// The back end the game plays on: the window itself, or the window paced by a timeline, the
// one being recorded (from the window's time of day, or the clock given) or the one of the
// script replayed.
std::unique_ptr<Backend> Paced(SdlBackend& window, std::optional<RecordingFile>& record,
                               std::optional<double> recordClock,
                               std::optional<std::vector<ScriptEvent>> replay) {
  if (record && recordClock) {
    return std::make_unique<SessionRecorder>(window, std::move(*record), *recordClock);
  }
  if (record) return std::make_unique<SessionRecorder>(window, std::move(*record));
  if (!replay) return nullptr;
  const double clock = TakeStartClock(*replay).value_or(kDefaultClock);
  return std::make_unique<ScriptReplay>(window, clock, std::move(*replay));
}

// Plays in the window as the options say: recorded, replayed or plain, the top ten kept or not.
void Run(const Options& options) {
  const std::optional<std::string> scoresPath = FromStart(options.Scores);
  // A script is read before the window opens, so that a bad one stops at once; so is the
  // recording made.
  std::optional<std::vector<ScriptEvent>> replay;
  if (options.Replay) replay = ReadScript(*options.Replay);
  std::optional<RecordingFile> recording;
  if (options.Record) recording.emplace(*FromStart(options.Record));
  EnterDataFolder(options.Data, KnownDataFolders());
  SdlBackend window;
  const HangUpAsTerminate hangUp;
  const std::unique_ptr<Backend> paced =
      Paced(window, recording, options.RecordClock, std::move(replay));
  // The game is large (the frame and every sprite block): it lives on the heap.
  auto game = std::make_unique<Game>(paced ? *paced : static_cast<Backend&>(window));
  // Watching a replay changes no file: the table is read, and a win in it is not saved.
  FileStorage files;
  std::optional<TopTenKeyedStore> scores;
  const auto use =
      options.Replay ? TopTenKeyedStore::Use::ReadOnly : TopTenKeyedStore::Use::ReadAndSave;
  if (scoresPath) {
    game->KeptTopTen = &scores.emplace(files, *scoresPath, kFileWords, std::cerr, use);
  }
  RunGame(*game);
}

}  // namespace

int main(int argc, char** argv) { return RunProgram(kUsage, ArgumentsOf(argc, argv), ParseArguments, Run); }
