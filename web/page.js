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

  // Where the last layout placed the game, the page's buttons and the panel ("" before the
  // first).
  let shownPlaces = "";
  const PlacesOf = ({ game, corner: buttons, panel }) => JSON.stringify([game, buttons, panel]);

  // Lays the whole page out as Arranged says.
  function LayOut() {
    if (keepsHallOfFame === null) return;
    const layout = Arranged();
    shownPlaces = PlacesOf(layout);
    const { x, y, across } = layout.corner;
    corner.style.left = x + "px";
    corner.style.top = y + "px";
    corner.style.setProperty("--across", String(across));
    PathloomTouch.Place(layout);
    if (keepsHallOfFame) hallOfFame.Place(layout.panel);
    screen.PlaceIn(layout.game);
    // Placed, the page's buttons show (unseen before, so that they never visibly move).
    corner.classList.add("placed");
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
  // a page opened without the touch controls, a new pointer): the page fades out, is laid out
  // while unseen, and fades back in with the controls in their place, so that nothing shown
  // jumps to a new place under the player's eyes (the browser sees no layout shift: nothing
  // visible moved). A click's change is the one the player asked for, made at once.
  async function LayOutUnseen() {
    if (fading) return;
    // Nothing shown yet, or nothing shown moves (the controls come in room left free): at once.
    if (keepsHallOfFame === null || PlacesOf(Arranged()) === shownPlaces) {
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
  // title, until the game takes it away.
  function ShowStatus(text) {
    statusLine.textContent = text;
    statusLine.hidden = text === "";
    document.title = text === "" ? "PATHLOOM" : "PATHLOOM - " + text;
    LayOut();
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
