// Drawing the scenario tile sets (see tile_art.h).
#include "tile_art.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include "picture_encoder.h"
#include "platform/fatal_error.h"
#include "platform/rounding.h"
#include "raster.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kMiddle = 15;  // the walking line of a straight, and the radius of a bend
constexpr double kLargestParameter = 30;

// ---------------------------------------------------------------------------------------------
// Reading a description. Each line is a keyword and its arguments; what the arguments are is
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

// ---------------------------------------------------------------------------------------------
// Repeatable randomness: a hash of the theme's seed and a position, so that the same description
// always draws the same picture.

std::uint32_t Hash(std::uint32_t seed, int a, int b, int c) {
  std::uint32_t h = seed * 0x9E3779B1u;
  for (int v : {a, b, c}) {
    h ^= static_cast<std::uint32_t>(v) + 0x7F4A7C15u + (h << 6) + (h >> 2);
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
  }
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  return h;
}

double Random01(std::uint32_t seed, int a, int b, int c) {
  return Hash(seed, a, b, c) / 4294967296.0;
}

int Wrap(int v) { return ((v % kTileSize) + kTileSize) % kTileSize; }

// ---------------------------------------------------------------------------------------------
// Ground: painted on a whole 30 by 30 cell in the cell's own coordinates, so that every cell's
// ground is the same and neighbouring cells join.

// Plates of a cracked crust: each pixel belongs to the nearest of a few scattered centres,
// counted across the cell's edges so that the pattern repeats every cell; where the nearest two
// centres are almost equally near lies a seam. Layers with the same number of plates share their
// centres, so that narrower seams can be painted inside wider ones.
void PaintCrust(IndexedImage& cell, const ThemeLine& layer, std::uint32_t seed) {
  const int count = RoundHalfEven(layer.numbers[1]);
  std::vector<std::pair<double, double>> centres;
  for (int i = 0; i < count; ++i) {
    centres.emplace_back(kTileSize * Random01(seed, i, 41, count),
                         kTileSize * Random01(seed, i, 42, count));
  }
  for (int y = 0; y < kTileSize; ++y) {
    for (int x = 0; x < kTileSize; ++x) {
      double nearest = 1e9;
      double second = 1e9;
      for (const auto& [cx, cy] : centres) {
        for (int oy = -1; oy <= 1; ++oy) {
          for (int ox = -1; ox <= 1; ++ox) {
            const double dx = x - (cx + ox * kTileSize);
            const double dy = y - (cy + oy * kTileSize);
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d < nearest) {
              second = nearest;
              nearest = d;
            } else if (d < second) {
              second = d;
            }
          }
        }
      }
      if (second - nearest < layer.numbers[0]) cell.at(x, y) = layer.colours[0];
    }
  }
}

