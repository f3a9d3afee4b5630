// A real X display for window tests: Xvfb on a display of its own, with or without a window
// manager (openbox), and what its screen shows.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "headless_run.h"
#include "image/xwd_image.h"

// Starts Xvfb with one screen ("960x600x24": width, height, depth) on the first free display of
// :20 to :119, and openbox on it when asked; stops both when it goes. Fails the test (and leaves
// Name empty) when no display could be started.
class XScreen {
 public:
  XScreen(const std::string& screen, bool windowManager);
  ~XScreen();
  XScreen(const XScreen&) = delete;
  XScreen& operator=(const XScreen&) = delete;

  // The display's name, ":20" and so on, as DISPLAY takes it.
  const std::string& Name() const { return name_; }
  // What the screen shows now, read from Xvfb's framebuffer file.
  XwdImage Read() const;
  // Ends the X server at once, as a crash or a lost remote display would (openbox with it).
  void Lose();

 private:
  std::string name_;
  std::string folder_;  // Xvfb's framebuffer file and openbox's start-up mark
  pid_t server_ = -1;
  pid_t windowManager_ = -1;
};

// Replays a script of one short wait in the window game at game on a 960x600 X screen, first
// without a window manager and then under openbox, with SDL's x11 driver and the further
// environment settings given ("NAME=value ..."): the two runs, in that order.
std::vector<HeadlessRun> ShortReplaysOnX(const std::string& game, const std::string& environment);
