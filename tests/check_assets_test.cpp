// The asset checker: a sound folder passes, each broken file is named with what is wrong, the
// check goes on past a broken file, and the contact sheet shows the tiles where they belong.
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "check/asset_check.h"
#include "image/bmp_writer.h"
#include "headless_run.h"
#include "pictures/picture_encoder.h"
#include "temp_folder.h"
#include "test_assets.h"

namespace {

// A scenario picture whose 30-pixel cell (cx, cy) is all colour base + 5 * cy + cx.
std::string ScenarioPicture(int base) {
  // Five by four cells give twenty colours, from base to base + 19, so a colour read back later
  // identifies the cell it came from.
  IndexedImage image(150, 120);
  for (int y = 0; y < 120; ++y) {
    for (int x = 0; x < 150; ++x) image.at(x, y) = static_cast<std::uint8_t>(base + 5 * (y / 30) + x / 30);
  }
  return EncodePicture(image);
}

std::string TileSet(const std::string& thirdRating = "3", int records = 12) {
  std::string text;
  for (int k = 1; k <= records; ++k) {
    text += std::string(k % 2 == 1 ? "meadow" : "Harbour") + ",Scenario " + std::to_string(k) +
            "," + (k == 3 ? thirdRating : std::to_string(k % 10)) + "\n";
  }
  return text;
}

// A plain sheet of one colour. Only its size and header matter to these tests, so broken sheets
// are made by choosing another size, cutting the string or patching a field.
std::string SpriteSheet(int width, int height) {
  return EncodeBmp(IndexedImage(width, height, 3), DefaultPalette(), 8, BmpCompression::None);
}

// Every file the game reads, each sound.
void WriteSoundAssets(const TempFolder& folder) {
  folder.Write("HAETTEN.FNT", TestFontText());
  folder.Write("tileset.dat", TileSet());
  for (const char* name : {"title", "TITLE2", "ready", "topten", "YouLose", "youwin"}) {
    folder.Write(std::string("pic/") + name + ".txt", SolidPictureText(20, 10, 4));
  }
  // The bases 100 and 150 leave the two pictures no colour in common, so the contact sheet test
  // can tell which one a tile was taken from.
  folder.Write("pic/meadow.txt", ScenarioPicture(100));
  folder.Write("pic/harbour.TXT", ScenarioPicture(150));
  folder.Write("pic/pic.bmp", SpriteSheet(210, 80));
}

// The status starts at -1, which no test expects.
struct Outcome {
  int status = -1;
  std::vector<std::string> lines;  // the line on standard output, or the problems without the prefix
  std::string out;
  std::string err;
};

// Runs the checker inside the test process with string streams in place of the standard ones.
// Status 1 means problems were found, and for it every line must carry the prefix, which is
// removed so that callers see lines starting with the file's name. Other statuses leave the lines
// as printed.
Outcome RunChecker(const std::vector<std::string>& arguments) {
  std::ostringstream out;
  std::ostringstream err;
  Outcome outcome;
  outcome.status = RunAssetChecker(arguments, out, err);
  outcome.out = out.str();
  outcome.err = err.str();
  // A problem goes to standard error under the checker's name; the report of none to output.
  const std::string prefix = "pathloom-check-assets: ";
  std::istringstream lines(outcome.out + outcome.err);
  for (std::string line; std::getline(lines, line);) {
    if (outcome.status == 1) {
      EXPECT_TRUE(line.starts_with(prefix)) << line;
      line.erase(0, prefix.size());
    }
    outcome.lines.push_back(line);
  }
  // Checked here so that every test with a failing folder also proves that no problem went to
  // standard output.
  if (outcome.status == 1) {
    EXPECT_EQ(outcome.out, "");
  }
  return outcome;
}

std::string Lower(std::string text) {
  // std::tolower is undefined for negative values other than EOF, hence the cast to unsigned char
  // first.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// True only if the line starts with the file's name followed by a colon and a space. Searching
// backwards from position 0 can match nowhere else, so a name mentioned later in the line does not
// count.
bool Names(const std::string& line, const std::string& file) {
  return Lower(line).rfind(Lower(file) + ": ", 0) == 0;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

// Replaces the glyph line of the letter A. Each pass steps over one glyph line, for codes 33 to
// 64, so after 32 passes the position is the start of the line for 65. This relies on the test
// font giving these codes the same line, one after another. The reports are expected to place that
// line at 36.
std::string FontWithGlyphA(const std::string& line) {
  std::string font = TestFontText();
  const std::string glyph = "DBd6\n";
  std::size_t at = 0;
  for (int code = 33; code < 'A'; ++code) at = font.find(glyph, at) + glyph.size();
  return font.replace(at, glyph.size(), line + "\n");
}

}  // namespace

TEST(CheckAssets, SoundFolderHasNoProblems) {
  TempFolder folder;
  WriteSoundAssets(folder);
  const Outcome outcome = RunChecker({folder.path().string()});
  EXPECT_EQ(outcome.status, 0) << Joined(outcome.lines);
  // The whole output is compared, so an extra remark about a sound folder fails too.
  EXPECT_EQ(Joined(outcome.lines), folder.path().string() + ": no problems found\n");
}

// One broken file at a time: the checker fails, every line it prints names that file, and what
// is wrong is said once.
TEST(CheckAssets, EachBrokenFileIsNamedWithWhatIsWrong) {
  // Each case breaks one file of a sound set. The sheet cut at 3000 bytes shows the arithmetic: 54
  // bytes of headers and 1024 of colour table leave 1922 for pixels, which is nine rows of 212
  // bytes and part of a tenth. The headers are therefore intact, and only the row data runs out.
  const struct {
    const char* name;
    std::string file;      // the file replaced or removed
    std::string contents;  // empty: the file is removed
    std::string expected;  // a part of the report
  } cases[] = {
      {"font missing", "HAETTEN.FNT", "", "file not found"},
      {"glyph line too short", "HAETTEN.FNT", FontWithGlyphA("D"), "line 36"},
      {"glyph that does not draw", "HAETTEN.FNT", FontWithGlyphA("DBQ"),
       "line 36: glyph \"A\""},
      {"glyph missing", "HAETTEN.FNT", FontWithGlyphA("@@"), "line 36: glyph \"A\": missing"},
      {"font without [END]", "HAETTEN.FNT",
       TestFontText().substr(0, TestFontText().find("[END]")), "[END]"},
      {"tile-set list short of a record", "tileset.dat", TileSet("3", 11), "input past end"},
      {"rating that is not a number", "tileset.dat", TileSet("hard"),
       "line 3: record 3: the rating \"hard\" is not a number"},
      {"fixed picture missing", "pic/youwin.txt", "", "file not found"},
      {"fixed picture with a broken field", "pic/ready.txt",
       "<DTXT>+\n2,2\nc4r1\nc4r1Q\n", "field 2"},
      {"scenario picture of the wrong size", "pic/meadow.txt", SolidPictureText(70, 70, 4),
       "must be 150x120 in row order"},
      {"scenario picture in column order", "pic/harbour.TXT",
       "<DTXT>\n150,120\n" + std::string(150 * 3, '\n'), "column order"},
      {"scenario picture ending early", "pic/meadow.txt", "<DTXT>+\n150,120\nc4r3\n",
       "input past end"},
      {"sprite sheet missing", "pic/pic.bmp", "", "empty or missing"},
      {"sprite sheet of 24 bits", "pic/pic.bmp",
       [] {
         // Only the header's depth changes and the pixels stay 8-bit, so the report has to come
         // from that field.
         std::string sheet = SpriteSheet(210, 80);
         PatchBmpField(sheet, kBmpBitsField, 2, 24);
         return sheet;
       }(),
       "24 bits per pixel"},
      {"sprite sheet cut short", "pic/pic.bmp", SpriteSheet(210, 80).substr(0, 3000),
       "file ends inside the pixel rows"},
      {"sprite sheet too small", "pic/pic.bmp", SpriteSheet(150, 80), "smaller than the 200x70"},
      {"sprite sheet too large", "pic/pic.bmp", SpriteSheet(320, 80), "from the screen's corner"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so that one case's damage cannot show in the next.
    TempFolder folder;
    WriteSoundAssets(folder);
    if (c.contents.empty()) {
      std::filesystem::remove(folder.path() / c.file);
    } else {
      folder.Write(c.file, c.contents);
    }
    // The dot needs the temporary folder to be the current directory. Reported names are then
    // relative to it and can be compared with the case's file directly.
    const Outcome outcome = RunChecker({"."});
    EXPECT_EQ(outcome.status, 1);
    // Without this an empty report would pass the loop below, which checks nothing when there are
    // no lines.
    ASSERT_FALSE(outcome.lines.empty());
    for (const auto& line : outcome.lines) EXPECT_TRUE(Names(line, c.file)) << line;
    const std::string report = Joined(outcome.lines);
    const std::size_t at = report.find(c.expected);
    EXPECT_NE(at, std::string::npos) << report;
    // The second search starts one character after the first match. If there was no match, npos +
    // 1 wraps to 0 and the search again finds nothing, so only the check above fails.
    EXPECT_EQ(report.find(c.expected, at + 1), std::string::npos) << "said twice: " << report;
  }
}

// A file that opens but fails when read (the kernel refuses reads of this process's own memory
// at offset 0 with an I/O error) is named like any other broken file.
TEST(CheckAssets, FilesThatFailWhenReadAreNamed) {
  for (const std::string file :
       {"HAETTEN.FNT", "tileset.dat", "pic/ready.txt", "pic/meadow.txt", "pic/pic.bmp"}) {
    SCOPED_TRACE(file);
    TempFolder folder;
    WriteSoundAssets(folder);
    // The sound file has to go first, because a symlink cannot be created over an existing name.
    std::filesystem::remove(folder.path() / file);
    std::filesystem::create_symlink("/proc/self/mem", folder.path() / file);
    const Outcome outcome = RunChecker({"."});
    EXPECT_EQ(outcome.status, 1);
    ASSERT_FALSE(outcome.lines.empty());
    // Only the first line has to name the file here, unlike in the test of broken files, where
    // every line must.
    EXPECT_TRUE(Names(outcome.lines.front(), file)) << Joined(outcome.lines);
    EXPECT_NE(Joined(outcome.lines).find("read error"), std::string::npos) << Joined(outcome.lines);
  }
}

// Names from the files reach the terminal with their control bytes shown, not acted on.
TEST(CheckAssets, ControlBytesInNamesAreShownAsHex) {
  TempFolder folder;
  WriteSoundAssets(folder);
  std::string tileSet = TileSet();
  // Replaces the name in the first record, up to its comma, with one holding an escape and a bell
  // byte. The other odd records still name meadow, so its picture stays in use.
  tileSet.replace(0, tileSet.find(','), "\x1b]0;owned\x07");
  folder.Write("tileset.dat", tileSet);
  const Outcome outcome = RunChecker({"."});
  EXPECT_EQ(outcome.status, 1);
  const std::string report = Joined(outcome.lines);
  EXPECT_NE(report.find("pic/\\x1B]0;owned\\x07.txt: file not found"), std::string::npos)
      << report;
  // Newlines aside, only printable ASCII may appear. A byte above 127 fails as well, whether char
  // is signed or not.
  for (char c : report) EXPECT_TRUE(c == '\n' || (c >= 32 && c <= 126)) << static_cast<int>(c);
}

TEST(CheckAssets, GoesOnPastBrokenFilesAndNamesEach) {
  TempFolder folder;
  WriteSoundAssets(folder);
  folder.Write("HAETTEN.FNT", FontWithGlyphA("DBQ"));
  folder.Write("tileset.dat", TileSet("hard"));
  folder.Write("pic/ready.txt", "<DTXT>+\n2,2\nc4r1\n");
  // Thirty rows too few. Six records name this picture, yet the test expects it to be reported
  // once.
  folder.Write("pic/harbour.TXT", SolidPictureText(150, 90, 4));
  std::string sheet = SpriteSheet(210, 80);
  PatchBmpField(sheet, kBmpHeaderSizeField, 4, 12);
  folder.Write("pic/pic.bmp", sheet);
  // No folder is given, and the current directory is expected to be checked, as with a dot.
  const Outcome outcome = RunChecker({});
  EXPECT_EQ(outcome.status, 1);
  const std::vector<std::string> files = {"HAETTEN.FNT", "tileset.dat", "pic/ready.txt",
                                          "pic/harbour.TXT", "pic/pic.bmp"};
  for (const auto& file : files) {
    int named = 0;
    for (const auto& line : outcome.lines) named += Names(line, file) ? 1 : 0;
    EXPECT_EQ(named, 1) << file << " in\n" << Joined(outcome.lines);
  }
  // With each of the five files named once, a total of five lines leaves no room for a line about
  // anything else.
  EXPECT_EQ(outcome.lines.size(), files.size()) << Joined(outcome.lines);
}

TEST(CheckAssets, ContactSheetShowsEachTileByCodeAndTheSampleRoute) {
  TempFolder folder;
  WriteSoundAssets(folder);
  // Record 2 uses Harbour, so the single sheet must show colours from 150 up. A sheet of all
  // scenarios stacks twelve sections of equal height, one for each record.
  for (const std::string scenario : {"2", "all"}) {
    SCOPED_TRACE(scenario);
    const std::string png = (folder.path() / "sheet.png").string();
    const Outcome outcome = RunChecker({".", "--sheet", scenario, "--out", png});
    ASSERT_EQ(outcome.status, 0) << Joined(outcome.lines);
    const PngImage image = ReadPng(png);
    const int sections = scenario == "all" ? 12 : 1;
    ASSERT_EQ(image.height % sections, 0);
    const int section = image.height / sections;
    for (int s = 0; s < sections; ++s) {
      // Sections count from 0 and records from 1, so an even section belongs to an odd record,
      // which names meadow.
      const bool meadow = scenario == "all" && s % 2 == 0;
      const int base = meadow ? 100 : 150;
      const int top = s * section;
      // The centre of each tile in the code row holds the colour of its cell in the picture.
      for (int code = 0; code < 13; ++code) {
        // Tiles are 30 pixels wide and 34 apart, starting at x = 4, and 15 more reaches the
        // centre. Tile 3 is sampled at 4 + 102 + 15 = 121. Tile codes follow the picture's cells
        // row by row, so code 7 has the colour of the third cell in the second row.
        EXPECT_EQ(image.at(4 + 34 * code + 15, top + 14 + 15), base + code) << "tile " << code;
      }
      // The marker takes the place after tile 12, at x = 446, and its colour is that of the
      // picture's last cell.
      EXPECT_EQ(image.at(4 + 34 * 13 + 10, top + 14 + 15), base + 19) << "start marker";
      // The route: start marker, then a straight and the bend leading down.
      EXPECT_EQ(image.at(4 + 10, top + 60 + 15), base + 19);
      // The route's tiles start at x = 24, to the right of the marker, and lie 30 apart without
      // gaps. The colours expected here are those of tile 1, then tile 5 beside it, and tile 9 in
      // the fifth column of the fourth row.
      EXPECT_EQ(image.at(24 + 15, top + 60 + 15), base + 1);
      EXPECT_EQ(image.at(24 + 30 + 15, top + 60 + 15), base + 5);
      EXPECT_EQ(image.at(24 + 4 * 30 + 15, top + 60 + 3 * 30 + 15), base + 9);
    }
    // Stops the test before entry 15 is read from a palette that may be too short.
    ASSERT_EQ(image.palette.size(), 256u);
    EXPECT_EQ(image.palette[15], (std::array<std::uint8_t, 3>{255, 255, 255}));
  }
}

TEST(CheckAssets, WrongCommandLinesAreRefused) {
  // Scenario numbers run from 1 to 12, so 0 and 13 are just outside. The two options are refused
  // without each other, and so are a second folder and an unknown option.
  const std::vector<std::vector<std::string>> wrong = {
      {"--sheet"}, {"--sheet", "13", "--out", "x.png"}, {"--sheet", "0", "--out", "x.png"},
      {"--sheet", "1"}, {"--out", "x.png"}, {"a", "b"}, {"--verbose"}};
  for (const auto& arguments : wrong) {
    const Outcome outcome = RunChecker(arguments);
    // Status 2 sets a wrong command line apart from status 1, a folder with problems.
    EXPECT_EQ(outcome.status, 2) << Joined(arguments);
    // The leading newline requires at least one line, the complaint itself, before the usage text.
    EXPECT_NE(outcome.err.find("\nusage: pathloom-check-assets"), std::string::npos);
    EXPECT_EQ(outcome.out, "");
  }
}

TEST(CheckAssets, MissingFolderIsAProblem) {
  const Outcome outcome = RunChecker({"/nonexistent/assets"});
  EXPECT_EQ(outcome.status, 1);
  // One line only: a missing folder is reported as such, not as a list of all the files absent
  // from it.
  ASSERT_EQ(outcome.lines.size(), 1u);
  EXPECT_TRUE(Names(outcome.lines[0], "/nonexistent/assets")) << outcome.lines[0];
}

TEST(CheckAssets, TheGamesOwnAssetsHaveNoProblems) {
  // The macro must expand to a string literal, since it is joined to the folder name by literal
  // concatenation. This test reads the source tree and needs no temporary folder.
  const Outcome outcome = RunChecker({PATHLOOM_SOURCE_DIR "/assets"});
  EXPECT_EQ(outcome.status, 0);
  ASSERT_EQ(outcome.lines.size(), 1u);
  EXPECT_NE(outcome.lines[0].find("no problems found"), std::string::npos) << outcome.lines[0];
}
