// Picture descriptions rendered to indexed images (see picture_description.h).
#include "pictures/picture_description.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <charconv>
#include <map>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "pictures/block_letters.h"
#include "platform/machine/fatal_error.h"
#include "image/raster.h"

namespace {

constexpr int kCoordinateLimit = 4000;
constexpr int kAnyColour = -2;  // "any" in outline and shadow
// The largest picture is the screen; a shadow or a letter spacing moves at most this far.
constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;
constexpr int kLargestShift = 100;
// A block letter costs the work of its whole box wherever it stands, so the boxes of all the
// letters of a description may cover sixteen screens in all: far more than any picture needs,
// and a bound on the work of a description that asks for thousands of letters.
constexpr long long kLetterBoxPixels = 16LL * kScreenWidth * kScreenHeight;

// A file name of letters, digits and underscores ending in .txt in any letter case, so that a
// description can only ever write into the folder it is made for.
bool IsPlainFileName(const std::string& name) {
  if (name.size() < 5 || name.size() > 40) return false;
  std::string extension = name.substr(name.size() - 4);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension != ".txt") return false;
  for (std::size_t i = 0; i + 4 < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (!std::isalnum(c) && c != '_') return false;
  }
  return true;
}

class Renderer {
 public:
  explicit Renderer(std::string sourceName) : sourceName_(std::move(sourceName)) {}

  // One line of the description, by the table of steps below.
  void Step(int lineNumber, const std::vector<std::string>& words) {
    line_ = lineNumber;
    words_ = &words;
    const std::string& step = words[0];
    const auto& steps = Steps();
    const auto entry = std::find_if(steps.begin(), steps.end(), [&](const StepEntry& candidate) {
      return candidate.Name == step;
    });
    const bool drawing = entry == steps.end() || entry->Draws;
    if (drawing && !imageStarted_) Fail("'" + step + "' before size");
    if (entry == steps.end()) Fail("unknown step '" + step + "'");
    (this->*(entry->Run))();
  }

  RenderedPicture Finish() {
    if (result_.fileName.empty()) Fail("no picture line names the file to write");
    if (!imageStarted_) Fail("no size line");
    return std::move(result_);
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw FatalError(sourceName_ + ": line " + std::to_string(line_) + ": " + what);
  }

  void Expect(std::size_t count) const {
    if (words_->size() != count) {
      Fail((*words_)[0] + " needs " + std::to_string(count - 1) + " values");
    }
  }

  int Number(std::size_t index, int low, int high) const {
    return WholeNumber((*words_)[index], low, high);
  }

