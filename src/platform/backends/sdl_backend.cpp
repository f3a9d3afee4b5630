// The window back end: the clock, the pacing of the game's waits, and the events it acts on.
#include "platform/backends/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <string>
#include <thread>

#include "platform/backends/sdl_keys.h"
#include "platform/backends/sdl_pads.h"
#include "platform/backends/sdl_window.h"
#include "platform/machine/fatal_error.h"
#include "platform/machine/rounding.h"
#include "platform/machine/screen_services.h"

namespace {

// How long the events read from the display connection count as fresh.
constexpr double kLookInterval = 0.001;
// How long a retrace wait, which no key ends, may go without reading the display connection:
// keys wait in the connection meanwhile, and a window event is acted on this late at most.
constexpr double kRetraceWaitLookInterval = 0.05;
// How long an empty key poll of a loop that never looks at the clock sleeps at most.
constexpr double kKeyOnlyPollSleep = 60.0;
// How long SDL's event wait is left to itself at most: when the display's connection is lost
// it never returns before its time, so the loss is seen this late at most.
constexpr double kLongestEventWait = 0.25;

// The local time of day now, in seconds after midnight.
double LocalTimeOfDay(std::chrono::system_clock::time_point wall) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(wall);
  std::tm local{};
  localtime_r(&seconds, &local);
  const double fraction =
      std::chrono::duration<double>(wall - std::chrono::system_clock::from_time_t(seconds)).count();
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
         std::clamp(fraction, 0.0, 0.999);
}

}  // namespace

SdlBackend::SdlBackend(FramebufferChoice choice) {
  const auto wall = std::chrono::system_clock::now();
  start_ = std::chrono::steady_clock::now();
  startTimeOfDay_ = LocalTimeOfDay(wall);
  try {
    window_ = std::make_unique<SdlWindow>(StartVideo());
    window_->Open(choice);
    pads_ = std::make_unique<Gamepads>();
  } catch (...) {
    window_.reset();
    SDL_Quit();
    throw;
  }
}

SdlBackend::~SdlBackend() {
  // With the display gone SDL's video cannot be ended (it would wait for the display): the
  // program is ending, and what SDL holds goes with it. The display may go while the window
  // closes, so that is asked after.
  pads_.reset();
  const bool lost = window_ && window_->Close();
  window_.reset();
  if (!lost) SDL_Quit();
}

double SdlBackend::Now() {
  // Anything the game asks of the clock counts as looking at it (ClockSeconds, the retrace).
  clockReadSincePoll_ = true;
  return RealNow();
}

double SdlBackend::RealNow() {
  return startTimeOfDay_ +
         std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void SdlBackend::Pump(ScreenServices& screen) {
  // Reading the display connection costs a dozen system calls; right after the event wait has
  // read it, once is enough.
  if (RealNow() - lastLook_ >= kLookInterval) {
    SDL_PumpEvents();
    lastLook_ = RealNow();
  }
  HandleEvents(screen);
}

void SdlBackend::HandleEvents(ScreenServices& screen) {
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    if (pads_->OnEvent(event, screen, RealNow())) continue;
    switch (event.type) {
      case SDL_QUIT: throw ProgramExit{0};
      case SDL_WINDOWEVENT:
        if (window_) window_->OnWindowEvent(event.window);
        break;
      case SDL_KEYDOWN:
        if (TogglesFullscreen(event.key.keysym)) {
          if (window_ && event.key.repeat == 0) window_->ToggleFullscreen();
        } else {
          PushKey(screen, KeyText(event.key.keysym));
        }
        break;
      case SDL_TEXTINPUT:
        // Only plain printable characters; the bytes of other characters are left out.
        for (const char* c = event.text.text; *c != '\0'; ++c) {
          if (*c >= 32 && *c <= 126) PushKey(screen, std::string(1, *c));
        }
        break;
      default: break;
    }
  }
  // The display has gone: the game ends as it does when the window is closed (a name being
  // typed is kept), but says so and ends with a failure.
  if (window_ && window_->DisplayLost()) throw ProgramExit{1};
  const double now = RealNow();
  pads_->Repeat(screen, now);
  const int retrace = RetraceNumber(now);
  if (retrace != lastRetrace_ || InRetraceAt(now)) {
    lastRetrace_ = retrace;
    if (window_) window_->Present(screen);
  }
}

