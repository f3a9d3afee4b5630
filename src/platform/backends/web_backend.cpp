// The browser back end (emscripten): the only place in the program that talks to the page.
#include "platform/backends/web_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "platform/machine/fatal_error.h"
#include "platform/machine/game_keys.h"

namespace {

// The screen as a canvas's pixels: red, green, blue and alpha bytes in memory order.
void CanvasPixels(const ScreenServices& screen, std::span<std::uint32_t> pixels) {
  const std::array<std::uint32_t, 256> lookup = PackedPalette(screen.Palette, 0, 8, 16, 0xFF000000u);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = lookup[screen.Frame[i]];
}

}  // namespace

// The page's side (web/page.js) keeps the clock, the queue of key texts and the canvas.
EM_JS(double, PageClock, (), { return Module.pathloom.clock(); });

// Copies the oldest queued key text into buffer; its length, or 0 when none waits.
EM_JS(int, PageTakeKey, (char* buffer, int size), {
  const key = Module.pathloom.takeKey();
  if (key === null) return 0;
  const length = Math.min(key.length, size);
  for (let i = 0; i < length; ++i) HEAPU8[buffer + i] = key.charCodeAt(i);
  return length;
});

EM_JS(void, PageShowFrame, (const std::uint32_t* pixels, int count), {
  Module.pathloom.showFrame(HEAPU8.subarray(pixels, pixels + 4 * count));
});

// Resolves after the time given, at the game time wakeAt, or earlier on a key when wakeOnKey is
// set, or when the page is hidden or shown.
EM_ASYNC_JS(void, PageSleep, (double milliseconds, int wakeOnKey, double wakeAt), {
  await Module.pathloom.sleep(milliseconds, { wakeOnKey: wakeOnKey !== 0, wakeAt });
});

// Resolves in a task after the page's own waiting ones (see Module.pathloom.breathe).
EM_ASYNC_JS(void, PageBreathe, (), { await Module.pathloom.breathe(); });

// The text under key as UTF-8 into buffer (size bytes, room for a closing zero); its length in
// bytes, -1 when there is none, -2 when the storage cannot be used.
EM_JS(int, PageStorageGet, (const char* key, char* buffer, int size), {
  try {
    const text = window.localStorage.getItem(UTF8ToString(key));
    if (text === null) return -1;
    if (lengthBytesUTF8(text) < size) stringToUTF8(text, buffer, size);
    return lengthBytesUTF8(text);
  } catch (error) {
    console.error("localStorage: " + error);
    return -2;
  }
});

// Whether text could be kept under key.
EM_JS(int, PageStorageSet, (const char* key, const char* text), {
  try {
    window.localStorage.setItem(UTF8ToString(key), UTF8ToString(text));
    return 1;
  } catch (error) {
    console.error("localStorage: " + error);
    return 0;
  }
});

// Whether the text under from could be moved, exactly as it is, to the name to.
EM_JS(int, PageStorageMove, (const char* from, const char* to), {
  try {
    const storage = window.localStorage;
    const text = storage.getItem(UTF8ToString(from));
    if (text === null) return 0;
    storage.setItem(UTF8ToString(to), text);
    storage.removeItem(UTF8ToString(from));
    return 1;
  } catch (error) {
    console.error("localStorage: " + error);
    return 0;
  }
});

// The page learns the game's named keys from a JSON object of names and the characters each sends.
EM_JS(void, PageLearnKeys, (const char* table), {
  Module.pathloom.learnKeys(JSON.parse(UTF8ToString(table)));
});

EM_JS(void, PageLeaveGraphics, (), { Module.pathloom.leaveGraphics(); });

EM_JS(void, PageShowStatus, (const char* text), { Module.pathloom.showStatus(UTF8ToString(text)); });

// Resolves to 1 when the page plays the deal of the day of the server it came from.
EM_ASYNC_JS(int, PageAwaitDeal, (const char* sessionFile), {
  return (await Module.pathloom.awaitDeal(UTF8ToString(sessionFile))) ? 1 : 0;
});

EM_JS(void, PageEnded, (int status), { Module.pathloom.ended(status); });

// Resolves to the watched recording's size in bytes, -1 when the page plays instead, -2 when the
// page could not have the recording (it says why).
EM_ASYNC_JS(int, PageAwaitWatch, (), {
  const watch = Module.pathloom.watch;
  if (watch === null) return -1;
  const bytes = await watch.Recording();
  return bytes === null ? -2 : bytes.length;
});

// Copies the watched recording's bytes into buffer (its size, as PageAwaitWatch gave it).
EM_JS(void, PageCopyRecording, (char* buffer, int size), {
  HEAPU8.set(Module.pathloom.watch.Bytes().subarray(0, size), buffer);
});

// The page shows why the recording cannot be watched.
EM_JS(void, PageRefuseRecording, (const char* message), {
  Module.pathloom.watch.Refuse(UTF8ToString(message));
});

// A test's step between the watched game's screens, in seconds of game time; 0 for none.
EM_JS(double, PageShotStepSeconds, (), {
  return Module.pathloom.watch === null ? 0 : Module.pathloom.watch.ShotStep();
});

// Hands the page a copy of the canvas pixels given (count of them), as the screen named name.
EM_JS(void, PageCapture, (const char* name, const std::uint32_t* pixels, int count), {
  Module.pathloom.watch.Capture(UTF8ToString(name), HEAPU8.slice(pixels, pixels + 4 * count));
});