void PaintGroundLayer(IndexedImage& cell, const ThemeLine& layer, std::uint32_t seed) {
  const std::string& k = layer.keyword;
  const auto& c = layer.colours;
  const auto& n = layer.numbers;
  if (k == "ground") {
    FillRect(cell, 0, 0, kTileSize, kTileSize, c[0]);
  } else if (k == "speckle") {
    // Every chosen pixel paints a clump of clump by clump pixels from it to the right and down,
    // wrapping round the cell: spread along the rows first, then down the columns, so that a
    // large clump costs its width twice rather than its area for every pixel.
    const int clump = RoundHalfEven(n[1]);
    bool along[kTileSize][kTileSize] = {};  // [y][x]: a clump's row reaches the pixel
    for (int y = 0; y < kTileSize; ++y) {
      for (int x = 0; x < kTileSize; ++x) {
        if (Random01(seed, x, y, layer.salt) >= n[0]) continue;
        for (int dx = 0; dx < clump; ++dx) along[y][Wrap(x + dx)] = true;
      }
    }
    for (int y = 0; y < kTileSize; ++y) {
      for (int x = 0; x < kTileSize; ++x) {
        if (!along[y][x]) continue;
        for (int dy = 0; dy < clump; ++dy) cell.at(x, Wrap(y + dy)) = c[0];
      }
    }
  } else if (k == "bricks") {
    const int width = RoundHalfEven(n[0]);
    const int height = RoundHalfEven(n[1]);
    for (int y = 0; y < kTileSize; ++y) {
      const int course = y / height;
      const int shift = (course % 2) * (width / 2);
      for (int x = 0; x < kTileSize; ++x) {
        const int column = Wrap(x + shift);
        const bool mortar = y % height == height - 1 || column % width == width - 1;
        const int brick = column / width;
        const bool second = Random01(seed, brick, course, layer.salt) < 0.35;
        cell.at(x, y) = mortar ? c[0] : (second ? c[2] : c[1]);
      }
    }
  } else if (k == "plates") {
    const int size = RoundHalfEven(n[0]);
    for (int y = 0; y < kTileSize; ++y) {
      for (int x = 0; x < kTileSize; ++x) {
        const int px = x % size;
        const int py = y % size;
        if (px == size - 1 || py == size - 1) {
          cell.at(x, y) = c[0];
        } else if (px == 0 || py == 0) {
          cell.at(x, y) = c[1];
        } else if ((px == 2 || px == size - 3) && (py == 2 || py == size - 3)) {
          cell.at(x, y) = c[2];
        }
      }
    }
  } else if (k == "ripples") {
    const int spacing = RoundHalfEven(n[0]);
    for (int row = 0; row < kTileSize / spacing; ++row) {
      for (int x = 0; x < kTileSize; ++x) {
        const double wave = n[1] * std::sin(2 * kPi * x / kTileSize + row * 2.1);
        cell.at(x, Wrap(row * spacing + RoundHalfEven(wave))) = c[0];
      }
    }
  } else if (k == "dots") {
    const int spacing = RoundHalfEven(n[0]);
    for (int y = spacing / 2; y < kTileSize; y += spacing) {
      for (int x = spacing / 2; x < kTileSize; x += spacing) cell.at(x, y) = c[0];
    }
  } else if (k == "crust") {
    PaintCrust(cell, layer, seed);
  } else if (k == "cracks") {
    const int count = RoundHalfEven(n[0]);
    for (int i = 0; i < count; ++i) {
      int x = RoundHalfEven(3 + 24 * Random01(seed, i, 1, layer.salt));
      int y = RoundHalfEven(3 + 24 * Random01(seed, i, 2, layer.salt));
      for (int part = 0; part < 3; ++part) {
        const double heading = 2 * kPi * Random01(seed, i, 10 + part, layer.salt);
        const int tx = x + RoundHalfEven(n[1] * std::cos(heading));
        const int ty = y + RoundHalfEven(n[1] * std::sin(heading));
        DrawSegment(cell, x, y, tx, ty, c[0]);
        x = tx;
        y = ty;
      }
    }
  } else if (k == "seam") {
    for (int i = 0; i < kTileSize; ++i) {
      cell.at(kTileSize - 1, i) = c[0];
      cell.at(i, kTileSize - 1) = c[0];
    }
  }
}

// The ground of every cell but the empty one: the same in each, so it is painted once.
IndexedImage GroundCell(const TileTheme& theme) {
  IndexedImage cell(kTileSize, kTileSize);
  for (const ThemeLine& layer : theme.ground) PaintGroundLayer(cell, layer, theme.seed);
  return cell;
}

// The colour the ground starts from (the reader makes sure a description begins with one).
std::uint8_t GroundBase(const TileTheme& theme) { return theme.ground.front().colours[0]; }

// ---------------------------------------------------------------------------------------------
// Track: every layer is a rule on a pixel's place relative to a piece's walking line, so that
// whatever a theme paints follows the line the character walks and meets each open side at its
// middle with the same width on every tile.

bool Within(double distance, double halfWidth) { return std::abs(distance) < halfWidth + 0.5; }

bool CrossFeature(const TrackPiece& piece, double x, double y, int count, double halfExtent) {
  for (int k = 0; k < count; ++k) {
    const double u = (k + 0.5) / count;
    if (std::abs(DistanceFromCrossLine(piece, x, y, u)) < halfExtent) return true;
  }
  return false;
}

