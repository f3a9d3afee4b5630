// Vector picture files: finding them by name, their header and field rules, the strip beside them.
#include <gtest/gtest.h>

#include <string>

#include "gfx/picture.h"
#include "platform/machine/fatal_error.h"
#include "fatal_message.h"
#include "temp_folder.h"
#include "test_screen.h"

namespace {

std::string Repeat(const std::string& field, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += field + "\n";
  return text;
}

void Draw(ScreenServices& screen, const std::string& text, double x, double y) {
  // No file of this name is opened; it is the label that error messages carry.
  TextFile file = TextFileFromString("pic/test.txt", text);
  DrawPictureFile(screen, file, x, y);
}

void FillColumn(ScreenServices& screen, int x, int top, int bottom, int colour) {
  for (int y = top; y <= bottom; ++y) PlotPixel(screen, x, y, colour);
}

void FillRow(ScreenServices& screen, int y, int left, int right, int colour) {
  for (int x = left; x <= right; ++x) PlotPixel(screen, x, y, colour);
}

// Each row field draws its row and one pixel past the right edge, then steps to the next row.
const std::string kRowField = "c5r4bd1bl4";
// Each column field draws its column and one pixel past the bottom, then steps to the next.
const std::string kColumnField = "c6d4br1bu4";

}  // namespace

TEST(DrawPicture, RowOrderPutsBackTheColumnRightOfThePicture) {
  TestGame t;
  FillColumn(t.game, 104, 49, 53, 9);
  PlotPixel(t.game, 100, 50, 7);
  // The field c5r4bd1bl4 starts at (100, 50), draws from x 100 to 104 in colour 5, then moves
  // without drawing to (100, 51). Each of the three rows thus spills onto column 104, which is 100
  // plus the width 4, and drawing has to restore it to 9.
  Draw(t.game, "<DTXT>+\n4,3\n" + Repeat(kRowField, 3), 100, 50);
  for (int y = 50; y <= 52; ++y) {
    for (int x = 101; x <= 103; ++x) EXPECT_EQ(PixelAt(t.game, x, y), 5) << x << "," << y;
    EXPECT_EQ(PixelAt(t.game, 104, y), 9) << y;
  }
  EXPECT_EQ(PixelAt(t.game, 100, 51), 5);
  EXPECT_EQ(PixelAt(t.game, 100, 50), 7);  // the top-left pixel keeps its colour
  // The current colour is left as the one put back into the top-left pixel.
  EXPECT_EQ(t.game.Colour, 7);
  EXPECT_EQ(t.game.Cursor.X, 104);  // left at the strip's top left
  EXPECT_EQ(t.game.Cursor.Y, 50);
}

TEST(DrawPicture, ColumnOrderPutsBackTheRowBelowThePicture) {
  TestGame t;
  FillRow(t.game, 54, 99, 103, 9);
  // Without the + there is one field per column, and the strip to restore is row 50 + 4 = 54. Each
  // field runs down from y 50 to 54, one past the picture, then moves right 1 and up 4 to start
  // the next column.
  Draw(t.game, "<DTXT>\n3,4\n" + Repeat(kColumnField, 3), 100, 50);
  for (int x = 100; x <= 102; ++x) {
    for (int y = 51; y <= 53; ++y) EXPECT_EQ(PixelAt(t.game, x, y), 6) << x << "," << y;
    EXPECT_EQ(PixelAt(t.game, x, 54), 9) << x;
  }
  EXPECT_EQ(PixelAt(t.game, 100, 50), 0);
  EXPECT_EQ(t.game.Colour, 0);
  EXPECT_EQ(t.game.Cursor.X, 100);
  EXPECT_EQ(t.game.Cursor.Y, 54);
}

