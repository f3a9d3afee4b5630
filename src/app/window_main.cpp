// pathloom: the game in a real window.
#include <memory>

#include "app/exit_status.h"
#include "flow/game_flow.h"
#include "game/game.h"
#include "platform/sdl_backend.h"

int main() {
  return RunToExitStatus("pathloom", [] {
    SdlBackend backend;
    // The game is large (the frame and every sprite block): it lives on the heap.
    auto game = std::make_unique<Game>(backend);
    RunGame(*game);
  });
}
