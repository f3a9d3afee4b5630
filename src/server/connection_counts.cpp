// How many connections are open, in all and from each address (see connection_counts.h).
#include "server/connection_counts.h"

// Checks the limits and counts the connection under one lock, so two threads cannot both take the
// last place. Release must follow once per admission, with the same address and exempt flag, or
// the counts drift.
ConnectionCounts::Admission ConnectionCounts::Admit(const std::string& address, bool exempt) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (open_ >= most_) return Admission::ServerFull;
  if (!exempt) {
    int& count = byAddress_[address];
    if (count >= perAddress_) return Admission::AddressFull;
    ++count;
  }
  ++open_;
  return Admission::Admitted;
}

void ConnectionCounts::Release(const std::string& address, bool exempt) {
  std::lock_guard<std::mutex> lock(mutex_);
  --open_;
  if (exempt) return;
  const auto found = byAddress_.find(address);
  // Dropping an address at zero keeps the map from growing with past visitors.
  if (found != byAddress_.end() && --found->second <= 0) byAddress_.erase(found);
}

int ConnectionCounts::Open() {
  std::lock_guard<std::mutex> lock(mutex_);
  return open_;
}
