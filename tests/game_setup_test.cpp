// The game set-up: scenario list and its custom entry, character pick, countdown and ready screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "platform/machine/fatal_error.h"
#include "game/sprite_loading.h"
#include "play_fixture.h"
#include "screens/game_setup.h"
#include "temp_folder.h"
#include "test_assets.h"

namespace {

const std::string kUp("\0H", 2);
const std::string kDown("\0P", 2);
const std::string kLeft("\0K", 2);
const std::string kRight("\0M", 2);

struct SetupRun {
  std::optional<PlaySetup> setup;
  bool finished = false;  // false: the keys ran out before the set-up returned
};

SetupRun RunSetup(PlayFixture& f, const std::vector<std::string>& keys,
                  const std::string& customPicture = "") {
  TempFolder folder;
  folder.Write("pic/title2.txt", SolidPictureText(4, 4, 3));
  folder.Write("pic/READY.TXT", SolidPictureText(4, 4, 3));
  if (!customPicture.empty()) folder.Write("pic/MyMap.txt", customPicture);
  ScheduleKeys(f.backend, keys);
  SetupRun run;
  try {
    run.setup = RunGameSetup(f.game);
    run.finished = true;
  } catch (const ProgramExit&) {
  }
  return run;
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> keys;
  for (const auto& part : parts) keys.insert(keys.end(), part.begin(), part.end());
  return keys;
}

}  // namespace

TEST(GameSetup, EscapeAtEveryStageReturnsNoSetup) {
  const std::vector<std::string> stages[] = {
      {"\x1b"}, {"\r", "\x1b"}, {"\r", "\r", "\x1b"}, {"\r", "\r", "\r", "\x1b"}};
  for (const auto& keys : stages) {
    PlayFixture f;
    LoadTestFont(f.game);
    const SetupRun run = RunSetup(f, keys);
    EXPECT_TRUE(run.finished);
    EXPECT_FALSE(run.setup.has_value()) << keys.size();
  }
}

TEST(GameSetup, ChoicesAreStoredAndEnterOnTheReadyScreenStarts) {
  const struct { std::vector<std::string> keys; float scenario, character, seconds; } cases[] = {
      {{"\r", "\r", "\r", "\r"}, 1, 1, 10},
      {{kDown, kDown, kDown, kDown, kDown, kRight, "\r", kLeft, "\r", kRight, kRight, kRight, "\r", "\r"}, 6, 5, 13},
      {{kUp, kLeft, "\r", kUp, "\r", "\r", "\r"}, 8, 6, 10},
      {{"\r", kLeft, kUp, kRight, "\r", kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, "\r", "\r"}, 1, 6, 5},
      {Join({{"\r", "\r"}, std::vector<std::string>(30, kRight), {"\r", "\r"}}), 1, 1, 30},
  };
  for (const auto& c : cases) {
    PlayFixture f;
    LoadTestFont(f.game);
    const SetupRun run = RunSetup(f, c.keys);
    ASSERT_TRUE(run.finished);
    ASSERT_TRUE(run.setup.has_value());
    EXPECT_EQ(run.setup->ChosenScenario, c.scenario);
    EXPECT_EQ(run.setup->ChosenCharacter, c.character);
    EXPECT_EQ(run.setup->CountdownSetting, c.seconds);
    // The game's own record, which the state dump shows, holds the same choices.
    EXPECT_EQ(f.game.ChosenScenario, c.scenario);
    EXPECT_EQ(f.game.ChosenCharacter, c.character);
    EXPECT_EQ(f.game.CountdownSetting, c.seconds);
  }
}

TEST(GameSetup, DifficultyRowShowsTheRating) {
  PlayFixture f;
  LoadTestFont(f.game);
  // An icon of colour 40 with an all-opaque mask shows where icons are drawn.
  for (SpriteBlock* block : {&f.game.sprites.DifficultyIcon, &f.game.sprites.DifficultyIconMask}) {
    block->Width = block->Height = 15;
    block->Pixels.assign(225, block == &f.game.sprites.DifficultyIcon ? 40 : 0);
  }
  f.game.tables.ScenarioRating[1] = 3.5f;
  RunSetup(f, {});
  for (int m = 1; m <= 10; ++m) {
    EXPECT_EQ(PixelAt(f.game, 16 * m + 12 + 7, 72), m <= 3 ? 40 : PixelAt(f.game, 2, 72)) << m;
  }
}

