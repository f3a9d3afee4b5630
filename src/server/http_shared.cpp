// What every connection of the HTTP layer shares, made from the server's settings (see
// http_shared.h).
#include "server/http_shared.h"

namespace {

constexpr std::size_t kMostQuickWaiting = 1024;    // table queries waiting for a worker, in all
constexpr std::size_t kMostReplaysWaiting = 1024;  // sessions waiting for a worker, in all

}  // namespace

HttpShared::HttpShared(HttpSettings settingsToUse, std::vector<Route> routesToUse)
    : Settings(std::move(settingsToUse)),
      Routes(std::move(routesToUse)),
      Counts(Settings.MaxConnections, Settings.ConnectionsPerAddress),
      // A connection has one request in hand at most, so an address waits with as many as it
      // has connections; the replays' own waiting room (ReplaySlots) says when they are busy.
      Quick(std::make_unique<FairWorkers>(Settings.QuickThreads, kMostQuickWaiting,
                                          static_cast<std::size_t>(Settings.ConnectionsPerAddress))),
      Replays(std::make_unique<FairWorkers>(Settings.ReplayThreads, kMostReplaysWaiting,
                                            static_cast<std::size_t>(Settings.ConnectionsPerAddress))) {
  if (Settings.Web) Web.emplace(*Settings.Web);
}
