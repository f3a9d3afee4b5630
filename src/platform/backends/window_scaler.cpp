// The window's picture: the 320x200 frame scaled into a window's pixels, kept current row by row.
#include "platform/backends/window_scaler.h"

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
  const std::uint32_t pixel = layout.Filler | ((colour >> 16) & 0xFFu) << layout.RedShift |
                              ((colour >> 8) & 0xFFu) << layout.GreenShift |
                              (colour & 0xFFu) << layout.BlueShift;
  std::array<std::uint8_t, kChannels> bytes{};
  std::memcpy(bytes.data(), &pixel, sizeof pixel);
  return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

const std::uint8_t* FrameRow(const FramePixels& frame, int row) {
  return frame.data() + static_cast<std::size_t>(row) * kScreenWidth;
}

std::uint16_t* WideRow(WindowPicture& picture, int row) {
  return picture.WideRows.data() +
         static_cast<std::size_t>(row) * static_cast<std::size_t>(picture.Area.Width) * kChannels;
}

std::uint8_t* PureRow(WindowPicture& picture, int row) {
  return picture.PureRows.data() + static_cast<std::size_t>(row) *
                                       static_cast<std::size_t>(picture.Area.Width) *
                                       static_cast<std::size_t>(picture.Target.Layout.BytesPerPixel);
}

std::uint8_t* TargetRow(const PixelTarget& target, int row) {
  return static_cast<std::uint8_t*>(target.Pixels) +
         static_cast<std::ptrdiff_t>(row) * static_cast<std::ptrdiff_t>(target.Pitch);
}

// The layout the enlarged rows are made in: the window's own when its pixels have 32 bits,
// otherwise plain 32-bit pixels that are packed as they are written.
PixelLayout WorkingLayout(const PixelLayout& layout) {
  return layout.BytesPerPixel == 4 ? layout : PixelLayout{};
}

// Packs count pixels, given as 32-bit pixels of the working layout, into 16 bits each.
void PackPixels(const std::uint8_t* pixels, int count, std::uint8_t* out,
                const PixelLayout& layout) {
  for (int i = 0; i < count; ++i) {
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, pixels + static_cast<std::ptrdiff_t>(i) * 4, sizeof pixel);
    const auto packed = static_cast<std::uint16_t>(
        layout.Filler | ((pixel >> 16) & 0xFFu) >> layout.RedLoss << layout.RedShift |
        ((pixel >> 8) & 0xFFu) >> layout.GreenLoss << layout.GreenShift |
        (pixel & 0xFFu) >> layout.BlueLoss << layout.BlueShift);
    std::memcpy(out + static_cast<std::ptrdiff_t>(i) * 2, &packed, sizeof packed);
  }
}

// Where window pixel (x, y) begins in the buffer.
std::uint8_t* TargetPixel(const PixelTarget& target, int y, int x) {
  return TargetRow(target, y) + static_cast<std::ptrdiff_t>(x) * target.Layout.BytesPerPixel;
}

// Writes count pixels, given as 32-bit pixels of the working layout, into window row y from
// column x on: as they are, or packed into 16 bits.
void WritePixels(const PixelTarget& target, int y, int x, const std::uint8_t* pixels, int count) {
  if (target.Layout.BytesPerPixel == 4) {
    std::memcpy(TargetPixel(target, y, x), pixels, static_cast<std::size_t>(count) * 4);
  } else {
    PackPixels(pixels, count, TargetPixel(target, y, x), target.Layout);
  }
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
    const Sample& column = picture.Columns[static_cast<std::size_t>(x)];
    const auto& a = bytes[source[column.First]];
    const auto& b = bytes[source[column.Second]];
    const auto w = static_cast<std::uint32_t>(column.Weight);
    for (int c = 0; c < kChannels; ++c) {
      *out++ = static_cast<std::uint16_t>(a[static_cast<std::size_t>(c)] * (256 - w) +
                                          b[static_cast<std::size_t>(c)] * w);
    }
  }
  const std::size_t first = static_cast<std::size_t>(begin) * kChannels;
  const std::size_t last = static_cast<std::size_t>(end) * kChannels;
  const std::uint16_t* wide = WideRow(picture, row);
  const PixelLayout& layout = picture.Target.Layout;
  if (layout.BytesPerPixel == 4) {
    std::uint8_t* const pure = PureRow(picture, row);
    for (std::size_t k = first; k < last; ++k) {
      pure[k] = static_cast<std::uint8_t>((wide[k] + 128u) >> 8);
    }
    return;
  }
  std::vector<std::uint8_t>& rounded = picture.RowBytes;
  rounded.resize(last - first);
  for (std::size_t k = first; k < last; ++k) {
    rounded[k - first] = static_cast<std::uint8_t>((wide[k] + 128u) >> 8);
  }
  PackPixels(rounded.data(), end - begin, PureRow(picture, row) + begin * 2, layout);
}

