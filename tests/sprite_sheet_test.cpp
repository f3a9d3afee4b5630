// Tests for the sprite sheet builder: layout, masks, and the messages for bad pixel art.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fatal_message.h"
#include "pictures/sprite_sheet.h"
#include "temp_folder.h"

namespace {

// A legend with a transparent '.', and letters a, b, c, ... for palette indices 100, 101, ...
const SourceText kLegend{"legend.txt",
                         "# test colours\n"
                         ". 0 outside\n"
                         "\n"
                         "a 100\nb 101\nc 102\nd 103\ne 104\nf 105\ng 106\n"
                         "h 107\ni 108\nj 109\nk 110\nl 111\nm 112\nn 113 with a note\n"};

// Slots count from 0 in sheet order, so slot 0 draws with 'a' and slot 13, the icon, with 'n', the
// last letter of kLegend. A fifteenth slot would need a new legend line as well.
char SlotLetter(std::size_t slotIndex) { return static_cast<char>('a' + slotIndex); }
// Must agree with kLegend: slot 2 draws with 'c', which the legend maps to 102, and 100 + 2 gives
// the same. Since the colours differ from slot to slot, a picture placed in the wrong slot is
// noticed.
int SlotColour(std::size_t slotIndex) { return 100 + static_cast<int>(slotIndex); }

// Each slot's picture has holes in a pattern that differs between neighbouring pixels and rows,
// so a picture shifted, flipped or transposed on the sheet does not match.
bool IsHole(int x, int y) { return (x * 7 + y * 3) % 5 == 0; }

// The text is one header line, then slot.height rows of slot.width characters. The header starts
// with the slot's name, and the words after it are there to show that the builder tolerates them.
std::string PictureText(const SpriteSlot& slot, std::size_t slotIndex) {
  std::string text = slot.name + " test picture\n";
  for (int y = 0; y < slot.height; ++y) {
    // In row 0 the holes fall at x = 0, 5, 10 and so on. In row 1 they fall at x = 1, 6, 11,
    // because 7 * 1 + 3 * 1 = 10 divides by 5.
    for (int x = 0; x < slot.width; ++x) text += IsHole(x, y) ? '.' : SlotLetter(slotIndex);
    text += '\n';
  }
  return text;
}

// Every slot, in sheet order, in one text.
std::string CompleteArt() {
  std::string text;
  const auto& slots = SpriteSheetSlots();
  for (std::size_t i = 0; i < slots.size(); ++i) text += PictureText(slots[i], i) + "\n";
  return text;
}

// The line on which row `row` of character 1 stands in CompleteArt (the header is line 1).
int CharacterOneRowLine(int row) { return 2 + row; }

// Changes the first occurrence only. A missing `from` fails the test instead of quietly returning
// unchanged text, which would leave a fault case without its fault.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Replaces whole line `line` (from 1) of text.
std::string ReplaceLine(const std::string& text, int line, const std::string& with) {
  std::size_t start = 0;
  for (int i = 1; i < line; ++i) start = text.find('\n', start) + 1;
  // The old line end is kept, so the later lines keep their numbers. The replaced line must
  // therefore end in one.
  const std::size_t end = text.find('\n', start);
  return text.substr(0, start) + with + text.substr(end);
}

TEST(SpriteSheetLayout, SlotsLieWhereTheGameCutsThemFromTheSheetDrawnAtTenTen) {
  // Screen rectangles the game captures, with the sheet's top left at (10, 10).
  struct Expected {
    // Points into the strings of `names` for the characters, so `names` has to outlive `expected`.
    const char* name;
    int screenX, screenY, width, height, maskScreenX, maskScreenY;
  };
  std::vector<Expected> expected;
  std::vector<std::string> names;
  // All ten names are made before the next loop takes their c_str(): growing the vector later
  // could move the strings and leave those pointers dangling.
  for (int i = 1; i <= 10; ++i) names.push_back("character " + std::to_string(i));
  for (int i = 1; i <= 10; ++i) {
    expected.push_back(
        {names[static_cast<std::size_t>(i - 1)].c_str(), 20 * i - 10, 10, 20, 20, 20 * i - 10, 30});
  }
  expected.push_back({"cursor", 10, 50, 30, 30, 40, 50});
  expected.push_back({"loss 1", 70, 50, 30, 30, 100, 50});
  expected.push_back({"loss 2", 130, 50, 30, 30, 160, 50});
  expected.push_back({"icon", 190, 50, 15, 15, 190, 65});

  const auto& slots = SpriteSheetSlots();
  ASSERT_EQ(slots.size(), expected.size());
  for (std::size_t i = 0; i < slots.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(slots[i].name, expected[i].name);
    // Slots hold sheet coordinates, and adding 10 turns them into screen ones. The cursor's screen
    // x of 10 means sheet x 0, and its mask at screen x 40 means sheet x 30.
    EXPECT_EQ(slots[i].x + 10, expected[i].screenX);
    EXPECT_EQ(slots[i].y + 10, expected[i].screenY);
    EXPECT_EQ(slots[i].width, expected[i].width);
    EXPECT_EQ(slots[i].height, expected[i].height);
    EXPECT_EQ(slots[i].maskX + 10, expected[i].maskScreenX);
    EXPECT_EQ(slots[i].maskY + 10, expected[i].maskScreenY);
    // Picture and mask lie on the sheet, and the sheet fits the space the loader draws unscaled.
    EXPECT_LE(std::max(slots[i].x, slots[i].maskX) + slots[i].width, kSpriteSheetWidth);
    EXPECT_LE(std::max(slots[i].y, slots[i].maskY) + slots[i].height, kSpriteSheetHeight);
  }
  EXPECT_LE(kSpriteSheetWidth, 318);
  EXPECT_LE(kSpriteSheetHeight, 198);
}

TEST(SpriteSheetBuild, DrawsEveryPictureInItsSlotWithItsMaskAndNothingElse) {
  const IndexedImage sheet = BuildSpriteSheet(kLegend, {{"art.txt", CompleteArt()}});
  ASSERT_EQ(sheet.width, kSpriteSheetWidth);
  ASSERT_EQ(sheet.height, kSpriteSheetHeight);
  // Marks the sheet pixels that belong to a picture or a mask, indexed row by row like
  // sheet.pixels. The sizes are asserted first because the loops below rely on them.
  std::vector<bool> covered(sheet.pixels.size(), false);
  const auto& slots = SpriteSheetSlots();
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const SpriteSlot& slot = slots[i];
    SCOPED_TRACE(slot.name);
    for (int y = 0; y < slot.height; ++y) {
      for (int x = 0; x < slot.width; ++x) {
        const bool hole = IsHole(x, y);
        // For character 1, pixel (0, 0) is a hole, so the picture holds 0 and the mask kMaskClear.
        // Pixel (1, 0) is drawn, since 7 % 5 is 2, so they hold 100 and kMaskOpaque.
        ASSERT_EQ(sheet.at(slot.x + x, slot.y + y), hole ? 0 : SlotColour(i)) << x << "," << y;
        ASSERT_EQ(sheet.at(slot.maskX + x, slot.maskY + y), hole ? kMaskClear : kMaskOpaque)
            << x << "," << y;
        covered[static_cast<std::size_t>((slot.y + y) * sheet.width + slot.x + x)] = true;
        covered[static_cast<std::size_t>((slot.maskY + y) * sheet.width + slot.maskX + x)] = true;
      }
    }
  }
  for (int y = 0; y < sheet.height; ++y) {
    for (int x = 0; x < sheet.width; ++x) {
      // Catches stray drawing between the slots, for example at sheet pixel (195, 40), just right
      // of the icon, whose picture spans x 180 to 194.
      if (!covered[static_cast<std::size_t>(y * sheet.width + x)]) {
        ASSERT_EQ(sheet.at(x, y), 0) << "unused pixel " << x << "," << y;
      }
    }
  }
}

