// The window back end: the frame shown in a window, keys from the keyboard and gamepads, the
// real time of day, and the pacing of the game's waits between them.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/backends/sdl_window_choice.h"
#include "platform/backends/sdl_input.h"
#include "platform/machine/backend.h"

// What the window shows, as 0xAARRGGBB pixels row by row.
struct ShownImage {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Pixels;
};

struct SdlWindow;
class Gamepads;

class SdlBackend : public Backend {
 public:
  // Opens the window; throws FatalError when the display cannot be used. The video driver
  // follows SDL_VIDEODRIVER (tests and CI name dummy or offscreen); without it, the first of
  // the drivers that show something to find a display, and "no display" when none does.
  explicit SdlBackend(FramebufferChoice choice = FramebufferChoice::OwnWhereThereIsOne);
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  // The local time of day at start-up plus the monotonic time since then.
  double Now() override;
  // Handles window, keyboard and gamepad events and presents the frame at a retrace boundary
  // when it or the palette changed. Sleeps until the end (a wait for keys at least until the
  // next retrace), a key, or the next retrace a present needs.
  void Wait(ScreenServices& screen, double until, bool wakeOnKey) override;
  // Sleeps until the next clock tick or a key, or only until the next retrace when the game
  // paces its loop by retrace waits, or until a key when it has not looked at the clock since
  // its last poll, so that a polling game stays nearly idle.
  void WaitAfterEmptyPoll(ScreenServices& screen) override;
  // Sleeps through the retrace to its end in one go (showing a changed frame at its start).
  void WaitForRetraceStartBeforeEnd(ScreenServices& screen, double start, double end) override;
  void Pump(ScreenServices& screen) override;
  // The window's title: "PATHLOOM - " and the text, or "PATHLOOM" alone for an empty one.
  void ShowStatus(const std::string& text) override;
  void LeaveGraphics() override;

  // The window's last presented picture (empty once the window is closed), for tests.
  ShownImage ReadShownImage();
  // What tests put on the window's event queue, addressed to this window.
  WindowInput Input() const;
  // Gives the window a new size, as a player dragging its border does, for tests.
  void ResizeWindow(int width, int height);
  // How many window pixels have been sent to the display so far, for tests.
  long long SentPixels() const;
  // Whether the window's pixels go to the display through a texture, for tests.
  bool ShowsThroughTexture() const;

 protected:
  // The back end's own reading of its clock, which does not count as the game's: the time of
  // day at start-up plus the monotonic time since then. Tests that only pump the window step
  // a clock of their own here, so that what happens at which time does not hang on how fast
  // the machine runs them.
  virtual double RealNow();

 private:
  // Acts on the events already queued and presents the frame when a retrace has begun, or when
  // it changed during the blanking interval (the display shows it in the frame that follows).
  void HandleEvents(ScreenServices& screen);
  // Wait, watching the display connection for keys and window events when watch is true;
  // otherwise sleeping plainly and reading it at most every kRetraceWaitLookInterval.
  void Sleep(ScreenServices& screen, double until, bool wakeOnKey, bool watch);

  std::unique_ptr<SdlWindow> window_;  // everything of SDL's, kept out of this header
  std::unique_ptr<Gamepads> pads_;
  double startTimeOfDay_;
  std::chrono::steady_clock::time_point start_;
  int lastRetrace_ = -1;  // the retrace the frame was last looked at in
  double lastLook_ = -1;  // when the display connection was last read
  bool retraceWaitSincePoll_ = false;  // the game waited for a retrace since its last key poll
  bool clockReadSincePoll_ = true;     // the game looked at the clock since its last key poll
};
