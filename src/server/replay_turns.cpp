// Turns to run a replay, shared fairly between addresses (see replay_turns.h).
#include "server/replay_turns.h"

#include <algorithm>
#include <chrono>

// Wait starts a replay at once or queues a waiter on its own stack; Dispatch grants turns from the
// queues, and the end of a Turn calls Release, which dispatches again. An address stands in
// rotation_ once for as long as its queue has waiters. MayRun decides every start: with the
// default limits, an address running two leaves another address one express turn, but that one's
// second must wait, since it then runs one and three are running.
bool ReplayTurns::MayRun(const std::string& address) const {
  const auto found = runningBy_.find(address);
  const int own = found == runningBy_.end() ? 0 : found->second;
  if (own >= limits_.Running) return false;
  return running_ < limits_.Running || (own == 0 && running_ < limits_.Running + limits_.Express);
}

void ReplayTurns::Take(const std::string& address) {
  ++running_;
  ++runningBy_[address];
}

void ReplayTurns::Dispatch() {
  // Each address in the rotation gets one turn, then goes to its end while it has waiters; an
  // address that may not start one now is passed over until a replay ends.
  for (std::size_t looked = 0; looked < rotation_.size();) {
    const std::string address = rotation_.front();
    rotation_.pop_front();
    if (!MayRun(address)) {
      rotation_.push_back(address);
      ++looked;
      continue;
    }
    std::deque<Waiter*>& queue = queues_[address];
    Waiter* next = queue.front();
    queue.pop_front();
    // The mutex is held across the grant and the wake-up, so the waiter cannot return from Wait
    // and destroy its condition variable in between.
    next->Granted = true;
    next->Woken.notify_one();
    --waiting_;
    Take(address);
    // Counts afresh after a grant; the loop ends once a whole round of the rotation has granted
    // nothing.
    looked = 0;
    if (queue.empty()) {
      queues_.erase(address);
    } else {
      rotation_.push_back(address);
    }
  }
}

void ReplayTurns::Leave(const std::string& address, Waiter* waiter) {
  const auto found = queues_.find(address);
  if (found == queues_.end()) return;
  std::deque<Waiter*>& queue = found->second;
  queue.erase(std::remove(queue.begin(), queue.end(), waiter), queue.end());
  --waiting_;
  if (!queue.empty()) return;
  queues_.erase(found);
  rotation_.erase(std::remove(rotation_.begin(), rotation_.end(), address), rotation_.end());
}

ReplayTurns::Turn ReplayTurns::Wait(const std::string& address, double patience) {
  std::unique_lock<std::mutex> lock(mutex_);
  // With others queued, a newcomer joins the rotation instead of overtaking them.
  if (queues_.empty() && MayRun(address)) {
    Take(address);
    return Turn(this, address);
  }
  const auto queued = queues_.find(address);
  const std::size_t ahead = queued == queues_.end() ? 0 : queued->second.size();
  if (waiting_ >= limits_.Waiting || ahead >= static_cast<std::size_t>(limits_.WaitingPerAddress)) {
    return Turn(nullptr, address);
  }
  Waiter waiter;
  if (ahead == 0) rotation_.push_back(address);
  queues_[address].push_back(&waiter);
  ++waiting_;
  // This may grant the new waiter its own turn; the wait below tests Granted first, so it then
  // returns without sleeping.
  Dispatch();
  waiter.Woken.wait_for(lock, std::chrono::duration<double>(patience), [&waiter] { return waiter.Granted; });
  if (waiter.Granted) return Turn(this, address);
  Leave(address, &waiter);
  return Turn(nullptr, address);
}

int ReplayTurns::Waiting() {
  std::lock_guard<std::mutex> lock(mutex_);
  return waiting_;
}

void ReplayTurns::Release(const std::string& address) {
  std::lock_guard<std::mutex> lock(mutex_);
  --running_;
  if (--runningBy_[address] <= 0) runningBy_.erase(address);
  Dispatch();
}

ReplayTurns::Turn::~Turn() {
  // A moved-from Turn holds nullptr, so each turn is given back once.
  if (turns_ != nullptr) turns_->Release(address_);
}
