// Gamepads in the window, on SDL's dummy video driver: SDL's virtual joystick is a real SDL
// device, whose buttons and stick reach the window through SDL's own event path as a plugged-in
// pad's do. Each button's key, the held arrows' repeats, pads plugged in and out, and a pad's
// keys in a recording as the keyboard's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/backends/sdl_backend.h"
#include "platform/backends/sdl_virtual_pad.h"
#include "platform/machine/screen_services.h"
#include "platform/session/recording_file.h"
#include "platform/session/session_recorder.h"
#include "temp_folder.h"

namespace {

// The window on a clock the test steps: SDL reads the virtual pad at each pump, so each event
// is acted on at the step after the test made it, however slowly the machine runs the test.
class SteppedWindow : public SdlBackend {
 public:
  static constexpr double kStep = 0.002;  // seconds the clock moves between looks

  // Lets the window act on its events for that many steps of the clock, as a polling loop of
  // the game does.
  void Run(ScreenServices& screen, int steps) {
    for (int step = 0; step < steps; ++step) {
      clock_ += kStep;
      Pump(screen);
    }
  }
  // Runs the clock on to until in steps (only to the first key, when asked), as the window's
  // own wait lets time pass.
  void Wait(ScreenServices& screen, double until, bool wakeOnKey) override {
    while (clock_ < until && !(wakeOnKey && !screen.Keys.empty())) Run(screen, 1);
  }

 protected:
  // The test's clock, in place of the machine's.
  double RealNow() override { return clock_; }

 private:
  double clock_ = 0;  // seconds since the window opened, as the test moved them
};

struct PadWindow {
  PadWindow() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    backend = std::make_unique<SteppedWindow>();
    screen = std::make_unique<ScreenServices>(*backend);
    SelectGraphicsMode(*screen);
  }
  // Lets the window read its devices and act on their events for that long.
  void Run(double seconds) {
    backend->Run(*screen, static_cast<int>(seconds / SteppedWindow::kStep + 0.5));
  }
  // Every key in the keyboard's queue, taken.
  std::vector<std::string> Keys() {
    std::vector<std::string> keys(screen->Keys.begin(), screen->Keys.end());
    screen->Keys.clear();
    return keys;
  }
  std::unique_ptr<SteppedWindow> backend;
  std::unique_ptr<ScreenServices> screen;
};

// A button pressed and let go, then the keys it gave.
std::vector<std::string> Tap(PadWindow& w, VirtualPad& pad, PadButton button) {
  pad.SetButton(button, true);
  w.Run(0.03);
  pad.SetButton(button, false);
  w.Run(0.03);
  return w.Keys();
}

const std::string kUp("\0H", 2);
const std::string kDown("\0P", 2);
const std::string kLeft("\0K", 2);
const std::string kRight("\0M", 2);

}  // namespace

TEST(WindowPad, EachButtonGivesItsKey) {
  PadWindow w;
  VirtualPad pad;
  ASSERT_TRUE(pad.Plugged()) << pad.Problem();
  w.Run(0.03);
  const struct {
    PadButton button;
    std::string key;
  } cases[] = {
      {PadButton::A, "\r"},   {PadButton::B, "\x1b"},    {PadButton::X, " "},
      {PadButton::Y, "x"},    {PadButton::Start, "\r"},  {PadButton::Back, "\x1b"},
      {PadButton::Up, kUp},   {PadButton::Down, kDown},  {PadButton::Left, kLeft},
      {PadButton::Right, kRight},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.button));
    EXPECT_EQ(Tap(w, pad, c.button), std::vector<std::string>{c.key});
  }
  // The stick past half way on its longer axis is that arrow; back to the middle, nothing.
  for (const auto& [x, y, key] : {std::tuple{0, -30000, kUp}, std::tuple{-30000, 9000, kLeft},
                                  std::tuple{20000, -12000, kRight}, std::tuple{3000, 25000, kDown}}) {
    pad.SetStick(x, y);
    w.Run(0.03);
    pad.SetStick(0, 0);
    w.Run(0.03);
    EXPECT_EQ(w.Keys(), std::vector<std::string>{key}) << x << "," << y;
  }
}

