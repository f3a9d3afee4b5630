// The replay that verifies a session: its sandboxed run (platform/sandbox), and the entries the
// run's win screens reported.
#pragma once

#include <string>
#include <vector>

#include "platform/sandbox/sandboxed_replay.h"
#include "scores/entry_report.h"

// How a replay ended: its entries in the order played, or why it gave none.
struct ReplayOutcome {
  using Kind = SandboxedRun::Kind;
  Kind Ending = Kind::Failed;
  std::vector<WonEntry> Entries;
  std::string Message;    // for OverLimits and Failed
  bool Late = false;      // over its limits for its wall time alone
  double CpuSeconds = 0;  // the CPU time the replay's process used, user and system
};

// Replays a plain script (see submitted_session.h) in the sandbox and reads the entries it
// reports.
ReplayOutcome ReplaySession(const Replayer& replayer, const std::string& script);
