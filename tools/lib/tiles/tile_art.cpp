// Drawing the scenario tile sets (see tile_art.h): every cell of the picture from the theme's
// ground, track and objects.
#include "tiles/tile_art.h"

#include "pictures/picture_encoder.h"
#include "platform/machine/rounding.h"
#include "image/raster.h"
#include "tiles/tile_ground.h"
#include "tiles/tile_objects.h"
#include "tiles/tile_random.h"
#include "tiles/tile_track.h"

namespace {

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
