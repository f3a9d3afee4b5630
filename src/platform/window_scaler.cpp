// The window's picture: the 320x200 frame scaled into a window's pixels, kept current row by row.
#include "platform/window_scaler.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Each enlarged row keeps, for every shown pixel, its four bytes in the order they have in a
// window pixel (colour channels and filler), so that the vertical filter writes bytes straight
// into the window row.
constexpr int kChannels = 4;

// A colour as the four bytes of a window pixel in memory, given as 0x00RRGGBB.
std::array<std::uint32_t, kChannels> PixelBytes(std::uint32_t colour, const PixelLayout& layout) {
  const std::uint32_t pixel = layout.filler | ((colour >> 16) & 0xFFu) << layout.redShift |
                              ((colour >> 8) & 0xFFu) << layout.greenShift |
                              (colour & 0xFFu) << layout.blueShift;
  std::array<std::uint8_t, kChannels> bytes{};
  std::memcpy(bytes.data(), &pixel, sizeof pixel);
  return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

const std::uint8_t* FrameRow(const FramePixels& frame, int row) {
  return frame.data() + static_cast<std::size_t>(row) * kScreenWidth;
}

std::uint16_t* WideRow(WindowPicture& picture, int row) {
  return picture.wideRows.data() +
         static_cast<std::size_t>(row) * static_cast<std::size_t>(picture.area.width) * kChannels;
}

std::uint8_t* PureRow(WindowPicture& picture, int row) {
  return picture.pureRows.data() +
         static_cast<std::size_t>(row) * static_cast<std::size_t>(picture.area.width) * kChannels;
}

std::uint32_t* TargetRow(const PixelTarget& target, int row) {
  return target.pixels + static_cast<std::size_t>(row) * static_cast<std::size_t>(target.pitch);
}

// One frame row across the shown width: each byte the weighted sum of its two frame pixels'
// bytes, in 1/256 and not rounded, so that the vertical filter rounds only once; and the same
// rounded, as the window rows made of this frame row alone show it.
using PaletteBytes = std::array<std::array<std::uint32_t, kChannels>, 256>;

// Every palette entry as the bytes of a window pixel.
PaletteBytes BytesFor(const ColourLookup& lookup, const PixelLayout& layout) {
  PaletteBytes bytes;
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = PixelBytes(lookup[i], layout);
  return bytes;
}

void WidenRow(WindowPicture& picture, int row, const FramePixels& frame,
              const PaletteBytes& bytes, int begin, int end) {
  const std::uint8_t* source = FrameRow(frame, row);
  std::uint16_t* out = WideRow(picture, row) + static_cast<std::size_t>(begin) * kChannels;
  for (int x = begin; x < end; ++x) {
    const Sample& column = picture.columns[static_cast<std::size_t>(x)];
    const auto& a = bytes[source[column.first]];
    const auto& b = bytes[source[column.second]];
    const auto w = static_cast<std::uint32_t>(column.weight);
    for (int c = 0; c < kChannels; ++c) {
      *out++ = static_cast<std::uint16_t>(a[static_cast<std::size_t>(c)] * (256 - w) +
                                          b[static_cast<std::size_t>(c)] * w);
    }
  }
  const std::size_t first = static_cast<std::size_t>(begin) * kChannels;
  const std::size_t last = static_cast<std::size_t>(end) * kChannels;
  const std::uint16_t* wide = WideRow(picture, row);
  std::uint8_t* const pure = PureRow(picture, row);
  for (std::size_t k = first; k < last; ++k) {
    pure[k] = static_cast<std::uint8_t>((wide[k] + 128u) >> 8);
  }
}

// Shown columns begin to end - 1 of one shown row of the 4:3 area: its two enlarged frame rows
// weighted, rounded to bytes. Most shown rows lie within one frame row and are a copy of its
// rounded row.
void DrawShownRow(WindowPicture& picture, int shownRow, int begin, int end) {
  const Sample& sample = picture.rows[static_cast<std::size_t>(shownRow)];
  std::uint8_t* out = reinterpret_cast<std::uint8_t*>(
      TargetRow(picture.target, picture.area.y + shownRow) + picture.area.x + begin);
  const std::size_t first = static_cast<std::size_t>(begin) * kChannels;
  const std::size_t count = static_cast<std::size_t>(end - begin) * kChannels;
  if (sample.weight == 0 || sample.weight == 256) {
    std::memcpy(out, PureRow(picture, sample.weight == 0 ? sample.first : sample.second) + first,
                count);
    return;
  }
  const std::uint16_t* a = WideRow(picture, sample.first) + first;
  const std::uint16_t* b = WideRow(picture, sample.second) + first;
  const auto wb = static_cast<std::uint32_t>(sample.weight);
  const std::uint32_t wa = 256 - wb;
  // The window row is written as bytes, which may alias anything: the loop fills a buffer of
  // its own, whose pointer the compiler can keep in a register, and the row is copied after.
  std::vector<std::uint8_t>& row = picture.rowBytes;
  row.resize(count);
  std::uint8_t* const bytes = row.data();
  for (std::size_t k = 0; k < count; ++k) {
    bytes[k] = static_cast<std::uint8_t>((a[k] * wa + b[k] * wb + 32768u) >> 16);
  }
  std::memcpy(out, bytes, count);
}

// Black everywhere, the bars around the 4:3 area included.
void ClearTarget(const PixelTarget& target) {
  for (int y = 0; y < target.height; ++y) {
    std::fill_n(TargetRow(target, y), target.width, target.layout.filler);
  }
}

void RedrawPicture(WindowPicture& picture, const FramePixels& frame, const ColourLookup& lookup) {
  ClearTarget(picture.target);
  const PaletteBytes bytes = BytesFor(lookup, picture.target.layout);
  const int width = picture.area.width;
  for (int row = 0; row < kScreenHeight; ++row) WidenRow(picture, row, frame, bytes, 0, width);
  for (int y = 0; y < picture.area.height; ++y) DrawShownRow(picture, y, 0, width);
}

// The frame columns of one row that look different now, first to last - 1 (none when equal).
struct ColumnRange {
  int first = kScreenWidth;
  int last = 0;
  bool Empty() const { return first >= last; }
  void Add(const ColumnRange& other) {
    first = std::min(first, other.first);
    last = std::max(last, other.last);
  }
};

// The columns of each frame row that look different now: other palette indices, or colours
// that changed.
std::array<ColumnRange, kScreenHeight> ChangedColumns(const WindowPicture& picture,
                                                      const FramePixels& frame,
                                                      const ColourLookup& lookup) {
  std::array<bool, 256> colourChanged{};
  bool anyColourChanged = false;
  for (std::size_t i = 0; i < lookup.size(); ++i) {
    colourChanged[i] = lookup[i] != picture.shownLookup[i];
    anyColourChanged = anyColourChanged || colourChanged[i];
  }
  std::array<ColumnRange, kScreenHeight> changed{};
  for (int row = 0; row < kScreenHeight; ++row) {
    const std::uint8_t* now = FrameRow(frame, row);
    const std::uint8_t* before = FrameRow(picture.shownFrame, row);
    if (!anyColourChanged && std::memcmp(now, before, kScreenWidth) == 0) continue;
    auto differs = [&](int x) { return now[x] != before[x] || colourChanged[now[x]]; };
    int first = 0;
    while (first < kScreenWidth && !differs(first)) ++first;
    if (first == kScreenWidth) continue;
    int last = kScreenWidth;
    while (!differs(last - 1)) --last;
    changed[static_cast<std::size_t>(row)] = ColumnRange{first, last};
  }
  return changed;
}

// The shown columns, begin to end - 1, made from frame columns of the range.
std::pair<int, int> ShownColumns(const WindowPicture& picture, const ColumnRange& range) {
  const auto& columns = picture.columns;
  const auto begin = std::partition_point(columns.begin(), columns.end(), [&](const Sample& s) {
    return s.second < range.first;
  });
  const auto end = std::partition_point(begin, columns.end(), [&](const Sample& s) {
    return s.first < range.last;
  });
  return {static_cast<int>(begin - columns.begin()), static_cast<int>(end - columns.begin())};
}

}  // namespace

