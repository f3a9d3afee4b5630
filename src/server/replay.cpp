// The replay that verifies a session (see replay.h).
#include "server/replay.h"

#include <string_view>

namespace {

// The entry lines of a replay's output, in order; other lines are passed over.
std::vector<WonEntry> EntriesOfOutput(const std::string& output) {
  std::vector<WonEntry> entries;
  std::size_t start = 0;
  for (std::size_t end = output.find('\n'); end != std::string::npos; end = output.find('\n', start)) {
    if (const auto entry = ReadEntryLine(std::string_view(output).substr(start, end - start))) {
      entries.push_back(*entry);
    }
    start = end + 1;
  }
  return entries;
}

}  // namespace

ReplayOutcome ReplaySession(const Replayer& replayer, const std::string& script) {
  const SandboxedRun run = replayer.Run(script);
  ReplayOutcome outcome;
  outcome.Ending = run.Ending;
  outcome.Message = run.Message;
  outcome.Late = run.Late;
  outcome.CpuSeconds = run.CpuSeconds;
  if (run.Ending == ReplayOutcome::Kind::Finished) outcome.Entries = EntriesOfOutput(run.Output);
  return outcome;
}
