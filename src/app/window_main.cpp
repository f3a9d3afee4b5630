// pathloom: the game in a real window.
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

namespace {

const ProgramUsage kUsage = {"pathloom", std::string("usage: pathloom [--data DIR]\n") + kDataOptionUsage};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = ArgumentsOf(argc, argv);
  if (const auto answered = AnswerStandardOption(arguments, kUsage, std::cout)) return *answered;
  const auto line = ParseCommandLine(arguments, {{"--data", true}});
  if (!line || !line->operands.empty()) return RejectCommandLine(kUsage, std::cerr);
  const std::optional<std::string> data = OptionValue(*line, "--data");
  return RunToExitStatus(kUsage.name.c_str(), [&data] {
    EnterDataFolder(kUsage.name, data, KnownDataFolders());
    SdlBackend backend;
    // The game is large (the frame and every sprite block): it lives on the heap.
    auto game = std::make_unique<Game>(backend);
    RunGame(*game);
  });
}
