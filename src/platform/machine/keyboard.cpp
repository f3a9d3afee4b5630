// The key buffer: non-blocking and blocking reads, with extended keys as the byte 0 and a code.
#include <string>
#include <utility>

#include "platform/machine/screen_services.h"

void PushKey(ScreenServices& screen, std::string keyText) {
  // A PC keyboard buffer holds fifteen keys; further keys are lost.
  if (static_cast<int>(screen.Keys.size()) < kKeyBufferSize && !keyText.empty()) {
    screen.Keys.push_back(std::move(keyText));
  }
}

std::string PollKey(ScreenServices& screen) {
  screen.backend->Pump(screen);
  if (screen.Keys.empty()) {
    screen.backend->WaitAfterEmptyPoll(screen);
    return "";
  }
  std::string key = std::move(screen.Keys.front());
  screen.Keys.pop_front();
  return key;
}

std::string WaitKey(ScreenServices& screen) {
  screen.backend->Pump(screen);
  while (screen.Keys.empty()) {
    screen.backend->Wait(screen, screen.backend->Now() + 3600.0, true);
  }
  std::string& front = screen.Keys.front();
  std::string key(1, front.front());
  // An extended key is handed out in two calls: first the byte 0, then its scan code.
  front.erase(0, 1);
  if (front.empty()) screen.Keys.pop_front();
  return key;
}