  int WholeNumber(const std::string& word, int low, int high) const {
    int value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size()) {
      Fail("'" + word + "' is not a whole number");
    }
    if (value < low || value > high) {
      Fail(word + " is outside " + std::to_string(low) + " to " + std::to_string(high));
    }
    return value;
  }

  int Coordinate(std::size_t index) const {
    return Number(index, -kCoordinateLimit, kCoordinateLimit);
  }
  std::uint8_t Colour(std::size_t index) const {
    return static_cast<std::uint8_t>(Number(index, 0, 255));
  }

  std::pair<double, double> Point(std::size_t index) const {
    const std::string& word = (*words_)[index];
    const std::size_t comma = word.find(',');
    if (comma == std::string::npos) Fail("'" + word + "' is not a point X,Y");
    return {WholeNumber(word.substr(0, comma), -kCoordinateLimit, kCoordinateLimit),
            WholeNumber(word.substr(comma + 1), -kCoordinateLimit, kCoordinateLimit)};
  }

  void SpendOnLetters(std::string_view letters) {
    for (const char letter : letters) {
      letterBoxPixels_ += static_cast<long long>(BlockLetterWidth(letter, style_)) * style_.height;
    }
    if (letterBoxPixels_ > kLetterBoxPixels) {
      Fail("the letters of the description cover more than " + std::to_string(kLetterBoxPixels) +
           " pixels of letter boxes in all");
    }
  }

  // The colour outline and shadow may paint over: the optional word at index.
  int Over(std::size_t index) const {
    if (words_->size() <= index) {
      if (result_.transparent < 0) Fail("without a transparent colour, say which colour to cover");
      return result_.transparent;
    }
    if ((*words_)[index] == "any") return kAnyColour;
    return Colour(index);
  }

  std::pair<int, int> Side(std::size_t index) const {
    static const std::map<std::string, std::pair<int, int>> sides = {
        {"top", {0, -1}}, {"bottom", {0, 1}}, {"left", {-1, 0}}, {"right", {1, 0}}};
    const auto found = sides.find((*words_)[index]);
    if (found == sides.end()) Fail("'" + (*words_)[index] + "' is not top, bottom, left or right");
    return found->second;
  }

  std::uint8_t Paper() const {
    return static_cast<std::uint8_t>(result_.transparent >= 0 ? result_.transparent : 0);
  }

  static bool Covers(int over, int from, int colour) {
    return colour != from && (over == kAnyColour || colour == over);
  }

  // In two passes over the image rather than one look at nine neighbours per pixel: first
  // whether a FROM pixel lies in a pixel's own column within a row of it, then whether one of
  // those lies in its own column or the next one on either side.
  void Outline(int from, int colour, int over) {
    std::vector<std::uint8_t>& pixels = result_.image.pixels;
    const std::size_t width = static_cast<std::size_t>(result_.image.width);
    const std::size_t size = pixels.size();
    std::vector<std::uint8_t> column(size, 0);
    for (std::size_t i = 0; i < size; ++i) {
      if (pixels[i] != from) continue;
      column[i] = 1;
      if (i >= width) column[i - width] = 1;
      if (i + width < size) column[i + width] = 1;
    }
    for (std::size_t i = 0; i < size; ++i) {
      const std::size_t x = i % width;
      const bool touches =
          column[i] != 0 || (x > 0 && column[i - 1] != 0) || (x + 1 < width && column[i + 1] != 0);
      if (touches && Covers(over, from, pixels[i])) pixels[i] = static_cast<std::uint8_t>(colour);
    }
  }

  void Shadow(int from, int dx, int dy, int colour, int over) {
    const IndexedImage before = result_.image;
    for (int y = 0; y < before.height; ++y) {
      for (int x = 0; x < before.width; ++x) {
        const int tx = x + dx;
        const int ty = y + dy;
        if (before.at(x, y) != from || tx < 0 || ty < 0 || tx >= before.width ||
            ty >= before.height || !Covers(over, from, before.at(tx, ty))) {
          continue;
        }
        result_.image.at(tx, ty) = static_cast<std::uint8_t>(colour);
      }
    }
  }

  void Edge(int from, std::pair<int, int> side, int colour) {
    const IndexedImage before = result_.image;
    for (int y = 0; y < before.height; ++y) {
      for (int x = 0; x < before.width; ++x) {
        if (before.at(x, y) != from) continue;
        const int nx = x + side.first;
        const int ny = y + side.second;
        const bool inside = nx >= 0 && ny >= 0 && nx < before.width && ny < before.height;
        if (!inside || before.at(nx, ny) != from) {
          result_.image.at(x, y) = static_cast<std::uint8_t>(colour);
        }
      }
    }
  }

  void Bands(int from, const std::vector<std::pair<int, int>>& bands) {
    IndexedImage& image = result_.image;
    for (int y = 0; y < image.height; ++y) {
      int colour = -1;
      for (const auto& [top, bandColour] : bands) {
        if (y >= top) colour = bandColour;
      }
      if (colour < 0) continue;
      for (int x = 0; x < image.width; ++x) {
        if (image.at(x, y) == from) image.at(x, y) = static_cast<std::uint8_t>(colour);
      }
    }
  }

  // A square tile: a face with a one-pixel bevel, light along the top and left, dark along the
  // bottom and right.
  void DrawTile(int x, int y, int size, std::uint8_t face, std::uint8_t light, std::uint8_t dark) {
    IndexedImage& image = result_.image;
    FillRect(image, x, y, size, size, face);
    DrawSegment(image, x, y, x + size - 1, y, light);
    DrawSegment(image, x, y, x, y + size - 1, light);
    DrawSegment(image, x + 1, y + size - 1, x + size - 1, y + size - 1, dark);
    DrawSegment(image, x + size - 1, y + 1, x + size - 1, y + size - 1, dark);
  }

  // The track of a cell joining two of its sides along the middle lines: a straight, or for two
  // sides at a corner a quarter circle about that corner; "+" is a crossing.
  void DrawTrack(int x, int y, int size, const std::string& sides, int width,
                 std::uint8_t colour) {
    static const std::vector<std::string> kinds = {"lr", "ud", "+", "lu", "ld", "ru", "rd"};
    if (std::find(kinds.begin(), kinds.end(), sides) == kinds.end()) {
      Fail("'" + sides + "' is not a track: lr, ud, +, lu, ld, ru or rd");
    }
    const double half = size / 2.0;
    const double inner = half - width / 2.0;
    const double outer = half + width / 2.0;
    const bool across = sides == "lr" || sides == "+";
    const bool down = sides == "ud" || sides == "+";
    const bool bend = !across && !down;
    const double ox = sides[0] == 'l' ? 0 : size;  // a bend's corner
    const double oy = sides.back() == 'u' ? 0 : size;
    // Only the part of the cell that lies on the image is visited.
    IndexedImage& image = result_.image;
    for (int py = std::max(y, 0); py < std::min(y + size, image.height); ++py) {
      for (int px = std::max(x, 0); px < std::min(x + size, image.width); ++px) {
        const double cx = px + 0.5 - x;  // pixel centre within the cell
        const double cy = py + 0.5 - y;
        bool on = (across && cy > inner && cy < outer) || (down && cx > inner && cx < outer);
        if (bend) {
          const double distance = std::hypot(cx - ox, cy - oy);
          on = distance > inner && distance < outer;
        }
        if (on) image.at(px, py) = colour;
      }
    }
  }

  // A step of a description: its first word, whether it draws on the image (and so needs the
  // size given first), and what it does with the words of its line.
  struct StepEntry {
    std::string_view Name;
    bool Draws;
    void (Renderer::*Run)();
  };

  // Every step a description may take.
  static const std::array<StepEntry, 20>& Steps() {
    static const std::array<StepEntry, 20> steps = {{
        {"picture", false, &Renderer::PictureStep},
        {"transparent", false, &Renderer::TransparentStep},
        {"size", false, &Renderer::SizeStep},
        {"rect", true, &Renderer::RectStep},
        {"frame", true, &Renderer::FrameStep},
        {"line", true, &Renderer::LineStep},
        {"disc", true, &Renderer::DiscStep},
        {"ring", true, &Renderer::RingStep},
        {"polygon", true, &Renderer::PolygonStep},
        {"flood", true, &Renderer::FloodStep},
        {"tile", true, &Renderer::TileStep},
        {"track", true, &Renderer::TrackStep},
        {"letters", true, &Renderer::LettersStep},
        {"text", true, &Renderer::TextStep},
        {"letter", true, &Renderer::LetterStep},
        {"outline", true, &Renderer::OutlineStep},
        {"shadow", true, &Renderer::ShadowStep},
        {"edge", true, &Renderer::EdgeStep},
        {"bands", true, &Renderer::BandsStep},
        {"replace", true, &Renderer::ReplaceStep},
    }};
    return steps;
  }

  const std::string& Word(std::size_t index) const { return (*words_)[index]; }
  std::size_t WordCount() const { return words_->size(); }

  void PictureStep() {
    Expect(2);
    if (!IsPlainFileName(Word(1))) Fail("'" + Word(1) + "' is not a plain NAME.TXT");
    result_.fileName = Word(1);
  }
  void TransparentStep() {
    Expect(2);
    if (imageStarted_) Fail("transparent must come before size");
    result_.transparent = Colour(1);
  }
  void SizeStep() {
    Expect(3);
    if (imageStarted_) Fail("the size is already given");
    const int width = Number(1, 1, kScreenWidth);
    const int height = Number(2, 1, kScreenHeight);
    result_.image = IndexedImage(width, height, Paper());
    imageStarted_ = true;
  }
  void RectStep() { BoxStep(FillRect); }
  void FrameStep() { BoxStep(FrameRect); }
  // A box filled or framed: X, Y, width, height, colour.
  void BoxStep(void (*draw)(IndexedImage&, int, int, int, int, std::uint8_t)) {
    Expect(6);
    draw(result_.image, Coordinate(1), Coordinate(2), Number(3, 1, kCoordinateLimit),
         Number(4, 1, kCoordinateLimit), Colour(5));
  }
  void LineStep() {
    Expect(6);
    DrawSegment(result_.image, Coordinate(1), Coordinate(2), Coordinate(3), Coordinate(4),
                Colour(5));
  }
  void DiscStep() {
    Expect(5);
    FillDisc(result_.image, Coordinate(1), Coordinate(2), Number(3, 0, kCoordinateLimit),
             Colour(4));
  }
  void RingStep() {
    if (WordCount() != 6 && WordCount() != 8) Fail("ring needs 5 or 7 numbers");
    const bool arc = WordCount() == 8;
    FillRing(result_.image, Coordinate(1), Coordinate(2), Number(3, 0, kCoordinateLimit),
             Number(4, 0, kCoordinateLimit), Colour(5), arc ? Number(6, -360, 720) : 0,
             arc ? Number(7, -360, 720) : 0);
  }
  void PolygonStep() {
    if (WordCount() < 5) Fail("polygon needs a colour and at least three points");
    std::vector<std::pair<double, double>> corners;
    for (std::size_t i = 2; i < WordCount(); ++i) corners.push_back(Point(i));
    FillPolygon(result_.image, corners, Colour(1));
  }
  void FloodStep() {
    Expect(4);
    FloodFillImage(result_.image, Coordinate(1), Coordinate(2), Colour(3));
  }
  void TileStep() {
    Expect(7);
    DrawTile(Coordinate(1), Coordinate(2), Number(3, 2, kCoordinateLimit), Colour(4), Colour(5),
             Colour(6));
  }
  void TrackStep() {
    Expect(7);
    DrawTrack(Coordinate(1), Coordinate(2), Number(3, 2, kCoordinateLimit), Word(4),
              Number(5, 1, kCoordinateLimit), Colour(6));
  }
  void LettersStep() {
    Expect(5);
    style_.height = Number(1, 4, kScreenHeight);
    style_.width = Number(2, 2, kScreenHeight);
    style_.stroke = Number(3, 1, style_.height);
    style_.radius = Number(4, 0, style_.height);
  }
  void TextStep() {
    if (WordCount() < 6) Fail("text needs X, Y, spacing, colour and the words");
    std::string text = Word(5);
    for (std::size_t i = 6; i < WordCount(); ++i) text += " " + Word(i);
    for (const char letter : text) {
      if (!HasBlockLetter(letter)) Fail(std::string("no block letter for '") + letter + "'");
    }
    SpendOnLetters(text);
    DrawBlockText(result_.image, text, Coordinate(1), Coordinate(2), style_,
                  Number(3, -kLargestShift, kLargestShift), Colour(4));
  }
  void LetterStep() {
    Expect(5);
    if (Word(4).size() != 1 || !HasBlockLetter(Word(4)[0])) {
      Fail("no block letter '" + Word(4) + "'");
    }
    SpendOnLetters(Word(4));
    DrawBlockLetter(result_.image, Word(4)[0], Coordinate(1), Coordinate(2), style_, Colour(3));
  }
  void OutlineStep() {
    if (WordCount() != 3 && WordCount() != 4) Fail("outline needs FROM, C and maybe OVER");
    Outline(Colour(1), Colour(2), Over(3));
  }
  void ShadowStep() {
    if (WordCount() != 5 && WordCount() != 6) Fail("shadow needs FROM, DX, DY, C, maybe OVER");
    Shadow(Colour(1), Number(2, -kLargestShift, kLargestShift),
           Number(3, -kLargestShift, kLargestShift), Colour(4), Over(5));
  }
  void EdgeStep() {
    Expect(4);
    Edge(Colour(1), Side(2), Colour(3));
  }
  void BandsStep() {
    if (WordCount() < 4 || WordCount() % 2 != 0) Fail("bands needs FROM and pairs of Y and C");
    std::vector<std::pair<int, int>> bands;
    for (std::size_t i = 2; i + 1 < WordCount(); i += 2) {
      bands.emplace_back(Coordinate(i), Colour(i + 1));
    }
    Bands(Colour(1), bands);
  }
  void ReplaceStep() {
    Expect(3);
    const int from = Colour(1);
    const int to = Colour(2);
    for (auto& pixel : result_.image.pixels) {
      if (pixel == from) pixel = static_cast<std::uint8_t>(to);
    }
  }

  std::string sourceName_;
  int line_ = 0;
  const std::vector<std::string>* words_ = nullptr;
  bool imageStarted_ = false;
  LetterStyle style_;
  long long letterBoxPixels_ = 0;  // the box pixels of every letter drawn so far
  RenderedPicture result_;
};

}  // namespace

RenderedPicture RenderPictureDescription(const std::string& sourceName, std::string_view text) {
  Renderer renderer(sourceName);
  std::istringstream lines{std::string(text)};
  std::string line;
  int lineNumber = 0;
  while (std::getline(lines, line)) {
    ++lineNumber;
    const std::size_t comment = line.find('#');
    if (comment != std::string::npos) line.erase(comment);
    std::istringstream wordStream(line);
    std::vector<std::string> words;
    for (std::string word; wordStream >> word;) words.push_back(word);
    if (!words.empty()) renderer.Step(lineNumber, words);
  }
  return renderer.Finish();
}
