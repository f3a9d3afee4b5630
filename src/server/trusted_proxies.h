// The proxies whose X-Forwarded-For the server believes: addresses or networks (CIDR), IPv4 or
// IPv6. From anyone else the header is ignored, since a client could write anything in it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The proxies whose X-Forwarded-For is believed, as networks, and the client behind a peer.
class TrustedProxies {
 public:
  // Adds "ADDR", "ADDR/BITS" or a comma list of them; false (nothing added) when one cannot be read.
  bool Add(std::string_view list);
  // Whether the address (as text) is one of the proxies.
  bool Trusts(std::string_view address) const;
  // Whether no proxy is trusted.
  bool Empty() const { return networks_.empty(); }
  // The client behind a peer: the peer itself when it is not trusted; else, reading the
  // forwarded-for list (every X-Forwarded-For header joined with commas, in order) from its
  // right, the first address not itself trusted (the left-most when all are).
  std::string ClientOf(std::string_view peer, std::string_view forwardedFor) const;

 private:
  // A network: its address as IPv6 (IPv4 mapped) and the bits that name it.
  struct Network {
    std::array<std::uint8_t, 16> Address{};
    int Bits = 128;
  };
  std::vector<Network> networks_;
};

// An address read from text (IPv4 or IPv6) as IPv6, IPv4 mapped; nothing when it is not one.
std::optional<std::array<std::uint8_t, 16>> ReadAddress(std::string_view text);
// The address as the server names it: IPv4 mapped into IPv6 written as IPv4.
std::string AddressText(const std::array<std::uint8_t, 16>& address);
