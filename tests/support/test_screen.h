// Helpers shared by the tests: a fresh game or screen on the headless back end.
#pragma once

#include "game/game.h"
#include "platform/machine/headless_backend.h"

// A game with a headless back end of its own, in the 320x200 mode.
struct TestGame {
  TestGame() : game(backend) { SelectGraphicsMode(game); }
  HeadlessBackend backend;
  Game game;
};

inline int PixelAt(const ScreenServices& screen, int x, int y) {
  return screen.Frame[static_cast<std::size_t>(y * kScreenWidth + x)];
}
