// The window's picture: scaling against a per-pixel reference, and rows redone and shown again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backends/window_scaler.h"
#include "temp_folder.h"

namespace {

// A frame of small blocks in many colours, so that every scaled row and column mixes
// neighbours of different colours somewhere.
FramePixels BlockFrame(int seed) {
  FramePixels frame{};
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      frame[static_cast<std::size_t>(y * kScreenWidth + x)] =
          static_cast<std::uint8_t>((x / 3 * 7 + y / 2 * 13 + seed) % 256);
    }
  }
  return frame;
}

ColourLookup SpreadLookup(std::uint32_t seed) {
  ColourLookup lookup{};
  std::uint32_t state = seed;
  for (std::uint32_t& colour : lookup) {
    state = state * 1664525u + 1013904223u;
    colour = state >> 8;
  }
  return lookup;
}

// The window picture computed the plain way, one window pixel at a time: the frame enlarged by
// the whole factor of each direction with sharp pixels, then sampled at the pixel's centre and
// filtered linearly between the four nearest enlarged pixels (edges repeated), each weight in
// steps of 1/256; each channel then loses the low bits a 16-bit pixel has no room for.
std::vector<std::uint32_t> ReferencePicture(const FramePixels& frame, const ColourLookup& lookup,
                                            int width, int height, const PixelLayout& layout) {
  const ShownArea area = AreaForOutput(width, height);
  const int sharpWidth = kScreenWidth * area.ColumnFactor;
  const int sharpHeight = kScreenHeight * area.RowFactor;
  auto sharp = [&](int sx, int sy, int shift) {
    sx = std::min(std::max(sx, 0), sharpWidth - 1);
    sy = std::min(std::max(sy, 0), sharpHeight - 1);
    const std::uint32_t colour = lookup[frame[static_cast<std::size_t>(
        sy / area.RowFactor * kScreenWidth + sx / area.ColumnFactor)]];
    return static_cast<double>((colour >> shift) & 0xFFu);
  };
  auto weight = [](double position) {
    return std::floor((position - std::floor(position)) * 256.0 + 0.5 + 1e-9) / 256.0;
  };
  std::vector<std::uint32_t> picture(static_cast<std::size_t>(width) * height, layout.Filler);
  for (int y = area.Y; y < area.Y + area.Height; ++y) {
    const double v = (y - area.Y + 0.5) * sharpHeight / area.Height - 0.5;
    const int top = static_cast<int>(std::floor(v));
    const double wy = weight(v);
    for (int x = area.X; x < area.X + area.Width; ++x) {
      const double u = (x - area.X + 0.5) * sharpWidth / area.Width - 0.5;
      const int left = static_cast<int>(std::floor(u));
      const double wx = weight(u);
      std::uint32_t pixel = layout.Filler;
      const int shifts[3] = {layout.RedShift, layout.GreenShift, layout.BlueShift};
      const int losses[3] = {layout.RedLoss, layout.GreenLoss, layout.BlueLoss};
      for (int c = 0; c < 3; ++c) {
        const int shift = 16 - 8 * c;
        const double value =
            (1 - wy) * ((1 - wx) * sharp(left, top, shift) + wx * sharp(left + 1, top, shift)) +
            wy * ((1 - wx) * sharp(left, top + 1, shift) + wx * sharp(left + 1, top + 1, shift));
        pixel |= (static_cast<std::uint32_t>(std::floor(value + 0.5)) >> losses[c]) << shifts[c];
      }
      picture[static_cast<std::size_t>(y) * width + x] = pixel;
    }
  }
  return picture;
}

// A window buffer of 32 or 16-bit pixels, with padding at the end of each row.
struct Window {
  Window(int w, int h, PixelLayout layout = {}, int padding = 0)
      : width(w), height(h), pitch((w + padding) * layout.BytesPerPixel),
        bytes(static_cast<std::size_t>(pitch) * h, 0xA5u) {
    RetargetPicture(picture, PixelTarget{bytes.data(), width, height, pitch, layout});
  }
  // The pixels of the buffer row by row, without the padding at the end of each.
  std::vector<std::uint32_t> Rows() const {
    std::vector<std::uint32_t> rows;
    const int size = picture.Target.Layout.BytesPerPixel;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        std::uint32_t pixel = 0;
        std::memcpy(&pixel, &bytes[static_cast<std::size_t>(y * pitch + x * size)],
                    static_cast<std::size_t>(size));
        rows.push_back(pixel);
      }
    }
    return rows;
  }
  int width, height, pitch;
  std::vector<std::uint8_t> bytes;
  WindowPicture picture;
};