EM_JS(void, PageOfferSession, (int score, const char* name), {
  Module.pathloom.offerSession(score, UTF8ToString(name));
});

namespace {

// The game's named keys as a JSON object: each name and its characters, every one as \u00XX.
std::string KeysAsJson() {
  std::string json = "{";
  for (const GameKey& key : GameKeys()) {
    json += (json.size() > 1 ? ",\"" : "\"") + std::string(key.Name) + "\":\"";
    for (const char c : key.Text) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
      json += escaped;
    }
    json += "\"";
  }
  return json + "}";
}

}  // namespace

WebBackend::WebBackend() { PageLearnKeys(KeysAsJson().c_str()); }

double WebBackend::Now() { return PageClock(); }

void WebBackend::Pump(ScreenServices& screen) { HandleEvents(screen); }

void WebBackend::HandleEvents(ScreenServices& screen) {
  char buffer[8];
  for (int length; (length = PageTakeKey(buffer, sizeof buffer)) > 0;) {
    PushKey(screen, std::string(buffer, static_cast<std::size_t>(length)));
  }
  const int retrace = RetraceNumber(Now());
  if (retrace != lastRetrace_) {
    lastRetrace_ = retrace;
    Present(screen);
  }
}

void WebBackend::Present(const ScreenServices& screen) {
  if (Shown(screen)) return;
  CanvasPixels(screen, pixels_);
  PageShowFrame(pixels_.data(), static_cast<int>(pixels_.size()));
  shownFrame_ = screen.Frame;
  shownPalette_ = screen.Palette;
  shownOnce_ = true;
}

bool WebBackend::Shown(const ScreenServices& screen) const {
  return leftGraphics_ ||
         (shownOnce_ && screen.Frame == shownFrame_ && screen.Palette == shownPalette_);
}

void WebBackend::Wait(ScreenServices& screen, double until, bool wakeOnKey) {
  // As in the window: a key poll that finds nothing sleeps on to the next retrace at least, as
  // the game sees time only in timer ticks and shows frames only at retraces.
  if (wakeOnKey) until = std::max(until, NextRetrace(Now()));
  for (HandleEvents(screen); !(wakeOnKey && !screen.Keys.empty()); HandleEvents(screen)) {
    const double now = Now();
    if (now >= until) return;
    // Nothing draws while the game waits: once the frame is on the canvas, sleep to the end of
    // the wait (a key wakes it); until then, to the retrace that shows it.
    const double wake = Shown(screen) ? until : std::min(until, NextRetrace(now));
    PageSleep((wake - now) * 1000.0, wakeOnKey ? 1 : 0, wake);
  }
}

void WebBackend::Breathe() { PageBreathe(); }

void WebBackend::LeaveGraphics() {
  if (leftGraphics_) return;
  leftGraphics_ = true;
  PageLeaveGraphics();
}

void WebBackend::ShowStatus(const std::string& text) { PageShowStatus(text.c_str()); }

bool AwaitPageDeal(const std::string& sessionFile) {
  return PageAwaitDeal(sessionFile.c_str()) != 0;
}

void EndInPage(int status) { PageEnded(status); }

PageWatch AwaitPageWatch() {
  const int size = PageAwaitWatch();
  if (size == -1) return {};
  if (size < 0) return {true, std::nullopt};
  std::string bytes(static_cast<std::size_t>(size), '\0');
  PageCopyRecording(bytes.data(), size);
  return {true, std::move(bytes)};
}

void RefuseRecordingInPage(const std::string& message) { PageRefuseRecording(message.c_str()); }

double PageShotStep() { return PageShotStepSeconds(); }

void CaptureScreenInPage(const ScreenServices& screen, const std::string& name) {
  std::vector<std::uint32_t> pixels(screen.Frame.size());
  CanvasPixels(screen, pixels);
  PageCapture(name.c_str(), pixels.data(), static_cast<int>(pixels.size()));
}

void OfferSessionInPage(int score, const std::string& name) {
  PageOfferSession(score, name.c_str());
}

StoredText PageStorage::Read(const std::string& key) {
  std::string text(256, '\0');
  for (;;) {
    const int length = PageStorageGet(key.c_str(), text.data(), static_cast<int>(text.size()));
    if (length == -1) return {};
    if (length < 0) return {std::nullopt, "the page's local storage cannot be used", true};
    const auto bytes = static_cast<std::size_t>(length);
    if (bytes < text.size()) {
      text.resize(bytes);
      return {text, ""};
    }
    text.assign(bytes + 1, '\0');
  }
}

std::string PageStorage::SetAside(const std::string& key) {
  const auto taken = [this](const std::string& aside) {
    const StoredText kept = Read(aside);
    if (!kept.Problem.empty()) throw FatalError(aside + ": " + kept.Problem);
    return kept.Text.has_value();
  };
  const auto moveTo = [&key](const std::string& aside) {
    if (PageStorageMove(key.c_str(), aside.c_str()) == 0) {
      throw FatalError(key + ": cannot set it aside as " + aside +
                       " in the page's local storage (full, or switched off)");
    }
  };
  return SetAsideUnderFreeName(key, taken, moveTo);
}

void PageStorage::Replace(const std::string& key, const std::string& text) {
  if (PageStorageSet(key.c_str(), text.c_str()) == 0) {
    throw FatalError(key + ": the page's local storage refused it (full, or switched off)");
  }
}
