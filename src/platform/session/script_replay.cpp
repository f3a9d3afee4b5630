// pathloom --replay: a pathloom-headless script played in the window at real speed, to watch.
#include "platform/session/script_replay.h"

#include "platform/machine/fatal_error.h"

void ScriptReplay::WindowKey(const std::string& key, double) {
  escapes_ = key == "\x1b" ? escapes_ + 1 : 0;
  if (escapes_ >= 2) throw ProgramExit{0};
}
