// The lose and win screens: animation, stripes, flashing letters, the jump loop and the top ten.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "fatal_message.h"
#include "game/top_ten_entry.h"
#include "pictures/picture_encoder.h"
#include "platform/machine/fatal_error.h"
#include "play_fixture.h"
#include "image/raster.h"
#include "scores/file_storage.h"
#include "scores/top_ten_file.h"
#include "scores/top_ten_keyed_store.h"
#include "screens/lose_screen.h"
#include "screens/win_screen.h"
#include "temp_folder.h"
#include "test_assets.h"

namespace {

constexpr int kPointX[8] = {0, 60, 90, 120, 105, 130, 160, 175};
constexpr int kPointY[8] = {0, 70, 70, 70, 110, 110, 110, 110};

// Seven closed colour-15 boxes with dark interiors, one round each fill point of the lose screen.
std::string LetterBoxesPicture() {
  IndexedImage image(160, 70, 0);
  for (int i = 1; i <= 7; ++i) {
    const int cx = kPointX[i] - 40;
    const int cy = kPointY[i] - 50;
    FillRect(image, cx - 6, cy - 6, 13, 13, 16);
    FrameRect(image, cx - 6, cy - 6, 13, 13, 15);
  }
  return EncodePicture(image, 0);
}

std::set<int> LitLetters(const Game& game) {
  std::set<int> lit;
  for (int i = 1; i <= 7; ++i) {
    const int colour = PixelAt(game, kPointX[i], kPointY[i]);
    if (colour == 28 || colour == 29) lit.insert(i);
  }
  return lit;
}

// Observes the screen every 10 ms of game time through the run's hook.
void ObserveEvery10ms(HeadlessBackend& backend, const std::vector<std::string>& keys,
                      double keyTime, double endTime) {
  std::vector<ScriptEvent> events;
  for (double t = 0.005; t < endTime; t += 0.01) events.push_back({t, ScriptEvent::EventKind::Shot, "", 0});
  for (const auto& key : keys) events.push_back({keyTime, ScriptEvent::EventKind::Key, key, 0});
  std::stable_sort(events.begin(), events.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.Time < b.Time; });
  events.push_back({endTime, ScriptEvent::EventKind::End, "", 0});
  backend.Schedule(std::move(events));
}

struct EndScreenFixture : PlayFixture {
  EndScreenFixture() {
    LoadTestFont(game);
    folder.Write("pic/youLOSE.TXT", LetterBoxesPicture());
    folder.Write("pic/youwin.txt", SolidPictureText(20, 20, 5));
    for (int j = 0; j <= 54; ++j) game.tables.GradientCycle[static_cast<std::size_t>(j)] = {float(j), 1, 2};
    for (int i = 0; i <= 18; ++i) SetPaletteEntryForTest(200 + i, 18 + i);
    game.play.LastCharacterPointX = 100;
    game.play.LastCharacterPointY = 100;
    game.play.CharSpriteX = 90;
    game.play.CharSpriteY = 90;
    CaptureBlock(game, 89, 89, 110, 110, game.sprites.CharacterBackground);
  }
  void SetPaletteEntryForTest(int index, int cycleIndex) {
    game.Palette[static_cast<std::size_t>(index)] = Rgb6{static_cast<std::uint8_t>(cycleIndex), 1, 2};
  }
  TempFolder folder;
};

}  // namespace

