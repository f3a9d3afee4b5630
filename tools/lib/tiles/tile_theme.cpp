// Reading a tile-set description (see tile_theme.h). Each line is a keyword and its arguments;
// what the arguments are is given by a pattern per keyword.
#include "tiles/tile_theme.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include "platform/machine/fatal_error.h"
#include "platform/machine/rounding.h"
#include "tiles/tile_cell.h"

namespace {

constexpr double kLargestParameter = 30;

// Each line of a description is a keyword and its arguments; what the arguments are is
// given by a pattern: w a style word, n a number, c a colour name, and a final + for "one or
// more colours".

struct Keyword {
  const char* name;
  const char* pattern;
};

constexpr Keyword kGroundKeywords[] = {
    {"ground", "c"},        // fill with a colour
    {"speckle", "cnn"},     // colour, share of pixels, clump size
    {"bricks", "cccnn"},    // mortar, brick, second brick, brick width, course height
    {"plates", "cccn"},     // dark seam, light seam, rivet, plate size
    {"ripples", "cnn"},     // colour, spacing, amplitude
    {"dots", "cn"},         // colour, spacing
    {"crust", "cnn"},       // colour, width, number of plates: the seams of a cracked crust
    {"cracks", "cnn"},      // colour, count, length
    {"seam", "c"},          // the cell's right and bottom edge line
};
constexpr Keyword kTrackKeywords[] = {
    {"band", "cn"},         // colour, half width
    {"stripe", "cnn"},      // colour, from and to distance off the line (both sides)
    {"ties", "cnnnn"},      // colour, count on a straight, on a bend, half length, thickness
    {"dashes", "cnnnn"},    // colour, count on a straight, on a bend, half width, half length
    {"flanges", "cnn"},     // colour, half width, thickness at each end of a piece
    {"gravel", "cnn"},      // colour, share of pixels, half width
    {"bridge", "cn"},       // shadow colour beside the upper track of a crossing, its half width
};
constexpr Keyword kExitKeywords[] = {
    {"exitpad", "ncccc"},   // radius, outer and inner colour in one blink phase, then the other
    {"exitcorners", "ncc"}, // size, colour in one blink phase, then the other
};
constexpr Keyword kObjectKeywords[] = {
    {"empty", "wc+"},
    {"blocker", "wnc+"},
    {"porch", "wnc+"},
    {"decor8", "wnc+"},
    {"decor12", "wnc+"},
};

// The styles an object line may name, and how many colours each takes.
struct ObjectStyle {
  const char* keyword;  // "object" stands for blocker, decor8 and decor12
  const char* style;
  std::size_t fewestColours;
  std::size_t mostColours;
};
constexpr ObjectStyle kObjectStyles[] = {
    {"empty", "pit", 3, 3},        {"empty", "stars", 3, 3},
    {"object", "blob", 3, 4},      {"object", "crate", 3, 3},   {"object", "chip", 4, 4},
    {"object", "door", 4, 4},      {"object", "crystal", 3, 3}, {"object", "cactus", 3, 3},
    {"object", "scatter", 2, 2},   {"porch", "gate", 4, 4},     {"porch", "block", 4, 4},
};

[[noreturn]] void Fail(const std::string& fileName, int line, const std::string& what) {
  throw FatalError(fileName + ": line " + std::to_string(line) + ": " + what);
}

const Keyword* FindKeyword(const std::string& word, const Keyword* begin, const Keyword* end) {
  for (const Keyword* k = begin; k != end; ++k) {
    if (word == k->name) return k;
  }
  return nullptr;
}

bool ParseReal(const std::string& token, double& value) {
  char* end = nullptr;
  value = std::strtod(token.c_str(), &end);
  return end != token.c_str() && *end == '\0' && std::isfinite(value);
}

// Fills a theme line from its tokens according to the pattern.
ThemeLine ReadArguments(const std::string& fileName, int lineNumber, int salt,
                        const std::vector<std::string>& tokens, const char* pattern,
                        const std::map<std::string, std::uint8_t>& colours) {
  ThemeLine result;
  result.keyword = tokens[0];
  result.line = lineNumber;
  result.salt = salt;
  std::size_t next = 1;
  for (const char* p = pattern; *p != '\0'; ++p) {
    if (*p == '+') {
      while (next < tokens.size()) {
        const auto found = colours.find(tokens[next]);
        if (found == colours.end()) {
          Fail(fileName, lineNumber, "\"" + tokens[next] + "\" is no colour named before");
        }
        result.colours.push_back(found->second);
        ++next;
      }
      break;
    }
    if (next >= tokens.size()) Fail(fileName, lineNumber, tokens[0] + " needs more arguments");
    const std::string& token = tokens[next++];
    if (*p == 'w') {
      result.word = token;
    } else if (*p == 'n') {
      double value = 0;
      if (!ParseReal(token, value)) Fail(fileName, lineNumber, "\"" + token + "\" is no number");
      if (value < 0 || value > kLargestParameter) {
        Fail(fileName, lineNumber, "\"" + token + "\" lies outside 0 to 30");
      }
      result.numbers.push_back(value);
    } else {
      const auto found = colours.find(token);
      if (found == colours.end()) {
        Fail(fileName, lineNumber, "\"" + token + "\" is no colour named before");
      }
      result.colours.push_back(found->second);
    }
  }
  if (next < tokens.size()) {
    Fail(fileName, lineNumber, tokens[0] + " has more arguments than it takes");
  }
  return result;
}

// The checks that keep the drawing sound: divisors and counts must be whole and at least 1,
// periodic patterns must repeat every cell so that neighbouring cells join.
void CheckNumbers(const std::string& fileName, const ThemeLine& line) {
  auto whole = [&](std::size_t index, const char* what) {
    const double v = line.numbers[index];
    if (v < 1 || RoundHalfEven(v) != v) {
      Fail(fileName, line.line, std::string(what) + " must be a whole number of at least 1");
    }
    return RoundHalfEven(v);
  };
  auto dividesCell = [&](std::size_t index, const char* what) {
    if (kTileSize % whole(index, what) != 0) {
      Fail(fileName, line.line, std::string(what) + " must divide 30");
    }
  };
  const std::string& k = line.keyword;
  if (k == "speckle" || k == "gravel") {
    if (line.numbers[0] > 1) Fail(fileName, line.line, "a share of pixels lies from 0 to 1");
    if (k == "speckle") whole(1, "the clump size");
  } else if (k == "bricks") {
    dividesCell(0, "the brick width");
    dividesCell(1, "the course height");
  } else if (k == "plates") {
    dividesCell(0, "the plate size");
  } else if (k == "dots") {
    dividesCell(0, "the spacing");
  } else if (k == "ripples") {
    dividesCell(0, "the spacing");
  } else if (k == "crust") {
    whole(1, "the number of plates");
  } else if (k == "ties" || k == "dashes") {
    whole(0, "the count on a straight");
    whole(1, "the count on a bend");
  } else if (k == "cracks") {
    whole(0, "the count");
  }
}

void CheckObjectStyle(const std::string& fileName, const ThemeLine& line) {
  const bool isObject =
      line.keyword == "blocker" || line.keyword == "decor8" || line.keyword == "decor12";
  const std::string group = isObject ? "object" : line.keyword;
  for (const ObjectStyle& style : kObjectStyles) {
    if (group != style.keyword || line.word != style.style) continue;
    if (line.colours.size() < style.fewestColours || line.colours.size() > style.mostColours) {
      Fail(fileName, line.line,
           line.keyword + " " + line.word + " takes " + std::to_string(style.fewestColours) +
               (style.mostColours != style.fewestColours
                    ? " or " + std::to_string(style.mostColours)
                    : std::string()) +
               " colours");
    }
    return;
  }
  Fail(fileName, line.line, "\"" + line.word + "\" is no style of " + line.keyword);
}

// What varies the scattered details of an item: its keyword and how many items of that keyword
// came before it, so that moving lines about, or adding other items, changes nothing else.
int Salt(const std::string& keyword, int occurrence) {
  std::uint32_t h = 2166136261u;
  for (const char c : keyword) h = (h ^ static_cast<std::uint8_t>(c)) * 16777619u;
  return static_cast<int>(h % 100000u) + 100000 * occurrence;
}

std::vector<std::string> Tokens(const std::string& line) {
  std::vector<std::string> tokens;
  std::istringstream in(line.substr(0, line.find('#')));
  std::string token;
  while (in >> token) tokens.push_back(token);
  return tokens;
}

}  // namespace