std::string SizeName(int width, int height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

// What a fresh window of that size and layout holds after one whole redraw, as bytes.
std::vector<std::uint8_t> FullRedraw(const FramePixels& frame, const ColourLookup& lookup,
                                     int width, int height, const PixelLayout& layout) {
  Window fresh(width, height, layout);
  UpdatePicture(fresh.picture, frame, lookup);
  return fresh.bytes;
}

// The display's copy of the window, as bytes: only the parts of rows an update names reach it.
struct Display {
  void Show(const PixelTarget& window, const std::vector<RowSpan>& spans) {
    const int size = window.Layout.BytesPerPixel;
    shown.resize(static_cast<std::size_t>(window.Width) * window.Height * size, 0x5Au);
    const auto* pixels = static_cast<const std::uint8_t*>(window.Pixels);
    for (const RowSpan& span : spans) {
      for (int y = span.First; y < span.First + span.Count; ++y) {
        std::memcpy(&shown[static_cast<std::size_t>((y * window.Width + span.Left) * size)],
                    pixels + static_cast<std::ptrdiff_t>(y) * window.Pitch + span.Left * size,
                    static_cast<std::size_t>(span.Width * size));
      }
    }
  }
  std::vector<std::uint8_t> shown;
};

// The window pixels an update shows again.
int PixelsIn(const std::vector<RowSpan>& spans) {
  int pixels = 0;
  for (const RowSpan& span : spans) pixels += span.Count * span.Width;
  return pixels;
}

}  // namespace