// The two frames in turn, ten in all, over the 30x30 square round the point (its corner kept on
// the screen), and at the end the screen as it was.
TEST(LoseScreen, LossAnimationShowsItsFramesInTurnAndLeavesTheScreenAsItFoundIt) {
  const struct { float x, y; int centreX, centreY; } cases[] = {
      {100, 100, 100, 100}, {100, 8, 100, 15}, {5, 8, 15, 15}};  // near the edges clamped to 0
  for (const auto& c : cases) {
    EndScreenFixture f;
    for (std::size_t frame = 1; frame <= 2; ++frame) {
      SpriteBlock& image = f.game.sprites.LossImage[frame];
      SpriteBlock& mask = f.game.sprites.LossMask[frame];
      image.Width = image.Height = mask.Width = mask.Height = 30;
      image.Pixels.assign(900, static_cast<std::uint8_t>(76 + frame));
      mask.Pixels.assign(900, 0);
    }
    DrawLine(f.game, 0, 0, 319, 199, 9, LineKind::Box);
    const auto before = f.game.Frame;
    std::vector<int> shown;  // the square's colour, each change once
    bool whole = true;       // every frame covers exactly the square
    f.backend.SetActionHook([&](const ScriptEvent&) {
      const int colour = PixelAt(f.game, c.centreX, c.centreY);
      if (colour == 0) return;
      if (shown.empty() || shown.back() != colour) shown.push_back(colour);
      const int left = c.centreX - 15;
      const int top = c.centreY - 15;
      for (int y = top - 1; y <= top + 30; ++y) {
        for (int x = left - 1; x <= left + 30; ++x) {
          if (x < 0 || y < 0) continue;
          const bool inside = x >= left && x < left + 30 && y >= top && y < top + 30;
          const auto at = static_cast<std::size_t>(y * kScreenWidth + x);
          const int expected = inside ? colour : before[at];
          if (PixelAt(f.game, x, y) != expected) whole = false;
        }
      }
    });
    ObserveEvery10ms(f.backend, {}, 0, 5);
    PlayLossAnimation(f.game, c.x, c.y);
    EXPECT_EQ(shown, (std::vector<int>{77, 78, 77, 78, 77, 78, 77, 78, 77, 78}))
        << c.x << "," << c.y;
    EXPECT_TRUE(whole) << c.x << "," << c.y;
    EXPECT_EQ(f.game.Frame, before);
  }
}

TEST(LoseScreen, StripePanelsPaintEvenRowsInsideTheirViewports) {
  EndScreenFixture f;
  DrawStripePanels(f.game, 221);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const bool upper = y >= 10 && y <= 38 && x >= 10 && x <= 209;
      const bool lower = y >= 40 && y <= 188 && x >= 30 && x <= 209;
      const bool painted = y % 2 == 0 && (upper || lower);
      ASSERT_EQ(PixelAt(f.game, x, y), painted ? 221 : 0) << x << "," << y;
    }
  }
  EXPECT_EQ(f.game.ClipRight, 319);  // the viewport is reset afterwards
}

TEST(LoseScreen, EnterWaitingDuringTheAnimationEndsItBeforeAnyLetterLights) {
  EndScreenFixture f;
  ObserveEvery10ms(f.backend, {"\r"}, 0.02, 20);
  ShowLoseScreen(f.game);
  EXPECT_TRUE(LitLetters(f.game).empty());
  EXPECT_EQ(PixelAt(f.game, 45, 140), 15);  // the white message box
}

