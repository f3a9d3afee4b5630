// Small stand-ins for the game's asset files (see test_assets.h).
#include "test_assets.h"

#include <algorithm>

#include "gfx/vector_font.h"
#include "temp_folder.h"

// Builds a font, pictures and key schedules as small texts and events in code. LoadTestFont loads
// the font by name while the scratch folder that holds it is the working directory.
std::string TestFontText() {
  std::string font = "test font\nfor the tests\n8\n";
  for (int code = 33; code <= 127; ++code) font += "DBd6\n";
  return font + "[END]\n";
}

void LoadTestFont(Game& game) {
  TempFolder folder;
  folder.Write("TEST.FNT", TestFontText());
  LoadVectorFont(game, "TEST");
}

std::string SolidPictureText(int width, int height, int colour) {
  std::string picture = "<DTXT>+\n" + std::to_string(width) + "," + std::to_string(height) + "\n";
  for (int y = 0; y < height; ++y) {
    // Drawing width - 1 steps covers width pixels, as the first one counts; the pen then moves
    // down and back without drawing. Width 30 and colour 7 give "c7r29bd1bl29".
    picture += "c" + std::to_string(colour) + "r" + std::to_string(width - 1) + "bd1bl" +
               std::to_string(width - 1) + "\n";
  }
  return picture;
}

void ScheduleKeys(HeadlessBackend& backend, const std::vector<std::string>& keys, double endTime) {
  std::vector<ScriptEvent> events;
  double time = 0.05;
  for (const std::string& key : keys) {
    events.push_back(ScriptEvent{time, ScriptEvent::EventKind::Key, key, 0});
    time += 0.05;
  }
  // The end never comes before the keys: three keys leave time at 0.2, so an endTime of 0.1
  // becomes 0.2.
  events.push_back(ScriptEvent{std::max(time, endTime), ScriptEvent::EventKind::End, "", 0});
  backend.Schedule(std::move(events));
}