// The table of outputs and their 4:3 areas that the page's scripts are held to as well
// (tests/web/shown_area_test.mjs): the window's answer for every row.
TEST(WindowScaler, AreasOfTheSharedTable) {
  std::istringstream table(FileBytes(PATHLOOM_SOURCE_DIR "/tests/shown_areas.txt"));
  int rows = 0;
  for (std::string line; std::getline(table, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int width = 0;
    int height = 0;
    ShownArea expected;
    fields >> width >> height >> expected.X >> expected.Y >> expected.Width >> expected.Height >>
        expected.ColumnFactor >> expected.RowFactor;
    ASSERT_TRUE(fields && fields.eof()) << "not eight numbers: " << line;
    const ShownArea area = AreaForOutput(width, height);
    EXPECT_EQ((std::vector<int>{area.X, area.Y, area.Width, area.Height, area.ColumnFactor,
                                area.RowFactor}),
              (std::vector<int>{expected.X, expected.Y, expected.Width, expected.Height,
                                expected.ColumnFactor, expected.RowFactor}))
        << "output " << width << "x" << height;
    ++rows;
  }
  EXPECT_GE(rows, 20);
}

TEST(WindowScaler, WholePictureEqualsThePerPixelReference) {
  const FramePixels frame = BlockFrame(5);
  const ColourLookup lookup = SpreadLookup(7);
  const struct {
    int width, height;
    PixelLayout layout;
  } cases[] = {
      {1280, 960, {}},  {640, 480, {}}, {1920, 1080, {}}, {1001, 677, {}},
      {300, 220, {}},   // smaller than the frame's 4:3 size: the frame is filtered down
      {1001, 677, {0, 8, 16, 0xFF000000u}},  // red in the low byte, an opaque alpha
      {640, 400, {}},                        // twice the frame's height: rows only copied
      {1001, 677, {11, 5, 0, 0, 2, 3, 2, 3}},          // 16 bits: red 5, green 6, blue 5
      {1920, 1080, {10, 5, 0, 0x8000u, 2, 3, 3, 3}},  // 15 bits and an opaque alpha bit
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(SizeName(c.width, c.height));
    Window window(c.width, c.height, c.layout, 3);
    const std::vector<RowSpan> spans = UpdatePicture(window.picture, frame, lookup);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].First, 0);
    EXPECT_EQ(spans[0].Count, c.height);
    EXPECT_EQ(spans[0].Left, 0);
    EXPECT_EQ(spans[0].Width, c.width);
    const std::vector<std::uint32_t> expected =
        ReferencePicture(frame, lookup, c.width, c.height, c.layout);
    const std::vector<std::uint32_t> got = window.Rows();
    int wrong = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
      if (got[i] != expected[i] && ++wrong <= 5) {
        ADD_FAILURE() << "pixel " << i % c.width << "," << i / c.width << ": " << std::hex
                      << got[i] << " instead of " << expected[i];
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(WindowScaler, RowsShownAfterChangesExposuresAndResizesGiveTheFullRedraw) {
  // A window of 32-bit pixels, and one of 16 (red 5 bits, green 6, blue 5).
  for (const PixelLayout& layout : {PixelLayout{}, PixelLayout{11, 5, 0, 0, 2, 3, 2, 3}}) {
  SCOPED_TRACE(std::to_string(layout.BytesPerPixel * 8) + " bits");
  FramePixels frame = BlockFrame(1);
  ColourLookup lookup = SpreadLookup(3);
  Window window(1280, 960, layout);
  Display display;
  display.Show(window.picture.Target, UpdatePicture(window.picture, frame, lookup));
  EXPECT_EQ(display.shown, FullRedraw(frame, lookup, 1280, 960, layout));

  // Nothing changed: nothing to do and nothing shown again.
  EXPECT_FALSE(PictureNeedsUpdate(window.picture, frame, lookup));
  EXPECT_TRUE(UpdatePicture(window.picture, frame, lookup).empty());

  // A few frame rows drawn on, then a palette entry changed under an unchanged frame: each time
  // only some rows are shown again, and the display holds what a full redraw gives.
  for (int y = 60; y < 82; ++y) {
    for (int x = 100; x < 122; ++x) frame[static_cast<std::size_t>(y * kScreenWidth + x)] = 250;
  }
  EXPECT_TRUE(PictureNeedsUpdate(window.picture, frame, lookup));
  std::vector<RowSpan> spans = UpdatePicture(window.picture, frame, lookup);
  EXPECT_GT(PixelsIn(spans), 0);
  EXPECT_LT(PixelsIn(spans), 1280 * 960 / 25);
  display.Show(window.picture.Target, spans);
  EXPECT_EQ(display.shown, FullRedraw(frame, lookup, 1280, 960, layout));

  lookup[250] = 0x000080FFu;  // the colour of the rows drawn on above
  EXPECT_TRUE(PictureNeedsUpdate(window.picture, frame, lookup));
  spans = UpdatePicture(window.picture, frame, lookup);
  EXPECT_GT(PixelsIn(spans), 0);
  EXPECT_LT(PixelsIn(spans), 1280 * 960);
  display.Show(window.picture.Target, spans);
  EXPECT_EQ(display.shown, FullRedraw(frame, lookup, 1280, 960, layout));

  // The display lost the window's contents: every row is shown again, unchanged frame or not.
  display.shown.assign(display.shown.size(), 0);
  MarkPictureExposed(window.picture);
  EXPECT_TRUE(PictureNeedsUpdate(window.picture, frame, lookup));
  spans = UpdatePicture(window.picture, frame, lookup);
  EXPECT_EQ(PixelsIn(spans), 1280 * 960);
  display.Show(window.picture.Target, spans);
  EXPECT_EQ(display.shown, FullRedraw(frame, lookup, 1280, 960, layout));

  // A resized window has a new buffer of another size, holding anything: all of it is redrawn,
  // bars included, and later changes go on from there.
  for (const auto& [width, height] : {std::pair{1001, 677}, std::pair{1920, 1080}}) {
    SCOPED_TRACE(SizeName(width, height));
    const int pitch = width * layout.BytesPerPixel;
    std::vector<std::uint8_t> resized(static_cast<std::size_t>(pitch) * height, 0xEFu);
    RetargetPicture(window.picture, PixelTarget{resized.data(), width, height, pitch, layout});
    Display newDisplay;
    newDisplay.Show(window.picture.Target, UpdatePicture(window.picture, frame, lookup));
    EXPECT_EQ(newDisplay.shown, FullRedraw(frame, lookup, width, height, layout));
    frame[static_cast<std::size_t>(199 * kScreenWidth + 319)] ^= 1;  // the last row and column
    frame[0] ^= 1;
    newDisplay.Show(window.picture.Target, UpdatePicture(window.picture, frame, lookup));
    EXPECT_EQ(newDisplay.shown, FullRedraw(frame, lookup, width, height, layout));
    EXPECT_EQ(resized, FullRedraw(frame, lookup, width, height, layout));
  }
  }
}

TEST(WindowScaler, SamplesStayInsideTheFrameAndWeighTheirNeighbours) {
  const struct {
    int frameSize, factor, shownSize;
  } cases[] = {{320, 4, 1280}, {200, 4, 960}, {320, 4, 1440}, {200, 3, 750}, {320, 1, 300}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.frameSize) + " by " + std::to_string(c.factor) + " to " +
                 std::to_string(c.shownSize));
    const std::vector<Sample> samples = SamplesFor(c.frameSize, c.factor, c.shownSize);
    ASSERT_EQ(samples.size(), static_cast<std::size_t>(c.shownSize));
    for (const Sample& s : samples) {
      EXPECT_GE(s.First, 0);
      EXPECT_LE(s.Second, c.frameSize - 1);
      EXPECT_TRUE(s.Second == s.First || s.Second == s.First + 1);
      EXPECT_GE(s.Weight, 0);
      EXPECT_LE(s.Weight, 256);
    }
    EXPECT_EQ(samples.front().First, 0);
    EXPECT_EQ(samples.back().Second, c.frameSize - 1);
  }
  // An exact whole enlargement samples every frame pixel sharply, factor times.
  for (const Sample& s : SamplesFor(320, 4, 1280)) EXPECT_EQ(s.Weight, 0);
}

