// The asset checker and the tile-set contact sheets (see asset_check.h).
#include "check/asset_check.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <system_error>

#include "game/game.h"
#include "game/shown_pictures.h"
#include "game/sprite_loading.h"
#include "game/tables.h"
#include "gfx/bitmap.h"
#include "gfx/picture.h"
#include "gfx/vector_font.h"
#include "image/indexed_image.h"
#include "platform/shell/command_line.h"
#include "platform/shell/exit_status.h"
#include "platform/machine/fatal_error.h"
#include "platform/machine/headless_backend.h"
#include "platform/files/png_writer.h"
#include "platform/files/text_file.h"
#include "platform/files/terminal_text.h"
#include "platform/machine/text_output.h"
#include "image/raster.h"

namespace {

const std::string kFontName = "HAETTEN";
const std::string kFontFile = "HAETTEN.FNT";
const std::string kTileSetFile = "tileset.dat";
const std::string kSpriteSheet = "pic/pic.bmp";
constexpr int kScenarioCount = 12;
constexpr int kTileCount = 13;
constexpr int kFirstGlyphLine = 4;  // the line of code 33 in the font file
// The scenario picture's grid, and the part of the sprite sheet the sprites are cut from.
constexpr int kScenarioWidth = 150;
constexpr int kScenarioHeight = 120;
constexpr int kSheetLayoutWidth = 200;
constexpr int kSheetLayoutHeight = 70;

// The working folder for the life of the object, as the game runs in its asset folder.
class InFolder {
 public:
  explicit InFolder(const std::string& folder) {
    std::error_code error;
    previous_ = std::filesystem::current_path(error);
    if (!error) std::filesystem::current_path(folder, error);
    if (error) throw FatalError(folder + ": cannot enter the folder (" + error.message() + ")");
  }
  ~InFolder() {
    std::error_code error;
    std::filesystem::current_path(previous_, error);
  }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  std::filesystem::path previous_;
};

std::string LowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A picture name as the file it asks for: name + ".TXT" with "/" between folders.
std::string PictureFileName(const std::string& name) {
  std::string file = name + ".TXT";
  std::replace(file.begin(), file.end(), '\\', '/');
  return file;
}

// A reader's message names the file already; any other message is put after where, by
// default the file's name.
std::string ProblemOf(const std::string& file, const std::string& message,
                      const std::string& where = "") {
  const std::string prefix = LowerCase(file + ":");
  if (LowerCase(message.substr(0, prefix.size())) == prefix) return message;
  return (where.empty() ? file + ": " : where) + message;
}

// A field that starts (after blanks) with a decimal number, as the rating must.
bool StartsWithNumber(const std::string& text) {
  std::size_t i = text.find_first_not_of(" \t");
  if (i == std::string::npos) return false;
  if (text[i] == '+' || text[i] == '-') ++i;
  if (i < text.size() && text[i] == '.') ++i;
  return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
}

// A headless game to load the assets into, as the game itself would at start-up.
struct Stage {
  Stage() : game(backend) { SelectGraphicsMode(game); }
  HeadlessBackend backend;
  Game game;
};

class Checker {
 public:
  std::vector<std::string> problems;

  void CheckFont() {
    if (!Try(kFontFile, [&] { LoadVectorFont(stage_.game, kFontName); })) return;
    const VectorFont& font = stage_.game.font;
    if (font.LineHeight <= 0) {
      Report(kFontFile + ": line 3: the line height must be a positive number");
    }
    // Every character a text can hold; "&" only marks the next one for underlining.
    for (int code = 33; code <= 126; ++code) {
      if (code == '&') continue;
      const auto k = static_cast<std::size_t>(code - 32);
      const std::string where = kFontFile + ": line " +
                                std::to_string(kFirstGlyphLine + code - 33) + ": glyph \"" +
                                std::string(1, static_cast<char>(code)) + "\": ";
      if (font.GlyphCommands[k].empty() && font.GlyphWidth[k] == 0) {
        Report(where + "missing");
        continue;
      }
      try {
        SetTextPosition(stage_.game, 10, 10);
        DrawText(stage_.game, std::string(1, static_cast<char>(code)));
      } catch (const FatalError& error) {
        Report(ProblemOf(kFontFile, error.what(), where));
      }
    }
  }

