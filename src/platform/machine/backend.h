// What differs between a real window and a test: time, waiting, keys and showing the frame.
#pragma once

#include <string>

struct ScreenServices;

class Backend {
 public:
  virtual ~Backend() = default;

  // Seconds on the back end's clock: the time of day when the run started, then growing without
  // falling back at midnight (the screen services fold it into a time of day).
  virtual double Now() = 0;

  // Lets time pass until `until` (a Now() value), putting arriving keys into the screen's key
  // buffer and showing its frame at each retrace. With wakeOnKey it returns as soon as a key
  // waits in the buffer. May throw ProgramExit (window closed, script ended).
  virtual void Wait(ScreenServices& screen, double until, bool wakeOnKey) = 0;

  // What an empty key poll waits for: 1 ms, taking keys meanwhile. A back end may wait longer
  // when nothing the game can see changes sooner.
  virtual void WaitAfterEmptyPoll(ScreenServices& screen) { Wait(screen, Now() + 0.001, true); }

  // A wait for a retrace to start (at `start`) that a wait for its end (at `end`) follows, with
  // nothing done between them. It ends at the start; a back end may sleep on to the end instead.
  virtual void WaitForRetraceStartBeforeEnd(ScreenServices& screen, double start, double end) {
    static_cast<void>(end);
    Wait(screen, start, false);
  }

  // Delivers what is due at the present moment (keys, script lines) without letting time pass.
  virtual void Pump(ScreenServices& screen) = 0;

  // Hands control to the host for a moment between long stretches of the game's work, so that a
  // browser's page draws and answers meanwhile. Not a wait: no key is taken and no frame shown,
  // and a clock that moves only while the game waits stands still. Most back ends need nothing.
  virtual void Breathe() {}

  // Tells the player a line about the run where they look beside the game's picture (the
  // window's title, the page's status line), which the picture itself never shows: why the top
  // ten could not be kept. An empty text takes the line away. A back end that shows nothing
  // beside the picture (the headless one) ignores it.
  virtual void ShowStatus(const std::string& text) { static_cast<void>(text); }

  // The display leaves graphics for the text screen (the window closes).
  virtual void LeaveGraphics() = 0;
};
