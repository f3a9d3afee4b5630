// The game's keys: the keyboard's keys as the game's key texts, and the queue the game takes
// them from, whoever sends them (the keyboard, the touch controls).
"use strict";

var PathloomKeys = (function () {
  // The game's key texts: printable characters as themselves (from KeyboardEvent.key, so the
  // layout and AltGr are honoured), ENTER 13, ESC 27, BACKSPACE 8, TAB 9, and the extended keys
  // as the byte 0 and the PC scan code. Function keys and Ctrl, Alt and Meta combinations are
  // the browser's (F5 reloads, Ctrl+W closes, Alt+Left goes back).
  const Extended = (code) => "\0" + String.fromCharCode(code);
  const kNamedKeys = {
    Enter: "\r", Escape: "\x1b", Backspace: "\b", Tab: "\t",
    ArrowUp: Extended(72), ArrowDown: Extended(80), ArrowLeft: Extended(75),
    ArrowRight: Extended(77), Home: Extended(71), End: Extended(79), PageUp: Extended(73),
    PageDown: Extended(81), Insert: Extended(82), Delete: Extended(83),
  };

  // On a Mac, Option types characters (Option+L is "@" on a German layout) and the browser's
  // shortcuts use Command instead.
  const kOptionTypes = /Mac|iPhone|iPad/.test(navigator.platform);

  // Whether a character is one the game takes as typed (codes 32 to 126).
  function IsPrintable(character) {
    const code = character.charCodeAt(0);
    return character.length === 1 && code >= 32 && code <= 126;
  }

  // The game's key text of a keyboard event, or null for a key the game leaves alone.
  function KeyText(event) {
    const altGraph = event.getModifierState("AltGraph");
    const printable = event.key.length === 1;
    const typedWithAlt = altGraph || (kOptionTypes && printable && !event.ctrlKey);
    if (event.metaKey || ((event.ctrlKey || event.altKey) && !typedWithAlt)) return null;
    if (printable) return IsPrintable(event.key) ? event.key : null;
    return Object.hasOwn(kNamedKeys, event.key) ? kNamedKeys[event.key] : null;
  }

  const keys = [];
  // The keys the game took, with the game time of each, when a test's clock runs.
  const keyLog = PathloomClock.isTest ? [] : null;
  // Told when the game takes an ENTER or an ESC, the keys that end every text field.
  const fieldEnded = [];

  window.addEventListener("keydown", (event) => {
    if (PathloomScreen.inTextMode()) return;
    if (event.key === "Enter" && event.altKey && !event.ctrlKey) {
      event.preventDefault();
      if (!event.repeat) PathloomFullscreen.Toggle();
      return;
    }
    const text = KeyText(event);
    if (text === null) return;
    event.preventDefault();
    QueueKey(text);
  });

  // One key text for the game, from the keyboard or the on-screen controls alike: queued, and
  // a wait for a key ends.
  function QueueKey(text) {
    if (PathloomScreen.inTextMode()) return;
    keys.push(text);
    PathloomClock.Wake({ byKey: true });
  }

  // The next key for the game, or null when none waits.
  function TakeKey() {
    if (keys.length === 0) return null;
    const key = keys.shift();
    if (keyLog !== null) keyLog.push([PathloomClock.Time(), key]);
    if (key === kNamedKeys.Enter || key === kNamedKeys.Escape) {
      for (const listener of fieldEnded) listener();
    }
    return key;
  }

  return {
    kNamedKeys, IsPrintable, QueueKey, TakeKey, keyLog,
    // Calls listener whenever the game takes a key that ends a text field.
    OnFieldEnded(listener) { fieldEnded.push(listener); },
  };
})();
