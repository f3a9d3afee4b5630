// pathloom-headless: runs the whole game from a script with the headless back end.
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/exit_status.h"
#include "flow/game_flow.h"
#include "game/game.h"
#include "game/state_dump.h"
#include "platform/asset_file.h"
#include "platform/fatal_error.h"
#include "platform/headless_backend.h"
#include "platform/headless_script.h"
#include "platform/png_writer.h"

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr int kUsageStatus = 2;

struct Options {
  std::string script;
  double clock = 43200.0;
};

void PrintUsage() {
  std::cerr << "usage: pathloom-headless [--clock SECONDS] SCRIPT\n"
               "  SCRIPT       the script to follow, or - for standard input\n"
               "  --clock S    the time of day at start in seconds, 0 to 86399 (default 43200)\n";
}

// A time of day written as a plain decimal number of seconds.
std::optional<double> ParseClock(std::string_view text) {
  const auto micros = ParseMicroseconds(text);
  if (!micros) return std::nullopt;
  const double seconds = static_cast<double>(*micros) / 1000000.0;
  if (seconds >= kSecondsPerDay) return std::nullopt;
  return seconds;
}

std::optional<Options> ParseArguments(int argc, char** argv) {
  Options options;
  bool haveScript = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--clock") {
      if (i + 1 >= argc) return std::nullopt;
      const auto clock = ParseClock(argv[++i]);
      if (!clock) {
        std::cerr << "pathloom-headless: --clock needs seconds from 0 to 86399, got '" << argv[i]
                  << "'\n";
        return std::nullopt;
      }
      options.clock = *clock;
    } else if (haveScript || (argument.size() > 1 && argument.front() == '-')) {
      return std::nullopt;
    } else {
      options.script = argument;
      haveScript = true;
    }
  }
  if (!haveScript) return std::nullopt;
  return options;
}

std::string ReadScript(const std::string& name) {
  if (name == "-") {
    std::string text;
    char buffer[4096];
    while (std::cin.read(buffer, sizeof buffer) || std::cin.gcount() > 0) {
      text.append(buffer, static_cast<std::size_t>(std::cin.gcount()));
      if (text.size() > kMaxAssetFileBytes) throw FatalError("standard input: script too large");
    }
    return text;
  }
  auto text = ReadWholeFile(name);
  if (!text) throw FatalError(name + ": file not found");
  return std::move(*text);
}

void Run(const Options& options) {
  const std::vector<ScriptEvent> events = ParseHeadlessScript(ReadScript(options.script));
  HeadlessBackend backend(options.clock);
  // The game is large (the frame and every sprite block): it lives on the heap.
  auto game = std::make_unique<Game>(backend);
  backend.Schedule(events);
  backend.SetActionHook([&game](const ScriptEvent& event) {
    if (event.kind == ScriptEvent::Kind::Shot) {
      WriteScreenPng(event.argument, *game);
    } else if (event.kind == ScriptEvent::Kind::State) {
      WriteWholeFile(event.argument, DumpState(*game));
    }
  });
  RunGame(*game);
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = ParseArguments(argc, argv);
  if (!options) {
    PrintUsage();
    return kUsageStatus;
  }
  return RunToExitStatus("pathloom-headless", [&options] { Run(*options); });
}
