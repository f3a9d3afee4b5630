// pathloom: the game in a real window.
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/exit_status.h"
#include "flow/game_flow.h"
#include "game/game.h"
#include "platform/files/same_file.h"
#include "platform/files/terminal_text.h"
#include "platform/shell/closed_pipe.h"
#include "platform/shell/command_line.h"
#include "platform/shell/data_folder.h"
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
  const double clock = TakeStartClock(*replay).value_or(kDefaultScriptClock);
  return std::make_unique<ScriptReplay>(window, clock, std::move(*replay));
}

}  // namespace

int main(int argc, char** argv) {
  KeepGoingOnClosedPipes();
  const std::vector<std::string> arguments = ArgumentsOf(argc, argv);
  if (const auto answered = AnswerStandardOption(arguments, kUsage, std::cout)) return *answered;
  const auto line = ParseCommandLine(
      arguments, {{"--data", true}, {"--scores", true}, {"--record", true}, {"--replay", true},
                  {"--clock", true}});
  if (!line || !line->Operands.empty()) return RejectCommandLine(kUsage, std::cerr);
  const std::optional<std::string> data = OptionValue(*line, "--data");
  const std::optional<std::string> scoresFile = OptionValue(*line, "--scores");
  const std::optional<std::string> recordFile = OptionValue(*line, "--record");
  const std::optional<std::string> replayFile = OptionValue(*line, "--replay");
  for (const auto* file : {&scoresFile, &recordFile, &replayFile}) {
    if (*file && (*file)->empty()) return RejectCommandLine(kUsage, std::cerr);
  }
  if (recordFile && replayFile) return RejectCommandLine(kUsage, std::cerr);
  // A recording written over the top ten would empty it: the two need files of their own.
  if (scoresFile && recordFile && NameOneFile(*scoresFile, *recordFile)) {
    std::cerr << PrintableText("pathloom: --scores and --record both name " + *recordFile +
                               "; the recording would write over the top ten: give it a file "
                               "of its own")
              << '\n';
    return 2;
  }
  const std::optional<std::string> clockText = OptionValue(*line, "--clock");
  std::optional<double> recordClock;
  if (clockText) {
    if (!recordFile) return RejectCommandLine(kUsage, std::cerr);
    recordClock = ParseTimeOfDay(*clockText);
    if (!recordClock) {
      std::cerr << "pathloom: --clock needs seconds from 0 to 86399.999999, got '"
                << PrintableText(*clockText) << "'\n";
      return RejectCommandLine(kUsage, std::cerr);
    }
  }
  return RunToExitStatus(kUsage.Name.c_str(), [&] {
    const std::optional<std::string> scoresPath = FromStart(scoresFile);
    // A script is read before the window opens, so that a bad one stops at once; so is the
    // recording made.
    std::optional<std::vector<ScriptEvent>> replay;
    if (replayFile) replay = ParseHeadlessScript(ReadScriptFile(*replayFile));
    std::optional<RecordingFile> recording;
    if (recordFile) recording.emplace(*FromStart(recordFile));
    EnterDataFolder(kUsage.Name, data, KnownDataFolders());
    SdlBackend window;
    const HangUpAsTerminate hangUp;
    const std::unique_ptr<Backend> paced =
        Paced(window, recording, recordClock, std::move(replay));
    // The game is large (the frame and every sprite block): it lives on the heap.
    auto game = std::make_unique<Game>(paced ? *paced : static_cast<Backend&>(window));
    // Watching a replay changes no file: the table is read, and a win in it is not saved.
    FileStorage files;
    std::optional<TopTenKeyedStore> scores;
    const auto use =
        replayFile ? TopTenKeyedStore::Use::ReadOnly : TopTenKeyedStore::Use::ReadAndSave;
    if (scoresPath) {
      game->KeptTopTen = &scores.emplace(files, *scoresPath, kFileWords, std::cerr, use);
    }
    RunGame(*game);
  });
}