// Shown columns begin to end - 1 of one shown row of the 4:3 area: its two enlarged frame rows
// weighted, rounded to bytes. Most shown rows lie within one frame row and are a copy of its
// rounded row.
void DrawShownRow(WindowPicture& picture, int shownRow, int begin, int end) {
  const Sample& sample = picture.Rows[static_cast<std::size_t>(shownRow)];
  const int y = picture.Area.Y + shownRow;
  const int x = picture.Area.X + begin;
  const std::size_t first = static_cast<std::size_t>(begin) * kChannels;
  const std::size_t count = static_cast<std::size_t>(end - begin) * kChannels;
  if (sample.Weight == 0 || sample.Weight == 256) {
    const std::size_t size = static_cast<std::size_t>(picture.Target.Layout.BytesPerPixel);
    std::memcpy(TargetPixel(picture.Target, y, x),
                PureRow(picture, sample.Weight == 0 ? sample.First : sample.Second) +
                    static_cast<std::size_t>(begin) * size,
                static_cast<std::size_t>(end - begin) * size);
    return;
  }
  const std::uint16_t* a = WideRow(picture, sample.First) + first;
  const std::uint16_t* b = WideRow(picture, sample.Second) + first;
  const auto wb = static_cast<std::uint32_t>(sample.Weight);
  const std::uint32_t wa = 256 - wb;
  // The window row is written as bytes, which may alias anything: the loop fills a buffer of
  // its own, whose pointer the compiler can keep in a register, and the row is copied after.
  std::vector<std::uint8_t>& row = picture.RowBytes;
  row.resize(count);
  std::uint8_t* const bytes = row.data();
  for (std::size_t k = 0; k < count; ++k) {
    bytes[k] = static_cast<std::uint8_t>((a[k] * wa + b[k] * wb + 32768u) >> 16);
  }
  WritePixels(picture.Target, y, x, bytes, end - begin);
}

// Black everywhere, the bars around the 4:3 area included.
void ClearTarget(const PixelTarget& target) {
  const std::vector<std::uint32_t> black(static_cast<std::size_t>(std::max(0, target.Width)),
                                         WorkingLayout(target.Layout).Filler);
  for (int y = 0; y < target.Height; ++y) {
    WritePixels(target, y, 0, reinterpret_cast<const std::uint8_t*>(black.data()), target.Width);
  }
}

void RedrawPicture(WindowPicture& picture, const FramePixels& frame, const ColourLookup& lookup) {
  ClearTarget(picture.Target);
  const PaletteBytes bytes = BytesFor(lookup, WorkingLayout(picture.Target.Layout));
  const int width = picture.Area.Width;
  for (int row = 0; row < kScreenHeight; ++row) WidenRow(picture, row, frame, bytes, 0, width);
  for (int y = 0; y < picture.Area.Height; ++y) DrawShownRow(picture, y, 0, width);
}

// The frame columns of one row that look different now, first to last - 1 (none when equal).
struct ColumnRange {
  int First = kScreenWidth;
  int Last = 0;
  bool Empty() const { return First >= Last; }
  void Add(const ColumnRange& other) {
    First = std::min(First, other.First);
    Last = std::max(Last, other.Last);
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
    colourChanged[i] = lookup[i] != picture.ShownLookup[i];
    anyColourChanged = anyColourChanged || colourChanged[i];
  }
  std::array<ColumnRange, kScreenHeight> changed{};
  for (int row = 0; row < kScreenHeight; ++row) {
    const std::uint8_t* now = FrameRow(frame, row);
    const std::uint8_t* before = FrameRow(picture.ShownFrame, row);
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
  const auto& columns = picture.Columns;
  const auto begin = std::partition_point(columns.begin(), columns.end(), [&](const Sample& s) {
    return s.Second < range.First;
  });
  const auto end = std::partition_point(begin, columns.end(), [&](const Sample& s) {
    return s.First < range.Last;
  });
  return {static_cast<int>(begin - columns.begin()), static_cast<int>(end - columns.begin())};
}

}  // namespace

ShownArea AreaForOutput(int outputWidth, int outputHeight) {
  ShownArea area;
  area.Width = std::max(0, outputWidth);
  area.Height = std::max(0, outputHeight);
  if (area.Width * 3 > area.Height * 4) {
    area.Width = area.Height * 4 / 3;
  } else {
    area.Height = area.Width * 3 / 4;
  }
  area.X = (outputWidth - area.Width) / 2;
  area.Y = (outputHeight - area.Height) / 2;
  area.ColumnFactor = std::max(1, area.Width / kScreenWidth);
  area.RowFactor = std::max(1, area.Height / kScreenHeight);
  return area;
}

