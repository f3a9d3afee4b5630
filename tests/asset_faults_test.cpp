// Every asset the game reads at start-up, broken in each way that matters, under the real
// pathloom-headless: the game stops with status 1 and one line naming the file and its fault, or
// goes on where the file's format lets it (and the bitmap loader always does), never a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "headless_run.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

// What a case leaves in place of a file: other bytes, no file at all, or a file that opens but
// fails when it is read, as on a failing disk.
struct Replacement {
  Replacement(std::string changed) : bytes(std::move(changed)) {}
  Replacement(std::nullopt_t) {}
  std::optional<std::string> bytes;
  bool unreadable = false;
};
using Breakage = std::function<Replacement(const std::string&)>;

struct FaultCase {
  std::string name;    // the test's name
  std::string file;    // below the asset folder
  Breakage breakage;
  std::string report;  // how the one line on standard error starts; "" when the game goes on
  std::string warning = "";  // for a game that goes on: the line it leaves on standard error
};

// The scenario picture cut at start-up: the fourth record of tileset.dat.
constexpr const char* kScenarioPicture = "pic/circuit.txt";

Breakage Missing() {
  return [](const std::string&) { return std::nullopt; };
}

// The kernel answers every read of this process's own memory at offset 0 with an I/O error.
Breakage Unreadable() {
  return [](const std::string&) {
    Replacement replacement(std::nullopt);
    replacement.unreadable = true;
    return replacement;
  };
}

Breakage FirstBytes(std::size_t count) {
  return [count](const std::string& bytes) { return bytes.substr(0, count); };
}

Breakage FirstHalf() {
  return [](const std::string& bytes) { return bytes.substr(0, bytes.size() / 2); };
}

// The first half of the lines, each whole.
Breakage FirstHalfOfLines() {
  return [](const std::string& bytes) {
    const auto lines = std::count(bytes.begin(), bytes.end(), '\n');
    std::size_t end = 0;
    for (auto i = 0; i < lines / 2; ++i) end = bytes.find('\n', end) + 1;
    return bytes.substr(0, end);
  };
}

Breakage WithoutLastByte() {
  return [](const std::string& bytes) { return bytes.substr(0, bytes.size() - 1); };
}

// The file up to the line end before its last line.
Breakage WithoutLastLine() {
  return [](const std::string& bytes) {
    const std::size_t end = bytes.find_last_of('\n', bytes.size() - 2);
    return end == std::string::npos ? std::string() : bytes.substr(0, end + 1);
  };
}

// Line number (from 1) replaced by text, the other lines and every line end kept.
Breakage Line(int number, std::string text) {
  return [number, text](const std::string& bytes) {
    std::size_t start = 0;
    for (int i = 1; i < number; ++i) start = bytes.find('\n', start) + 1;
    const std::size_t end = bytes.find('\n', start);
    return bytes.substr(0, start) + text + bytes.substr(end);
  };
}

// Bytes overwritten from offset on: a field of the BMP header.
Breakage Bytes(std::size_t offset, std::string patch) {
  return [offset, patch](const std::string& bytes) {
    std::string changed = bytes;
    changed.replace(offset, patch.size(), patch);
    return changed;
  };
}

std::string Le16(std::uint16_t value) {
  return {static_cast<char>(value & 0xff), static_cast<char>(value >> 8)};
}

std::string Le32(std::uint32_t value) { return Le16(value & 0xffff) + Le16(value >> 16); }

// The BMP header fields the loader reads.
constexpr std::size_t kDataOffset = 10;
constexpr std::size_t kHeaderSize = 14;
constexpr std::size_t kWidth = 18;
constexpr std::size_t kHeight = 22;
constexpr std::size_t kBitsPerPixel = 28;
constexpr std::size_t kCompression = 30;

const std::string kHugeNumber(60, '9');