ShownArea AreaForOutput(int outputWidth, int outputHeight) {
  ShownArea area;
  area.width = std::max(0, outputWidth);
  area.height = std::max(0, outputHeight);
  if (area.width * 3 > area.height * 4) {
    area.width = area.height * 4 / 3;
  } else {
    area.height = area.width * 3 / 4;
  }
  area.x = (outputWidth - area.width) / 2;
  area.y = (outputHeight - area.height) / 2;
  area.factor = std::max(1, std::min(area.width / kScreenWidth, area.height / kScreenHeight));
  return area;
}

ColourLookup LookupFor(const std::array<Rgb6, 256>& palette) {
  ColourLookup lookup{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    lookup[i] = static_cast<std::uint32_t>(LevelTo8Bit(palette[i].red)) << 16 |
                static_cast<std::uint32_t>(LevelTo8Bit(palette[i].green)) << 8 |
                LevelTo8Bit(palette[i].blue);
  }
  return lookup;
}

std::vector<Sample> SamplesFor(int frameSize, int factor, int shownSize) {
  std::vector<Sample> samples(static_cast<std::size_t>(std::max(0, shownSize)));
  const long long enlarged = static_cast<long long>(frameSize) * factor;
  const long long twiceShown = 2LL * shownSize;
  for (int d = 0; d < shownSize; ++d) {
    // The centre of shown pixel d lies at (2d + 1) * enlarged / twiceShown in the enlarged
    // frame; the texel centres are at whole numbers plus a half. Work in 1/twiceShown.
    const long long position = (2LL * d + 1) * enlarged - shownSize;
    long long left = position / twiceShown;
    if (position < 0 && position % twiceShown != 0) left -= 1;  // rounded down, not to 0
    const long long fraction = position - left * twiceShown;
    Sample& sample = samples[static_cast<std::size_t>(d)];
    sample.first = static_cast<int>(std::clamp(left, 0LL, enlarged - 1) / factor);
    sample.second = static_cast<int>(std::clamp(left + 1, 0LL, enlarged - 1) / factor);
    // The weight in 1/256, rounded to nearest (halves up), as a texture unit quantises it.
    sample.weight = static_cast<int>((fraction * 256 + shownSize) / twiceShown);
    if (sample.first == sample.second) sample.weight = 0;
  }
  return samples;
}