void SdlBackend::WaitAfterEmptyPoll(ScreenServices& screen) {
  // What the game sees changes only at a key, at a clock tick (ClockSeconds moves in whole ticks
  // of 55 ms) or at a retrace; and a retrace matters only to a retrace wait. So a key poll that
  // finds nothing sleeps on to the next tick, unless the game has waited for a retrace since its
  // last poll: a loop paced by retrace waits keeps its pace when the poll ends at the next
  // retrace, as the wait after it would. Waking more often would change nothing the game can
  // see, while a polling loop would cost a busy core's share.
  // A loop that has not looked at the clock at all since its last poll sees nothing but keys:
  // its poll sleeps until a key (or a window event, or the retrace that shows a changed frame).
  const double now = RealNow();
  double until = now + kKeyOnlyPollSleep;
  if (retraceWaitSincePoll_) {
    until = NextRetrace(now);
  } else if (clockReadSincePoll_) {
    until = NextClockTick(now);
  }
  // A loop paced by retrace waits reads its keys at its next poll, which reads the display
  // connection first: a key cannot reach it sooner, so this short sleep need not watch for one.
  const bool watch = !retraceWaitSincePoll_;
  retraceWaitSincePoll_ = false;
  clockReadSincePoll_ = false;
  Sleep(screen, std::max(until, NextRetrace(now)), true, watch);
}

void SdlBackend::WaitForRetraceStartBeforeEnd(ScreenServices& screen, double start, double end) {
  // The game does nothing between the two waits: one sleep serves both.
  static_cast<void>(start);
  Wait(screen, end, false);
}

void SdlBackend::Wait(ScreenServices& screen, double until, bool wakeOnKey) {
  if (wakeOnKey) {
    // Nothing is shown between retraces, so a wait for keys lasts until the next one at least.
    until = std::max(until, NextRetrace(RealNow()));
  } else {
    retraceWaitSincePoll_ = true;
  }
  Sleep(screen, until, wakeOnKey, wakeOnKey);
}

void SdlBackend::Sleep(ScreenServices& screen, double until, bool wakeOnKey, bool watch) {
  // The event wait looks at the display connection itself, before and after sleeping.
  HandleEvents(screen);
  while (true) {
    if (wakeOnKey && !screen.Keys.empty()) return;
    const double now = RealNow();
    if (now >= until) return;
    // Sleep until the end of the wait, or until the next retrace when a changed frame or
    // palette is to be shown there, or until a held pad arrow repeats; a key or a window event
    // wakes it early.
    double wake = until;
    if (window_ && window_->NeedsPresent(screen)) wake = std::min(wake, NextRetrace(now));
    if (const auto repeat = pads_->NextRepeat()) wake = std::min(wake, std::max(now, *repeat));
    if (watch) {
      const double wait = std::min(wake - now, kLongestEventWait);
      SDL_WaitEventTimeout(nullptr, std::max(1, RoundHalfEven(std::ceil(wait * 1000.0))));
      lastLook_ = RealNow();
    } else {
      // A retrace wait ends at its time whatever comes, so it sleeps plainly: reading the
      // display connection at every retrace would cost more than all the drawing. Keys taken
      // meanwhile wait in the key buffer.
      std::this_thread::sleep_for(std::chrono::duration<double>(wake - now));
      if (RealNow() - lastLook_ >= kRetraceWaitLookInterval) {
        SDL_PumpEvents();
        lastLook_ = RealNow();
      }
    }
    HandleEvents(screen);
  }
}

ShownImage SdlBackend::ReadShownImage() {
  ShownImage image;
  if (!window_) return image;
  SDL_Surface* surface = window_->CurrentSurface();
  if (surface == nullptr) return image;
  image.Width = surface->w;
  image.Height = surface->h;
  image.Pixels.resize(static_cast<std::size_t>(image.Width) *
                      static_cast<std::size_t>(image.Height));
  if (image.Pixels.empty() ||
      SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels,
                        surface->pitch, SDL_PIXELFORMAT_ARGB8888, image.Pixels.data(),
                        image.Width * 4) != 0) {
    return ShownImage{};
  }
  return image;
}

WindowInput SdlBackend::Input() const {
  return WindowInput(window_ ? SDL_GetWindowID(window_->window) : 0);
}

long long SdlBackend::SentPixels() const { return window_ ? window_->sentPixels : 0; }

bool SdlBackend::ShowsThroughTexture() const {
  return window_ && SDL_GetRenderer(window_->window) != nullptr;
}

void SdlBackend::ResizeWindow(int width, int height) {
  if (window_) SDL_SetWindowSize(window_->window, width, height);
}

void SdlBackend::ShowStatus(const std::string& text) {
  if (!window_ || window_->window == nullptr) return;
  // ASCII only: SDL drops a title it cannot convert to the C locale the game runs in.
  const std::string title = text.empty() ? "PATHLOOM" : "PATHLOOM - " + text;
  SDL_SetWindowTitle(window_->window, title.c_str());
}

void SdlBackend::LeaveGraphics() {
  if (!window_) return;
  SDL_StopTextInput();
  window_.reset();
}