TEST(WindowPad, AHeldArrowRepeatsAsTheKeyboardsKeysDo) {
  PadWindow w;
  VirtualPad pad;
  ASSERT_TRUE(pad.Plugged()) << pad.Problem();
  w.Run(0.03);
  // The keys of an arrow held that long (taken at the first step after the press, let go at
  // the first step after the release), the game polling the queue meanwhile as its loops do.
  auto heldFor = [&](double seconds, auto press, auto release) {
    press();
    std::vector<std::string> keys;
    for (double held = 0; held < seconds - 0.005; held += 0.01) {
      w.Run(0.01);
      for (const std::string& key : w.Keys()) keys.push_back(key);
    }
    release();
    w.Run(0.1);
    for (const std::string& key : w.Keys()) keys.push_back(key);
    return keys;
  };
  const auto dpad = [&] { pad.SetButton(PadButton::Down, true); };
  const auto dpadUp = [&] { pad.SetButton(PadButton::Down, false); };
  // Held 0.49 s: one key; 0.51 s: two. Held 2 s: the key, then one every 40 ms from half a
  // second on (at 0.5, 0.54, ... 1.98 s): 38 more. The D-pad's arrow and the stick's alike.
  EXPECT_EQ(heldFor(0.49, dpad, dpadUp), std::vector<std::string>{kDown});
  EXPECT_EQ(heldFor(0.51, dpad, dpadUp), std::vector<std::string>(2, kDown));
  EXPECT_EQ(heldFor(2.0, dpad, dpadUp), std::vector<std::string>(39, kDown));
  EXPECT_EQ(heldFor(2.0, [&] { pad.SetStick(0, -32768); }, [&] { pad.SetStick(0, 0); }),
            std::vector<std::string>(39, kUp));
}

TEST(WindowPad, PadsPluggedInAndOutAreTakenUpAndLetGo) {
  PadWindow w;
  auto first = std::make_unique<VirtualPad>();
  ASSERT_TRUE(first->Plugged()) << first->Problem();
  w.Run(0.03);
  // Unplugged while an arrow is held: the arrow stops repeating.
  first->SetButton(PadButton::Right, true);
  w.Run(0.03);
  first->Unplug();
  w.Run(0.8);
  EXPECT_EQ(w.Keys(), std::vector<std::string>{kRight});
  // A pad plugged in later is taken up.
  VirtualPad second;
  ASSERT_TRUE(second.Plugged()) << second.Problem();
  w.Run(0.03);
  EXPECT_EQ(Tap(w, second, PadButton::A), std::vector<std::string>{"\r"});
}

TEST(WindowPad, APadsKeysAreRecordedAsTheKeyboardsAre) {
  TempFolder folder;
  const std::string file = (folder.path() / "session.script").string();
  PadWindow w;
  VirtualPad pad;
  ASSERT_TRUE(pad.Plugged()) << pad.Problem();
  {
    SessionRecorder recorder(*w.backend, RecordingFile(file), 43200.0);
    ScreenServices screen(recorder);
    SelectGraphicsMode(screen);
    recorder.Wait(screen, recorder.Now() + 0.05, false);
    for (const PadButton button : {PadButton::A, PadButton::Y, PadButton::Left}) {
      pad.SetButton(button, true);
      recorder.Wait(screen, recorder.Now() + 0.03, false);
      pad.SetButton(button, false);
      recorder.Wait(screen, recorder.Now() + 0.03, false);
      EXPECT_NE(PollKey(screen), "");
    }
  }
  std::istringstream lines(FileBytes(file));
  std::vector<std::string> keys;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("key ")) keys.push_back(line);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"key ENTER", "key x", "key LEFT"}));
}
