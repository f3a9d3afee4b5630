// Vector picture files: finding them by name in any letter case, and drawing them field by field.
#include "gfx/picture.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "gfx/draw_commands.h"
#include "platform/machine/fatal_error.h"
#include "platform/machine/rounding.h"
#include "platform/machine/sprite_block.h"

namespace {

constexpr std::string_view kSizedHeader = "<DTXT>";
constexpr float kDefaultSize = 70;
constexpr int kStripCapacity = 800;
constexpr std::string_view kExtension = ".TXT";

std::string LowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The entry of folder whose name equals wanted ignoring letter case, preferring the exact
// spelling and otherwise the first in name order, so the choice never depends on the order the
// file system lists its entries in. Only real entries match, so "." and ".." never do.
std::optional<std::string> FindEntry(const std::string& folder, const std::string& wanted,
                                     bool wantFolder) {
  const std::filesystem::path where = folder.empty() ? "." : folder;
  const std::string wantedLower = LowerCase(wanted);
  std::vector<std::string> matches;
  std::error_code error;
  for (std::filesystem::directory_iterator it(where, error), end; !error && it != end;
       it.increment(error)) {
    const std::string entry = it->path().filename().string();
    if (LowerCase(entry) != wantedLower) continue;
    std::error_code kindError;
    const bool isFolder = it->is_directory(kindError);
    const bool isFile = it->is_regular_file(kindError);
    if (wantFolder ? isFolder : isFile) matches.push_back(entry);
  }
  if (matches.empty()) return std::nullopt;
  if (std::find(matches.begin(), matches.end(), wanted) != matches.end()) return wanted;
  return *std::min_element(matches.begin(), matches.end());
}

std::string JoinPath(const std::string& folder, const std::string& entry) {
  return folder.empty() ? entry : folder + "/" + entry;
}

// The part of the one-pixel strip beside the picture that lies inside the clipping rectangle,
// in viewport coordinates; only that part can be drawn over, so only that part is kept.
struct Strip {
  long long Left = 0, Top = 0, Right = -1, Bottom = -1;
  bool Empty() const { return Right < Left || Bottom < Top; }
};

Strip VisibleStrip(const ScreenServices& screen, double x1, double y1, double x2, double y2) {
  Strip strip{RoundHalfEven(x1), RoundHalfEven(y1), RoundHalfEven(x2), RoundHalfEven(y2)};
  strip.Left = std::max<long long>(strip.Left, screen.ClipLeft - screen.OriginX);
  strip.Right = std::min<long long>(strip.Right, screen.ClipRight - screen.OriginX);
  strip.Top = std::max<long long>(strip.Top, screen.ClipTop - screen.OriginY);
  strip.Bottom = std::min<long long>(strip.Bottom, screen.ClipBottom - screen.OriginY);
  return strip;
}

// A missing picture as the asset folder would spell it: the folders found keep their spelling
// on disk, the rest is as asked, and the file takes the extension in the letter case of its
// name ("garden.txt", "TITLE.TXT") rather than the ".TXT" every name is asked with.
[[noreturn]] void FailNotFound(const std::string& found, const std::string& rest) {
  std::string shown = JoinPath(found, rest);
  const std::size_t dot = shown.size() - kExtension.size();
  const std::size_t slash = shown.rfind('/', dot);
  const std::size_t from = slash == std::string::npos ? 0 : slash + 1;
  const std::string_view stem(shown.data() + from, dot - from);
  const bool upperStem = stem.find_first_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos;
  if (!upperStem) shown.replace(dot, kExtension.size(), LowerCase(kExtension));
  throw FatalError(shown + ": file not found");
}

}  // namespace

std::string ResolvePicturePath(const std::string& name) {
  std::string path = name + std::string(kExtension);
  std::replace(path.begin(), path.end(), '\\', '/');
  // Every folder on the way and the file itself are matched ignoring letter case.
  std::string found;
  std::size_t start = 0;
  for (std::size_t slash = path.find('/'); slash != std::string::npos;
       start = slash + 1, slash = path.find('/', start)) {
    const std::string folder = path.substr(start, slash - start);
    if (folder.empty()) continue;
    const auto entry = FindEntry(found, folder, true);
    if (!entry) FailNotFound(found, path.substr(start));
    found = JoinPath(found, *entry);
  }
  const auto entry = FindEntry(found, path.substr(start), false);
  if (!entry) FailNotFound(found, path.substr(start));
  return JoinPath(found, *entry);
}

void DrawPicture(ScreenServices& screen, const std::string& name, double x, double y) {
  TextFile file = OpenTextFile(ResolvePicturePath(name));
  DrawPictureFile(screen, file, x, y);
  CloseFile(file);
}

void DrawPictureFile(ScreenServices& screen, TextFile& file, double x, double y) {
  const std::string header = ReadField(file);
  float width = kDefaultSize;
  float height = kDefaultSize;
  if (header.starts_with(kSizedHeader)) {
    width = ReadNumber(file);
    height = ReadNumber(file);
  }
  // Row order draws one field per row and spills into the column to its right; column order
  // one field per column, spilling into the row below. That strip is saved and put back.
  const bool rowOrder = !header.empty() && header.back() == '+';
  const float fields = rowOrder ? height : width;
  const Strip strip = rowOrder ? VisibleStrip(screen, x + width, y, x + width, y + height - 1)
                               : VisibleStrip(screen, x, y + height, x + width - 1, y + height);
  SpriteBlock saved(kStripCapacity);
  if (!strip.Empty()) {
    CaptureBlock(screen, static_cast<double>(strip.Left), static_cast<double>(strip.Top),
                 static_cast<double>(strip.Right), static_cast<double>(strip.Bottom), saved);
  }

  const int topLeftColour = ReadPixel(screen, x, y);
  PlotPixel(screen, x, y);
  // A count read from the file is bounded by the file itself: every field read consumes input,
  // and running out of fields stops with an input-past-end message.
  for (long long i = 1; static_cast<double>(i) <= fields; ++i) {
    const std::string field = ReadField(file);
    try {
      DrawCommands(screen, field);
    } catch (const FatalError& error) {
      throw FatalError(file.Name + ": field " + std::to_string(i) + ": " + error.what());
    }
  }
  PlotPixel(screen, x, y, topLeftColour);

  if (!strip.Empty()) {
    PasteBlock(screen, static_cast<double>(strip.Left), static_cast<double>(strip.Top), saved,
               PasteMode::Copy);
  }
}