void PaintTrackLayer(IndexedImage& cell, const TrackPiece& piece, const ThemeLine& layer,
                     std::uint32_t seed, int firstColumn) {
  const std::string& k = layer.keyword;
  if (k == "bridge") return;  // painted on its own, over a crossing
  // The layer's kind (the reader admits no other track keywords), told once rather than for
  // every pixel.
  enum class Rule { Band, Stripe, Ties, Dashes, Flanges, Gravel };
  const Rule rule = k == "band"      ? Rule::Band
                    : k == "stripe"  ? Rule::Stripe
                    : k == "ties"    ? Rule::Ties
                    : k == "dashes"  ? Rule::Dashes
                    : k == "flanges" ? Rule::Flanges
                                     : Rule::Gravel;
  const auto& n = layer.numbers;
  const bool straight = piece.kind != TrackPiece::Kind::Bend;
  for (int y = 0; y < kTileSize; ++y) {
    for (int x = firstColumn; x < kTileSize; ++x) {
      const TrackPlace place = PlaceOnPiece(piece, x, y);
      const double off = place.across;
      bool paint = false;
      switch (rule) {
        case Rule::Band:
          paint = Within(off, n[0]);
          break;
        case Rule::Stripe:
          paint = std::abs(off) >= n[0] - 0.5 && Within(off, n[1]);
          break;
        case Rule::Ties:
          paint = Within(off, n[2]) &&
                  CrossFeature(piece, x, y, RoundHalfEven(straight ? n[0] : n[1]), n[3] / 2);
          break;
        case Rule::Dashes:
          paint = Within(off, n[2]) &&
                  CrossFeature(piece, x, y, RoundHalfEven(straight ? n[0] : n[1]), n[3] + 0.5);
          break;
        case Rule::Flanges:
          paint = Within(off, n[0]) && (std::abs(DistanceFromCrossLine(piece, x, y, 0)) < n[1] ||
                                        std::abs(DistanceFromCrossLine(piece, x, y, 1)) < n[1]);
          break;
        case Rule::Gravel:
          paint = Within(off, n[1]) && Random01(seed, x, y, layer.salt) < n[0];
          break;
      }
      if (paint) cell.at(x, y) = layer.colours[0];
    }
  }
}

// The shadow that a crossing's upper (top-to-bottom) track casts on the lower one beside it.
void PaintBridge(IndexedImage& cell, const ThemeLine& layer, double lowerHalfWidth) {
  const double upper = layer.numbers[0];
  for (int y = 0; y < kTileSize; ++y) {
    for (int x = 0; x < kTileSize; ++x) {
      const double side = std::abs(x - kMiddle);
      if (Within(y - kMiddle, lowerHalfWidth) && side >= upper + 0.5 && side < upper + 1.5) {
        cell.at(x, y) = layer.colours[0];
      }
    }
  }
}

// The widest band of the track: how far the track reaches off its line.
double TrackHalfWidth(const TileTheme& theme) {
  double widest = 0;
  for (const ThemeLine& layer : theme.track) {
    if (layer.keyword == "band" || layer.keyword == "flanges") {
      widest = std::max(widest, layer.numbers[0]);
    } else if (layer.keyword == "stripe") {
      widest = std::max(widest, layer.numbers[1]);
    }
  }
  return widest;
}

void PaintTrack(IndexedImage& cell, const TileTheme& theme, const std::vector<TrackPiece>& pieces,
                int firstColumn) {
  if (theme.crossingOver) {
    for (const TrackPiece& piece : pieces) {
      for (const ThemeLine& layer : theme.track) {
        PaintTrackLayer(cell, piece, layer, theme.seed, firstColumn);
      }
    }
  } else {
    for (const ThemeLine& layer : theme.track) {
      for (const TrackPiece& piece : pieces) {
        PaintTrackLayer(cell, piece, layer, theme.seed, firstColumn);
      }
    }
  }
  if (pieces.size() < 2) return;
  for (const ThemeLine& layer : theme.track) {
    if (layer.keyword == "bridge") PaintBridge(cell, layer, TrackHalfWidth(theme));
  }
}

// ---------------------------------------------------------------------------------------------
// Objects, drawn about the cell's centre with a size (roughly a radius).

// A rounded lump with its light from the upper left: a stone, a bush, a heap.
void PaintLump(IndexedImage& cell, double cx, double cy, double r, const ThemeLine& object,
               std::uint32_t seed, int salt) {
  const auto& c = object.colours;
  FillDisc(cell, cx, cy, r + 1, c[0]);
  for (int y = 0; y < kTileSize; ++y) {
    for (int x = 0; x < kTileSize; ++x) {
      const double dx = x - cx;
      const double dy = y - cy;
      if (dx * dx + dy * dy > r * r) continue;
      const double toLight = (dx + dy) / (r * std::sqrt(2.0));
      const double hx = dx + 0.38 * r;
      const double hy = dy + 0.38 * r;
      std::uint8_t colour = c[1];
      if (toLight > 0.45) colour = c[0];
      if (hx * hx + hy * hy < 0.08 * r * r) colour = c[2];
      if (c.size() > 3 && toLight < 0.45 && Random01(seed, x, y, salt) < 0.14) colour = c[3];
      cell.at(x, y) = colour;
    }
  }
}

