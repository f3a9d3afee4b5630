// pathloom --replay: a pathloom-headless script played in the window at real speed, to watch.
#pragma once

#include <vector>

#include "platform/session/paced_backend.h"

// The script's keys reach the game exactly as pathloom-headless gives them (see PacedBackend);
// the keyboard does not play. ESC twice in a row stops the replay, as does closing the window
// or the end of the script. Its shot and state lines are skipped.
class ScriptReplay : public PacedBackend {
 public:
  ScriptReplay(Backend& window, double startClock, std::vector<ScriptEvent> timeline)
      : PacedBackend(window, startClock, std::move(timeline)) {}

 protected:
  void WindowKey(const std::string& key, double windowTime) override;

 private:
  int escapes_ = 0;  // ESC presses in a row
};
