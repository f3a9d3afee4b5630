// The page's side of the browser version: what the game calls (Module.pathloom), the page laid
// out as a whole, and the game's failures. The parts are scripts of their own: clock.js, keys.js,
// screen.js, fullscreen.js, touch.js, hall_of_fame.js, with layout.js and area.js.
"use strict";

var Module = (function () {
  const screen = PathloomScreen;
  const corner = document.getElementById("corner");
  const statusLine = document.getElementById("status");
  // The page's buttons are of the size, and as far apart, as the layout counts with.
  corner.style.setProperty("--button-width", PathloomLayout.kButtonWidth + "px");
  corner.style.setProperty("--button-height", PathloomLayout.kButtonHeight + "px");
  corner.style.setProperty("--gap", PathloomLayout.kGap + "px");

  // The hall of fame of the page's server (web/hall_of_fame.js), when it keeps one. Its deal of
  // the day starts the game at the deal's clock, held still like a test's until the game first
  // sleeps, so that the recorded session replays from that very clock. A test's clock goes
  // without it.
  const watch = PathloomClock.watch;
  const hallOfFame = PathloomClock.isTest || watch !== null ? null : HallOfFame.Open();

  // Whether the game plays the deal of the day, whose clock then starts the page's.
  async function AwaitDeal(sessionFile) {
    if (hallOfFame === null) return false;
    const Read = () => Module.FS.readFile(sessionFile, { encoding: "utf8" });
    const clock = await hallOfFame.Deal(Read);
    if (clock === null) return false;
    PathloomClock.StartAt(clock);
    return true;
  }

  // Whether the page keeps a hall of fame, once known: until then nothing is laid out, so that
  // its panel's room is there from the controls' first paint.
  let keepsHallOfFame = null;

  // The whole page's layout for its size and what shows: the game's room, the touch controls,
  // the page's buttons and the hall of fame's panel, none over another.
  function Arranged() {
    const buttons = corner.querySelectorAll("button:not([hidden])").length;
    const status = statusLine.hidden ? 0 : statusLine.offsetHeight;
    // A watch keeps its bar at the page's bottom, and shows no touch controls.
    return PathloomLayout.Arrange({
      width: window.innerWidth, height: window.innerHeight - (watch?.BarHeight() ?? 0),
      touch: watch === null && PathloomTouch.Wanted(),
      corner: { buttons, status }, hallOfFame: keepsHallOfFame,
      panelWanted: hallOfFame?.Wanted() ?? null,
    });
  }

  // The last layout (null before the first).
  let shown = null;
  // Where a layout places what can move under the player's eyes: the game, the page's buttons
  // (the corner's place and rows: its height grows and shrinks with the status line at its
  // bottom, which moves no button), the touch keys and the panel.
  const PlacesOf = ({ game, corner: { x, y, across }, pad, actions, panel }) =>
    ({ game, buttons: { x, y, across }, pad, actions, panel });
  // Whether laying the page out as next would move something shown now. What did not show (the
  // touch keys before a first touch, a panel not yet there) has no place to leave.
  function Moves(next) {
    if (shown === null) return false;
    const [before, after] = [PlacesOf(shown), PlacesOf(next)];
    return Object.keys(before).some((part) => before[part] != null &&
      JSON.stringify(before[part]) !== JSON.stringify(after[part]));
  }

  // Lays the whole page out as Arranged says.
  function LayOut() {
    if (keepsHallOfFame === null) return;
    const layout = Arranged();
    shown = layout;
    const { x, y, across } = layout.corner;
    corner.style.left = x + "px";
    corner.style.top = y + "px";
    corner.style.setProperty("--across", String(across));
    PathloomTouch.Place(layout);
    if (keepsHallOfFame) hallOfFame.Place(layout.panel);
    screen.PlaceIn(layout.game);
    // Placed, the page's buttons and its status line show (unseen before, so that they never
    // visibly move nor lie over the game for a moment).
    corner.classList.add("placed");
    statusLine.classList.add("placed");
  }

  // How long the page takes to fade out, and back in, around a layout no click asked for.
  const kFadeMs = 150;
  let fading = false;

  // Resolves once the browser has painted what the page shows now, or after a moment where it
  // paints nothing (a tab in the background).
  const Painted = () => new Promise((resolve) => {
    setTimeout(resolve, 100);
    requestAnimationFrame(() => requestAnimationFrame(resolve));
  });

  // Lays the page out again for a change no click of the player's asked for (the first touch of
  // a page opened without the touch controls, a new pointer, the status line coming or going):
  // the page fades out, is laid out while unseen, and fades back in with everything in its
  // place, so that nothing shown jumps to a new place under the player's eyes (the browser sees
  // no layout shift: nothing visible moved). A click's change is the one the player asked for,
  // made at once. A change made while the page fades is laid out by that fade's own layout,
  // which reads the page as it is then (nothing waits between that layout and the fade's end).
  async function LayOutUnseen() {
    if (fading) return;
    // Nothing shown yet, or nothing shown moves (what comes has room left free): at once.
    if (keepsHallOfFame === null || !Moves(Arranged())) {
      LayOut();
      return;
    }
    fading = true;
    const body = document.body;
    const out = body.animate([{ opacity: 1 }, { opacity: 0 }],
      { duration: kFadeMs, fill: "forwards" });
    await Promise.race([out.finished, new Promise((resolve) => setTimeout(resolve, 2 * kFadeMs))]);
    await Painted();
    LayOut();
    body.animate([{ opacity: 0 }, { opacity: 1 }], { duration: kFadeMs });
    out.cancel();
    fading = false;
  }

  PathloomTouch.OnChange((asked) => (asked ? LayOut() : LayOutUnseen()));
  hallOfFame?.OnChange(LayOut);
  window.addEventListener("resize", LayOut);
  // The page is laid out once its scripts have run and it knows whether it keeps a hall of
  // fame; then the canvas takes the keyboard.
  document.addEventListener("DOMContentLoaded", async () => {
    keepsHallOfFame = hallOfFame === null ? false : await hallOfFame.Known();
    LayOut();
    document.getElementById("screen").focus();
  });

  // What the game tells the player beside its picture (a top ten that could not be kept): the
  // status line under the page's buttons, which the layout makes room for, and the page's
  // title, until the game takes it away. The game, not the player, changes it, so the page is
  // laid out unseen when the line's room moves anything; a new line stays unseen until laid
  // out, so that it never lies over the game before its room is made.
  function ShowStatus(text) {
    statusLine.classList.remove("placed");
    statusLine.textContent = text;
    statusLine.hidden = text === "";
    document.title = text === "" ? "PATHLOOM" : "PATHLOOM - " + text;
    LayOutUnseen();
  }

  // Messages on standard error are shown when the game stops with a failure, in the failure
  // display the loader keeps (web/loader.js).
  const errors = [];
  // Shows text in the failure display.
  const ShowFailure = (text) => PathloomLoader.showFailure(text);

  // The game's end, from the runtime's exit or from the game itself once it has slept.
  function Ended(status) {
    if (status !== 0) {
      ShowFailure("PATHLOOM stopped: " + (errors.join("\n") || "status " + status));
    }
    watch?.Ended(status);
  }

  return {
    pathloom: {
      clock: PathloomClock.Time, sleep: PathloomClock.Sleep, breathe: PathloomClock.Breathe,
      takeKey: PathloomKeys.TakeKey, learnKeys: PathloomKeys.LearnKeys, keyLog: PathloomKeys.keyLog,
      showFrame: screen.ShowFrame, leaveGraphics: screen.LeaveGraphics,
      frameCanvas: screen.frame, timing: screen.timing,
      awaitDeal: AwaitDeal, ended: Ended, showStatus: ShowStatus, watch,
      offerSession: (score, name) => hallOfFame.Offer(score, name),
    },
    print: screen.Print,
    printErr: (line) => {
      errors.push(line);
      console.error(line);
    },
    onExit: Ended,
    onAbort: (what) => ShowFailure("PATHLOOM stopped: " + what),
  };
})();
