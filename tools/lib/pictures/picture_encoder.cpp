// Turning an indexed image into a vector picture file (see picture_encoder.h).
#include "pictures/picture_encoder.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/machine/fatal_error.h"

// Each row is drawn as a chain of horizontal lines, one per run of equal colour. A line includes
// both of its ends, so a run of n pixels drawn as a move of n from its first pixel also paints the
// first pixel of the run after it, which that run then paints over: adjacent runs chain without
// any move between them. Before a transparent gap a run is drawn one shorter and the gap is
// jumped with a B move. At the right edge a run may paint one pixel past the picture, because
// DrawPicture puts back that column; at the left edge nothing is put back, so it never spills
// there. Rows are drawn in whichever direction starts nearer to where the previous row ended,
// which saves the long return moves of a typewriter order.
namespace {

constexpr int kLargestNumber = 9999;  // the drawing commands take at most four digits

struct Run {
  int first = 0;  // the pixel drawn first, in the row's drawing direction
  int last = 0;
  int colour = 0;
};

void AppendMove(std::string& out, char direction, int distance, bool blank) {
  if (blank) out += 'B';
  out += direction;
  if (distance != 1) out += std::to_string(distance);
}

// The runs of a row in drawing order (step +1 left to right, -1 right to left).
std::vector<Run> RowRuns(const IndexedImage& image, int y, int transparent, int step) {
  std::vector<Run> runs;
  const int start = step > 0 ? 0 : image.width - 1;
  for (int x = start; x >= 0 && x < image.width; x += step) {
    const int colour = image.at(x, y);
    if (colour == transparent) continue;
    if (!runs.empty() && runs.back().colour == colour && runs.back().last == x - step) {
      runs.back().last = x;
    } else {
      runs.push_back(Run{x, x, colour});
    }
  }
  return runs;
}

class RowWriter {
 public:
  RowWriter(const IndexedImage& image, int transparent)
      : image_(image), transparent_(transparent) {}

  std::string Field(int y) {
    std::string out;
    // Which way is shorter to start: at the row's leftmost opaque pixel or at its rightmost?
    const std::vector<Run> rightward = RowRuns(image_, y, transparent_, +1);
    if (rightward.empty()) {
      AppendMove(out, 'D', 1, true);
      ++cursorY_;
      return out;
    }
    const int leftmost = rightward.front().first;
    const int rightmost = rightward.back().last;
    const bool goLeft = std::abs(rightmost - cursorX_) < std::abs(leftmost - cursorX_);
    const int step = goLeft ? -1 : +1;
    const std::vector<Run> runs = goLeft ? RowRuns(image_, y, transparent_, -1) : rightward;

    for (std::size_t i = 0; i < runs.size(); ++i) {
      const Run& run = runs[i];
      MoveTo(out, run.first, y);
      if (run.colour != colour_) {
        out += 'C' + std::to_string(run.colour);
        colour_ = run.colour;
      }
      const bool nextTouches = i + 1 < runs.size() && runs[i + 1].first == run.last + step;
      const bool rightEdge = step > 0 && run.last == image_.width - 1;
      const int length = std::abs(run.last - run.first) + 1;
      const int distance = nextTouches || rightEdge ? length : length - 1;
      AppendMove(out, goLeft ? 'L' : 'R', distance, false);
      cursorX_ += step * distance;
    }
    return out;
  }

 private:
  void MoveTo(std::string& out, int x, int y) {
    const int dx = x - cursorX_;
    const int dy = y - cursorY_;  // never negative: rows only go down
    if (dy == 0) {
      if (dx != 0) AppendMove(out, dx > 0 ? 'R' : 'L', std::abs(dx), true);
    } else if (dx == 0) {
      AppendMove(out, 'D', dy, true);
    } else if (std::abs(dx) == dy) {
      AppendMove(out, dx > 0 ? 'F' : 'G', dy, true);
    } else {
      AppendMove(out, 'D', dy, true);
      AppendMove(out, dx > 0 ? 'R' : 'L', std::abs(dx), true);
    }
    cursorX_ = x;
    cursorY_ = y;
  }

  const IndexedImage& image_;
  int transparent_;
  int cursorX_ = 0;  // DrawPicture starts with the cursor on the picture's top-left pixel
  int cursorY_ = 0;
  int colour_ = -1;  // no colour assumed at the start
};

}  // namespace

std::string EncodePicture(const IndexedImage& image, int transparent) {
  if (image.width < 0 || image.height < 0 || image.width > kLargestNumber ||
      image.height > kLargestNumber) {
    throw FatalError("picture encoder: an image of " + std::to_string(image.width) + " by " +
                     std::to_string(image.height) + " pixels cannot be written");
  }
  if (image.pixels.size() != static_cast<std::size_t>(image.width) *
                                 static_cast<std::size_t>(image.height)) {
    throw FatalError("picture encoder: the image holds " + std::to_string(image.pixels.size()) +
                     " pixels, not " + std::to_string(image.width) + " by " +
                     std::to_string(image.height));
  }
  const int skipped = transparent >= 0 && transparent <= 255 ? transparent : -1;
  std::string out = "<DTXT>+\n" + std::to_string(image.width) + "," +
                    std::to_string(image.height) + "\n";
  RowWriter writer(image, skipped);
  for (int y = 0; y < image.height; ++y) out += writer.Field(y) + "\n";
  return out;
}