std::vector<FaultCase> Cases() {
  const std::string font = "HAETTEN.FNT";
  const std::string tiles = "tileset.dat";
  const std::string sheet = "pic/pic.bmp";
  const std::string title = "pic/TITLE.TXT";
  const std::string scenario = kScenarioPicture;
  const std::string pastEnd = ": input past end of file";
  const std::string readError = ": read error";
  const std::string bitmapEnds = sheet + ": file ends inside the ";
  // The bitmap loader's three messages, on the screen and on standard error.
  const std::string notBitmap = sheet + " is NOT a valid bitmap file!";
  const std::string os2 = sheet + " is an OS/2 version bitmap file!";
  const std::string notFourOrEight = "File is NOT an 8-bit or 4-bit bitmap file!";
  const std::string cutShort = ": no \"[END]\" line after the glyph lines: the file is cut short";
  return {
      // The font: lines 1 and 2 are free text, line 3 the line height (a line without a number
      // gives 0), then one glyph line per character from "!" on, up to "[END]"; a file cut
      // short before it is refused. Line 54 is the glyph of "S", drawn at start-up in
      // "SCORE >>". A --data folder without the font is refused before the game starts.
      {"FontMissing", font, Missing(), "--data .: no game assets: ./" + font + " (No such file or directory)"},
      {"FontUnreadable", font, Unreadable(), font + readError},
      {"FontEmpty", font, FirstBytes(0), font + pastEnd + " (line 1)"},
      {"FontOneByte", font, FirstBytes(1), font + pastEnd + " (line 1)"},
      {"FontCutBeforeLineHeight", font, FirstBytes(20), font + pastEnd},
      {"FontHalf", font, FirstHalf(), font + cutShort},
      {"FontHalfOfLines", font, FirstHalfOfLines(), font + cutShort},
      {"FontWithoutEndLine", font, WithoutLastLine(), font + cutShort},
      {"FontWithoutLastByte", font, WithoutLastByte(), ""},
      {"FontOtherHeaderLine", font, Line(1, "NOT A FONT"), ""},
      {"FontLineHeightHuge", font, Line(3, kHugeNumber), ""},
      {"FontLineHeightNegative", font, Line(3, "-99999"), ""},
      {"FontLineHeightNotANumber", font, Line(3, "tall"), ""},
      {"FontGlyphLineOneCharacter", font, Line(4, "A"),
       font + ": line 4: a glyph line needs a width and a top character"},
      {"FontGlyphLineEmpty", font, Line(4, ""),
       font + ": line 4: a glyph line needs a width and a top character"},
      {"FontGlyphLineNotAscii", font, Line(4, "AA\xc3\xa9"),
       font + ": line 4: a glyph line holds only ASCII characters"},
      {"FontGlyphCommandsBroken", font, Line(54, "DBQ9"),
       font + ": line 54: glyph \"S\": drawing commands \"Q9\": Q is not a command"},
      {"FontGlyphNumberHuge", font, Line(54, "DBu" + kHugeNumber),
       font + ": line 54: glyph \"S\": drawing commands \"u" + kHugeNumber + "\": "},
      {"FontGlyphWidthHuge", font, Line(54, "~~u3"), ""},

      // The tile-set list: twelve records of picture name, title and rating; a rating without
      // a number gives 0. Record 4 names the scenario picture cut at start-up.
      {"TileSetMissing", tiles, Missing(), "--data .: no game assets: ./" + tiles + " (No such file or directory)"},
      {"TileSetUnreadable", tiles, Unreadable(), tiles + readError},
      {"TileSetEmpty", tiles, FirstBytes(0), tiles + pastEnd + " (line 1)"},
      {"TileSetOneByte", tiles, FirstBytes(1), tiles + pastEnd + " (line 1)"},
      {"TileSetHalf", tiles, FirstHalf(), tiles + pastEnd},
      {"TileSetHalfOfLines", tiles, FirstHalfOfLines(), tiles + pastEnd},
      {"TileSetElevenRecords", tiles, WithoutLastLine(), tiles + pastEnd + " (line 12)"},
      {"TileSetWithoutLastByte", tiles, WithoutLastByte(), ""},
      {"TileSetLastRecordWithoutRating", tiles, Line(12, "station,Extra 3"), tiles + pastEnd},
      {"TileSetRatingHuge", tiles, Line(2, "railway,Railway," + kHugeNumber), ""},
      {"TileSetRatingNegative", tiles, Line(2, "railway,Railway,-99999"), ""},
      {"TileSetRatingNotANumber", tiles, Line(2, "railway,Railway,hard"), ""},
      {"TileSetPictureNowhere", tiles, Line(4, "nowhere,Circuit,3"),
       "pic/nowhere.txt: file not found"},
      // Every picture the scenario list offers is opened at start-up, not when first chosen;
      // entries 9 to 12 are never offered.
      {"TileSetFirstPictureNowhere", tiles, Line(1, "nowhere,Garden,3"),
       "pic/nowhere.txt: file not found"},
      {"TileSetEighthPictureNowhere", tiles, Line(8, "nowhere,Station,4"),
       "pic/nowhere.txt: file not found"},
      {"TileSetUnofferedPictureNowhere", tiles, Line(9, "nowhere,Extra 1,3"), ""},
      {"TileSetFirstPictureUnreadable", "pic/garden.txt", Unreadable(),
       "pic/garden.txt" + readError},
      // A name that would retitle the terminal is shown, not sent.
      {"TileSetPictureNameWithControlBytes", tiles, Line(4, "\x1b]0;owned\x07,Circuit,3"),
       "pic/\\x1B]0;owned\\x07.txt: file not found"},

      // The sprite sheet: a refused file leaves one of the loader's three messages on the
      // screen and the game goes on; a file that ends too early stops it.
      {"BitmapMissing", sheet, Missing(), "", notBitmap},
      {"BitmapUnreadable", sheet, Unreadable(), sheet + readError},
      {"BitmapEmpty", sheet, FirstBytes(0), "", notBitmap},
      {"BitmapOneByte", sheet, FirstBytes(1), "", notBitmap},
      {"BitmapSignatureOnly", sheet, FirstBytes(2), bitmapEnds + "header"},
      {"BitmapCutInHeader", sheet, FirstBytes(30), bitmapEnds + "header"},
      {"BitmapCutInColourTable", sheet, FirstBytes(100), bitmapEnds + "colour table"},
      {"BitmapHalf", sheet, FirstHalf(), bitmapEnds + "pixel rows"},
      {"BitmapWithoutLastByte", sheet, WithoutLastByte(), bitmapEnds + "pixel rows"},
      {"BitmapWrongSignature", sheet, Bytes(0, "XY"), "", notBitmap},
      {"BitmapOs2HeaderSize12", sheet, Bytes(kHeaderSize, Le32(12)), "", os2},
      {"BitmapOs2HeaderSize64", sheet, Bytes(kHeaderSize, Le32(64)), "", os2},
      {"BitmapHeaderSizeBelow40", sheet, Bytes(kHeaderSize, Le32(16)), "", notBitmap},
      // The colour table would start after the pixel data (at offset 1078).
      {"BitmapHeaderSizePastTheData", sheet, Bytes(kHeaderSize, Le32(2000)), "", notBitmap},
      {"BitmapHeaderSizeHuge", sheet, Bytes(kHeaderSize, Le32(0xffffffff)), "", notBitmap},
      {"BitmapBitsPerPixel24", sheet, Bytes(kBitsPerPixel, Le16(24)), "", notFourOrEight},
      {"BitmapBitsPerPixel0", sheet, Bytes(kBitsPerPixel, Le16(0)), "", notFourOrEight},
      {"BitmapWidthHuge", sheet, Bytes(kWidth, Le32(0x7fffffff)), bitmapEnds + "pixel rows"},
      {"BitmapHeightHuge", sheet, Bytes(kHeight, Le32(0x7fffffff)), bitmapEnds + "pixel rows"},
      {"BitmapWidthNegative", sheet, Bytes(kWidth, Le32(0x80000000)), "", notBitmap},
      {"BitmapHeightNegative", sheet, Bytes(kHeight, Le32(0x80000000)), "", notBitmap},
      {"BitmapWidthZero", sheet, Bytes(kWidth, Le32(0)), "", notBitmap},
      {"BitmapDataOffsetHuge", sheet, Bytes(kDataOffset, Le32(0x7fffffff)),
       sheet + ": the pixel data at offset 2147483647 lies past the end of the file"},
      {"BitmapDataOffsetZero", sheet, Bytes(kDataOffset, Le32(0)), ""},
      {"BitmapClaimsRunLength8", sheet, Bytes(kCompression, Le32(1)), ""},
      {"BitmapClaimsRunLength4", sheet, Bytes(kCompression, Le32(2)), "", notBitmap},

      // The title picture: "<DTXT>+", then width and height (a field without a number gives
      // 0), then one drawing field per row.
      {"TitleMissing", title, Missing(), title + ": file not found"},
      {"TitleUnreadable", title, Unreadable(), title + readError},
      {"TitleEmpty", title, FirstBytes(0), title + pastEnd + " (line 1)"},
      {"TitleOneByte", title, FirstBytes(1), title + pastEnd + " (line 1)"},
      // Cut inside a drawing field, the file ends inside a command or after a shorter one.
      {"TitleHalf", title, FirstHalf(), title + ": "},
      {"TitleHalfOfLines", title, FirstHalfOfLines(), title + pastEnd},
      {"TitleWithoutLastLine", title, WithoutLastLine(), title + pastEnd},
      {"TitleWithoutLastByte", title, WithoutLastByte(), ""},
      // Without "<DTXT>" the picture is 70 by 70 and the size line is read as drawing fields.
      {"TitleWrongHeader", title, Line(1, "PICTURE+"),
       title + ": field 1: drawing commands \"171\": "},
      {"TitleWidthHuge", title, Line(2, kHugeNumber + ",91"), ""},
      {"TitleHeightHuge", title, Line(2, "171," + kHugeNumber), title + pastEnd},
      {"TitleWidthNegative", title, Line(2, "-171,91"), ""},
      {"TitleHeightNegative", title, Line(2, "171,-91"), ""},
      {"TitleSizeNotNumbers", title, Line(2, "wide,high"), ""},
      {"TitleRowBroken", title, Line(3, "C15Q7"),
       title + ": field 1: drawing commands \"C15Q7\": Q is not a command"},
      {"TitleRowNumberHuge", title, Line(3, "C15R" + kHugeNumber),
       title + ": field 1: drawing commands \"C15R" + kHugeNumber + "\": "},

      // The scenario picture cut into tiles at start-up.
      {"ScenarioMissing", scenario, Missing(), scenario + ": file not found"},

      // Every other picture the game shows, checked at start-up like the scenario pictures
      // rather than when first shown (the win picture after a won play), and named as the
      // asset folder spells it.
      {"SetUpBannerMissing", "pic/title2.txt", Missing(), "pic/title2.txt: file not found"},
      {"ReadyMissing", "pic/READY.TXT", Missing(), "pic/READY.TXT: file not found"},
      {"LosePictureMissing", "pic/youLOSE.txt", Missing(), "pic/youLOSE.txt: file not found"},
      {"WinPictureMissing", "pic/youwin.txt", Missing(), "pic/youwin.txt: file not found"},
      {"WinPictureUnreadable", "pic/youwin.txt", Unreadable(), "pic/youwin.txt" + readError},
      {"ScenarioUnreadable", scenario, Unreadable(), scenario + readError},
      {"ScenarioEmpty", scenario, FirstBytes(0), scenario + pastEnd + " (line 1)"},
      {"ScenarioHalf", scenario, FirstHalf(), scenario + ": "},
      {"ScenarioHalfOfLines", scenario, FirstHalfOfLines(), scenario + pastEnd},
      {"ScenarioWithoutLastLine", scenario, WithoutLastLine(), scenario + pastEnd},
      {"ScenarioWrongHeader", scenario, Line(1, "PICTURE+"),
       scenario + ": field 1: drawing commands \"150\": "},
      {"ScenarioHeightHuge", scenario, Line(2, "150," + kHugeNumber), scenario + pastEnd},
      {"ScenarioSizeNegative", scenario, Line(2, "-150,-120"), ""},
      {"ScenarioRowBroken", scenario, Line(3, "C15\"R4"), scenario + ": field 1: "},
  };
}