WindowSize StartWindowSize(int usableWidth, int usableHeight) {
  // Room for a window frame: borders on either side, a title bar and a border above and below.
  constexpr int kFrameWidth = 16;
  constexpr int kFrameHeight = 48;
  const int factor =
      std::max(1, std::min((usableWidth - kFrameWidth) / kSmallestWindow.Width,
                           (usableHeight - kFrameHeight) / kSmallestWindow.Height));
  return WindowSize{kSmallestWindow.Width * factor, kSmallestWindow.Height * factor};
}

ColourLookup LookupFor(const std::array<Rgb6, 256>& palette) {
  return PackedPalette(palette, 16, 8, 0);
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
    sample.First = static_cast<int>(std::clamp(left, 0LL, enlarged - 1) / factor);
    sample.Second = static_cast<int>(std::clamp(left + 1, 0LL, enlarged - 1) / factor);
    // The weight in 1/256, rounded to nearest (halves up), as a texture unit quantises it.
    sample.Weight = static_cast<int>((fraction * 256 + shownSize) / twiceShown);
    if (sample.First == sample.Second) sample.Weight = 0;
  }
  return samples;
}

void RetargetPicture(WindowPicture& picture, const PixelTarget& target) {
  picture.Target = target;
  picture.Area = AreaForOutput(target.Width, target.Height);
  picture.Columns = SamplesFor(kScreenWidth, picture.Area.ColumnFactor, picture.Area.Width);
  picture.Rows = SamplesFor(kScreenHeight, picture.Area.RowFactor, picture.Area.Height);
  const std::size_t rowsSize =
      static_cast<std::size_t>(picture.Area.Width) * kChannels * kScreenHeight;
  picture.WideRows.assign(rowsSize, 0);
  picture.PureRows.assign(rowsSize / kChannels * static_cast<std::size_t>(target.Layout.BytesPerPixel),
                          0);
  picture.Drawn = false;
}

void MarkPictureExposed(WindowPicture& picture) { picture.Exposed = true; }

bool PictureNeedsUpdate(const WindowPicture& picture, const FramePixels& frame,
                        const ColourLookup& lookup) {
  return !picture.Drawn || picture.Exposed || frame != picture.ShownFrame ||
         lookup != picture.ShownLookup;
}

std::vector<RowSpan> UpdatePicture(WindowPicture& picture, const FramePixels& frame,
                                   const ColourLookup& lookup) {
  std::vector<RowSpan> spans;
  if (picture.Target.Pixels == nullptr) return spans;
  const bool whole = !picture.Drawn || picture.Exposed;
  if (!picture.Drawn) {
    RedrawPicture(picture, frame, lookup);
  } else {
    const std::array<ColumnRange, kScreenHeight> changed =
        ChangedColumns(picture, frame, lookup);
    const PaletteBytes bytes = BytesFor(lookup, WorkingLayout(picture.Target.Layout));
    for (int row = 0; row < kScreenHeight; ++row) {
      const ColumnRange& range = changed[static_cast<std::size_t>(row)];
      if (range.Empty()) continue;
      const auto [begin, end] = ShownColumns(picture, range);
      WidenRow(picture, row, frame, bytes, begin, end);
    }
    for (int y = 0; y < picture.Area.Height; ++y) {
      const Sample& sample = picture.Rows[static_cast<std::size_t>(y)];
      ColumnRange range = changed[static_cast<std::size_t>(sample.First)];
      range.Add(changed[static_cast<std::size_t>(sample.Second)]);
      if (range.Empty()) continue;
      const auto [begin, end] = ShownColumns(picture, range);
      if (begin >= end) continue;
      DrawShownRow(picture, y, begin, end);
      const RowSpan span{picture.Area.Y + y, 1, picture.Area.X + begin, end - begin};
      RowSpan* previous = spans.empty() ? nullptr : &spans.back();
      if (previous != nullptr && previous->First + previous->Count == span.First &&
          previous->Left == span.Left && previous->Width == span.Width) {
        previous->Count += 1;
      } else {
        spans.push_back(span);
      }
    }
  }
  picture.ShownFrame = frame;
  picture.ShownLookup = lookup;
  picture.Drawn = true;
  picture.Exposed = false;
  if (whole) {
    spans.clear();
    if (picture.Target.Height > 0 && picture.Target.Width > 0) {
      spans.push_back(RowSpan{0, picture.Target.Height, 0, picture.Target.Width});
    }
  }
  return spans;
}
