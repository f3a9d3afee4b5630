// Drawing on an indexed image for the asset generators: rectangles, lines, discs, rings, polygons.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "image/indexed_image.h"

// Every primitive clips to the image, so shapes may run over its edges.
void SetPixel(IndexedImage& image, int x, int y, std::uint8_t colour);
void FillRect(IndexedImage& image, int x, int y, int width, int height, std::uint8_t colour);
void FrameRect(IndexedImage& image, int x, int y, int width, int height, std::uint8_t colour);
void DrawSegment(IndexedImage& image, int x1, int y1, int x2, int y2, std::uint8_t colour);
// Pixels whose centres lie within radius of (cx, cy); the centre may be a half pixel.
void FillDisc(IndexedImage& image, double cx, double cy, double radius, std::uint8_t colour);
// Pixels whose centres lie between the two radii of (cx, cy) and, when the angles differ, whose
// direction from the centre lies from fromDegrees to toDegrees (counter-clockwise, 0 to the
// right, y up the screen).
void FillRing(IndexedImage& image, double cx, double cy, double innerRadius, double outerRadius,
              std::uint8_t colour, double fromDegrees = 0, double toDegrees = 0);
// Even-odd scan-line fill of a polygon given by its corner points.
void FillPolygon(IndexedImage& image, const std::vector<std::pair<double, double>>& corners,
                 std::uint8_t colour);
// 4-connected fill of the region of the colour found at (x, y).
void FloodFillImage(IndexedImage& image, int x, int y, std::uint8_t colour);
// Copies source onto image at (x, y); pixels equal to transparent (when 0..255) are skipped.
void Blit(IndexedImage& image, const IndexedImage& source, int x, int y, int transparent = -1);
