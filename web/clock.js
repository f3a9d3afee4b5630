// The game's clock and its sleeps, in one of three ways chosen as the page opens: a test's clock
// (?clock=), which moves only while the game sleeps; a deal's clock, held at the deal's start
// until the game first sleeps; and the time of day. A hidden tab stops every one of them.
"use strict";

var PathloomClock = (function () {
  // A test names the start clock (seconds after midnight, as pathloom-headless --clock) and
  // then gets the game time at which each key reached the game. Its clock is then the headless
  // runner's: it moves only while the game sleeps, to the very time the game slept until (or as
  // far as the key that woke it came), never while the game computes or the page is hidden, so
  // that every seed drawn from it is the same however long the browser takes to compute. Without
  // it, nothing of this happens.
  const params = new URLSearchParams(location.search);
  // A page opened as ?watch=ID watches a stored session (web/watch.js) at the pace of the
  // watch's own clock, and plays, records and keeps nothing; a test's clock goes without it.
  const watch = Watch.Open(() => Wake());
  const asked = watch === null && params.has("clock") ? Number(params.get("clock")) : NaN;
  const isTest = Number.isFinite(asked);

  // Whether the page is hidden now, since when, and for how long in all before.
  let hiddenSince = document.hidden ? performance.now() : null;
  let hiddenTotal = 0;
  // The page's time now, or when it was hidden while it is.
  const Now = () => hiddenSince !== null ? hiddenSince : performance.now();

  // The page's own clock: the time of day at its first reading (or the deal's start clock),
  // then the time the page has been visible since it started to run.
  let dealStart = null;
  let startTimeOfDay = null;
  let startedAt = null;

  // Seconds after the local midnight.
  function LocalTimeOfDay() {
    const now = new Date();
    return now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds() +
        now.getMilliseconds() / 1000;
  }

  // The page's clock starts to run at now (a page time).
  function Run(now) {
    startedAt = now;
    hiddenTotal = 0;
  }

  // The page's own clock: the time of day at its start and the visible time since.
  function PageTime() {
    if (startTimeOfDay === null) {
      startTimeOfDay = dealStart ?? LocalTimeOfDay();
      // A deal's clock holds still until the game first sleeps.
      if (dealStart === null) Run(Now());
    }
    if (startedAt === null) return startTimeOfDay;
    return startTimeOfDay + (Now() - startedAt - hiddenTotal) / 1000;
  }

  // A test's clock: where it stands, and the sleep under way, if any.
  let testNow = asked;
  let sleeper = null;

  // A test's game time had a sleep ended now: as far as it has lasted, up to its end, and none
  // of it while the page is hidden (a change of visibility ends every sleep).
  function SleptTo({ wakeAt, since, startedHidden }) {
    if (startedHidden) return testNow;
    return Math.min(testNow + Math.max(0, Now() - since) / 1000, wakeAt);
  }

  // The game time now, in seconds after midnight.
  function Time() {
    if (watch !== null) return watch.Clock();
    if (!isTest) return PageTime();
    return sleeper === null ? testNow : SleptTo(sleeper);
  }

  // The game sleeps in a promise until the game time wakeAt, milliseconds from now; a key (when
  // wakeOnKey) or the tab being hidden or shown ends the sleep early.
  function Sleep(milliseconds, { wakeOnKey, wakeAt }) {
    if (!isTest && startedAt === null) Run(Now());
    // A watch's clock may run faster than real time, or stand (no timer then).
    const wait = watch !== null ? watch.RealWait(milliseconds) : Math.max(0, milliseconds);
    return new Promise((resolve) => {
      const timer = wait === null ? null : setTimeout(() => Wake({ timedOut: true }), wait);
      sleeper = { wakeOnKey, resolve, timer, wakeAt, since: performance.now(),
                  startedHidden: hiddenSince !== null };
    });
  }

  // Ends the sleep under way: for a key only when it waits for one; timedOut when its time came.
  function Wake({ byKey = false, timedOut = false } = {}) {
    if (sleeper === null || (byKey && !sleeper.wakeOnKey)) return;
    const { resolve, timer } = sleeper;
    if (isTest) testNow = timedOut && hiddenSince === null ? sleeper.wakeAt : SleptTo(sleeper);
    sleeper = null;
    clearTimeout(timer);
    resolve();
  }

  document.addEventListener("visibilitychange", () => {
    if (document.hidden) {
      if (hiddenSince === null) hiddenSince = performance.now();
    } else if (hiddenSince !== null) {
      hiddenTotal += performance.now() - hiddenSince;
      hiddenSince = null;
    }
    Wake();
  });

  // A moment for the page between long stretches of the game's work: resolves in a task of its
  // own, queued behind the page's waiting ones (input, drawing), so that no stretch holds the
  // page up. Not a sleep: a test's or a deal's clock stands still, and no key is taken.
  const breath = new MessageChannel();
  let breathTaken = null;
  breath.port1.onmessage = () => breathTaken();

  // Resolves in a task of its own, behind the page's waiting ones.
  function Breathe() {
    return new Promise((resolve) => {
      breathTaken = resolve;
      breath.port2.postMessage(null);
    });
  }

  return {
    isTest, Time, Sleep, Wake, Breathe, watch,
    // The deal of the day's start clock, for the page's clock before its first reading.
    StartAt(clock) { dealStart = clock; },
  };
})();
