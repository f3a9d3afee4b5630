// Sharing a day's win once the hall of fame has given it its place: one line such as
// "PATHLOOM 2027-01-03: 150 points, 2nd of 37" and the link that watches it, through the
// browser's share sheet (the Web Share API) where it has one, else copied to the clipboard.
"use strict";

var Share = (function () {
  const kCopiedShown = 4000;  // how long "copied" shows (ms)

  // 1st, 2nd, 3rd, 4th, ..., 11th, 12th, 13th, ..., 21st, 22nd, ...
  function Ordinal(place) {
    const tens = place % 100;
    const suffix = tens >= 11 && tens <= 13 ? "th" : ["th", "st", "nd", "rd"][place % 10] ?? "th";
    return `${place}${suffix}`;
  }

  // The line that tells a win: its deal, score, place and the entries of the day.
  function Line(deal, { score, place }, count) {
    const of = Number.isInteger(count) && count >= place ? ` of ${count}` : "";
    return `PATHLOOM ${deal}: ${score} points, ${Ordinal(place)}${of}`;
  }

  const style = document.createElement("style");
  style.textContent = `
    #share { margin-top: 10px; width: 100%; border: 1px solid #888; background: #222;
             color: #ddd; font: 13px sans-serif; padding: 6px; cursor: pointer; }
    #share:hover, #share:focus-visible { background: #333; }
    #share-note { margin: 6px 0 0; font-size: 12px; color: #ddd; overflow-wrap: anywhere; }`;
  const button = document.createElement("button");
  button.id = "share";
  button.type = "button";
  button.textContent = "Share";
  button.hidden = true;
  const note = document.createElement("p");
  note.id = "share-note";
  note.setAttribute("aria-live", "polite");
  note.hidden = true;
  let shared = null;  // { text, url } of the win offered
  let noteTimer = null;

  function Say(text, stay = false) {
    clearTimeout(noteTimer);
    note.textContent = text;
    note.hidden = false;
    if (!stay) noteTimer = setTimeout(() => { note.hidden = true; }, kCopiedShown);
  }

  // Through the share sheet where the browser has one (a cancelled sheet is left at that), else
  // to the clipboard with a visible "copied"; where neither works, the text to copy by hand.
  async function Send() {
    const { text, url } = shared;
    if (typeof navigator.share === "function") {
      try {
        await navigator.share({ title: "PATHLOOM", text, url });
        return;
      } catch (error) {
        if (error?.name === "AbortError") return;
        // Refused (no user gesture, a blocked share): the clipboard instead.
      }
    }
    try {
      await navigator.clipboard.writeText(`${text}\n${url}`);
      Say("copied");
    } catch {
      Say(`Copy this: ${text} ${url}`, true);
    }
  }

  button.addEventListener("click", () => {
    Send();
    // The keyboard goes back to the game.
    document.getElementById("screen")?.focus();
  });

  return {
    // Offers the win that took that entry ({ place, score, session }) in the deal's table of
    // count entries, in container (the hall of fame's panel), below what it holds.
    Offer(container, deal, entry, count) {
      if (!/^[0-9a-f]{32}$/.test(entry.session ?? "")) return;
      shared = {
        text: Line(deal, entry, count),
        url: new URL(Watch.Address(entry.session), location.href).href,
      };
      document.head.append(style);
      container.append(button, note);
      button.hidden = false;
      note.hidden = true;
    },

    // Takes the offer back (a new win waits to be sent).
    Withdraw() {
      button.hidden = true;
      note.hidden = true;
    },

    // What a share gives now: { text, url }, or null.
    Shared: () => shared,
  };
})();
