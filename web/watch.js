// Watching a stored session of the hall of fame: a page opened as ?watch=ID fetches the entry's
// recording (GET api/sessions/ID) and hands its bytes to the game, which reads them with its own
// script reader and plays them as pathloom --replay does, at the pace of a clock kept here:
// paused, or at 1x, 2x or 4x. The keyboard does not play, nothing is saved or sent, and "Back to
// the game" opens the page without ?watch. A page without ?watch gets none of this.
"use strict";

var Watch = (function () {
  const kRecordingWait = 10000;       // how long the recording may take to come (ms)
  const kLargest = 256 * 1024;        // the largest session the hall of fame takes
  const kBarHeight = 44;              // CSS pixels the bar takes at the page's bottom
  const kSpeeds = [1, 2, 4];
  const kId = /^[0-9a-f]{32}$/;

  // The page that watches the stored session with that id (32 hex digits), beside this page.
  function Address(id) {
    return `${location.pathname}?watch=${encodeURIComponent(id)}`;
  }

  const params = new URLSearchParams(location.search);

  // Opens the watch of the page's ?watch=, or null when the page plays. wake ends the game's
  // sleep, so that it sleeps again at the clock's new pace.
  function Open(wake) {
    if (!params.has("watch")) return null;
    const id = params.get("watch");

    const Element = (tag, id, text) => {
      const element = document.createElement(tag);
      if (id) element.id = id;
      if (text) element.textContent = text;
      return element;
    };
    const style = Element("style");
    style.textContent = `
      .watching #controls, .watching #show-controls { display: none !important; }
      #watch { position: absolute; left: 0; right: 0; bottom: 0; height: ${kBarHeight}px;
               box-sizing: border-box; display: flex; align-items: center; gap: 8px;
               padding: 0 8px; background: #000; border-top: 1px solid #333;
               color: #aaa; font: 13px sans-serif; }
      #watch-status { flex: 1; overflow: hidden; text-overflow: ellipsis; white-space: nowrap; }
      #watch button { border: 1px solid #888; border-radius: 4px; background: #111;
                      color: #ccc; font: 13px sans-serif; padding: 6px 10px; cursor: pointer; }
      #watch button:hover, #watch button:focus-visible { background: #333; color: #fff; }
      #watch button[aria-pressed="true"] { border-color: #eee; background: #444; color: #fff; }
      #watch button:disabled { opacity: 0.5; cursor: default; }`;
    const bar = Element("div", "watch");
    bar.setAttribute("role", "toolbar");
    bar.setAttribute("aria-label", "Watching a stored session");
    const status = Element("span", "watch-status", "Watching a session of the hall of fame");
    status.setAttribute("aria-live", "polite");
    const pause = Element("button", "watch-pause", "Pause");
    const speedButtons = kSpeeds.map((speed) => {
      const button = Element("button", `watch-${speed}x`, `${speed}x`);
      button.setAttribute("aria-label", `Speed ${speed}x`);
      return button;
    });
    const back = Element("button", "watch-back", "Back to the game");
    for (const button of [pause, ...speedButtons, back]) button.type = "button";
    bar.append(status, pause, ...speedButtons, back);

    // The clock the game is paced by: game seconds since the page opened, moving at the chosen
    // speed while the watch runs and the page is visible.
    let base = 0;
    let since = performance.now();
    let speed = 1;
    let paused = false;
    let hidden = document.hidden;
    const Running = () => !paused && !hidden;
    const Clock = () => base + (Running() ? (performance.now() - since) / 1000 * speed : 0);

    // The buttons as the pace is: Pause or Play, and the speed chosen.
    function ShowPace() {
      pause.textContent = paused ? "Play" : "Pause";
      pause.setAttribute("aria-pressed", String(paused));
      speedButtons.forEach((button, i) => {
        button.setAttribute("aria-pressed", String(kSpeeds[i] === speed));
      });
    }

    // Changes the pace from now on; the game's sleep ends and starts again at the new pace.
    function Pace(change) {
      base = Clock();
      since = performance.now();
      change();
      ShowPace();
      wake();
    }

    pause.addEventListener("click", () => Pace(() => { paused = !paused; }));
    speedButtons.forEach((button, i) => {
      button.addEventListener("click", () => Pace(() => { speed = kSpeeds[i]; }));
    });
    back.addEventListener("click", () => location.assign(location.pathname));
    document.addEventListener("visibilitychange", () => Pace(() => { hidden = document.hidden; }));
    // Space pauses and plays, 1, 2 and 4 choose the speed: the game takes no key.
    window.addEventListener("keydown", (event) => {
      if (event.ctrlKey || event.altKey || event.metaKey || event.target.tagName === "BUTTON") {
        return;
      }
      const chosen = kSpeeds.indexOf(Number(event.key));
      if (event.key === " ") Pace(() => { paused = !paused; });
      else if (chosen >= 0) Pace(() => { speed = kSpeeds[chosen]; });
      else return;
      event.preventDefault();
    });

    // The page's scripts run once it is parsed: the bar is there before anything is drawn.
    document.documentElement.classList.add("watching");
    document.head.append(style);
    document.body.append(bar);
    ShowPace();

    let bytes = null;
    const Say = (text) => { status.textContent = text; };
    // A recording that cannot be watched: why, in place of the screen.
    let refused = false;
    const Refuse = (text) => {
      refused = true;
      Say("This session cannot be watched.");
      PathloomLoader.showFailure(`PATHLOOM cannot play this recording: ${text}`);
    };

    // The recording's bytes, or null when there is none to watch (the page says why).
    async function Fetch() {
      if (!kId.test(id)) {
        Refuse("the address names no stored session (?watch= takes the 32 hex digits of an " +
          "entry of the hall of fame).");
        return null;
      }
      let response;
      try {
        response = await fetch(`api/sessions/${id}`,
          { cache: "no-store", signal: AbortSignal.timeout(kRecordingWait) });
      } catch {
        Refuse("the hall of fame cannot be reached. Check the connection and reload the page.");
        return null;
      }
      const type = response.headers.get("Content-Type") ?? "";
      if (response.status === 404) {
        Refuse("no stored entry of the hall of fame has that id (it may have been removed).");
      } else if (!response.ok) {
        Refuse(`the hall of fame did not give it (status ${response.status}).`);
      } else if (!/^text\/plain(;|$)/.test(type)) {
        Refuse(`the server sent ${JSON.stringify(type)}, not a recording (text/plain).`);
      } else {
        const body = new Uint8Array(await response.arrayBuffer());
        if (body.length <= kLargest) return body;
        Refuse(`it is larger than the ${kLargest / 1024} KB a session may be.`);
      }
      return null;
    }
    const recording = Fetch().then((body) => { bytes = body; return body; });

    // A test asks with ?shots=S for the game's screens every S seconds of game time.
    const shotStep = Number(params.get("shots"));
    const captures = [];
    const captureCanvas = document.createElement("canvas");

    return {
      Clock,
      // The real milliseconds a sleep of that much game time takes; null while the clock stands.
      RealWait: (milliseconds) => Running() ? Math.max(0, milliseconds) / speed : null,
      // The strip, in CSS pixels, the bar takes at the page's bottom.
      BarHeight: () => kBarHeight,
      Recording: () => recording,
      Bytes: () => bytes,
      Refuse: (text) => Refuse(text),
      // The game has ended: at the recording's end (status 0), or on a fault the page shows.
      Ended(code) {
        if (code === 0 && !refused) Say("The session has ended.");
        pause.disabled = true;
        speedButtons.forEach((button) => { button.disabled = true; });
      },
      ShotStep: () => Number.isFinite(shotStep) && shotStep > 0 ? shotStep : 0,
      // A test's screen: the game's pixels at a game time (name: its microseconds), as a PNG.
      Capture(name, pixels) {
        captureCanvas.width = 320;
        captureCanvas.height = 200;
        captureCanvas.getContext("2d").putImageData(
          new ImageData(new Uint8ClampedArray(pixels.buffer), 320, 200), 0, 0);
        captures.push({ name, png: captureCanvas.toDataURL("image/png") });
      },
      captures,
    };
  }

  return { Open, Address };
})();
