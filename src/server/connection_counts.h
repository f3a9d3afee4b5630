// How many connections are open, in all and from each address, so that past a limit a new
// connection is turned away at once instead of holding a descriptor the others need.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

// The count of open connections, in all and by address, that admits a new one or names its limit.
class ConnectionCounts {
 public:
  // Whether a new connection is let in, or which limit it is past.
  enum class Admission { Admitted, ServerFull, AddressFull };

  // most: connections open at once; perAddress: of one address.
  ConnectionCounts(int most, int perAddress) : most_(most), perAddress_(perAddress) {}

  // Counts a new connection from the address when it is within the limits; an exempt address
  // (a trusted proxy, which carries many clients) is held to the whole server's limit only.
  Admission Admit(const std::string& address, bool exempt);
  // Forgets a connection that Admit let in.
  void Release(const std::string& address, bool exempt);
  // The connections open now.
  int Open();

 private:
  int most_;
  int perAddress_;
  std::mutex mutex_;
  int open_ = 0;
  std::unordered_map<std::string, int> byAddress_;
};
