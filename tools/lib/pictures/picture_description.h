// Picture descriptions: small text files of drawing steps that render to an indexed image.
#pragma once

#include <string>
#include <string_view>

#include "image/indexed_image.h"

// A rendered description: the picture file it becomes, its image, and the colour index that
// stands for "not drawn" (-1 when every pixel is drawn).
struct RenderedPicture {
  std::string fileName;
  IndexedImage image;
  int transparent = -1;
};

// One step per line, "#" starts a comment. The steps, in picture coordinates (0,0 top left):
//   picture NAME.TXT              the file to write (first)
//   transparent C                 the colour index left see-through (before size)
//   size W H                      the image, filled with the transparent colour (or 0)
//   rect X Y W H C                filled rectangle
//   frame X Y W H C               rectangle outline
//   line X1 Y1 X2 Y2 C            straight line, both ends included
//   disc CX CY R C                pixels whose centres lie within R of the centre
//   ring CX CY R1 R2 C [A1 A2]    the same between two radii, optionally only from angle A1 to
//                                 A2 (degrees counter-clockwise, 0 to the right)
//   polygon C X,Y X,Y X,Y ...     filled polygon through the corner points
//   flood X Y C                   4-connected fill of the colour found at (X, Y)
//   tile X Y SIZE FACE LIGHT DARK square tile with light top and left edges, dark bottom and right
//   track X Y SIZE SIDES WIDTH C  the track of a SIZE cell joining two sides along its middle
//                                 lines: lr, ud, + (both), or a bend lu, ld, ru, rd
//   letters H W STROKE RADIUS     the style of the block letters that follow
//   text X Y SPACING C WORDS...   block letters, SPACING pixels apart
//   letter X Y C L                one block letter
//   outline FROM C [OVER]         pixels touching (also diagonally) a pixel of colour FROM become
//                                 C, if they are of colour OVER (default: the transparent colour;
//                                 "any" for every colour but FROM)
//   shadow FROM DX DY C [OVER]    the pixel DX, DY away from each FROM pixel becomes C, if OVER
//   edge FROM SIDE C              FROM pixels whose neighbour on SIDE (top, bottom, left, right)
//                                 is not FROM become C
//   bands FROM Y1 C1 Y2 C2 ...    FROM pixels in rows Y1 and below become C1, from Y2 on C2, ...
//   replace FROM TO               every FROM pixel becomes TO
// Numbers are whole; coordinates may run off the image, drawing is clipped. The boxes of all the
// block letters of a description cover at most sixteen screens (1,024,000 pixels). A broken step
// throws FatalError naming sourceName and the line.
RenderedPicture RenderPictureDescription(const std::string& sourceName, std::string_view text);
