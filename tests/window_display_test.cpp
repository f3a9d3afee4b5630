// The window on real displays: on X (Xvfb) fullscreen and back with and without a window
// manager, also through SDL's texture framebuffer, a 16-bit and an 8-bit display; the window
// game's own runs under X, which end as they should; a window without a framebuffer of its own;
// no display.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fatal_message.h"
#include "game/game.h"
#include "headless_run.h"
#include "platform/backends/sdl_backend.h"
#include "platform/backends/window_scaler.h"
#include "platform/machine/screen_services.h"
#include "scores/file_storage.h"
#include "scores/top_ten_keyed_store.h"
#include "screens/win_screen.h"
#include "temp_folder.h"
#include "test_assets.h"
#include "x_screen.h"

namespace {

// How long the X server and a window manager may take to act on a request at most, on a loaded
// machine (only a broken window takes this long).
constexpr double kActLimit = 20.0;

// The window game on the X display, showing a frame of many colours.
struct XWindowGame {
  explicit XWindowGame(const XScreen& x) {
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("DISPLAY", x.Name().c_str(), 1);
    backend = std::make_unique<SdlBackend>();
    screen = std::make_unique<ScreenServices>(*backend);
    SelectGraphicsMode(*screen);
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        screen->Frame[static_cast<std::size_t>(y * kScreenWidth + x)] =
            static_cast<std::uint8_t>((x / 5 * 7 + y / 3 * 11) % 256);
      }
    }
  }
  // Lets the window act on its events until what the screen shows passes the check.
  bool WaitForScreen(const XScreen& x, const std::function<bool(const XwdImage&)>& check) {
    const double limit = backend->Now() + kActLimit;
    while (backend->Now() < limit) {
      backend->Wait(*screen, backend->Now() + 0.05, false);
      if (check(x.Read())) return true;
    }
    return false;
  }
  std::unique_ptr<SdlBackend> backend;
  std::unique_ptr<ScreenServices> screen;
};

// The scaler's picture of the frame for a window of that size, as the screen holds its pixels.
std::vector<std::uint32_t> ModelPicture(const ScreenServices& screen, int width, int height,
                                        const PixelLayout& layout) {
  const int pitch = width * layout.BytesPerPixel;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(pitch) * height);
  WindowPicture picture;
  RetargetPicture(picture, PixelTarget{bytes.data(), width, height, pitch, layout});
  UpdatePicture(picture, screen.Frame, LookupFor(screen.Palette));
  std::vector<std::uint32_t> pixels;
  for (std::size_t at = 0; at < bytes.size(); at += static_cast<std::size_t>(layout.BytesPerPixel)) {
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, &bytes[at], static_cast<std::size_t>(layout.BytesPerPixel));
    pixels.push_back(pixel);
  }
  return pixels;
}

constexpr PixelLayout kScreen24{16, 8, 0, 0};
constexpr PixelLayout kScreen16{11, 5, 0, 0, 2, 3, 2, 3};

// Where on the screen the picture is shown whole and exactly, if anywhere.
std::optional<std::pair<int, int>> FindPicture(const XwdImage& image,
                                               const std::vector<std::uint32_t>& picture,
                                               int width, int height) {
  for (int top = 0; top + height <= image.Height; ++top) {
    for (int left = 0; left + width <= image.Width; ++left) {
      bool same = true;
      for (int y = 0; y < height && same; ++y) {
        for (int x = 0; x < width && same; ++x) {
          same = image.At(left + x, top + y) == picture[static_cast<std::size_t>(y * width + x)];
        }
      }
      if (same) return std::pair{left, top};
    }
  }
  return std::nullopt;
}

}  // namespace

TEST(WindowDisplay, FullscreenAndBackShowThePictureForTheWindowsRealSize) {
  for (const bool windowManager : {false, true}) {
    SCOPED_TRACE(windowManager ? "under openbox" : "without a window manager");
    const XScreen x("960x600x24", windowManager);
    ASSERT_FALSE(x.Name().empty());
    XWindowGame game(x);
    // The window at start is the largest multiple of 320x240 that fits with its frame.
    const std::vector<std::uint32_t> windowed = ModelPicture(*game.screen, 640, 480, kScreen24);
    auto showsWindowed = [&](const XwdImage& image) {
      return FindPicture(image, windowed, 640, 480).has_value();
    };
    EXPECT_TRUE(game.WaitForScreen(x, showsWindowed));
    // Fullscreen: the whole screen is the picture drawn for the screen's size.
    game.backend->Input().FullscreenToggle();
    const std::vector<std::uint32_t> whole = ModelPicture(*game.screen, 960, 600, kScreen24);
    EXPECT_TRUE(game.WaitForScreen(x, [&](const XwdImage& image) {
      return image.Pixels == whole;
    }));
    // And back: the window's picture again, at its old size.
    game.backend->Input().FullscreenToggle();
    EXPECT_TRUE(game.WaitForScreen(x, showsWindowed));
  }
}

