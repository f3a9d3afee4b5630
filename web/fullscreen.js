// Fullscreen through the standard calls or Safari's prefixed ones, from the page's button or
// Alt+Enter. Where neither is there (Safari on the iPhone) or the page may not use it, the
// button is hidden and Alt+Enter does nothing; a refusal leaves the page as it is.
"use strict";

var PathloomFullscreen = (function () {
  const button = document.getElementById("fullscreen");
  const root = document.documentElement;
  const requestFullscreen = root.requestFullscreen ?? root.webkitRequestFullscreen;
  const exitFullscreen = document.exitFullscreen ?? document.webkitExitFullscreen;
  const allowed = typeof requestFullscreen === "function" &&
      typeof exitFullscreen === "function" &&
      (document.fullscreenEnabled ?? document.webkitFullscreenEnabled) === true;
  button.hidden = !allowed;

  // The element shown fullscreen, if any.
  const FullscreenElement = () => document.fullscreenElement ?? document.webkitFullscreenElement;

  // Into fullscreen or out of it.
  function Toggle() {
    if (!allowed) return;
    try {
      const asked = FullscreenElement() ? exitFullscreen.call(document) :
          requestFullscreen.call(root);
      if (asked instanceof Promise) asked.catch(() => {});
    } catch {
      // Refused at once: nothing changes.
    }
  }

  button.addEventListener("click", () => {
    Toggle();
    document.getElementById("screen").focus();
  });
  for (const name of ["fullscreenchange", "webkitfullscreenchange"]) {
    document.addEventListener(name, () => {
      button.textContent = FullscreenElement() ? "Leave fullscreen" : "Fullscreen";
    });
  }

  return { Toggle };
})();
