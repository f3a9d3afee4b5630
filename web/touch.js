// The page's touch controls: on-screen keys, the device keyboard for typed text, whether they
// show, and their place as the page's layout gives it.
"use strict";

var PathloomTouch = (function () {
  const keys = PathloomKeys;
  const shown = document.getElementById("screen");
  const controls = document.getElementById("controls");
  const pad = document.getElementById("pad");
  const actions = document.getElementById("actions");
  const typing = document.getElementById("typing");
  const toggle = document.getElementById("show-controls");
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
      keys.QueueKey(KeyText(held.button));
      Repeat(kRepeatEveryMs);
    }, delay);
  }

  function Press(button, pointerId) {
    Release();
    keys.QueueKey(KeyText(button));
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
      if (event.detail === 0) keys.QueueKey(KeyText(button));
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

  const Printable = (text) => Array.from(text).filter(keys.IsPrintable).join("");

  function FollowField() {
    const now = Printable(typing.value);
    let same = 0;
    while (same < now.length && same < fieldText.length && now[same] === fieldText[same]) ++same;
    for (let i = same; i < fieldText.length; ++i) keys.QueueKey("Backspace");
    for (const character of now.slice(same)) keys.QueueKey(character);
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

  // The game has left its text field (the name taken, or given up): the device keyboard goes.
  keys.OnFieldEnded(() => {
    if (document.activeElement === typing) shown.focus();
  });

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

  // Told when the player's choice or the first touch changes whether the controls show: asked
  // when it came from the player's click on the page's button.
  let changed = () => {};

  toggle.addEventListener("click", () => {
    choice = Wanted() ? "hidden" : "shown";
    try {
      window.localStorage.setItem(kChoiceKey, choice);
    } catch {
      // Kept for this page only.
    }
    changed(true);
    if (document.activeElement !== typing) shown.focus();
  });
  // Whether the controls were wanted when the page was last laid out (null before), and the
  // listener told when the first touch or a new pointer changes that (on a touch screen they
  // are wanted from the start, and a touch changes nothing).
  let placed = null;
  const Follow = () => {
    if (placed !== null && Wanted() !== placed) changed(false);
  };
  window.addEventListener("touchstart", () => {
    touched = true;
    Follow();
  }, { capture: true, passive: true });
  coarse.addEventListener("change", Follow);

  // Shows the controls where the page's layout puts them, or hides them when it has none.
  function Place({ key, pad: padBox, actions: actionsBox }) {
    const wanted = padBox !== undefined;
    placed = Wanted();
    controls.hidden = !wanted;
    toggle.setAttribute("aria-pressed", String(wanted));
    if (!wanted) {
      Release();
      if (document.activeElement === typing) shown.focus();
      return;
    }
    controls.style.setProperty("--key", key + "px");
    controls.style.setProperty("--gap", PathloomLayout.kGap + "px");
    controls.style.setProperty("--columns", String(actionsBox.columns));
    for (const [element, box] of [[pad, padBox], [actions, actionsBox]]) {
      element.style.left = box.x + "px";
      element.style.top = box.y + "px";
    }
  }

  return {
    Wanted, Place,
    // Calls listener(asked) whenever whether the controls are wanted may have changed; asked:
    // the player's click on the page's button changed it.
    OnChange(listener) { changed = listener; },
  };
})();