void PaintBlob(IndexedImage& cell, double r, const ThemeLine& object, std::uint32_t seed) {
  PaintLump(cell, kMiddle + 0.35 * r, kMiddle - 0.4 * r, 0.5 * r, object, seed, object.salt + 1);
  PaintLump(cell, kMiddle - 0.2 * r, kMiddle + 0.05 * r, 0.72 * r, object, seed, object.salt + 2);
  PaintLump(cell, kMiddle + 0.5 * r, kMiddle + 0.45 * r, 0.45 * r, object, seed, object.salt + 3);
}

void PaintCrate(IndexedImage& cell, double r, const ThemeLine& object) {
  const auto& c = object.colours;  // dark, wood, light
  const int half = RoundHalfEven(r);
  const int left = kMiddle - half;
  const int size = 2 * half;
  FillRect(cell, left, left, size, size, c[1]);
  for (int y = left + 3; y < left + size - 2; y += 4) {
    DrawSegment(cell, left, y, left + size - 1, y, c[0]);
  }
  for (int t = 0; t < 2; ++t) {
    DrawSegment(cell, left + 2 + t, left + 2, left + size - 3, left + size - 3 - t, c[2]);
  }
  FrameRect(cell, left + 1, left + 1, size - 2, size - 2, c[2]);
  FrameRect(cell, left, left, size, size, c[0]);
}

void PaintChip(IndexedImage& cell, double r, const ThemeLine& object) {
  const auto& c = object.colours;  // body, top, pins, mark
  const int half = RoundHalfEven(r);
  const int tall = RoundHalfEven(0.75 * r);
  const int left = kMiddle - half;
  const int top = kMiddle - tall;
  for (int x = left + 2; x < left + 2 * half - 1; x += 3) {
    FillRect(cell, x, top - 3, 1, 2 * tall + 6, c[2]);
  }
  FillRect(cell, left, top, 2 * half, 2 * tall, c[0]);
  FillRect(cell, left + 1, top + 1, 2 * half - 2, 2 * tall - 2, c[1]);
  FillRing(cell, left, kMiddle - 0.5, 0, 2.5, c[0], -90, 90);
  FillDisc(cell, left + 4, top + 2 * tall - 4, 1.2, c[3]);
}

void PaintDoor(IndexedImage& cell, double r, const ThemeLine& object) {
  const auto& c = object.colours;  // frame, stripe, second stripe, dark
  const int half = RoundHalfEven(r);
  const int left = kMiddle - half;
  const int size = 2 * half;
  for (int y = left; y < left + size; ++y) {
    for (int x = left; x < left + size; ++x) {
      SetPixel(cell, x, y, ((x + y) / 3) % 2 ? c[1] : c[2]);
    }
  }
  FrameRect(cell, left + 1, left + 1, size - 2, size - 2, c[0]);
  FrameRect(cell, left + 2, left + 2, size - 4, size - 4, c[0]);
  FrameRect(cell, left, left, size, size, c[3]);
  DrawSegment(cell, kMiddle, left + 2, kMiddle, left + size - 3, c[3]);
}

void PaintCrystal(IndexedImage& cell, double r, const ThemeLine& object) {
  const auto& c = object.colours;  // dark, face, bright face
  struct Spike {
    double baseX, height, halfWidth, lean;
  };
  const Spike spikes[] = {{-0.55, 0.9, 0.3, -0.25}, {0.5, 0.95, 0.3, 0.25},
                          {0.0, 1.45, 0.38, 0.0},   {-0.2, 0.7, 0.28, -0.1},
                          {0.3, 0.6, 0.26, 0.12}};
  const double baseY = kMiddle + 0.75 * r;
  FillRing(cell, kMiddle, baseY, 0, 0.8 * r, c[0], 180, 360);
  for (const Spike& s : spikes) {
    const double bx = kMiddle + s.baseX * r;
    const double ax = bx + s.lean * r;
    const double ay = baseY - s.height * r;
    const double w = s.halfWidth * r;
    FillPolygon(cell, {{bx - w - 1, baseY + 1}, {ax, ay - 1.5}, {bx + w + 1, baseY + 1}}, c[0]);
    FillPolygon(cell, {{bx - w, baseY}, {ax, ay}, {bx, baseY}}, c[2]);
    FillPolygon(cell, {{bx, baseY}, {ax, ay}, {bx + w, baseY}}, c[1]);
  }
}