// Names the case in test reports instead of dumping its bytes.
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class AssetFault : public testing::TestWithParam<FaultCase> {};

TEST_P(AssetFault, StopsWithAClearMessageOrGoesOn) {
  const FaultCase& c = GetParam();
  TempFolder scratch;
  const fs::path folder = scratch.path() / "assets";
  fs::copy(fs::path(PATHLOOM_SOURCE_DIR) / "assets", folder, fs::copy_options::recursive);
  const fs::path broken = folder / c.file;
  ASSERT_TRUE(fs::is_regular_file(broken)) << c.file << " is not among the assets";
  const Replacement replacement = c.breakage(FileBytes(broken));
  if (replacement.bytes) {
    ASSERT_NE(*replacement.bytes, FileBytes(broken)) << "the case leaves " << c.file << " as it was";
    std::ofstream(broken, std::ios::binary | std::ios::trunc) << *replacement.bytes;
  } else {
    fs::remove(broken);
    if (replacement.unreadable) fs::create_symlink("/proc/self/mem", broken);
  }

  const HeadlessRun run = RunHeadless("wait 3\nstate after.txt\n", 43200, folder.string());
  if (c.report.empty()) {
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, c.warning.empty() ? "" : "pathloom-headless: " + c.warning + "\n");
    // The game really went on: it reached the state line three seconds in.
    EXPECT_EQ(ReadState((folder / "after.txt").string()).count("MenuChoice"), 1u);
    return;
  }
  EXPECT_EQ(run.status, 1) << run.err;
  // Exactly one line, so no sanitizer report or second message follows it.
  ASSERT_FALSE(run.err.empty());
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  EXPECT_TRUE(run.err.starts_with("pathloom-headless: " + c.report)) << run.err;
  EXPECT_FALSE(fs::exists(folder / "after.txt")) << "the game went on after the report";
}

INSTANTIATE_TEST_SUITE_P(EveryAsset, AssetFault, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<FaultCase>& info) {
                           return info.param.name;
                         });

}  // namespace