TEST(WindowDisplay, ASixteenBitDisplayShowsThePictureAfterEachChange) {
  const XScreen x("960x600x16", false);
  ASSERT_FALSE(x.Name().empty());
  XWindowGame game(x);
  const XwdImage first = x.Read();
  ASSERT_EQ(first.BitsPerPixel, 16);
  ASSERT_EQ(first.RedMask, 0xF800u);
  ASSERT_EQ(first.GreenMask, 0x07E0u);
  // The whole picture, then a few rows drawn on, then a palette entry changed alone.
  for (int change = 0; change < 3; ++change) {
    SCOPED_TRACE("change " + std::to_string(change));
    if (change == 1) {
      for (int i = 0; i < 40 * kScreenWidth; ++i) game.screen->Frame[70 * kScreenWidth + i] = 200;
    }
    if (change == 2) game.screen->Palette[200] = Rgb6{63, 30, 1};
    const std::vector<std::uint32_t> picture = ModelPicture(*game.screen, 640, 480, kScreen16);
    EXPECT_TRUE(game.WaitForScreen(x, [&](const XwdImage& image) {
      return FindPicture(image, picture, 640, 480).has_value();
    }));
  }
}

TEST(WindowDisplay, AnEightBitDisplayIsRefusedInPlainWords) {
  const XScreen x("640x480x8", false);
  ASSERT_FALSE(x.Name().empty());
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("DISPLAY", x.Name().c_str(), 1);
  EXPECT_EQ(FatalMessage([] { SdlBackend window; }),
            "the display shows too few colours: PATHLOOM needs a display of 15 bits per pixel "
            "or more");
}

TEST(WindowDisplay, WithoutAWindowFramebufferThePictureGoesThroughATexture) {
  // As on KMSDRM or Wayland, asked for on the offscreen driver, whose windows can have either.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  SdlBackend backend(FramebufferChoice::Texture);
  EXPECT_TRUE(backend.ShowsThroughTexture());
  ScreenServices screen(backend);
  SelectGraphicsMode(screen);
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) {
    screen.Frame[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i / 7 % 256);
  }
  // The picture whole, after a few rows changed, and after a resize.
  for (int step = 0; step < 3; ++step) {
    if (step == 1) std::fill_n(screen.Frame.begin() + 50 * kScreenWidth, 9 * kScreenWidth, 4);
    if (step == 2) backend.ResizeWindow(1001, 677);
    backend.Wait(screen, backend.Now() + 0.03, false);
    const ShownImage image = backend.ReadShownImage();
    SCOPED_TRACE(std::to_string(image.Width) + "x" + std::to_string(image.Height));
    EXPECT_TRUE(image.Pixels == ModelPicture(screen, image.Width, image.Height,
                                             PixelLayout{16, 8, 0, 0xFF000000u}));
  }
}

TEST(WindowDisplay, WithoutADisplayTheGameSaysSoAndEnds) {
  // No X display, no Wayland one and no driver named: not an invisible game that runs on. The
  // one line is the game's: no library's own complaint comes before it.
  const HeadlessRun run = RunInFolder(
      kAssetFolder, "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER "
                    "timeout 10 " PATHLOOM_WINDOW_GAME);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.starts_with("pathloom: no display (tried x11: ")) << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  EXPECT_NE(run.err.find("wayland: neither WAYLAND_DISPLAY nor XDG_RUNTIME_DIR is set"), std::string::npos)
      << run.err;
}

