// The game's 4:3 area in an output of the page, worked out as the window's scaler does it
// (AreaForOutput in src/platform/backends/window_scaler.cpp; tests/shown_areas.txt holds both
// to one table).
"use strict";

var PathloomArea = (function () {
  const kFrameWidth = 320;
  const kFrameHeight = 200;

  // Whole-number division as C++ does it: the quotient truncated toward zero.
  const Divide = (dividend, divisor) => Math.trunc(dividend / divisor);

  // Where the 320x200 frame goes in an output of whole pixels: the largest 4:3 area, centred,
  // and the largest whole factors across and down by which the frame is enlarged with sharp
  // pixels before it is filtered to that area.
  function AreaForOutput(outputWidth, outputHeight) {
    let width = Math.max(0, outputWidth);
    let height = Math.max(0, outputHeight);
    if (width * 3 > height * 4) {
      width = Divide(height * 4, 3);
    } else {
      height = Divide(width * 3, 4);
    }
    return {
      x: Divide(outputWidth - width, 2),
      y: Divide(outputHeight - height, 2),
      width,
      height,
      columnFactor: Math.max(1, Divide(width, kFrameWidth)),
      rowFactor: Math.max(1, Divide(height, kFrameHeight)),
    };
  }

  return { AreaForOutput, kFrameWidth, kFrameHeight };
})();
