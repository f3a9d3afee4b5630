// The win screen: the character jumps while the background colours cycle, a score that beats
// the top ten enters it with the player's name, and sparkles run from the name to its row.
#include "screens/win_screen.h"

#include <cmath>

#include "game/character.h"
#include "game/shown_pictures.h"
#include "game/top_ten_entry.h"
#include "scores/top_ten_store.h"
#include "gfx/draw_commands.h"
#include "gfx/palette.h"
#include "gfx/picture.h"
#include "gfx/text_field.h"
#include "gfx/vector_font.h"
#include "platform/machine/fatal_error.h"
#include "platform/machine/rounding.h"
#include "screens/lose_screen.h"
#include "screens/title.h"

namespace {

constexpr float kJump[12] = {0, -3, -6, -8, -10, -12, -13, -12, -10, -8, -6, -3};
constexpr const char* kSparkles[9] = {"",
                                      "nh ne ng nh",
                                      "nl nr nu nd",
                                      "nh2 ne2 ng2 nh2",
                                      "nl2 nr2 nu2 nd2",
                                      "nl2 nr nu2 nd",
                                      "nl nr2 nu nd2",
                                      "nh ne2 ng nh2",
                                      "nh2 ne ng2 nh"};

// Jumps until ENTER or ESC, and then on until the colour cycle is whole again, so the
// background and the sprite end exactly as they started.
void JumpUntilKey(Game& game, float x0, float y0) {
  int phase = 0;
  int offset = 18;
  bool stop = false;
  while (true) {
    const std::string key = PollKey(game);
    if (key == "\r" || key == "\x1b") stop = true;
    if (stop && offset == 18) return;
    offset += 1;
    if (offset > 36) offset = 1;
    for (int i = 0; i <= 18; ++i) {
      const auto& colour = game.tables.GradientCycle[static_cast<std::size_t>(offset + i)];
      SetPaletteEntry(game, 200 + i, colour[0], colour[1], colour[2]);
    }
    phase += 1;
    if (phase > 11) phase = 0;
    game.play.CharSpriteY = y0 + kJump[phase];
    DrawCharacter(game);
    RetraceDelay(game, 0.03);
    PasteBlock(game, x0, y0 - 13, game.sprites.ScratchBlock, PasteMode::Copy);
  }
}

// The name kept when the game ends while the name is being typed (the window closed, the
// script ended) and nothing but blanks was typed.
constexpr const char* kUntypedName = "PLAYER";

// What ENTER would have made of the text typed so far: trailing blanks removed, leading ones
// kept; kUntypedName when no character but blanks was typed.
std::string NameTypedSoFar(const std::string& text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string::npos ? kUntypedName : text.substr(0, last + 1);
}

std::string AskName(Game& game) {
  std::string name;
  game.EditText.clear();
  auto unanswered = [](const std::string& text) {
    return text == "\x1b" || text == "\r" || text.find_first_not_of(' ') == std::string::npos;
  };
  while (unanswered(name)) {
    float width = 110;
    float count = 12;
    DrawFieldFrame(game, 65, 152, width, count, 201);
    name = TextField(game, 65, 152, width, count, 218);
  }
  return name;
}


// Keeps the table where it outlives the run, when it does. The table becomes what is kept,
// with the entries another program saved meanwhile; the window's title (the page's status
// line) says whether the save failed, until one succeeds. True when other entries joined.
bool SaveTopTen(Game& game) {
  if (game.KeptTopTen == nullptr) return false;
  const SavedTopTen saved = game.KeptTopTen->Save(game.topTen);
  const bool joined = saved.Kept.TopScores != game.topTen.TopScores ||
                      saved.Kept.TopNames != game.topTen.TopNames;
  game.topTen = saved.Kept;
  ShowStatus(game, saved.Failure.empty() ? "" : "the top ten could not be saved: " + saved.Failure);
  return joined;
}

// The striped cover, the win picture and the character jumping until ENTER or ESC.
void JumpOnTheExit(Game& game) {
  EraseCharacter(game);
  DrawStripePanels(game, 212);
  DrawPicture(game, kWinPicture, 40, 50);
  const float x0 = game.play.LastCharacterPointX - 10;
  const float y0 = game.play.LastCharacterPointY - 10;
  game.play.CharSpriteX = x0;
  game.play.CharSpriteY = y0;
  CaptureBlock(game, x0, y0 - 13, x0 + 19, y0 + 19, game.sprites.ScratchBlock);
  JumpUntilKey(game, x0, y0);
  DrawCharacter(game);
}

// The new row shown as the player's, the white box and the call for the name.
void DrawNameRequest(Game& game, int pos) {
  DrawTopTenRows(game, static_cast<float>(pos), 10);
  const float y = 13.0f * pos + 8;
  PlotPixel(game, 44, 139, 0);
  DrawCommands(game, "e ");
  PlotPixel(game, 44, 136);
  DrawCommands(game, "C16 R150 F2 D29 G2 L150 H2 U29E2");
  FloodFill(game, 45, 138, 15, 16);
  game.text.TextBold = 1;
  DrawLine(game, 218, y, 311, y + 12, 14, LineKind::FilledBox);
  PlotPixel(game, 218, y);
  DrawCommands(game, "c4 r93 d12 c43 l93 u12");
  SetTextColour(game, 67);
  DrawCentredText(game, 219, y + 4, "YOU MADE IT!", 90);
  SetTextColour(game, 1);
  DrawCentredText(game, 218, y + 3, "YOU MADE IT!", 90);
  SetTextColour(game, 38);
  DrawShadowText(game, 50, 140, "ENTER YOUR NAME!", 30);
  game.text.TextBold = 0;
}

}  // namespace