// The title of the window named PATHLOOM on the display, as the window system keeps it
// (_NET_WM_NAME, UTF-8); empty when there is none.
std::string WindowTitle(const XScreen& x) {
  const HeadlessRun tree = RunInFolder(".", "xwininfo -display " + x.Name() + " -root -tree");
  const std::size_t named = tree.out.find(" \"PATHLOOM");
  if (named == std::string::npos) return "";
  const std::size_t start = tree.out.rfind("0x", named);
  const std::string id = tree.out.substr(start, tree.out.find(' ', start) - start);
  const HeadlessRun name =
      RunInFolder(".", "xprop -display " + x.Name() + " -id " + id + " _NET_WM_NAME");
  const std::size_t open = name.out.find('"');
  const std::size_t close = name.out.rfind('"');
  return open == std::string::npos || close == open ? "" : name.out.substr(open + 1, close - open - 1);
}

// A save of the top ten that failed is told in the window's title, where a player started from
// the desktop looks, and the title is the game's name alone again once a save succeeds; the
// picture is the same all the while.
TEST(WindowDisplay, TheTitleSaysWhyTheTopTenCouldNotBeSavedUntilASaveSucceeds) {
  const XScreen x("960x600x24", false);
  ASSERT_FALSE(x.Name().empty());
  XWindowGame game(x);
  const auto titleBecomes = [&](const std::string& title) {
    const double limit = game.backend->Now() + kActLimit;
    while (game.backend->Now() < limit) {
      game.backend->Wait(*game.screen, game.backend->Now() + 0.05, false);
      if (WindowTitle(x) == title) return true;
    }
    ADD_FAILURE() << "the title is \"" << WindowTitle(x) << "\", not \"" << title << "\"";
    return false;
  };
  EXPECT_TRUE(titleBecomes("PATHLOOM"));
  const auto frame = game.screen->Frame;
  ShowStatus(*game.screen, "the top ten could not be saved: scores.txt: cannot save it: "
                           "cannot make a temporary file beside it (No such file or directory)");
  EXPECT_TRUE(titleBecomes("PATHLOOM - the top ten could not be saved: scores.txt: cannot "
                           "save it: cannot make a temporary file beside it (No such file or "
                           "directory)"));
  ShowStatus(*game.screen, "");
  EXPECT_TRUE(titleBecomes("PATHLOOM"));
  EXPECT_EQ(game.screen->Frame, frame);
}

TEST(WindowDisplay, ATextureFramebufferOnXShowsThePictureFullscreenAndBack) {
  // The documented SDL setting that keeps the window's pixels in a texture: SDL makes a new X
  // window for its renderer, which the window's own X calls must follow.
  setenv("SDL_FRAMEBUFFER_ACCELERATION", "1", 1);
  for (const bool windowManager : {false, true}) {
    SCOPED_TRACE(windowManager ? "under openbox" : "without a window manager");
    const XScreen x("960x600x24", windowManager);
    ASSERT_FALSE(x.Name().empty());
    XWindowGame game(x);
    EXPECT_TRUE(game.backend->ShowsThroughTexture());
    // SDL's renderer fills the byte beside red, green and blue, which the screen does not show.
    auto shown = [](XwdImage image) {
      for (std::uint32_t& pixel : image.Pixels) pixel &= image.RedMask | image.GreenMask | image.BlueMask;
      return image;
    };
    const std::vector<std::uint32_t> windowed = ModelPicture(*game.screen, 640, 480, kScreen24);
    auto showsWindowed = [&](const XwdImage& image) {
      return FindPicture(shown(image), windowed, 640, 480).has_value();
    };
    EXPECT_TRUE(game.WaitForScreen(x, showsWindowed));
    game.backend->Input().FullscreenToggle();
    const std::vector<std::uint32_t> whole = ModelPicture(*game.screen, 960, 600, kScreen24);
    EXPECT_TRUE(game.WaitForScreen(x, [&](const XwdImage& image) {
      return shown(image).Pixels == whole;
    }));
    game.backend->Input().FullscreenToggle();
    EXPECT_TRUE(game.WaitForScreen(x, showsWindowed));
  }
  unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
}

TEST(WindowDisplay, TheWindowGameThroughATextureFramebufferOnXEndsAReplayWithStatusZero) {
  // No X error ends it, without or with a window manager. (The sanitizer build runs this test
  // without its leak check: the GL driver under SDL's texture is unloaded before that check,
  // and what it keeps can then be named by no suppression.)
  const std::vector<HeadlessRun> runs =
      ShortReplaysOnX(PATHLOOM_WINDOW_GAME, "SDL_FRAMEBUFFER_ACCELERATION=1");
  ASSERT_EQ(runs.size(), 2u);
  for (const HeadlessRun& run : runs) {
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
  }
}