  void CheckTileSet() {
    Try(kTileSetFile, [&] {
      TextFile file = OpenTextFile(kTileSetFile);
      ReadTileSet(stage_.game.tables, file);
    });
    // The records again, for what the game reads without complaint but draws wrongly.
    try {
      TextFile file = OpenTextFile(kTileSetFile);
      for (int k = 1; k <= kScenarioCount; ++k) {
        const std::string where =
            kTileSetFile + ": line " + std::to_string(file.Line) + ": record " + std::to_string(k);
        const std::string picture = ReadField(file);
        ReadField(file);  // the title may be anything
        const std::string rating = ReadField(file);
        if (picture.empty()) Report(where + ": no picture name");
        if (!StartsWithNumber(rating)) {
          Report(where + ": the rating \"" + rating + "\" is not a number (read as 0)");
        }
      }
    } catch (const FatalError&) {
      // Reported by the game's own reader above.
    }
  }

  void CheckFixedPictures() {
    for (const std::string name : kFixedPictures) {
      Try(PictureFileName(name), [&] { DrawPicture(stage_.game, name, 0, 0); });
    }
  }

  // Each picture the tile-set list names, once, drawn and cut as a new game does.
  void CheckScenarioPictures() {
    std::set<std::string> seen;
    const Tables& tables = stage_.game.tables;
    for (int k = 1; k <= kScenarioCount; ++k) {
      const std::string& stem = tables.ScenarioPicture[static_cast<std::size_t>(k)];
      if (stem.empty() || !seen.insert(LowerCase(stem)).second) continue;
      const std::string name = "pic/" + stem;
      Try(PictureFileName(name), [&] {
        CheckScenarioSize(ResolvePicturePath(name));
        stage_.game.ChosenScenario = static_cast<float>(k);
        LoadTileSet(stage_.game);
      });
    }
  }

  void CheckSpriteSheet() {
    Try(kSpriteSheet, [&] {
      ByteFile file = OpenByteFile(kSpriteSheet);
      const BitmapHeader header = ReadBitmapHeader(file);
      if (!header.Refusal.empty()) {
        Report(kSpriteSheet + ": " + header.Fault + " (the game shows \"" + header.Refusal + "\")");
        return;
      }
      const long long width = header.Width;
      const long long height = std::llabs(static_cast<long long>(header.Height));
      const std::string size = std::to_string(width) + "x" + std::to_string(height);
      if (width > 318 || height > 198) {
        Report(kSpriteSheet + ": the image is " + size +
               ": larger than 318x198 it is drawn from the screen's corner, not at (10, 10)");
      } else if (width < kSheetLayoutWidth || height < kSheetLayoutHeight) {
        Report(kSpriteSheet + ": the image is " + size + ", smaller than the " +
               std::to_string(kSheetLayoutWidth) + "x" + std::to_string(kSheetLayoutHeight) +
               " the sprites are cut from");
      }
      float x = 10;
      float y = 10;
      ShowBitmapFile(stage_.game, file, x, y);
    });
  }

 private:
  Stage stage_;

  void Report(std::string problem) { problems.push_back(std::move(problem)); }

  bool Try(const std::string& file, const std::function<void()>& action) {
    try {
      action();
      return true;
    } catch (const FatalError& error) {
      Report(ProblemOf(file, error.what()));
      return false;
    }
  }