void RetargetPicture(WindowPicture& picture, const PixelTarget& target) {
  picture.target = target;
  picture.area = AreaForOutput(target.width, target.height);
  picture.columns = SamplesFor(kScreenWidth, picture.area.factor, picture.area.width);
  picture.rows = SamplesFor(kScreenHeight, picture.area.factor, picture.area.height);
  const std::size_t rowsSize =
      static_cast<std::size_t>(picture.area.width) * kChannels * kScreenHeight;
  picture.wideRows.assign(rowsSize, 0);
  picture.pureRows.assign(rowsSize, 0);
  picture.drawn = false;
}

void MarkPictureExposed(WindowPicture& picture) { picture.exposed = true; }

bool PictureNeedsUpdate(const WindowPicture& picture, const FramePixels& frame,
                        const ColourLookup& lookup) {
  return !picture.drawn || picture.exposed || frame != picture.shownFrame ||
         lookup != picture.shownLookup;
}

std::vector<RowSpan> UpdatePicture(WindowPicture& picture, const FramePixels& frame,
                                   const ColourLookup& lookup) {
  std::vector<RowSpan> spans;
  if (picture.target.pixels == nullptr) return spans;
  const bool whole = !picture.drawn || picture.exposed;
  if (!picture.drawn) {
    RedrawPicture(picture, frame, lookup);
  } else {
    const std::array<ColumnRange, kScreenHeight> changed =
        ChangedColumns(picture, frame, lookup);
    const PaletteBytes bytes = BytesFor(lookup, picture.target.layout);
    for (int row = 0; row < kScreenHeight; ++row) {
      const ColumnRange& range = changed[static_cast<std::size_t>(row)];
      if (range.Empty()) continue;
      const auto [begin, end] = ShownColumns(picture, range);
      WidenRow(picture, row, frame, bytes, begin, end);
    }
    for (int y = 0; y < picture.area.height; ++y) {
      const Sample& sample = picture.rows[static_cast<std::size_t>(y)];
      ColumnRange range = changed[static_cast<std::size_t>(sample.first)];
      range.Add(changed[static_cast<std::size_t>(sample.second)]);
      if (range.Empty()) continue;
      const auto [begin, end] = ShownColumns(picture, range);
      if (begin >= end) continue;
      DrawShownRow(picture, y, begin, end);
      const RowSpan span{picture.area.y + y, 1, picture.area.x + begin, end - begin};
      RowSpan* previous = spans.empty() ? nullptr : &spans.back();
      if (previous != nullptr && previous->first + previous->count == span.first &&
          previous->left == span.left && previous->width == span.width) {
        previous->count += 1;
      } else {
        spans.push_back(span);
      }
    }
  }
  picture.shownFrame = frame;
  picture.shownLookup = lookup;
  picture.drawn = true;
  picture.exposed = false;
  if (whole) {
    spans.clear();
    if (picture.target.height > 0 && picture.target.width > 0) {
      spans.push_back(RowSpan{0, picture.target.height, 0, picture.target.width});
    }
  }
  return spans;
}
