// Fuzzing the pathloom-headless script reader: any bytes give a sound timeline or an error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/fatal_error.h"
#include "platform/session/headless_script.h"

namespace {

constexpr std::size_t kLongestInput = 1 << 16;

bool KeyIsSound(const std::string& text) {
  if (text.size() == 1) return text[0] == 8 || text[0] == 9 || text[0] == 13 || text[0] == 27 ||
                               (text[0] >= 32 && text[0] <= 126);
  return text.size() == 2 && text[0] == '\0' && text[1] >= 59 && text[1] <= 83;
}

// Times never fall and stay within the script's limit, lines count upwards, keys are keys the
// game can receive, files have names, a start clock comes first and only there, and the End
// event comes last and only there.
void CheckTimeline(const std::vector<ScriptEvent>& events) {
  if (events.empty() || events.back().Kind != ScriptEvent::EventKind::End) std::abort();
  double time = 0;
  int line = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    const ScriptEvent& event = events[i];
    if (event.Time < time || event.Time > kMaxScriptSeconds || event.Line < line) std::abort();
    time = event.Time;
    line = event.Line;
    switch (event.Kind) {
      case ScriptEvent::EventKind::Key:
        if (!KeyIsSound(event.Argument)) std::abort();
        break;
      case ScriptEvent::EventKind::Shot:
      case ScriptEvent::EventKind::State:
        if (event.Argument.empty()) std::abort();
        break;
      case ScriptEvent::EventKind::Clock:
        if (i != 0 || event.Time != 0 || !ParseTimeOfDay(event.Argument)) std::abort();
        break;
      case ScriptEvent::EventKind::End:
        if (i + 1 != events.size()) std::abort();
        break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kLongestInput) return -1;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    CheckTimeline(ParseHeadlessScript(text));
  } catch (const FatalError& error) {
    // A refused script names its line, after the version it was recorded by when that is newer.
    std::string_view message(error.what());
    if (message.starts_with("recorded by pathloom ")) {
      const std::size_t line = message.find("; script line ");
      if (line == std::string_view::npos) std::abort();
      message.remove_prefix(line + 2);
    }
    if (!message.starts_with("script line ")) std::abort();
  }
  return 0;
}