  // The tiles are cut from a 30-pixel grid of 5 by 4 cells drawn row by row.
  void CheckScenarioSize(const std::string& path) {
    TextFile file = OpenTextFile(path);
    const std::string header = ReadField(file);
    const bool sized = header.rfind("<DTXT>", 0) == 0;
    const float width = sized ? ReadNumber(file) : 70;
    const float height = sized ? ReadNumber(file) : 70;
    const bool rowOrder = !header.empty() && header.back() == '+';
    if (width != kScenarioWidth || height != kScenarioHeight || !rowOrder) {
      Report(path + ": line 1: a scenario picture must be 150x120 in row order (\"<DTXT>+\"), " +
             "not " + std::to_string(static_cast<long long>(width)) + "x" +
             std::to_string(static_cast<long long>(height)) + " in " +
             (rowOrder ? "row" : "column") + " order");
    }
  }
};

// Contact sheet layout: a title line, the tiles by code with labels, then the sample route.
constexpr int kMargin = 4;
constexpr int kTilePitch = 34;
constexpr int kTilesTop = 14;
constexpr int kRouteTop = 60;
constexpr int kSectionHeight = kRouteTop + 4 * 30 + 8;
constexpr int kSheetWidth = kMargin + kTilePitch * kTileCount + 20 + kMargin;
constexpr std::uint8_t kSheetBackground = 8;
constexpr std::uint8_t kLabelColour = 15;
// A route through every bend, both straights, the crossing and the exit, on a 5 by 4 grid
// entered from the left at its top-left cell; -1 marks a cell off the route.
constexpr std::array<std::array<int, 5>, 4> kSampleRoute = {{
    {1, 5, -1, -1, -1},
    {-1, 2, -1, 4, 5},
    {-1, 6, 3, 7, 2},
    {-1, -1, -1, -1, 9},
}};

void DrawLabel(IndexedImage& image, int x, int y, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto& glyph = BuiltinGlyph(static_cast<unsigned char>(text[i]));
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 8; ++column) {
        if ((glyph[static_cast<std::size_t>(row)] >> (7 - column)) & 1) {
          SetPixel(image, x + 8 * static_cast<int>(i) + column, y + row, kLabelColour);
        }
      }
    }
  }
}

void DrawBlock(IndexedImage& image, const SpriteBlock& block, int x, int y) {
  IndexedImage source(block.Width, block.Height);
  source.pixels = block.Pixels;
  Blit(image, source, x, y);
}

void DrawSection(IndexedImage& sheet, int top, const Game& game, int scenario) {
  const auto k = static_cast<std::size_t>(scenario);
  const Sprites& sprites = game.sprites;
  DrawLabel(sheet, kMargin, top + 3,
            std::to_string(scenario) + ": " + game.tables.ScenarioPicture[k] + " - " +
                game.tables.ScenarioTitle[k]);
  for (int code = 0; code < kTileCount; ++code) {
    const int x = kMargin + kTilePitch * code;
    DrawBlock(sheet, sprites.TileImages[static_cast<std::size_t>(code)], x, top + kTilesTop);
    const std::string label = std::to_string(code);
    DrawLabel(sheet, x + 15 - 4 * static_cast<int>(label.size()), top + kTilesTop + 33, label);
  }
  const int markerX = kMargin + kTilePitch * kTileCount;
  DrawBlock(sheet, sprites.StartMarkerImage, markerX, top + kTilesTop);
  DrawLabel(sheet, markerX + 6, top + kTilesTop + 33, "S");
  // The route, with the start marker beside its first cell as on the play screen.
  DrawBlock(sheet, sprites.StartMarkerImage, kMargin, top + kRouteTop);
  for (std::size_t row = 0; row < kSampleRoute.size(); ++row) {
    for (std::size_t column = 0; column < kSampleRoute[row].size(); ++column) {
      const int code = kSampleRoute[row][column];
      if (code < 0) continue;
      DrawBlock(sheet, sprites.TileImages[static_cast<std::size_t>(code)],
                kMargin + 20 + 30 * static_cast<int>(column), top + kRouteTop + 30 * static_cast<int>(row));
    }
  }
  DrawLabel(sheet, kMargin + 20 + 30 * 5 + 12, top + kRouteTop + 4, "sample route");
}

std::optional<int> ParseScenario(const std::string& text) {
  if (text == "all") return 0;
  if (text.empty() || text.size() > 2 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  const int scenario = std::stoi(text);
  if (scenario < 1 || scenario > kScenarioCount) return std::nullopt;
  return scenario;
}

}  // namespace

std::vector<std::string> CheckAssets(const std::string& folder) {
  InFolder inside(folder);
  Checker checker;
  checker.CheckFont();
  checker.CheckTileSet();
  checker.CheckFixedPictures();
  checker.CheckScenarioPictures();
  checker.CheckSpriteSheet();
  return checker.problems;
}

