// pathloom in a web page: the game with the browser back end.
#include <memory>

#include "app/exit_status.h"
#include "flow/game_flow.h"
#include "game/game.h"
#include "platform/web_backend.h"

int main() {
  return RunToExitStatus("pathloom", [] {
    WebBackend backend;
    // The game is large (the frame and every sprite block): it lives on the heap.
    auto game = std::make_unique<Game>(backend);
    RunGame(*game);
  });
}