void PaintCactus(IndexedImage& cell, double r, const ThemeLine& object) {
  const auto& c = object.colours;  // dark, body, light
  auto column = [&](double x, double top, double bottom, double half) {
    FillRect(cell, RoundHalfEven(x - half - 1), RoundHalfEven(top), RoundHalfEven(2 * half + 2),
             RoundHalfEven(bottom - top), c[0]);
    FillDisc(cell, x, top, half + 1, c[0]);
    FillRect(cell, RoundHalfEven(x - half), RoundHalfEven(top), RoundHalfEven(2 * half),
             RoundHalfEven(bottom - top), c[1]);
    FillDisc(cell, x, top, half, c[1]);
    DrawSegment(cell, RoundHalfEven(x - half / 2), RoundHalfEven(top),
                RoundHalfEven(x - half / 2), RoundHalfEven(bottom - 1), c[2]);
  };
  const double bottom = kMiddle + r;
  const double half = std::max(1.5, 0.22 * r);
  column(kMiddle - 0.55 * r, kMiddle - 0.35 * r, kMiddle + 0.15 * r, 0.7 * half);
  column(kMiddle + 0.55 * r, kMiddle - 0.6 * r, kMiddle - 0.05 * r, 0.7 * half);
  FillRect(cell, RoundHalfEven(kMiddle - 0.55 * r), RoundHalfEven(kMiddle + 0.05 * r),
           RoundHalfEven(0.55 * r), 3, c[1]);
  FillRect(cell, kMiddle, RoundHalfEven(kMiddle - 0.15 * r), RoundHalfEven(0.55 * r), 3, c[1]);
  column(kMiddle, kMiddle - r, bottom, half);
}

void PaintScatter(IndexedImage& cell, int count, const ThemeLine& object, std::uint32_t seed) {
  const auto& c = object.colours;  // petals or body, centre
  for (int i = 0; i < count; ++i) {
    const int x = RoundHalfEven(4 + 21 * Random01(seed, i, 31, object.salt));
    const int y = RoundHalfEven(4 + 21 * Random01(seed, i, 32, object.salt));
    for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      cell.at(x + dx, y + dy) = c[0];
    }
    cell.at(x, y) = c[1];
  }
}

void PaintObject(IndexedImage& cell, const ThemeLine& object, std::uint32_t seed) {
  const double size = object.numbers[0];
  const std::string& style = object.word;
  if (style == "blob") {
    PaintBlob(cell, size, object, seed);
  } else if (style == "crate") {
    PaintCrate(cell, size, object);
  } else if (style == "chip") {
    PaintChip(cell, size, object);
  } else if (style == "door") {
    PaintDoor(cell, size, object);
  } else if (style == "crystal") {
    PaintCrystal(cell, size, object);
  } else if (style == "cactus") {
    PaintCactus(cell, size, object);
  } else if (style == "scatter") {
    PaintScatter(cell, RoundHalfEven(size), object, seed);
  }
}

// ---------------------------------------------------------------------------------------------
// The cells.

