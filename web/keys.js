// The game's keys: the keyboard's keys as the game's key texts, and the queue the game takes
// them from, whoever sends them (the keyboard, the touch controls).
"use strict";

var PathloomKeys = (function () {
  // The game's key texts: printable characters as themselves (from KeyboardEvent.key, so the
  // layout and AltGr are honoured), and the keys below by the game's names for them. What those
  // send (ENTER 13, the arrows the byte 0 and a scan code, ...) the game itself tells the page
  // when it starts (learnKeys), from its one table of keys. Function keys and Ctrl, Alt and Meta
  // combinations are the browser's (F5 reloads, Ctrl+W closes, Alt+Left goes back).
  const kNamedKeys = {
    Enter: "ENTER", Escape: "ESC", Backspace: "BACKSPACE", Tab: "TAB", ArrowUp: "UP",
    ArrowDown: "DOWN", ArrowLeft: "LEFT", ArrowRight: "RIGHT", Home: "HOME", End: "END",
    PageUp: "PGUP", PageDown: "PGDN", Insert: "INSERT", Delete: "DELETE",
  };

  // The game's named keys and what each sends, and the names by what they send.
  let keyTexts = {};
  let keyNames = {};

  // Takes the game's table of named keys and what each sends.
  function LearnKeys(table) {
    keyTexts = table;
    keyNames = Object.fromEntries(Object.entries(table).map(([name, text]) => [text, name]));
  }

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
    return Object.hasOwn(kNamedKeys, event.key) ? event.key : null;
  }

  const keys = [];
  // The keys the game took, with the game time of each, when a test's clock runs.
  const keyLog = PathloomClock.isTest ? [] : null;
  // Told when the game takes an ENTER or an ESC, the keys that end every text field.
  const kFieldEnds = new Set(["ENTER", "ESC"]);
  const fieldEnded = [];

  window.addEventListener("keydown", (event) => {
    if (PathloomScreen.inTextMode()) return;
    if (event.key === "Enter" && event.altKey && !event.ctrlKey) {
      event.preventDefault();
      if (!event.repeat) PathloomFullscreen.Toggle();
      return;
    }
    // While watching, the keyboard does not play (web/watch.js takes its own keys).
    if (PathloomClock.watch !== null) return;
    const text = KeyText(event);
    if (text === null) return;
    event.preventDefault();
    QueueKey(text);
  });

  // One key for the game, from the keyboard, the on-screen controls or a gamepad alike: a
  // printable character, or a key's KeyboardEvent.key ("ArrowUp"); queued (what it sends is
  // looked up as the game takes it), and a wait for a key ends.
  function QueueKey(text) {
    if (PathloomScreen.inTextMode() || PathloomClock.watch !== null) return;
    keys.push(text);
    PathloomClock.Wake({ byKey: true });
  }

  // The next key for the game, or null when none waits.
  function TakeKey() {
    if (keys.length === 0) return null;
    const queued = keys.shift();
    const key = Object.hasOwn(kNamedKeys, queued) ? keyTexts[kNamedKeys[queued]] : queued;
    if (keyLog !== null) keyLog.push([PathloomClock.Time(), key, keyNames[key]]);
    if (kFieldEnds.has(keyNames[key])) {
      for (const listener of fieldEnded) listener();
    }
    return key;
  }

  return {
    IsPrintable, QueueKey, TakeKey, LearnKeys, keyLog,
    // Calls listener whenever the game takes a key that ends a text field.
    OnFieldEnded(listener) { fieldEnded.push(listener); },
  };
})();
