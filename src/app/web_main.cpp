// pathloom in a web page: the game with the browser back end, its top ten in local storage.
#include <memory>

#include "app/exit_status.h"
#include "flow/game_flow.h"
#include "game/game.h"
#include "platform/backends/web_backend.h"
#include "scores/top_ten_keyed_store.h"

int main() {
  return RunToExitStatus("pathloom", [] {
    WebBackend backend;
    // The top ten outlives the page in its local storage.
    PageStorage storage;
    TopTenKeyedStore scores(storage, "pathloom.topten", kPageWords);
    // The game is large (the frame and every sprite block): it lives on the heap.
    auto game = std::make_unique<Game>(backend);
    game->KeptTopTen = &scores;
    RunGame(*game);
  });
}