TEST(SpriteSheetBuild, AcceptsPicturesSpreadOverTextsWithCommentsAndWindowsLineEnds) {
  std::string first, second;
  const auto& slots = SpriteSheetSlots();
  for (std::size_t i = 0; i < slots.size(); ++i) {
    // Alternate slots go to alternate texts, so neither text is complete and the pictures arrive
    // out of sheet order: character 1, character 3 and so on, then character 2. The comment line
    // of a later picture directly follows the last row of the one before it.
    std::string& text = i % 2 == 0 ? first : second;
    // Blank lines of any blanks that split words, a form feed among them.
    text += "# picture " + std::to_string(i) + "\n\n   \n\f \v\t\n" + PictureText(slots[i], i);
  }
  std::string crlf;
  // Gives the second text Windows line ends while the first keeps plain ones. A '\r' left on a
  // 20-pixel row would count as a 21st pixel and be refused.
  for (char c : second) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const IndexedImage spread = BuildSpriteSheet(kLegend, {{"one.txt", first}, {"two.txt", crlf}});
  const IndexedImage whole = BuildSpriteSheet(kLegend, {{"art.txt", CompleteArt()}});
  EXPECT_EQ(spread.pixels, whole.pixels);
}

// One faulty input and the error it must cause. `message` need only be a part of the real one, so
// a case can leave out details such as a distant line number.
struct ArtFault {
  const char* what;
  std::string legend;
  std::vector<SourceText> art;
  std::string message;
};