TEST(DrawPicture, AtTheScreenEdgeTheStripIsNotPutBack) {
  // 316 + 4 = 320 and 196 + 4 = 200 are the first column and row beyond the screen, so there is no
  // strip to restore. The cursor tells the two outcomes apart: here it does not move on to the
  // strip.
  const struct { const char* header; int x, y; int lastX, lastY; } cases[] = {
      {"<DTXT>+\n4,3\n", 316, 50, 319, 52},  // row order touching the right edge
      {"<DTXT>\n3,4\n", 100, 196, 102, 199},  // column order touching the bottom
  };
  for (const auto& c : cases) {
    TestGame t;
    const bool rows = std::string(c.header).find('+') != std::string::npos;
    Draw(t.game, c.header + Repeat(rows ? kRowField : kColumnField, 3), c.x, c.y);
    EXPECT_EQ(PixelAt(t.game, c.lastX, c.lastY), rows ? 5 : 6) << c.header;
    EXPECT_EQ(t.game.Cursor.X, c.x) << c.header;  // left at the top-left pixel
    EXPECT_EQ(t.game.Cursor.Y, c.y) << c.header;
  }
}

TEST(DrawPicture, AStripPartlyOffTheScreenKeepsItsVisiblePart) {
  TestGame t;
  FillColumn(t.game, 104, 190, 199, 9);
  // The picture covers rows 190 to 209, but the screen ends at 199. The ten visible strip pixels
  // must come back, and drawing below the screen must not raise an error.
  Draw(t.game, "<DTXT>+\n4,20\n" + Repeat(kRowField, 20), 100, 190);
  for (int y = 190; y <= 199; ++y) {
    EXPECT_EQ(PixelAt(t.game, 103, y), 5) << y;
    EXPECT_EQ(PixelAt(t.game, 104, y), 9) << y;
  }
  EXPECT_EQ(t.game.Cursor.X, 104);
  EXPECT_EQ(t.game.Cursor.Y, 190);
}

TEST(DrawPicture, APictureTallerThanTheScreenStillPutsBackItsStrip) {
  TestGame t;
  FillColumn(t.game, 14, 0, 199, 9);
  Draw(t.game, "<DTXT>+\n4,1000\n" + Repeat(kRowField, 1000), 10, 0);
  for (int y = 0; y <= 199; ++y) EXPECT_EQ(PixelAt(t.game, 14, y), 9) << y;
  EXPECT_EQ(PixelAt(t.game, 13, 199), 5);
}

TEST(DrawPicture, TopLeftPixelDrawnOverKeepsItsEarlierColour) {
  TestGame t;
  PlotPixel(t.game, 30, 30, 44);
  // The first field goes right and back over the top-left pixel in colour 3. The second draws down
  // and right from there, n returning each time to where the stroke began. Both colour the corner,
  // so 44 can only be put back after them.
  Draw(t.game, "<DTXT>+\n5,2\nc3r4l4\nc3 nd1 nr1 d0\n", 30, 30);
  EXPECT_EQ(PixelAt(t.game, 30, 30), 44);
  EXPECT_EQ(PixelAt(t.game, 31, 30), 3);
  EXPECT_EQ(PixelAt(t.game, 30, 31), 3);
  EXPECT_EQ(t.game.Colour, 44);
}

TEST(DrawPicture, WithoutSizedHeaderItRunsSeventyFieldsAndReadsOnlyTheOrderMark) {
  // The header would draw a column if it were run; the first field marks (x + 70, y), which
  // row order puts back and column order leaves.
  const struct { const char* header; int cornerColour; } cases[] = {
      {"c4d20", 2}, {"c4d20+", 9}, {"+c4d20", 2}};
  for (const auto& c : cases) {
    TestGame t;
    PlotPixel(t.game, 80, 10, 9);
    // c2r70 and 69 times c1 are exactly seventy fields, so q is the seventy-first and must not be
    // run.
    Draw(t.game, std::string(c.header) + "\nc2r70\n" + Repeat("c1", 69) + "q\n", 10, 10);
    EXPECT_EQ(PixelAt(t.game, 80, 10), c.cornerColour) << c.header;
    for (int y = 11; y <= 30; ++y) EXPECT_EQ(PixelAt(t.game, 10, y), 0) << c.header << " " << y;
  }
  TestGame shortFile;
  EXPECT_THROW(Draw(shortFile.game, "hello\n" + Repeat("c1", 69), 10, 10), FatalError);
}