TileTheme ParseTileTheme(const std::string& fileName, const std::string& text) {
  TileTheme theme;
  theme.fileName = fileName;
  std::map<std::string, std::uint8_t> colours;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  std::map<std::string, int> seen;  // how often each keyword has come so far
  while (std::getline(in, line)) {
    ++number;
    const std::vector<std::string> tokens = Tokens(line);
    if (tokens.empty()) continue;
    const std::string& keyword = tokens[0];
    auto read = [&](const Keyword& k) {
      return ReadArguments(fileName, number, Salt(keyword, seen[keyword]++), tokens, k.pattern,
                           colours);
    };
    if (keyword == "colour") {
      if (tokens.size() != 3) Fail(fileName, number, "colour takes a name and an index");
      double index = 0;
      if (!ParseReal(tokens[2], index) || index < 0 || index > 255 ||
          RoundHalfEven(index) != index) {
        Fail(fileName, number, "\"" + tokens[2] + "\" is no colour index from 0 to 255");
      }
      colours[tokens[1]] = static_cast<std::uint8_t>(RoundHalfEven(index));
    } else if (keyword == "seed") {
      double seed = 0;
      if (tokens.size() != 2 || !ParseReal(tokens[1], seed) || seed < 0 || seed > 65535 ||
          RoundHalfEven(seed) != seed) {
        Fail(fileName, number, "seed takes one whole number from 0 to 65535");
      }
      theme.seed = static_cast<std::uint32_t>(RoundHalfEven(seed));
    } else if (keyword == "crossing") {
      if (tokens.size() != 2 || (tokens[1] != "over" && tokens[1] != "merge")) {
        Fail(fileName, number, "crossing is either over or merge");
      }
      theme.crossingOver = tokens[1] == "over";
    } else if (const Keyword* k = FindKeyword(keyword, std::begin(kGroundKeywords),
                                              std::end(kGroundKeywords))) {
      theme.ground.push_back(read(*k));
      CheckNumbers(fileName, theme.ground.back());
    } else if (const Keyword* k = FindKeyword(keyword, std::begin(kTrackKeywords),
                                              std::end(kTrackKeywords))) {
      theme.track.push_back(read(*k));
      CheckNumbers(fileName, theme.track.back());
    } else if (const Keyword* k = FindKeyword(keyword, std::begin(kExitKeywords),
                                              std::end(kExitKeywords))) {
      theme.exit.push_back(read(*k));
    } else if (const Keyword* k = FindKeyword(keyword, std::begin(kObjectKeywords),
                                              std::end(kObjectKeywords))) {
      ThemeLine object = read(*k);
      CheckObjectStyle(fileName, object);
      if (seen[keyword] > 1) Fail(fileName, number, keyword + " is given twice");
      ThemeLine* slot = keyword == "empty"     ? &theme.empty
                        : keyword == "blocker" ? &theme.blocker
                        : keyword == "porch"   ? &theme.porch
                        : keyword == "decor8"  ? &theme.decor8
                                               : &theme.decor12;
      *slot = std::move(object);
    } else {
      Fail(fileName, number, "\"" + keyword + "\" is no keyword of a tile-set description");
    }
  }
  if (theme.ground.empty() || theme.ground.front().keyword != "ground") {
    Fail(fileName, number, "the description must start its ground with a ground colour");
  }
  if (theme.track.empty()) Fail(fileName, number, "the description gives no track");
  for (const ThemeLine& layer : theme.track) {
    if (layer.keyword == "bridge" && !theme.crossingOver) {
      Fail(fileName, layer.line, "a bridge needs crossing over");
    }
  }
  for (const char* needed : {"empty", "blocker", "porch", "decor8", "decor12"}) {
    if (seen[needed] == 0) {
      Fail(fileName, number, std::string("the description gives no ") + needed);
    }
  }
  return theme;
}

std::set<std::uint8_t> TrackColours(const TileTheme& theme) {
  std::set<std::uint8_t> colours;
  for (const ThemeLine& layer : theme.track) {
    colours.insert(layer.colours.begin(), layer.colours.end());
  }
  for (const ThemeLine& mark : theme.exit) {
    if (mark.keyword == "exitpad") colours.insert(mark.colours.begin(), mark.colours.end());
  }
  colours.insert(theme.porch.colours.back());  // the porch's arrow, painted on its track
  return colours;
}