TEST(GameSetup, CustomScenarioIsCheckedBeforeItIsAccepted) {
  const std::string good = SolidPictureText(150, 120, 5);
  const struct { const char* what; std::string typed; std::string picture; float scenario; } cases[] = {
      {"an existing picture, any letter case", "mymap", good, 11},
      {"a missing picture", "other", good, 1},
      {"a path instead of a name", "../MyMap", good, 1},
      {"a picture with a broken field", "MyMap", "<DTXT>+\n2,2\nc5 q3\nr1\n", 1},
      {"a picture that ends too early", "MyMap", "<DTXT>+\n2,5\nr1\n", 1},
  };
  for (const auto& c : cases) {
    PlayFixture f;
    LoadTestFont(f.game);
    std::vector<std::string> keys = {"x"};
    for (char ch : c.typed) keys.emplace_back(1, ch);
    // ENTER in the field, then ENTER again: the list takes entry 1 if the name was refused.
    keys.insert(keys.end(), {"\r", "\r", "\r", "\r", "\r"});
    const SetupRun run = RunSetup(f, keys, c.picture);
    ASSERT_TRUE(run.finished) << c.what;
    EXPECT_EQ(f.game.ChosenScenario, c.scenario) << c.what;
    if (c.scenario == 11) {
      EXPECT_EQ(f.game.tables.ScenarioTitle[11], "[" + c.typed + "]");
      EXPECT_EQ(f.game.tables.ScenarioPicture[11], c.typed);
    }
  }
}

// The picture is read once, when its name is accepted: removing or cutting the file before the
// play starts changes nothing, and the tiles are cut from what was checked.
TEST(GameSetup, AnAcceptedCustomPictureIsDrawnFromWhatWasChecked) {
  const struct { const char* what; std::string later; } cases[] = {
      {"removed", ""},
      {"cut short", "<DTXT>+\n150,120\nc6r3\n"},
      {"rewritten in another colour", SolidPictureText(150, 120, 6)},
  };
  for (const auto& c : cases) {
    PlayFixture f;
    LoadTestFont(f.game);
    TempFolder folder;
    folder.Write("pic/title2.txt", SolidPictureText(4, 4, 3));
    folder.Write("pic/READY.TXT", SolidPictureText(4, 4, 3));
    folder.Write("pic/MyMap.txt", SolidPictureText(150, 120, 5));
    ScheduleKeys(f.backend, {"x", "M", "y", "M", "a", "p", "\r", "\r", "\r", "\r"});
    RunGameSetup(f.game);
    ASSERT_EQ(f.game.ChosenScenario, kCustomScenario) << c.what;
    if (c.later.empty()) {
      std::filesystem::remove(folder.path() / "pic/MyMap.txt");
    } else {
      folder.Write("pic/MyMap.txt", c.later);
    }
    ASSERT_NO_THROW(LoadTileSet(f.game)) << c.what;
    // Every pixel of the thirteen tiles but the picture's own top-left one, which keeps what
    // the screen showed before.
    long long checked = 0;
    for (const SpriteBlock& tile : f.game.sprites.TileImages) {
      checked += std::count(tile.Pixels.begin(), tile.Pixels.end(), 5);
    }
    EXPECT_EQ(checked, 13 * 900 - 1) << c.what;
  }
}

TEST(GameSetup, EscapeOrEnterInTheEmptyCustomFieldReturnsToTheList) {
  for (const std::string& leave : {std::string("\x1b"), std::string("\r")}) {
    PlayFixture f;
    LoadTestFont(f.game);
    const SetupRun run = RunSetup(f, {kDown, "x", leave, "\r", "\r", "\r", "\r"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(f.game.ChosenScenario, 2);  // the cursor stayed on row 2
  }
}
