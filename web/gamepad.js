// The page's gamepads, through the Gamepad API: each pad's buttons and directions become the
// game's keys, queued as the keyboard's are (PathloomKeys.QueueKey), so that recordings and
// replays are as with keys. The same mapping as the window's: the D-pad and the left stick are
// the arrows, which repeat while held (after half a second, then 25 times a second, as the
// touch controls' arrows do); A (south) and Start are ENTER, B (east) and Back ESC, X (west)
// SPACE, Y (north) the letter x. Pads connected or disconnected while the game runs are taken
// up or let go; while one is connected the pads are read at every animation frame.
"use strict";

(function () {
  const keys = PathloomKeys;

  // The buttons by their index in the standard layout, as the keyboard's keys they are.
  const kButtons = new Map([[0, "Enter"], [1, "Escape"], [2, " "], [3, "x"], [8, "Escape"],
    [9, "Enter"]]);
  const kDPad = new Map([[12, "ArrowUp"], [13, "ArrowDown"], [14, "ArrowLeft"],
    [15, "ArrowRight"]]);
  const kRepeatDelayMs = 500;
  const kRepeatEveryMs = 40;
  // How far the stick goes before it gives its arrow, and how near the middle it comes back
  // before it lets go of it, so that a stick held near the line does not chatter.
  const kStickPress = 0.5;
  const kStickRelease = 0.25;

  // Each connected pad's buttons pressed at the last look and its stick's arrow, by its index.
  const pads = new Map();
  // The arrow held (a new press takes over, as on a keyboard): its pad, where it comes from (a
  // D-pad button's index, or "stick"), the key and when it repeats next.
  let held = null;
  let reading = false;

  function Press(pad, from, key, now) {
    keys.QueueKey(key);
    held = { pad, from, key, next: now + kRepeatDelayMs };
  }

  function Release(pad, from) {
    if (held !== null && held.pad === pad && held.from === from) held = null;
  }

  // The arrow the stick points at, its longer axis past reach; null for none.
  function StickArrow(x, y, reach) {
    if (Math.abs(x) < reach && Math.abs(y) < reach) return null;
    if (Math.abs(x) > Math.abs(y)) return x < 0 ? "ArrowLeft" : "ArrowRight";
    return y < 0 ? "ArrowUp" : "ArrowDown";
  }

  function ReadPad(pad, seen, now) {
    pad.buttons.forEach((button, index) => {
      const was = seen.pressed.has(index);
      if (button.pressed === was) return;
      if (button.pressed) {
        seen.pressed.add(index);
        if (kDPad.has(index)) Press(pad.index, index, kDPad.get(index), now);
        if (kButtons.has(index)) keys.QueueKey(kButtons.get(index));
      } else {
        seen.pressed.delete(index);
        Release(pad.index, index);
      }
    });
    const [x = 0, y = 0] = pad.axes;
    let arrow = StickArrow(x, y, kStickPress);
    if (arrow === null && StickArrow(x, y, kStickRelease) === seen.stick) arrow = seen.stick;
    if (arrow === seen.stick) return;
    Release(pad.index, "stick");
    seen.stick = arrow;
    if (arrow !== null) Press(pad.index, "stick", arrow, now);
  }

  function Read(now) {
    for (const pad of navigator.getGamepads()) {
      if (pad !== null && pads.has(pad.index)) ReadPad(pad, pads.get(pad.index), now);
    }
    while (held !== null && now >= held.next) {
      keys.QueueKey(held.key);
      held.next += kRepeatEveryMs;
    }
    reading = pads.size > 0;
    if (reading) requestAnimationFrame(Read);
  }

  window.addEventListener("gamepadconnected", (event) => {
    pads.set(event.gamepad.index, { pressed: new Set(), stick: null });
    if (!reading) {
      reading = true;
      requestAnimationFrame(Read);
    }
  });
  window.addEventListener("gamepaddisconnected", (event) => {
    pads.delete(event.gamepad.index);
    if (held !== null && held.pad === event.gamepad.index) held = null;
  });
})();