TEST(LoseScreen, LettersFlashInTurnWithBothCursorsWrapping) {
  EndScreenFixture f;
  std::vector<std::set<int>> seen;
  f.backend.SetActionHook([&](const ScriptEvent&) {
    const auto lit = LitLetters(f.game);
    if (!lit.empty() && (seen.empty() || seen.back() != lit)) seen.push_back(lit);
  });
  // Other keys are consumed and change nothing; ENTER ends it.
  ObserveEvery10ms(f.backend, {"a", " "}, 0.3, 3.0);
  EXPECT_THROW(ShowLoseScreen(f.game), ProgramExit);
  // Passes light (2,5) (1,6) (3,7) (2,1) (1,2) (3,3) (2,4) (1,5): the fourth and fifth light
  // the same pair, and the sixth lights one letter twice.
  const std::vector<std::set<int>> expected = {{2, 5}, {1, 6}, {3, 7}, {1, 2}, {3}, {2, 4}, {1, 5}};
  ASSERT_GE(seen.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(seen[i], expected[i]) << i;
}

TEST(WinScreen, EntryPositionRule) {
  const struct { std::vector<float> scores; float score; int position; } cases[] = {
      {{90, 80, 80, 70, 60, 50, 40, 30, 20, 10}, 80, 4},
      {{90, 80, 80, 70, 60, 50, 40, 30, 20, 10}, 85, 2},
      {{90, 80, 70, 60, 50, 40, 30, 20, 10, 0}, 0, 0},
      {{90, 80, 70, 60, 50, 40, 30, 20, 10, 0}, 10, 10},
      {{90, 80, 70, 60, 50, 40, 30, 20, 10, 0}, 100, 1},
      {{90, 80, 70, 60, 50, 40, 30, 20, 10, 5}, 5, 0},
  };
  for (const auto& c : cases) {
    TopTen table;
    for (int i = 1; i <= 10; ++i) table.TopScores[static_cast<std::size_t>(i)] = c.scores[static_cast<std::size_t>(i - 1)];
    EXPECT_EQ(TopTenEntryPosition(table, c.score), c.position) << c.score;
  }
}

TEST(WinScreen, EnterWaitingEndsTheJumpBeforeTheFirstFrame) {
  EndScreenFixture f;
  f.game.play.Score = 0;  // enters nowhere
  const auto palette = f.game.Palette;
  PushKey(f.game, "\r");
  const double start = f.backend.Elapsed();
  ShowWinScreen(f.game);
  EXPECT_LT(f.backend.Elapsed() - start, 0.02);  // no frame was waited for
  EXPECT_EQ(f.game.Palette, palette);
  EXPECT_EQ(f.game.play.CharSpriteY, 90);
}

TEST(WinScreen, JumpEndsOnAWholeColourCycle) {
  for (const std::string& key : {std::string("\r"), std::string("\x1b")}) {
    EndScreenFixture f;
    f.game.play.Score = 0;
    const auto palette = f.game.Palette;
    ScheduleKeys(f.backend, {"q", key}, 60);
    const double start = f.backend.Elapsed();
    ShowWinScreen(f.game);
    const double frames = (f.backend.Elapsed() - start) / (3.0 / 70.0);
    EXPECT_NEAR(frames, 36, 1.5);  // one whole cycle of 36 frames of three retraces
    EXPECT_EQ(f.game.Palette, palette);
    EXPECT_EQ(f.game.play.CharSpriteY, 90);  // back on the ground
  }
}

TEST(WinScreen, ANewBestScoreTakesANameThatMustNotBeBlank) {
  EndScreenFixture f;
  f.game.play.Score = 95;
  // ENTER stops the jump; the name keys come once the jump's colour cycle is over. A blank name
  // and ESC both reopen the field, ESC keeping what was typed.
  std::vector<ScriptEvent> events = {{0.05, ScriptEvent::EventKind::Key, "\r", 0}};
  double t = 3.0;
  for (const char* key : {" ", "\r", "\b", "A", "l", "\x1b", "i", "c", "e", "\r"}) {
    events.push_back({t, ScriptEvent::EventKind::Key, key, 0});
    t += 0.05;
  }
  events.push_back({60, ScriptEvent::EventKind::End, "", 0});
  f.backend.Schedule(events);
  ShowWinScreen(f.game);
  const TopTen& table = f.game.topTen;
  EXPECT_EQ(table.TopScores[1], 95);
  EXPECT_EQ(table.TopNames[1], "Alice");
  EXPECT_EQ(table.TopScores[2], 90);
  EXPECT_EQ(table.TopNames[2], "Name A");
  EXPECT_EQ(table.TopScores[10], 10);  // the old tenth is gone
  EXPECT_EQ(table.TopNames[10], "Name I");
}

// The win picture checked at start-up may still change while the game runs: the win screen
// then stops the game, but only after the entry the play earned is saved, under the name typed
// so far (PLAYER before the field opens).
TEST(WinScreen, AWinPictureBrokenSinceStartUpStopsTheGameOnlyAfterTheEntryIsSaved) {
  const struct { const char* what; const char* picture; const char* message; } cases[] = {
      {"removed", nullptr, "pic/youwin.txt: file not found"},
      {"cut short", "<DTXT>+\n20,20\nc5r19\n", "pic/youwin.txt: input past end of file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EndScreenFixture f;
    std::filesystem::remove(f.folder.path() / "pic/youwin.txt");
    if (c.picture != nullptr) f.folder.Write("pic/youwin.txt", c.picture);
    FileStorage storage;
    TopTenKeyedStore store(storage, "scores.txt", kFileWords);
    f.game.KeptTopTen = &store;
    f.game.EditText = "earlier text";
    f.game.play.Score = 100;
    const std::string message = FatalMessage([&] { ShowWinScreen(f.game); });
    EXPECT_TRUE(message.starts_with(c.message)) << message;
    const TopTen saved = ParseTopTenText(FileBytes(f.folder.path() / "scores.txt"));
    EXPECT_EQ(saved.TopScores[1], 100);
    EXPECT_EQ(saved.TopNames[1], "PLAYER");
    EXPECT_EQ(saved.TopScores[2], 90);
    EXPECT_EQ(saved.TopNames[2], "Name A");
  }
}

namespace {

// The fixture's back end, with the lines the game shows beside its picture written down.
struct StatusLine : Backend {
  explicit StatusLine(Backend& under) : inner(under) {}
  double Now() override { return inner.Now(); }
  void Wait(ScreenServices& screen, double until, bool wakeOnKey) override {
    inner.Wait(screen, until, wakeOnKey);
  }
  void WaitAfterEmptyPoll(ScreenServices& screen) override { inner.WaitAfterEmptyPoll(screen); }
  void Pump(ScreenServices& screen) override { inner.Pump(screen); }
  void LeaveGraphics() override { inner.LeaveGraphics(); }
  void ShowStatus(const std::string& text) override { shown.push_back(text); }
  Backend& inner;
  std::vector<std::string> shown;
};

// ENTER to end the jump at start, then a name typed once the jump is over.
void WinEvents(std::vector<ScriptEvent>& events, double start, const std::string& name) {
  events.push_back({start, ScriptEvent::EventKind::Key, "\r", 0});
  double t = start + 3.0;
  for (const char c : name + "\r") {
    events.push_back({t, ScriptEvent::EventKind::Key, std::string(1, c), 0});
    t += 0.05;
  }
}

}  // namespace

// A save that fails is told beside the picture (the window's title, the page's status line),
// with its reason, until a save succeeds.
TEST(WinScreen, AFailedSaveIsToldBesideThePictureUntilASaveSucceeds) {
  EndScreenFixture f;
  StatusLine line(f.backend);
  f.game.backend = &line;
  FileStorage storage;
  std::ostringstream messages;
  TopTenKeyedStore store(storage, "gone/scores.txt", kFileWords, messages);
  f.game.KeptTopTen = &store;
  std::vector<ScriptEvent> events;
  WinEvents(events, 0.05, "Ada");
  WinEvents(events, 8.0, "Bo");
  events.push_back({60, ScriptEvent::EventKind::End, "", 0});
  f.backend.Schedule(events);
  f.game.play.Score = 100;
  ShowWinScreen(f.game);
  EXPECT_EQ(line.shown, (std::vector<std::string>{
                            "the top ten could not be saved: gone/scores.txt: cannot save it: "
                            "cannot make a temporary file beside it (No such file or directory)"}));
  EXPECT_FALSE(std::filesystem::exists("gone/scores.txt"));
  std::filesystem::create_directory("gone");
  f.game.play.Score = 110;
  ShowWinScreen(f.game);
  ASSERT_EQ(line.shown.size(), 2u);
  EXPECT_EQ(line.shown[1], "");
  const TopTen saved = ParseTopTenText(FileBytes("gone/scores.txt"));
  EXPECT_EQ(saved.TopNames[1], "Bo");
  EXPECT_EQ(saved.TopNames[2], "Ada");
}
