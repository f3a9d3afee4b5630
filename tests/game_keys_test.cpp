// The one table of the game's named keys: the characters each arrives as, the script reader's
// names read from it both ways, and no other copy of the key codes in the game's sources or the
// page's scripts.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/machine/game_keys.h"
#include "platform/session/headless_script.h"
#include "source_scan.h"
#include "temp_folder.h"

TEST(GameKeys, EachKeyArrivesAsThePcKeyboardGivesIt) {
  // A control character, or the byte 0 and the PC scan code.
  const std::string extended(1, '\0');
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"ENTER", "\r"},   {"ESC", "\x1b"},   {"SPACE", " "},
      {"BACKSPACE", "\b"}, {"TAB", "\t"},
      {"UP", extended + char(72)},     {"DOWN", extended + char(80)},
      {"LEFT", extended + char(75)},   {"RIGHT", extended + char(77)},
      {"HOME", extended + char(71)},   {"END", extended + char(79)},
      {"PGUP", extended + char(73)},   {"PGDN", extended + char(81)},
      {"INSERT", extended + char(82)}, {"DELETE", extended + char(83)},
      {"F1", extended + char(59)},     {"F10", extended + char(68)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GameKeyText(c.name), c.text) << c.name;
  }
  std::set<std::string_view> names;
  std::set<std::string_view> texts;
  for (const GameKey& key : GameKeys()) {
    names.insert(key.Name);
    texts.insert(key.Text);
  }
  EXPECT_EQ(names.size(), 25u);
  EXPECT_EQ(texts.size(), 25u);
  EXPECT_EQ(GameKeyText("f7"), extended + char(65));  // names in any case
  EXPECT_FALSE(GameKeyText("F11"));
}

TEST(GameKeys, TheScriptReaderReadsAndNamesEveryKeyOfTheTable) {
  for (const GameKey& key : GameKeys()) {
    SCOPED_TRACE(std::string(key.Name));
    const std::vector<ScriptEvent> events = ParseHeadlessScript("key " + std::string(key.Name) + "\n");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].Argument, key.Text);
    EXPECT_EQ(ScriptKeyName(key.Text), std::string(key.Name));
  }
}

TEST(GameKeys, NoOtherFileWritesTheKeysCodes) {
  // The extended keys' characters built from a scan code, or the arrows' written out.
  // (Tests write the keys they press as they like.)
  const std::regex extended(R"re(Extended\(|\\0[HPKM]"|\\0\\x[0-9a-fA-F]{2}")re");
  std::vector<std::string> inGame;
  for (const std::string& file : SourceFilesWithLine(extended)) {
    if (file.starts_with("src/")) inGame.push_back(file);
  }
  EXPECT_EQ(inGame, std::vector<std::string>{"src/platform/machine/game_keys.cpp"});
  // The page's scripts take them from the game.
  const std::regex inScript(R"re(\\0|fromCharCode\((7[1-9]|8[0-3]|59|6[0-8])\))re");
  for (const auto& entry : std::filesystem::directory_iterator(PATHLOOM_SOURCE_DIR "/web")) {
    if (entry.path().extension() != ".js") continue;
    EXPECT_FALSE(std::regex_search(FileBytes(entry.path()), inScript)) << entry.path();
  }
}