namespace {

// The window on X with a player who acts on the game's own thread at each of its looks at the
// keys, on what the game has shown and taken so far: nothing waits on how fast the machine is.
class PlayedWindow : public SdlBackend {
 public:
  // The player: called after each look at the keys; returns true once it has nothing more to do.
  std::function<bool()> player;

  // Acts on the window's events as the window does, then lets the player act.
  void Pump(ScreenServices& screen) override {
    SdlBackend::Pump(screen);
    if (player && player()) player = nullptr;
  }
};

}  // namespace

TEST(WindowDisplay, TheDisplayLostWhileTheWinnerTypesANameKeepsTheEntryAndSavesIt) {
  XScreen x("960x600x24", false);
  ASSERT_FALSE(x.Name().empty());
  TempFolder folder;
  folder.Write("pic/youwin.txt", SolidPictureText(20, 20, 5));
  const std::string scoresFile = (folder.path() / "scores.txt").string();
  const std::filesystem::path started = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("DISPLAY", x.Name().c_str(), 1);
  int status = -1;
  {
    PlayedWindow backend;
    auto game = std::make_unique<Game>(backend);
    SelectGraphicsMode(*game);
    LoadTestFont(*game);
    FileStorage files;
    TopTenKeyedStore scores(files, scoresFile, kFileWords);
    game->KeptTopTen = &scores;
    game->play.Score = 95;
    // The winner stands where a walk ends, the ground behind kept.
    game->play.LastCharacterPointX = 100;
    game->play.LastCharacterPointY = 100;
    game->play.CharSpriteX = 90;
    game->play.CharSpriteY = 90;
    CaptureBlock(*game, 89, 89, 110, 110, game->sprites.CharacterBackground);
    // ENTER ends the win's jump; once the call for the name is shown (its white box drawn, the
    // jump's colour cycle over) the name is typed, and once the name field holds it the X
    // server ends, before ENTER takes it.
    const auto requestShown = [&] { return game->Frame[138 * kScreenWidth + 45] == 15; };
    const double limit = backend.Now() + 60.0;
    int step = 0;
    backend.player = [&, input = backend.Input()] {
      if (backend.Now() > limit) {
        ADD_FAILURE() << "the game never came past step " << step << " of the player's";
        x.Lose();
        return true;
      }
      if (step == 0) {
        input.KeyPress("\r");
        step = 1;
      } else if (step == 1 && requestShown()) {
        for (const char* key : {"A", "d", "a"}) input.KeyPress(key);
        step = 2;
      } else if (step == 2 && game->EditText == "Ada") {
        x.Lose();
        return true;
      }
      return false;
    };
    try {
      ShowWinScreen(*game);
    } catch (const ProgramExit& exit) {
      status = exit.Status;
    }
  }
  std::filesystem::current_path(started);
  // The game ends its own way, with a failure, and the entry is saved under the name typed.
  EXPECT_EQ(status, 1);
  EXPECT_NE(FileBytes(scoresFile).find("\n1 95 Ada\n"), std::string::npos) << FileBytes(scoresFile);
}

// The X server ends just as the window closes, before the game has read of it: the close
// notices the loss and ends rather than waiting for the display's answer for ever. A 16-bit
// screen of 3840x2160, where a benchmark first met it (the depth and size are not its cause).
TEST(WindowDisplay, TheDisplayLostJustBeforeTheWindowClosesEndsTheClose) {
  XScreen x("3840x2160x16", false);
  ASSERT_FALSE(x.Name().empty());
  auto game = std::make_unique<XWindowGame>(x);
  game->backend->Wait(*game->screen, game->backend->Now() + 0.3, false);
  x.Lose();
  // A close that waits for ever would hold the test until ctest's limit: it fails here instead.
  std::atomic<bool> closed{false};
  std::thread watchdog([&closed] {
    for (int i = 0; i < 200 && !closed; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (closed) return;
    // Standard error is being captured: the failure is told on standard output.
    std::fputs("FAILED: the window's close still waits for the lost display after 10 s\n", stdout);
    std::fflush(stdout);
    std::_Exit(1);
  });
  testing::internal::CaptureStderr();
  game.reset();
  closed = true;
  watchdog.join();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "pathloom: the connection to the display was lost\n");
}