void ShowWinScreen(Game& game) {
  const int pos = TopTenEntryPosition(game.topTen, game.play.Score);
  TopTen& table = game.topTen;
  // How far the entry has come: not in the table yet, in it, or its name being typed.
  enum class Entry { Earned, Inserted, Named } entry = Entry::Earned;
  try {
    JumpOnTheExit(game);
    if (pos == 0) return;
    InsertScore(table, pos, game.play.Score);
    entry = Entry::Inserted;
    DrawNameRequest(game, pos);
    entry = Entry::Named;
    table.TopNames[static_cast<std::size_t>(pos)] = AskName(game);
  } catch (const ProgramExit&) {
    // The game ends while the name is typed: the entry stays, under the name typed so far, and
    // is kept as ENTER would have kept it.
    if (entry != Entry::Named) throw;
    table.TopNames[static_cast<std::size_t>(pos)] = NameTypedSoFar(game.EditText);
    SaveTopTen(game);
    throw;
  } catch (const FatalError&) {
    // The screen cannot be shown to its end (its picture changed while the game ran): the
    // entry the play earned is kept before the game stops, under the name typed so far.
    if (pos == 0) throw;
    if (entry == Entry::Earned) InsertScore(table, pos, game.play.Score);
    table.TopNames[static_cast<std::size_t>(pos)] =
        entry == Entry::Named ? NameTypedSoFar(game.EditText) : kUntypedName;
    SaveTopTen(game);
    throw;
  }
  const bool joined = SaveTopTen(game);
  SparkleTrail(game, static_cast<float>(pos));
  // Entries another program saved meanwhile moved rows: the whole panel shows the table kept.
  if (joined) {
    DrawTopTenRows(game, 1, 10);
  } else {
    DrawTopTenRows(game, static_cast<float>(pos), static_cast<float>(pos));
  }
}

void SparkleTrail(Game& game, float pos) {
  const float a = 73 - 6.5f * pos;
  float heights[101] = {};
  for (int i = 1; i <= 70; ++i) heights[i] = (160 - a) + a * std::cos(i / 21.0f);
  for (int i = 71; i <= 100; ++i) heights[i] = 13 * pos + 13;
  SpriteBlock& scratch = game.sprites.ScratchBlock;
  for (int i = 1; i <= 100; i += 3) {
    const float x = 160.0f + i;
    const float y = heights[i];
    CaptureBlock(game, x - 13, y - 13, x + 12, y + 12, scratch);
    for (int star = 0; star < 3; ++star) {
      const int dx = RoundHalfEven(RandomReal(game) * 9.0) - 4;
      const int dy = RoundHalfEven(RandomReal(game) * 13.0) - 6;
      const int colour = RoundHalfEven(RandomReal(game) * 24.0) + 40;
      PlotPixel(game, x + dx, y + dy, colour);
      DrawCommands(game, kSparkles[RoundHalfEven(RandomReal(game) * 7.0) + 1]);
    }
    RetraceDelay(game, 0.03);
    PasteBlock(game, x - 13, y - 13, scratch, PasteMode::Copy);
  }
}