std::vector<ArtFault> ArtFaults() {
  const std::string art = CompleteArt();
  const std::string row3 = std::string(20, 'a');
  std::vector<ArtFault> faults;
  const std::string line4 = std::to_string(CharacterOneRowLine(2));
  faults.push_back(
      {"a pixel character missing from the legend",
       kLegend.text,
       {{"art.txt", ReplaceLine(art, CharacterOneRowLine(2), "aaaZ" + row3.substr(4))}},
       "art.txt: line " + line4 + ": column 4: 'Z' is not in the legend"});
  // Dropping one of the twenty letters leaves 19. The row is solid, without holes, which does not
  // matter because the builder accepts any legend character.
  faults.push_back({"a row one pixel short",
                    kLegend.text,
                    {{"art.txt", ReplaceLine(art, CharacterOneRowLine(2), row3.substr(1))}},
                    "art.txt: line " + line4 + ": row of 19 pixels, character 1 is 20 wide"});
  faults.push_back({"a row one pixel long",
                    kLegend.text,
                    {{"art.txt", ReplaceLine(art, CharacterOneRowLine(2), row3 + "a")}},
                    "art.txt: line " + line4 + ": row of 21 pixels, character 1 is 20 wide"});
  // Inside a picture '#' does not start a comment: the line counts as a row of 6 characters. Its
  // width is reported, not the '#', although that is missing from the legend too.
  faults.push_back({"a comment among the rows",
                    kLegend.text,
                    {{"art.txt", ReplaceLine(art, CharacterOneRowLine(2), "# oops")}},
                    "art.txt: line " + line4 + ": row of 6 pixels, character 1 is 20 wide"});
  faults.push_back({"a text that ends inside a picture",
                    kLegend.text,
                    {{"art.txt", art.substr(0, art.find("icon"))},
                     {"end.txt", "\nicon\n" + std::string(15, 'a') + "\n"}},
                    "end.txt: line 2: icon needs 15 rows, the text ends after 1"});
  faults.push_back({"a header naming no picture",
                    kLegend.text,
                    {{"art.txt", "\n\ndragon 1\n" + art}},
                    "art.txt: line 3: 'dragon 1' names no picture"});
  // The search text includes " test", so "character 10" cannot match it. The error quotes the
  // whole header line, not just the name.
  faults.push_back({"a character number past ten",
                    kLegend.text,
                    {{"art.txt", Replace(art, "character 1 test", "character 11 test")}},
                    "art.txt: line 1: 'character 11 test picture' names no picture"});
  faults.push_back({"a loss frame without its number",
                    kLegend.text,
                    {{"art.txt", Replace(art, "loss 1 test picture", "loss")}},
                    "'loss' names no picture"});
  faults.push_back(
      {"a picture drawn twice",
       kLegend.text,
       {{"art.txt", art}, {"again.txt", "# again\n" + PictureText(SpriteSheetSlots()[12], 12)}},
       "again.txt: line 2: loss 2 is already drawn at art.txt line "});
  // Cutting at "loss 2" also removes the icon behind it. The builder lists both in one error,
  // which names no text or line since the fault lies in none of them.
  faults.push_back({"pictures left out",
                    kLegend.text,
                    {{"art.txt", art.substr(0, art.find("loss 2"))}},
                    "sprite art: no picture for loss 2, icon"});
  faults.push_back(
      {"a palette index past 255",
       Replace(kLegend.text, "c 102", "c 256"),
       {{"art.txt", art}},
       "legend.txt: line 6: palette index must be a number from 0 to 255, found '256'"});
  faults.push_back(
      {"a palette index that is no number",
       Replace(kLegend.text, "c 102", "c red"),
       {{"art.txt", art}},
       "legend.txt: line 6: palette index must be a number from 0 to 255, found 'red'"});
  faults.push_back({"a pixel character given twice",
                    Replace(kLegend.text, "d 103", "a 103"),
                    {{"art.txt", art}},
                    "legend.txt: line 7: 'a' is already given at line 4"});
  faults.push_back(
      {"a pixel character of two letters",
       Replace(kLegend.text, "e 104", "ee 104"),
       {{"art.txt", art}},
       "legend.txt: line 8: expected a pixel character and its palette index"});
  faults.push_back(
      {"a legend line without an index",
       Replace(kLegend.text, "f 105", "f"),
       {{"art.txt", art}},
       "legend.txt: line 9: expected a pixel character and its palette index"});
  return faults;
}