TEST(DrawPicture, FieldCountFollowsTheOrderMark) {
  // Each field plots the pixel right of the previous one; 25 are there to be read.
  const struct { const char* header; int fields; } cases[] = {
      {"<DTXT>+\n20,10\n", 10},
      {"<DTXT>\n20,10\n", 20},
      {"<DTXT>\n20\n10\n", 20},  // the sizes one per line
      {"<DTXT>+\n20\n10\n", 10},
  };
  for (const auto& c : cases) {
    TestGame t;
    // Each field moves one right without drawing and plots there, so field n lands on x 50 + n.
    // With 20 fields x runs from 51 to 70 and 71 stays 0, which shows that the spare fields are
    // left unread.
    Draw(t.game, c.header + Repeat("c3br1d0", 25), 50, 50);
    for (int x = 51; x <= 50 + c.fields; ++x) EXPECT_EQ(PixelAt(t.game, x, 50), 3) << c.header;
    EXPECT_EQ(PixelAt(t.game, 51 + c.fields, 50), 0) << c.header;
  }
}

TEST(DrawPicture, CommasBelongInsideQuotedFields) {
  TestGame t;
  // The first field moves from (50, 50) to (53, 51) and plots. The second goes on to (54, 51),
  // draws a box with its far corner at (58, 55), ends back at (54, 51) and steps diagonally to
  // (55, 52). That is inside the box, where the third starts its fill of 14 bounded by 7.
  Draw(t.game,
       "<DTXT>+\n10,3\n\"c2 bm+3,+1 d0\"\nc7 br1 r4 d4 l4 u4 bf1\n\"p14,7\"\n", 50, 50);
  EXPECT_EQ(PixelAt(t.game, 53, 51), 2);
  EXPECT_EQ(PixelAt(t.game, 56, 53), 14);  // inside the box the second field drew
  EXPECT_EQ(PixelAt(t.game, 58, 53), 7);

  // Without quotes the comma ends the field: field 1 stops at "bm+3" with no second number, and in
  // the other case field 2 is just "p14".
  const struct { const char* text; const char* where; } broken[] = {
      {"<DTXT>+\n10,1\nc2 bm+3,+1 d0\n", "pic/test.txt: field 1: "},
      {"<DTXT>+\n10,2\nc7 r4\np14,7\n", "pic/test.txt: field 2: "},
  };
  for (const auto& b : broken) {
    TestGame u;
    const std::string message = FatalMessage([&] { Draw(u.game, b.text, 50, 50); });
    // rfind with position 0 looks at the start alone, so the message has to begin with the file
    // and field.
    EXPECT_EQ(message.rfind(b.where, 0), 0u) << message;
  }
}

TEST(DrawPicture, RunningOutOfFieldsStopsNamingTheFile) {
  TestGame t;
  const std::string message =
      FatalMessage([&] { Draw(t.game, "<DTXT>+\n4,3\nc1\nc1\n", 50, 50); });
  EXPECT_NE(message.find("pic/test.txt"), std::string::npos) << message;
  EXPECT_NE(message.find("past end"), std::string::npos) << message;
}

TEST(DrawPicture, HostileSizesNeitherAllocateNorLoop) {
  // A zero or negative size means no fields to run, so drawing ends without an error. A huge or
  // missing size has to end in the reader meeting the end of the file, before memory or a loop is
  // sized by the number; the longest width here does not even fit in 64 bits.
  const struct { const char* text; bool fails; } cases[] = {
      {"<DTXT>+\n0,0\n", false},
      {"<DTXT>\n0,5\n", false},
      {"<DTXT>+\n-5,-5\n", false},
      {"<DTXT>\n-100000,3\n", false},
      {"<DTXT>+\n100000000,100000000\nc1\n", true},
      {"<DTXT>\n99999999999999999999999,3\nc1,c1\n", true},
      {"<DTXT>\n", true},
      {"", true},
  };
  for (const auto& c : cases) {
    TestGame t;
    PlotPixel(t.game, 60, 60, 8);
    if (c.fails) {
      const std::string message = FatalMessage([&] { Draw(t.game, c.text, 60, 60); });
      EXPECT_NE(message.find("past end"), std::string::npos) << c.text << ": " << message;
    } else {
      Draw(t.game, c.text, 60, 60);
      EXPECT_EQ(PixelAt(t.game, 60, 60), 8) << c.text;
      EXPECT_EQ(PixelAt(t.game, 60, 59), 0) << c.text;
      EXPECT_EQ(PixelAt(t.game, 61, 60), 0) << c.text;
    }
  }
}