// The empty cell: a hollow where a tile is missing, plainly different from any ground.
IndexedImage EmptyCell(const TileTheme& theme) {
  const auto& c = theme.empty.colours;  // floor, shadow, light (pit); floor, star, dim (stars)
  IndexedImage cell(kTileSize, kTileSize, c[0]);
  if (theme.empty.word == "pit") {
    FillRect(cell, 0, 0, kTileSize, 2, c[1]);
    FillRect(cell, 0, 0, 2, kTileSize, c[1]);
    FillRect(cell, 1, kTileSize - 1, kTileSize - 1, 1, c[2]);
    FillRect(cell, kTileSize - 1, 1, 1, kTileSize - 1, c[2]);
    // White corner marks: the slot waiting for a tile. White is also what the picture's own
    // top-left pixel, the corner of this cell, always shows.
    constexpr int kMark = 4;
    constexpr std::uint8_t kWhite = 15;
    for (const int x : {0, kTileSize - kMark}) {
      for (const int y : {0, kTileSize - 1}) FillRect(cell, x, y, kMark, 1, kWhite);
    }
    for (const int y : {0, kTileSize - kMark}) {
      for (const int x : {0, kTileSize - 1}) FillRect(cell, x, y, 1, kMark, kWhite);
    }
  } else {
    for (int y = 0; y < kTileSize; ++y) {
      for (int x = 0; x < kTileSize; ++x) {
        const double r = Random01(theme.seed, x, y, 99);
        if (r < 0.012) {
          cell.at(x, y) = c[1];
        } else if (r < 0.04) {
          cell.at(x, y) = c[2];
        }
      }
    }
  }
  return cell;
}

IndexedImage TrackCell(const TileTheme& theme, const IndexedImage& ground, int code) {
  IndexedImage cell = ground;
  const bool exit = code == 9 || code == 10;
  if (exit) {
    for (const ThemeLine& mark : theme.exit) {
      if (mark.keyword != "exitcorners") continue;
      const double size = mark.numbers[0];
      const std::uint8_t colour = mark.colours[code == 9 ? 0 : 1];
      FillPolygon(cell, {{0, 0}, {size, 0}, {0, size}}, colour);
      FillPolygon(cell, {{kTileSize, 0}, {kTileSize - size, 0}, {kTileSize, size}}, colour);
      FillPolygon(cell, {{0, kTileSize}, {size, kTileSize}, {0, kTileSize - size}}, colour);
      FillPolygon(cell, {{kTileSize, kTileSize}, {kTileSize - size, kTileSize},
                         {kTileSize, kTileSize - size}},
                  colour);
    }
  }
  PaintTrack(cell, theme, TrackPiecesOf(code), 0);
  if (exit) {
    for (const ThemeLine& mark : theme.exit) {
      if (mark.keyword != "exitpad") continue;
      const double r = mark.numbers[0];
      const std::size_t first = code == 9 ? 0 : 2;
      FillDisc(cell, kMiddle, kMiddle, r + 0.5, mark.colours[first]);
      FillDisc(cell, kMiddle, kMiddle, r - 1.5, mark.colours[first + 1]);
    }
  }
  return cell;
}

IndexedImage ObjectCell(const TileTheme& theme, const IndexedImage& ground,
                        const ThemeLine& object) {
  IndexedImage cell = ground;
  PaintObject(cell, object, theme.seed);
  return cell;
}

// The porch: the last 20 columns of a cell whose straight track starts at the porch's start
// column, behind a gate or out of a block, and runs on into the start tile on its right.
IndexedImage PorchImage(const TileTheme& theme, const IndexedImage& ground) {
  constexpr int kHidden = kTileSize - kStartMarkerWidth;  // columns of the cell left of the porch
  const ThemeLine& porch = theme.porch;
  const auto& c = porch.colours;
  const int start = kHidden + RoundHalfEven(porch.numbers[0]);
  IndexedImage cell = ground;
  PaintTrack(cell, theme, TrackPiecesOf(1), start);
  const int reach = RoundHalfEven(TrackHalfWidth(theme));
  if (porch.word == "gate") {
    // Two posts flanking the end of the track with a threshold across it.
    for (const int sign : {-1, 1}) {
      const int postY = kMiddle + sign * (reach + 3);
      FillRect(cell, start - 1, postY - 2, 5, 5, c[0]);
      FillRect(cell, start, postY - 1, 3, 3, c[1]);
      SetPixel(cell, start, postY - 1, c[2]);
    }
    FillRect(cell, start, kMiddle - reach, 2, 2 * reach + 1, c[2]);
  } else {
    // A block (a building, a wall, a housing) the track comes out of through a dark doorway.
    const int left = kHidden;
    FillRect(cell, left, 2, start - left, kTileSize - 4, c[0]);
    FillRect(cell, left, 2, start - left, 1, c[1]);
    FillRect(cell, left, 2, 1, kTileSize - 4, c[1]);
    FillRect(cell, start - 1, 3, 1, kTileSize - 5, c[2]);
    FillRect(cell, left, kTileSize - 3, start - left, 1, c[2]);
    FillRect(cell, start - 3, kMiddle - reach, 3, 2 * reach + 1, c[2]);
  }
  // A chevron on the track pointing into the board: start here.
  const int arrow = start + 3;
  for (int t = 0; t < 2; ++t) {
    DrawSegment(cell, arrow + t, kMiddle - 3, arrow + t + 3, kMiddle, c[3]);
    DrawSegment(cell, arrow + t + 3, kMiddle, arrow + t, kMiddle + 3, c[3]);
  }
  IndexedImage image(kStartMarkerWidth, kStartMarkerHeight);
  for (int y = 0; y < kStartMarkerHeight; ++y) {
    for (int x = 0; x < kStartMarkerWidth; ++x) image.at(x, y) = cell.at(x + kHidden, y);
  }
  return image;
}

}  // namespace