void WriteContactSheet(const std::string& folder, int scenario, const std::string& pngPath) {
  const std::string outPath = std::filesystem::absolute(pngPath).string();
  IndexedImage sheet;
  std::array<Rgb6, 256> palette{};
  {
    InFolder inside(folder);
    Stage stage;
    Game& game = stage.game;
    TextFile tileSet = OpenTextFile(kTileSetFile);
    ReadTileSet(game.tables, tileSet);
    // The tiles show in the colours of the game, whose first entries come from the sprite
    // sheet; a sheet that cannot be shown is the checker's to report, and leaves the defaults.
    try {
      float x = 10;
      float y = 10;
      ShowBitmap(game, kSpriteSheet, x, y);
    } catch (const FatalError&) {
    }
    std::vector<int> scenarios;
    for (int k = 1; k <= kScenarioCount; ++k) {
      if (scenario == 0 || scenario == k) scenarios.push_back(k);
    }
    sheet = IndexedImage(kSheetWidth, kSectionHeight * static_cast<int>(scenarios.size()),
                         kSheetBackground);
    for (std::size_t i = 0; i < scenarios.size(); ++i) {
      game.ChosenScenario = static_cast<float>(scenarios[i]);
      LoadTileSet(game);
      DrawSection(sheet, kSectionHeight * static_cast<int>(i), game, scenarios[i]);
    }
    palette = game.Palette;
  }
  WriteIndexedPng(outPath, sheet.pixels.data(), sheet.width, sheet.height, palette);
}

namespace {

const ProgramUsage kCheckerUsage = {
    "pathloom-check-assets",
    "usage: pathloom-check-assets [FOLDER] [--sheet SCENARIO|all --out FILE.png]\n"
    "  SCENARIO is 1 to 12\n"};

// What the checker is asked: the folder, and the contact sheet to draw when there is one.
struct CheckerOptions {
  std::string Folder = ".";
  std::optional<int> Sheet;  // the scenario, 0 for all
  std::string PngPath;
};

// The checker's options, or a UsageError saying what is wrong with them.
CheckerOptions ParseCheckerArguments(const std::vector<std::string>& arguments) {
  const CommandLine line = ParseCommandLine(arguments, {{"--sheet", true}, {"--out", true}});
  if (line.Operands.size() > 1) throw UsageError("unexpected argument " + line.Operands[1]);
  CheckerOptions options;
  if (!line.Operands.empty()) options.Folder = line.Operands.front();
  if (const auto sheet = OptionValue(line, "--sheet")) {
    options.Sheet = ParseScenario(*sheet);
    if (!options.Sheet) throw UsageError("--sheet needs a scenario from 1 to 12 or all, got '" + *sheet + "'");
  }
  options.PngPath = OptionValue(line, "--out").value_or("");
  if (options.Sheet && options.PngPath.empty()) throw UsageError("--sheet needs --out FILE.png");
  if (!options.Sheet && HasOption(line, "--out")) throw UsageError("--out needs --sheet");
  return options;
}

// Checks and draws as asked: each problem on err under the checker's name, ending with status 1
// when there is one.
void CheckAndReport(const CheckerOptions& options, std::ostream& out, std::ostream& err) {
  std::vector<std::string> problems;
  try {
    // Each problem names its file within the folder: named from where the checker started.
    for (const std::string& problem : CheckAssets(options.Folder)) {
      problems.push_back(options.Folder == "." ? problem : (std::filesystem::path(options.Folder) / problem).string());
    }
  } catch (const FatalError& error) {
    problems.push_back(error.what());
  }
  if (options.Sheet) {
    try {
      WriteContactSheet(options.Folder, *options.Sheet, options.PngPath);
    } catch (const FatalError& error) {
      problems.push_back(std::string(error.what()) + "; no contact sheet drawn");
    }
  }
  // Problems quote names and lines from the files, and the folder was typed.
  for (const std::string& problem : problems) {
    err << kCheckerUsage.Name << ": " << PrintableText(problem) << '\n';
  }
  if (!problems.empty()) throw ProgramExit{1};
  out << PrintableText(options.Folder) << ": no problems found\n";
}

}  // namespace

int RunAssetChecker(const std::vector<std::string>& arguments, std::ostream& out,
                    std::ostream& err) {
  return RunProgram(
      kCheckerUsage, arguments, ParseCheckerArguments,
      [&out, &err](const CheckerOptions& options) { CheckAndReport(options, out, err); }, out, err);
}
