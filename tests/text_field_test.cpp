// The framed text field and the line editor's key rules.
#include <gtest/gtest.h>

#include "gfx/text_field.h"
#include "play_fixture.h"
#include "test_assets.h"

namespace {

// One editing session: initial is EditText beforehand, returned is what TextField gives back, and
// editText is what the game holds afterwards.
struct EditCase {
  const char* what;
  std::string initial;
  std::vector<std::string> keys;
  std::string returned;
  std::string editText;
};

// The keys are queued before TextField runs, and the lists below end in Enter or Escape, which end
// the editing. Width and count are variables because DrawFieldFrame fills in a negative one.
std::string Edit(PlayFixture& f, const EditCase& c, float maxChars = 12) {
  f.game.EditText = c.initial;
  ScheduleKeys(f.backend, c.keys);
  float width = 110;
  float count = maxChars;
  DrawFieldFrame(f.game, 65, 152, width, count, 201);
  return TextField(f.game, 65, 152, width, count, 218);
}

}  // namespace

TEST(TextField, EditorKeyRules) {
  // The explicit length keeps the leading zero byte; without it the string would end there and be
  // empty.
  const std::string kUpArrow("\0H", 2);
  // The result and the kept text can differ: Escape returns its own code while "ab" stays, and
  // trailing blanks are cut from the result but remain in EditText.
  const EditCase cases[] = {
      {"typed text", "", {"a", "b", "\r"}, "ab", "ab"},
      {"thirteenth key ignored", "", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "\r"},
       "abcdefghijkl", "abcdefghijkl"},
      {"backspace frees a place", "abcdefghijkl", {"\b", "z", "\r"}, "abcdefghijkz", "abcdefghijkz"},
      {"backspace on empty", "", {"\b", "\b", "q", "\r"}, "q", "q"},
      {"extended key types its code", "", {kUpArrow, "\r"}, "H", "H"},
      {"ampersand and high codes refused", "", {"&", "\xe9", "\t", "x", "\r"}, "x", "x"},
      {"escape returns 27 and keeps the text", "", {"a", "b", "\x1b"}, "\x1b", "ab"},
      {"enter on empty returns 13", "", {"\r"}, "\r", ""},
      {"blanks only return empty", "", {" ", " ", "\r"}, "", "  "},
      {"trailing blanks go, leading stay", "", {" ", "a", " ", "\r"}, " a", " a "},
      {"reopened with the old text", "ab", {"c", "\r"}, "abc", "abc"},
  };
  for (const auto& c : cases) {
    // A fresh game for each case, so no text or leftover key carries over.
    PlayFixture f;
    LoadTestFont(f.game);
    EXPECT_EQ(Edit(f, c), c.returned) << c.what;
    EXPECT_EQ(f.game.EditText, c.editText) << c.what;
  }
}

TEST(TextField, SizingRuleAndFrameEdges) {
  PlayFixture f;
  LoadTestFont(f.game);
  f.game.text.TextBold = 0;
  float width = 110;
  float count = 12;
  DrawFieldFrame(f.game, 65, 152, width, count, 201);
  EXPECT_EQ(width, 110);
  EXPECT_EQ(PixelAt(f.game, 65, 160), 15);   // white left edge
  EXPECT_EQ(PixelAt(f.game, 174, 160), 8);   // grey right edge
  EXPECT_EQ(PixelAt(f.game, 100, 152), 8);   // grey top
  EXPECT_EQ(PixelAt(f.game, 100, 164), 15);  // white bottom: LineHeight + 4 below
  EXPECT_EQ(PixelAt(f.game, 100, 158), 201);
  // The field covers x = 65 to 65 + 110 - 1 = 174, so 175 is the first column outside.
  EXPECT_EQ(PixelAt(f.game, 175, 158), 0);
  // A negative width is replaced by one worked out from the character count.
  float derivedWidth = -1;
  float eight = 8;
  DrawFieldFrame(f.game, 121, 26, derivedWidth, eight, 201);
  EXPECT_EQ(derivedWidth, (f.game.font.MaxGlyphWidth + 0) * 8 + 9);
  float fromWidth = 110;
  // The reverse: a negative count comes from the width, with the fraction dropped.
  float derivedCount = -1;
  DrawFieldFrame(f.game, 10, 10, fromWidth, derivedCount, 201);
  EXPECT_EQ(derivedCount, 20);  // (110 - 9) / (1 + 4) = 20.2
}
