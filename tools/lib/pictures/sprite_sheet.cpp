// The sprite sheet pic.bmp built from text pixel art (see sprite_sheet.h).
#include "pictures/sprite_sheet.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <optional>
#include <sstream>
#include <system_error>

#include "platform/machine/fatal_error.h"
#include "platform/files/text_file.h"

namespace {

// Parses a legend and a list of art texts into one indexed image that holds each slot's picture
// and mask. The folder overload only gathers the texts and passes them to the other overload,
// which reads the legend first because drawing looks every pixel up in it. The slot table decides
// where everything goes, and a vector parallel to it, shared by all art texts, records which slots
// are taken, so both duplicates and gaps are caught. The first error throws FatalError, so a
// partly drawn sheet is not returned.
constexpr int kCharacterCount = 10;
constexpr int kLossFrameCount = 2;

std::vector<SpriteSlot> MakeSlots() {
  std::vector<SpriteSlot> slots;
  // The characters stand side by side along the top, their masks in the row below.
  for (int i = 1; i <= kCharacterCount; ++i) {
    // The values follow SpriteSlot's field order. Character 3 has its picture at (40, 0) and its
    // mask at (40, 20); character 10 starts at column 180 and so ends exactly at the sheet's width
    // of 200.
    slots.push_back({"character " + std::to_string(i), 20 * (i - 1), 0, 20, 20, 20 * (i - 1), 20});
  }
  // Then, 30 pixels apart from row 40: cursor, its mask, each loss frame and its mask.
  slots.push_back({"cursor", 0, 40, 30, 30, 30, 40});
  // A frame and its mask take 60 columns: loss 1 at 60 and 90, loss 2 at 120 and 150, ending where
  // the icon begins. A third frame would land on the icon and run past the sheet's edge.
  for (int f = 1; f <= kLossFrameCount; ++f) {
    slots.push_back({"loss " + std::to_string(f), 60 * f, 40, 30, 30, 60 * f + 30, 40});
  }
  // The difficulty icon stands above its mask at column 180.
  slots.push_back({"icon", 180, 40, 15, 15, 180, 55});
  return slots;
}

// Where a slot's picture was found, for the message about a second one.
struct Origin {
  std::string file;
  int line = 0;
};

using Legend = std::array<std::optional<std::uint8_t>, 256>;

[[noreturn]] void Fail(const std::string& file, int line, const std::string& what) {
  throw FatalError(file + ": line " + std::to_string(line) + ": " + what);
}

// A line of blanks (any that split words: a form feed or a lone carriage return too), or a
// comment.
bool IsSkippable(const std::string& line) {
  // all_of is true for an empty line, so front() is reached only when there is a character. A #
  // counts only in the first column.
  return std::all_of(line.begin(), line.end(),
                     [](unsigned char c) { return std::isspace(c) != 0; }) ||
         line.front() == '#';
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// A whole number of at most three digits, or nothing.
std::optional<int> SmallNumber(const std::string& word) {
  // The length limit keeps stoi within range. "007" gives 7, while "-1", "+5" and "1000" give
  // nothing.
  if (word.empty() || word.size() > 3 ||
      !std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  return std::stoi(word);
}

Legend ReadLegend(const SourceText& source) {
  Legend legend;
  // The line that gave each character, meaningful only where legend holds a value.
  std::array<int, 256> givenAt{};
  TextFile file = TextFileFromString(source.name, source.text);
  while (!AtEndOfFile(file)) {
    const int line = file.Line;
    const std::string text = ReadLine(file);
    if (IsSkippable(text)) continue;
    const std::vector<std::string> words = Words(text);
    // Further words are ignored. Since blanks split words, a space can't be a pixel character, and
    // neither can a character of several bytes.
    if (words.size() < 2 || words[0].size() != 1) {
      Fail(source.name, line, "expected a pixel character and its palette index");
    }
    // Without the cast, bytes above 127 could become negative indexes where char is signed.
    const auto key = static_cast<unsigned char>(words[0][0]);
    const std::optional<int> index = SmallNumber(words[1]);
    if (!index || *index > 255) {
      Fail(source.name, line,
           "palette index must be a number from 0 to 255, found '" + words[1] + "'");
    }
    if (legend[key]) {
      Fail(source.name, line,
           "'" + words[0] + "' is already given at line " + std::to_string(givenAt[key]));
    }
    legend[key] = static_cast<std::uint8_t>(*index);
    givenAt[key] = line;
  }
  return legend;
}

// The slot a header line names, or nothing.
const SpriteSlot* FindSlot(const std::vector<std::string>& words) {
  // Needs at least one word, which DrawArt ensures by skipping blank lines first. Names are
  // compared as text, so "loss 2 puff" finds "loss 2" but "loss 02" finds nothing.
  const bool numbered = words[0] == "character" || words[0] == "loss";
  if (numbered && words.size() < 2) return nullptr;
  const std::string name = numbered ? words[0] + " " + words[1] : words[0];
  for (const SpriteSlot& slot : SpriteSheetSlots()) {
    if (slot.name == name) return &slot;
  }
  return nullptr;
}

// Reads the rows directly after the header and leaves the file behind the last one, where DrawArt
// looks for the next header. Nothing is skipped here: inside a picture, a row starting with # is
// pixels.
void DrawSlot(IndexedImage& sheet, const SpriteSlot& slot, const std::string& name, TextFile& file,
              const Legend& legend, int headerLine) {
  for (int y = 0; y < slot.height; ++y) {
    if (AtEndOfFile(file)) {
      // There is no row to point at, so the message names the header's line; y equals the number
      // of rows already read.
      Fail(name, headerLine,
           slot.name + " needs " + std::to_string(slot.height) + " rows, the text ends after " +
               std::to_string(y));
    }
    const int line = file.Line;
    const std::string row = ReadLine(file);
    if (static_cast<int>(row.size()) != slot.width) {
      Fail(name, line,
           "row of " + std::to_string(row.size()) + " pixels, " + slot.name + " is " +
               std::to_string(slot.width) + " wide");
    }
    for (int x = 0; x < slot.width; ++x) {
      const char pixel = row[static_cast<std::size_t>(x)];
      const auto key = static_cast<unsigned char>(pixel);
      // Tests whether the character has an entry, not the entry's value, because index 0 is a
      // valid one.
      if (!legend[key]) {
        Fail(name, line,
             "column " + std::to_string(x + 1) + ": '" + pixel + "' is not in the legend");
      }
      const std::uint8_t colour = *legend[key];
      sheet.at(slot.x + x, slot.y + y) = colour;
      // Picture and mask are written together so that they can't disagree. Index 16 at column 5,
      // row 2 of character 2 puts 16 at (25, 2) and 0 at (25, 22); index 0 would put 255 there.
      sheet.at(slot.maskX + x, slot.maskY + y) = colour != 0 ? kMaskOpaque : kMaskClear;
    }
  }
}

void DrawArt(IndexedImage& sheet, const SourceText& source, const Legend& legend,
             std::vector<std::optional<Origin>>& drawn) {
  TextFile file = TextFileFromString(source.name, source.text);
  const std::vector<SpriteSlot>& slots = SpriteSheetSlots();
  while (!AtEndOfFile(file)) {
    const int line = file.Line;
    const std::string header = ReadLine(file);
    if (IsSkippable(header)) continue;
    const SpriteSlot* slot = FindSlot(Words(header));
    if (slot == nullptr) {
      Fail(source.name, line,
           "'" + header +
               "' names no picture (character 1 to 10, cursor, loss 1 or 2, "
               "icon)");
    }
    // The pointer's offset is the slot's index, which works because FindSlot returns a pointer
    // into this same vector and drawn has one entry for each slot.
    std::optional<Origin>& origin = drawn[static_cast<std::size_t>(slot - slots.data())];
    if (origin) {
      Fail(source.name, line,
           slot->name + " is already drawn at " + origin->file + " line " +
               std::to_string(origin->line));
    }
    origin = Origin{source.name, line};
    DrawSlot(sheet, *slot, source.name, file, legend, line);
  }
}

}  // namespace

const std::vector<SpriteSlot>& SpriteSheetSlots() {
  // Built on the first call and kept, so pointers to its slots stay valid between calls.
  static const std::vector<SpriteSlot> slots = MakeSlots();
  return slots;
}

IndexedImage BuildSpriteSheet(const SourceText& legendSource, const std::vector<SourceText>& art) {
  const Legend legend = ReadLegend(legendSource);
  IndexedImage sheet(kSpriteSheetWidth, kSpriteSheetHeight, 0);
  std::vector<std::optional<Origin>> drawn(SpriteSheetSlots().size());
  for (const SourceText& source : art) DrawArt(sheet, source, legend, drawn);
  // All the gaps are collected before throwing, so one message lists every picture still to be
  // drawn.
  std::string missing;
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    if (!drawn[i]) missing += (missing.empty() ? "" : ", ") + SpriteSheetSlots()[i].name;
  }
  if (!missing.empty()) throw FatalError("sprite art: no picture for " + missing);
  return sheet;
}

IndexedImage BuildSpriteSheet(const std::string& sourceDir) {
  const std::filesystem::path folder(sourceDir);
  const std::string legendName = (folder / "legend.txt").string();
  TextFile legendFile = OpenTextFile(legendName);
  std::vector<std::string> artNames;
  std::error_code error;
  // With the error code, a failure to open or advance the listing ends the loop instead of
  // throwing, and is reported after it. Subfolders are not entered.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    const std::filesystem::path& path = it->path();
    if (path.extension() == ".txt" && path.filename() != "legend.txt") {
      artNames.push_back(path.string());
    }
  }
  if (error) throw FatalError(sourceDir + ": cannot list the folder (" + error.message() + ")");
  // Directory order is unspecified. Sorting makes the same error come first on each run, such as
  // which of two duplicate pictures is reported.
  std::sort(artNames.begin(), artNames.end());
  std::vector<SourceText> art;
  for (const std::string& name : artNames) {
    TextFile file = OpenTextFile(name);
    art.push_back({name, std::move(file.Data)});
  }
  return BuildSpriteSheet(SourceText{legendName, std::move(legendFile.Data)}, art);
}
