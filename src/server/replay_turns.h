// Turns to run a replay, shared fairly between the addresses that send sessions: each address
// waits in a queue of its own and the queues are served in turn (round robin). An address that
// runs no replay may start one at once beyond the usual slots, in a few express slots, so that
// a player's win never waits for the costly replays another address runs on every core (they
// share the cores meanwhile). A request beyond the room to wait is told the server is busy.
#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>

// How many replays run and wait.
struct TurnLimits {
  int Running = 2;            // replays at once, and the most one address runs at once
  int Express = 2;            // more at once for addresses that run none
  int Waiting = 64;           // requests waiting for a turn, every address together
  int WaitingPerAddress = 48; // requests of one address waiting for a turn
};

// The turns replays take, granted to the waiting addresses in turn within the limits.
class ReplayTurns {
 public:
  // Turns within the limits.
  explicit ReplayTurns(const TurnLimits& limits) : limits_(limits) {}

  // A turn to run a replay, held until it goes out of scope; Granted() is false when there was
  // no room to wait, or no turn came within the patience.
  class Turn {
   public:
    // A turn of the address, or none (turns nullptr).
    Turn(ReplayTurns* turns, std::string address) : turns_(turns), address_(std::move(address)) {}
    Turn(Turn&& other) noexcept : turns_(other.turns_), address_(std::move(other.address_)) {
      other.turns_ = nullptr;
    }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;
    ~Turn();
    // Whether the turn came.
    bool Granted() const { return turns_ != nullptr; }

   private:
    ReplayTurns* turns_;
    std::string address_;
  };

  // Waits for a turn of the address (any name that tells one sender from another), at most
  // `patience` seconds.
  Turn Wait(const std::string& address, double patience);
  // How many wait for a turn now.
  int Waiting();

 private:
  // One request waiting, granted its turn by Dispatch and woken alone.
  struct Waiter {
    bool Granted = false;
    std::condition_variable Woken;
  };
  // Gives the turns that may be taken to the waiters, one address after the other; with the
  // mutex held.
  void Dispatch();
  // Whether the address may start a replay now; with the mutex held.
  bool MayRun(const std::string& address) const;
  // Takes a turn for the address; with the mutex held.
  void Take(const std::string& address);
  // Gives a turn back; from Turn's end.
  void Release(const std::string& address);
  // Takes a waiter that gave up out of its queue; with the mutex held.
  void Leave(const std::string& address, Waiter* waiter);

  TurnLimits limits_;
  std::mutex mutex_;
  int running_ = 0;  // replays running, every address together
  int waiting_ = 0;
  std::map<std::string, std::deque<Waiter*>> queues_;  // the waiters of each address, in order
  std::deque<std::string> rotation_;                    // the addresses with waiters, in turn
  std::map<std::string, int> runningBy_;                // the replays each address runs
};
