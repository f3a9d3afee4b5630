// A real X display for window tests: Xvfb on a display of its own, with or without a window
// manager (openbox), and what its screen shows.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

// The screen's pixels as the X server holds them, row by row, and where red, green and blue are.
struct XScreenImage {
  int Width = 0;
  int Height = 0;
  int BitsPerPixel = 0;
  std::uint32_t RedMask = 0;
  std::uint32_t GreenMask = 0;
  std::uint32_t BlueMask = 0;
  std::vector<std::uint32_t> Pixels;
  std::uint32_t At(int x, int y) const {
    return Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) +
                  static_cast<std::size_t>(x)];
  }
};

// Starts Xvfb with one screen ("960x600x24": width, height, depth) on the first free display of
// :20 to :29, and openbox on it when asked; stops both when it goes. Fails the test (and leaves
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
  XScreenImage Read() const;

 private:
  std::string name_;
  std::string folder_;  // Xvfb's framebuffer file and openbox's start-up mark
  pid_t server_ = -1;
  pid_t windowManager_ = -1;
};
