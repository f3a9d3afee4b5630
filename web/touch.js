// The page's touch controls: on-screen keys, the device keyboard for typed text, their layout.
"use strict";

(function () {
  const game = Module.pathloom;
  const shown = document.getElementById("screen");
  const controls = document.getElementById("controls");
  const pad = document.getElementById("pad");
  const actions = document.getElementById("actions");
  const typing = document.getElementById("typing");
  const toggle = document.getElementById("show-controls");
  const corner = document.getElementById("corner");
  const keyboardButton = controls.querySelector('[aria-label="Keyboard"]');

  // Each control is a keyboard's key (data-key holds its KeyboardEvent.key) and sends the game
  // what that key sends.
  const KeyText = (button) => button.dataset.key;
  // Held, these repeat as a keyboard's keys do: after a first pause, then steadily.
  const kRepeats = new Set(["ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Backspace"]);
  const kRepeatDelayMs = 500;
  const kRepeatEveryMs = 40;

  // The one control held down (a new press takes over, as on a keyboard) and its timer.
  let held = null;

  function Release() {
    if (held === null) return;
    clearTimeout(held.timer);
    held.button.classList.remove("held");
    held = null;
  }

  function Repeat(delay) {
    held.timer = setTimeout(() => {
      game.queueKey(KeyText(held.button));
      Repeat(kRepeatEveryMs);
    }, delay);
  }

  function Press(button, pointerId) {
    Release();
    game.queueKey(KeyText(button));
    button.classList.add("held");
    held = { button, pointerId, timer: null };
    if (kRepeats.has(button.dataset.key)) Repeat(kRepeatDelayMs);
  }

  for (const button of controls.querySelectorAll("button")) {
    if (button === keyboardButton) {
      // A click, so that the device keyboard comes up in the gesture that asked for it.
      button.addEventListener("click", ToggleTyping);
      continue;
    }
    button.addEventListener("pointerdown", (event) => {
      if (event.button !== 0) return;
      button.setPointerCapture(event.pointerId);
      Press(button, event.pointerId);
    });
    for (const name of ["pointerup", "pointercancel", "lostpointercapture"]) {
      button.addEventListener(name, (event) => {
        if (held !== null && held.pointerId === event.pointerId) Release();
      });
    }
    // A click with no pointer behind it (a screen reader's) sends the key once.
    button.addEventListener("click", (event) => {
      if (event.detail === 0) game.queueKey(KeyText(button));
    });
  }
  // The controls never take the focus (the device keyboard stays up while they are used), and
  // a long press opens no menu.
  controls.addEventListener("mousedown", (event) => event.preventDefault());
  controls.addEventListener("contextmenu", (event) => event.preventDefault());

  // The device's keyboard types into a hidden text field; what the field gains becomes the
  // game's printable keys and what it loses Backspaces, also while a word is still being
  // composed, so the game shows what the player sees typed. Keys the page's keyboard handler
  // takes (a hardware keyboard, Enter, Backspace) never reach the field.
  let fieldText = "";
  let composing = false;

  const Printable = (text) => Array.from(text).filter(game.isPrintable).join("");

  function FollowField() {
    const now = Printable(typing.value);
    let same = 0;
    while (same < now.length && same < fieldText.length && now[same] === fieldText[same]) ++same;
    for (let i = same; i < fieldText.length; ++i) game.queueKey("Backspace");
    for (const character of now.slice(same)) game.queueKey(character);
    fieldText = now;
    if (!composing) {
      typing.value = "";
      fieldText = "";
    }
  }

  typing.addEventListener("compositionstart", () => { composing = true; });
  typing.addEventListener("compositionend", () => {
    composing = false;
    FollowField();
  });
  typing.addEventListener("input", FollowField);
  typing.addEventListener("focus", () => keyboardButton.setAttribute("aria-pressed", "true"));
  typing.addEventListener("blur", () => {
    keyboardButton.setAttribute("aria-pressed", "false");
    typing.value = "";
    fieldText = "";
    composing = false;
  });

  function ToggleTyping() {
    if (document.activeElement === typing) {
      shown.focus();
    } else {
      typing.focus({ preventScroll: true });
    }
  }

  // Shown on a touch screen (a coarse pointer, or from the first touch on), hidden on a desktop,
  // unless the player chose otherwise with the page's button; the choice is kept in the page's
  // local storage where it can be.
  const kChoiceKey = "pathloom.controls";
  const coarse = window.matchMedia("(pointer: coarse)");
  let touched = false;
  let choice = null;
  try {
    choice = window.localStorage.getItem(kChoiceKey);
  } catch {
    // No storage: the choice lasts as long as the page.
  }

  function Wanted() {
    if (choice === "shown" || choice === "hidden") return choice === "shown";
    return touched || coarse.matches;
  }

  toggle.addEventListener("click", () => {
    choice = Wanted() ? "hidden" : "shown";
    try {
      window.localStorage.setItem(kChoiceKey, choice);
    } catch {
      // Kept for this page only.
    }
    Arrange();
    if (document.activeElement !== typing) shown.focus();
  });
  window.addEventListener("touchstart", () => {
    if (touched) return;
    touched = true;
    Arrange();
  }, { capture: true, passive: true });
  coarse.addEventListener("change", Arrange);

  // The controls go where the page leaves room beside the game's 4:3 area: below it in a page
  // taller than wide (the game then at the top), on either side in a wider one, the arrows on
  // the left and the other keys on the right. Where that room is too small they reach over the
  // game's edge, and let the game show through.
  const kGap = 8;
  const kMargin = 12;
  const kSmallest = 44;
  const kLargest = 72;

  const Clamp = (value, low, high) => Math.max(low, Math.min(high, value));
  const Span = (keys, key) => keys * key + (keys - 1) * kGap;

  function Arrange() {
    const wanted = Wanted();
    // The part of the page the game and these controls share (all but the hall of fame's
    // panel, where the page shows one), read before anything here changes the page's style,
    // which would make the browser lay the page out once more to answer.
    const { width, height, right, bottom } = game.room(wanted);
    controls.hidden = !wanted;
    toggle.setAttribute("aria-pressed", String(wanted));
    corner.classList.remove("row");
    corner.style.top = "";
    // The page's buttons keep to that part's top right corner, clear of the panel.
    corner.style.marginRight = right + "px";
    if (!wanted) {
      Release();
      if (document.activeElement === typing) shown.focus();
      game.placeAreaAtTop(false);
      return;
    }
    const gameHeight = Math.min(height, width * 3 / 4);
    const gameWidth = gameHeight * 4 / 3;
    const roomBelow = height - gameHeight;
    const roomBeside = (width - gameWidth) / 2;
    const below = roomBelow >= roomBeside;
    // The largest keys that fit the room and the page's width or height, within sensible
    // sizes; over the game, keys of a size to the page.
    const room = below ? roomBelow : roomBeside;
    const fitted = below ?
        Math.min((width - 2 * kMargin - 6 * kGap) / 6, (room - 2 * kMargin - 2 * kGap) / 3) :
        Math.min((room - 2 * kMargin - 2 * kGap) / 3, (height - 2 * kMargin - 2 * kGap) / 3);
    const key = Clamp(Math.floor(fitted >= kSmallest ? fitted : Math.min(width, height) / 14),
        kSmallest, kLargest);
    const columns = below ? 3 : 2;
    controls.style.right = right + "px";
    controls.style.bottom = bottom + "px";
    controls.style.setProperty("--key", key + "px");
    controls.style.setProperty("--gap", kGap + "px");
    controls.style.setProperty("--columns", String(columns));
    const padSize = Span(3, key);
    const actionsHeight = Span(6 / columns, key);
    // Held to the page's bottom corners, so that nothing reaches past its edges while the page
    // is being resized (a phone turned), which would make the browser zoom out.
    const padTop = height - kMargin - padSize;
    pad.style.left = kMargin + "px";
    pad.style.bottom = kMargin + "px";
    actions.style.right = kMargin + "px";
    actions.style.bottom = kMargin + (padSize - actionsHeight) / 2 + "px";
    const over = below ? padTop < gameHeight : padSize + kMargin > roomBeside;
    controls.classList.toggle("over", over);
    // The page's buttons: in a row under the game where the controls are below it, else in the
    // top right corner.
    if (below && !over) {
      corner.classList.add("row");
      corner.style.top = gameHeight + kGap + "px";
    }
    game.placeAreaAtTop(below);
  }

  window.addEventListener("resize", Arrange);
  Arrange();
  // Placed, the page's buttons show (unseen before, so that they never visibly move).
  corner.classList.add("placed");
})();