TEST(WindowScaler, ADirectionOfAWholeMultipleOfTheFrameIsOnlyCopied) {
  // Where the 4:3 area is a whole multiple of the frame in one direction, each window row (or
  // column) there is a copy of one frame row (column), whatever the other direction needs.
  const struct {
    int width, height;
    bool sharpRows, sharpColumns;
  } cases[] = {
      {640, 400, true, false},    // area 533x400: twice the frame's height
      {1334, 1000, true, false},  // area 1333x1000: five times
      {960, 900, false, true},    // area 960x720: three times the frame's width
      {1280, 960, false, true},   // the usual window: columns copied, rows filtered
      {1920, 1080, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(SizeName(c.width, c.height));
    Window window(c.width, c.height);
    auto copies = [](const std::vector<Sample>& samples) {
      return std::all_of(samples.begin(), samples.end(),
                         [](const Sample& s) { return s.Weight == 0 || s.Weight == 256; });
    };
    EXPECT_EQ(copies(window.picture.Rows), c.sharpRows);
    EXPECT_EQ(copies(window.picture.Columns), c.sharpColumns);
    if (!c.sharpRows) continue;
    // Every window row in the area is the row of the frame row its sample names.
    const FramePixels frame = BlockFrame(2);
    const ColourLookup lookup = SpreadLookup(9);
    UpdatePicture(window.picture, frame, lookup);
    const std::vector<std::uint32_t> rows = window.Rows();
    const ShownArea& area = window.picture.Area;
    std::vector<int> firstRowOf(kScreenHeight, -1);
    for (int y = 0; y < area.Height; ++y) {
      const Sample& s = window.picture.Rows[static_cast<std::size_t>(y)];
      int& first = firstRowOf[static_cast<std::size_t>(s.Weight == 0 ? s.First : s.Second)];
      if (first < 0) first = y;
      EXPECT_TRUE(std::equal(rows.begin() + (area.Y + y) * c.width,
                             rows.begin() + (area.Y + y + 1) * c.width,
                             rows.begin() + (area.Y + first) * c.width))
          << "row " << y;
    }
    EXPECT_EQ(std::count(firstRowOf.begin(), firstRowOf.end(), -1), 0);
  }
}

TEST(WindowScaler, TheWindowAtStartFitsTheUsableAreaWithRoomForItsFrame) {
  // Screens whose height is a whole multiple of 240 leave room for a title bar all the same.
  const struct {
    int usableWidth, usableHeight, width, height;
  } cases[] = {
      {3840, 2160, 2560, 1920}, {2560, 1440, 1600, 1200}, {1920, 1200, 1280, 960},
      {1920, 1080, 1280, 960},  {1366, 768, 960, 720},    {1920, 1032, 1280, 960},
      {400, 300, 320, 240},     {0, 0, 320, 240},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(SizeName(c.usableWidth, c.usableHeight));
    const WindowSize size = StartWindowSize(c.usableWidth, c.usableHeight);
    EXPECT_EQ(size.Width, c.width);
    EXPECT_EQ(size.Height, c.height);
  }
}