TEST(ResolvePicturePath, FindsNamesInAnyCaseWithEitherSeparator) {
  TempFolder folder;
  // Pairs such as a.txt and A.TXT must be separate files, so this needs a file system that tells
  // capitals from small letters.
  for (const char* file : {"pic/TITLE.TXT", "pic/title2.txt", "pic/Ready.Txt", "pic/youLOSE.TXT",
                           "pic/a.txt", "pic/A.TXT", "pic/b.TXT", "pic/B.txt",
                           "pic/sub/deep.TXT"}) {
    folder.Write(file, "x\n");
  }
  // The extension .TXT is added before the search, so pic/b matches b.TXT exactly. pic/B becomes
  // B.TXT, which has no exact match; B.txt and b.TXT both fit, and B.txt comes first because
  // capitals sort before small letters. pic/a gives A.TXT rather than a.txt for the same reason.
  const struct { const char* name; const char* path; } cases[] = {
      {"pic\\TITLE", "pic/TITLE.TXT"},   {"PIC/title", "pic/TITLE.TXT"},
      {"pic/title2", "pic/title2.txt"},  {"PIC/READY", "pic/Ready.Txt"},
      {"pic\\youlose", "pic/youLOSE.TXT"}, {"pic//title2", "pic/title2.txt"},
      // Of names that differ only in case, the exact spelling wins, else the first in order.
      {"pic/b", "pic/b.TXT"},            {"pic/B", "pic/B.txt"},
      {"pic/a", "pic/A.TXT"},            {"pic/A", "pic/A.TXT"},
      {"Pic\\Sub/DEEP", "pic/sub/deep.TXT"},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolvePicturePath(c.name), c.path) << c.name;
}

// The message spells a missing file as the asset folder does: its folders as found on disk,
// the extension in the letter case of the name, not the ".TXT" every name is asked with.
TEST(ResolvePicturePath, MissingFilesAndPathsOutOfTheFolderAreNotFound) {
  TempFolder folder;
  folder.Write("outside.txt", "x\n");
  folder.Write("pic/folder.txt/inner.txt", "x\n");
  const struct { const char* name; const char* message; } cases[] = {
      {"pic/missing", "pic/missing.txt: file not found"},
      {"PIC/garden", "pic/garden.txt: file not found"},
      {"PIC/READY", "pic/READY.TXT: file not found"},
      {"pic\\youLOSE", "pic/youLOSE.txt: file not found"},
      {"pic\\..\\outside", "pic/../outside.txt: file not found"},
      {"pic/folder", "pic/folder.txt: file not found"},  // a folder is no picture
      {"nofolder/title", "nofolder/title.txt: file not found"},
      {"NOFOLDER/TITLE2", "NOFOLDER/TITLE2.TXT: file not found"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FatalMessage([&] { ResolvePicturePath(c.name); }), c.message) << c.name;
  }
}

TEST(DrawPicture, OpensTheFileByItsNameAndNamesItInErrors) {
  TempFolder folder;
  folder.Write("PIC/Ready.Txt", "<DTXT>+\n4,1\nc5r3\n");
  folder.Write("PIC/broken.txt", "<DTXT>+\n4,2\nc5r3\nc\n");
  TestGame t;
  DrawPicture(t.game, "pic\\READY", 20, 20);
  EXPECT_EQ(PixelAt(t.game, 23, 20), 5);
  // The message carries the spelling found on disk, broken.txt, not the BROKEN that was asked for.
  // Field 2 is a c without its colour number.
  EXPECT_EQ(FatalMessage([&] { DrawPicture(t.game, "PIC/BROKEN", 20, 20); })
                .rfind("PIC/broken.txt: field 2: ", 0),
            0u);
}
