// pathloom in a web page: the game with the browser back end, its top ten in local storage; on a
// page from the hall of fame's server, the deal of the day, recorded to be sent.
#include <memory>

#include "platform/shell/exit_status.h"
#include "flow/game_flow.h"
#include "game/game.h"
#include "platform/backends/web_backend.h"
#include "platform/session/session_recorder.h"
#include "scores/entry_report.h"
#include "scores/top_ten_keyed_store.h"

namespace {

// Where the session of the deal is recorded: a file in the page's memory, which the page reads
// when it sends the session.
constexpr const char* kSessionFile = "/tmp/session.script";

// The deal of the day, recorded: the game sees the recorder's clock, which replays exactly.
void PlayTheDeal(WebBackend& backend) {
  SessionRecorder recorder(backend, kSessionFile);
  // The game is large (the frame and every sprite block): it lives on the heap.
  auto game = std::make_unique<Game>(recorder);
  // The top ten starts from the placeholders, as the server's replay of the session does: a
  // table kept from earlier visits would take names at other scores than the replay, and the
  // recording would not replay. Each new entry ends the recording there for now and offers it.
  EntryReportStore entries(*game, [&recorder](const WonEntry& entry) {
    recorder.Checkpoint();
    OfferSessionInPage(entry.Score, entry.Name);
  });
  game->KeptTopTen = &entries;
  RunGame(*game);
}

// The game alone: its top ten outlives the page in its local storage.
void PlayAlone(WebBackend& backend) {
  PageStorage storage;
  TopTenKeyedStore scores(storage, "pathloom.topten", kPageWords);
  auto game = std::make_unique<Game>(backend);
  game->KeptTopTen = &scores;
  RunGame(*game);
}

}  // namespace

int main() {
  const int status = RunToExitStatus("pathloom", [] {
    WebBackend backend;
    // The runtime's set-up has just run in this same task: the page has its turn first.
    backend.Breathe();
    if (AwaitPageDeal(kSessionFile)) {
      PlayTheDeal(backend);
    } else {
      PlayAlone(backend);
    }
  });
  EndInPage(status);
  return status;
}
