// The game's screen on the page: its frames drawn on the canvas in the game's 4:3 room, and the
// text screen that takes the canvas's place for the farewell lines after EXIT GAME.
"use strict";

var PathloomScreen = (function () {
  const { kFrameWidth, kFrameHeight } = PathloomArea;
  const shown = document.getElementById("screen");
  const textScreen = document.getElementById("text");
  const message = document.getElementById("message");

  // The frame as the game drew it (320x200), its copy enlarged by a whole factor with sharp
  // pixels, and the canvas on the page, which filters that copy to the largest 4:3 area: each
  // game pixel 1.2 times taller than wide with even rows, as in the window.
  const frame = document.createElement("canvas");
  frame.width = kFrameWidth;
  frame.height = kFrameHeight;
  const frameContext = frame.getContext("2d", { willReadFrequently: true });
  const sharp = document.createElement("canvas");
  const sharpContext = sharp.getContext("2d");
  const shownContext = shown.getContext("2d", { alpha: false });
  const frameImage = new ImageData(kFrameWidth, kFrameHeight);

  const timing = { firstFrameAt: null, lastFrameAt: null, frames: 0 };
  let inTextMode = false;

  // The game's room on the page (CSS pixels, from the page's layout), null until it has one,
  // and the area the canvas and the text screen were last placed in, "" before their first
  // place: they are placed again only when it changes, so that a frame drawn costs the page no
  // new layout.
  let room = null;
  let placedIn = "";

  // The largest 4:3 area of the game's room, in device pixels.
  function ShownArea() {
    const ratio = window.devicePixelRatio || 1;
    const area = PathloomArea.AreaForOutput(Math.floor(room.width * ratio),
      Math.floor(room.height * ratio));
    const factor = Math.min(area.columnFactor, area.rowFactor);
    return { ...area, ratio, factor, x: Math.floor(room.x * ratio) + area.x,
      y: Math.floor(room.y * ratio) + area.y };
  }

  // Puts an element over the area (device pixels) in CSS pixels.
  function Place(element, area) {
    element.style.left = area.x / area.ratio + "px";
    element.style.top = area.y / area.ratio + "px";
    element.style.width = area.width / area.ratio + "px";
    element.style.height = area.height / area.ratio + "px";
  }

  // Places the canvas where its room says and draws the last frame on it.
  function DrawShown() {
    if (room === null) return;
    const area = ShownArea();
    const where = [area.x, area.y, area.width, area.height, area.ratio].join(" ");
    if (where !== placedIn) {
      placedIn = where;
      if (shown.width !== area.width || shown.height !== area.height) {
        shown.width = area.width;
        shown.height = area.height;
      }
      if (sharp.width !== kFrameWidth * area.factor) {
        sharp.width = kFrameWidth * area.factor;
        sharp.height = kFrameHeight * area.factor;
      }
      Place(shown, area);
      Place(textScreen, area);
      // Eighty columns of the text screen across the area (a monospace glyph is 0.6 em wide).
      textScreen.style.fontSize = area.width / area.ratio / 80 / 0.6 + "px";
    }
    // Until the game's first frame, the canvas shows nothing but the page's black.
    if (timing.firstFrameAt === null) return;
    sharpContext.imageSmoothingEnabled = false;
    sharpContext.drawImage(frame, 0, 0, sharp.width, sharp.height);
    shownContext.imageSmoothingEnabled = true;
    shownContext.drawImage(sharp, 0, 0, shown.width, shown.height);
  }

  // A frame of the game (320x200 RGBA bytes) onto the canvas.
  function ShowFrame(bytes) {
    frameImage.data.set(bytes);
    frameContext.putImageData(frameImage, 0, 0);
    const now = performance.now();
    if (timing.firstFrameAt === null) timing.firstFrameAt = now;
    DrawShown();
    timing.lastFrameAt = now;
    timing.frames += 1;
    message.hidden = true;
  }

  // The farewell lines after EXIT GAME come as standard output, on the text screen.
  function LeaveGraphics() {
    inTextMode = true;
    shown.hidden = true;
    textScreen.hidden = false;
    document.body.classList.add("left-graphics");
  }

  // A line of standard output: on the text screen once the game has left graphics.
  function Print(line) {
    if (inTextMode) {
      textScreen.textContent += line + "\n";
    } else {
      console.log(line);
    }
  }

  return {
    frame, timing, ShowFrame, LeaveGraphics, Print,
    inTextMode: () => inTextMode,
    // Places the game in its room (CSS pixels) as the page's layout gives it.
    PlaceIn(gameRoom) {
      room = gameRoom;
      DrawShown();
    },
  };
})();
