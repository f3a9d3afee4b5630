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
#include "platform/command_line.h"
#include "platform/data_folder.h"
#include "platform/sdl_backend.h"
#include "records/top_ten_file_store.h"

namespace {

const ProgramUsage kUsage = {
    "pathloom",
    std::string("usage: pathloom [--data DIR] [--scores FILE]\n"
                "  --scores FILE   keep the top ten in FILE: read at start, saved after a change\n") +
        kDataOptionUsage};

// A file named on the command line, named from where the program was started: the game itself
// runs in its asset folder.
std::optional<std::string> FromStart(const std::optional<std::string>& name) {
  if (!name) return std::nullopt;
  return (std::filesystem::current_path() / *name).string();
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = ArgumentsOf(argc, argv);
  if (const auto answered = AnswerStandardOption(arguments, kUsage, std::cout)) return *answered;
  const auto line = ParseCommandLine(arguments, {{"--data", true}, {"--scores", true}});
  if (!line || !line->operands.empty()) return RejectCommandLine(kUsage, std::cerr);
  const std::optional<std::string> data = OptionValue(*line, "--data");
  const std::optional<std::string> scoresFile = OptionValue(*line, "--scores");
  if (scoresFile && scoresFile->empty()) return RejectCommandLine(kUsage, std::cerr);
  return RunToExitStatus(kUsage.name.c_str(), [&data, &scoresFile] {
    const std::optional<std::string> scoresPath = FromStart(scoresFile);
    EnterDataFolder(kUsage.name, data, KnownDataFolders());
    SdlBackend backend;
    // The game is large (the frame and every sprite block): it lives on the heap.
    auto game = std::make_unique<Game>(backend);
    std::optional<TopTenFileStore> scores;
    if (scoresPath) game->KeptTopTen = &scores.emplace(*scoresPath);
    RunGame(*game);
  });
}
