// The browser back end: the frame drawn into the page's canvas, keys from the page, its clock.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/machine/backend.h"
#include "platform/files/keyed_storage.h"
#include "platform/machine/screen_services.h"

class WebBackend : public Backend {
 public:
  // Tells the page the game's named keys and what each sends, before it takes any key.
  WebBackend();
  // The page's clock: the time of day when the page opened (or the start clock a test names),
  // then the time the page has been visible since.
  double Now() override;
  // Sleeps in the browser's event loop until `until` or, with wakeOnKey, a key; the frame goes
  // to the canvas at each retrace at which it has changed.
  void Wait(ScreenServices& screen, double until, bool wakeOnKey) override;
  void Pump(ScreenServices& screen) override;
  // Returns to the browser's event loop for one task of the page's, then goes on.
  void Breathe() override;
  // The page puts the text screen in the canvas's place.
  void LeaveGraphics() override;
  // The page's status line beside the canvas and its title show the text; empty hides it.
  void ShowStatus(const std::string& text) override;

 private:
  // Takes the keys the page has queued and shows the frame when a retrace has begun.
  void HandleEvents(ScreenServices& screen);
  void Present(const ScreenServices& screen);
  // Whether the canvas shows the frame as it is now (or the page shows the text screen).
  bool Shown(const ScreenServices& screen) const;

  int lastRetrace_ = -1;
  bool leftGraphics_ = false;
  // What the canvas shows now; a present that would show the same again is skipped.
  bool shownOnce_ = false;
  std::array<std::uint8_t, kScreenWidth * kScreenHeight> shownFrame_{};
  std::array<Rgb6, 256> shownPalette_{};
  // The canvas's pixels: red, green, blue and alpha bytes, row by row.
  std::array<std::uint32_t, kScreenWidth * kScreenHeight> pixels_{};
};

// Waits, in the browser's event loop, until the page knows whether the server it came from deals a
// deal of the day for a hall of fame. When it does (true), the page's clock starts at the deal's
// clock, and the page reads the session the game records in sessionFile when it sends it.
bool AwaitPageDeal(const std::string& sessionFile);

// Tells the page how the game ended (its exit status). Once the game has slept in the browser's
// event loop, the status main returns reaches no one, so main hands it over here.
void EndInPage(int status);

// Tells the page that the recorded session now holds a won game whose name was entered (its
// score and name), so that the page offers to send it to the hall of fame.
void OfferSessionInPage(int score, const std::string& name);

// What the page asks for: play (no ?watch= in its address), or watch a stored session, whose
// recording's bytes it fetched (nothing when it could not have them, and said why).
struct PageWatch {
  bool Watching = false;
  std::optional<std::string> Recording;
};

// Waits, in the browser's event loop, until the page knows whether it watches a stored session
// and, when it does, has its recording.
PageWatch AwaitPageWatch();

// Tells the page that the recording it fetched cannot be watched, and why.
void RefuseRecordingInPage(const std::string& message);

// The step, in seconds of game time, at which a test asks for the watched game's screens; 0
// when none is asked for.
double PageShotStep();

// Hands the page the screen as the game has drawn it now, under name: a test's capture of a
// watched game at a moment of its game time.
void CaptureScreenInPage(const ScreenServices& screen, const std::string& name);

// The page's local storage (window.localStorage), where the browser version keeps its top ten.
// Private browsing and storage switched off or full are reported: a storage that cannot be read
// is left alone, and setting aside or replacing throws FatalError.
class PageStorage : public KeyedStorage {
 public:
  // The text under key; left alone, with what is wrong, when the storage cannot be used.
  StoredText Read(const std::string& key) override;
  // Moves the text to the first free KEY.damaged-N, after looking at each name in turn.
  std::string SetAside(const std::string& key) override;
  // Keeps text under key (the storage writes one value whole or not at all).
  void Replace(const std::string& key, const std::string& text) override;
};