TEST(SpriteSheetBuild, BadArtIsReportedWithTextLineAndWhatIsWrong) {
  for (const ArtFault& fault : ArtFaults()) {
    SCOPED_TRACE(fault.what);
    // FatalMessage gives "(no error)" when the build succeeds. None of the expected texts occurs
    // in that, so accepted bad art fails the test.
    const std::string message = FatalMessage([&] {
      BuildSpriteSheet({"legend.txt", fault.legend}, fault.art);
    });
    EXPECT_NE(message.find(fault.message), std::string::npos) << message;
  }
}

TEST(SpriteSheetBuild, FolderReadsLegendAndOtherTextsInNameOrder) {
  TempFolder folder;
  folder.Write("art/legend.txt", kLegend.text);
  const std::string art = CompleteArt();
  // The ten characters end up in one file, and the cursor, loss frames and icon in the other, so
  // the folder must combine both to fill the sheet.
  const std::size_t split = art.find("cursor");
  // Written in the opposite order to their names: the message below names the file that sorts
  // first as the earlier one.
  folder.Write("art/b_rest.txt", art.substr(split));
  folder.Write("art/a_characters.txt", art.substr(0, split));
  folder.Write("art/notes.md", "not pixel art: files that are not .txt are left alone\n");
  const IndexedImage fromFolder = BuildSpriteSheet(std::string("art"));
  EXPECT_EQ(fromFolder.pixels, BuildSpriteSheet(kLegend, {{"art.txt", art}}).pixels);

  // Adds character 1 a second time, in a file that sorts last. The error is compared whole, so it
  // also fixes the folder prefix on both file names.
  folder.Write("art/c_again.txt", PictureText(SpriteSheetSlots()[0], 0));
  EXPECT_EQ(FatalMessage([] { BuildSpriteSheet(std::string("art")); }),
            "art/c_again.txt: line 1: character 1 is already drawn at art/a_characters.txt line 1");
}

// The art is complete, so the absent legend is the sole fault.
TEST(SpriteSheetBuild, FolderWithoutLegendIsReported) {
  TempFolder folder;
  folder.Write("art/characters.txt", CompleteArt());
  EXPECT_EQ(FatalMessage([] { BuildSpriteSheet(std::string("art")); }),
            "art/legend.txt: file not found");
}

}  // namespace