const std::vector<std::string>& TileSetNames() {
  static const std::vector<std::string> names = {"garden", "railway", "sewer",  "circuit",
                                                 "icecave", "desert", "lava", "station"};
  return names;
}

std::pair<int, int> TileOrigin(int code) {
  return {kTileSize * (code % 5), kTileSize * (code / 5)};
}

std::vector<TrackPiece> TrackPiecesOf(int code) {
  using Kind = TrackPiece::Kind;
  switch (code) {
    case 1:
      return {{Kind::Across, 0, 0}};
    case 2:
      return {{Kind::Down, 0, 0}};
    case 3:
    case 9:
    case 10:
      return {{Kind::Across, 0, 0}, {Kind::Down, 0, 0}};
    case 4:  // right and bottom
      return {{Kind::Bend, kTileSize, kTileSize}};
    case 5:  // left and bottom
      return {{Kind::Bend, 0, kTileSize}};
    case 6:  // right and top
      return {{Kind::Bend, kTileSize, 0}};
    case 7:  // left and top
      return {{Kind::Bend, 0, 0}};
    default:
      return {};
  }
}

TrackPlace PlaceOnPiece(const TrackPiece& piece, double x, double y) {
  TrackPlace place;
  switch (piece.kind) {
    case TrackPiece::Kind::Across:
      place.across = y - kMiddle;
      place.along = x;
      place.length = kTileSize;
      break;
    case TrackPiece::Kind::Down:
      place.across = x - kMiddle;
      place.along = y;
      place.length = kTileSize;
      break;
    case TrackPiece::Kind::Bend: {
      const double dx = std::abs(x - piece.cornerX);
      const double dy = std::abs(y - piece.cornerY);
      // Along the bend from its top or bottom side (angle 0) to its left or right side.
      place.across = std::sqrt(dx * dx + dy * dy) - kMiddle;
      place.along = kMiddle * std::atan2(dy, dx);
      place.length = kMiddle * kPi / 2;
      break;
    }
  }
  return place;
}

double DistanceFromCrossLine(const TrackPiece& piece, double x, double y, double u) {
  if (piece.kind != TrackPiece::Kind::Bend) {
    return PlaceOnPiece(piece, x, y).along - u * kTileSize;
  }
  const double dx = std::abs(x - piece.cornerX);
  const double dy = std::abs(y - piece.cornerY);
  const double angle = u * kPi / 2;
  return dy * std::cos(angle) - dx * std::sin(angle);
}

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

IndexedImage DrawTileSet(const TileTheme& theme) {
  IndexedImage picture(kTileSetWidth, kTileSetHeight, GroundBase(theme));
  const IndexedImage ground = GroundCell(theme);
  for (int code = 0; code < kTileCodeCount; ++code) {
    IndexedImage cell;
    if (code == 0) {
      cell = EmptyCell(theme);
    } else if (code == 8) {
      cell = ObjectCell(theme, ground, theme.decor8);
    } else if (code == 11) {
      cell = ObjectCell(theme, ground, theme.blocker);
    } else if (code == 12) {
      cell = ObjectCell(theme, ground, theme.decor12);
    } else {
      cell = TrackCell(theme, ground, code);
    }
    const auto [x, y] = TileOrigin(code);
    Blit(picture, cell, x, y);
  }
  Blit(picture, PorchImage(theme, ground), kStartMarkerX, kStartMarkerY);
  return picture;
}

std::string MakeTileSetFile(const std::string& fileName, const std::string& description) {
  return EncodePicture(DrawTileSet(ParseTileTheme(fileName, description)));
}
