// The proxies whose X-Forwarded-For the server believes (see trusted_proxies.h).
#include "server/trusted_proxies.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

namespace {

// Works out which address a request came from when it may have passed through known proxies.
// Addresses of both families are held as 16 bytes, IPv4 in its IPv6-mapped form, so one prefix
// comparison serves both. `Add` fills the list of networks, `Trusts` looks an address up in it,
// and `ClientOf` walks the forwarded chain with it. Nothing here locks, so networks should be
// added before other threads ask.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Whether the first `bits` bits of two addresses agree.
bool SamePrefix(const std::array<std::uint8_t, 16>& a, const std::array<std::uint8_t, 16>& b, int bits) {
  const int whole = bits / 8;
  if (!std::equal(a.begin(), a.begin() + whole, b.begin())) return false;
  const int rest = bits % 8;
  // Also keeps a full 128-bit prefix from reading a 17th byte. With 116 bits, 14 bytes are
  // compared whole, then 4 bits through the mask 0xF0.
  if (rest == 0) return true;
  const auto mask = static_cast<std::uint8_t>(0xFF << (8 - rest));
  return (a[static_cast<std::size_t>(whole)] & mask) == (b[static_cast<std::size_t>(whole)] & mask);
}

}  // namespace

std::optional<std::array<std::uint8_t, 16>> ReadAddress(std::string_view text) {
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
  // 45 characters is the longest text form of an IPv6 address, one ending in a dotted IPv4 part.
  if (text.empty() || text.size() > 45) return std::nullopt;
  const std::string copy(text);
  std::array<std::uint8_t, 16> address{};
  in_addr v4{};
  if (inet_pton(AF_INET, copy.c_str(), &v4) == 1) {
    // Ten zero bytes, two of 0xFF, then the IPv4 address: the mapped form that `AddressText` turns
    // back into dotted text.
    address[10] = address[11] = 0xFF;
    std::memcpy(address.data() + 12, &v4, 4);
    return address;
  }
  if (inet_pton(AF_INET6, copy.c_str(), address.data()) == 1) return address;
  return std::nullopt;
}

std::string AddressText(const std::array<std::uint8_t, 16>& address) {
  static constexpr std::uint8_t kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  char text[INET6_ADDRSTRLEN] = "";
  if (std::equal(address.begin(), address.begin() + 12, kMapped)) {
    inet_ntop(AF_INET, address.data() + 12, text, sizeof text);
  } else {
    inet_ntop(AF_INET6, address.data(), text, sizeof text);
  }
  return text;
}

bool TrustedProxies::Add(std::string_view list) {
  std::vector<Network> added;
  while (true) {
    const std::size_t comma = list.find(',');
    const std::string_view item = Trimmed(list.substr(0, comma));
    const std::size_t slash = item.find('/');
    const auto address = ReadAddress(item.substr(0, slash));
    // One bad item, even an empty one after a trailing comma, refuses the whole list and leaves
    // `networks_` as it was.
    if (!address) return false;
    Network network{*address, 128};
    const bool v4 = item.substr(0, slash).find(':') == std::string_view::npos;
    if (slash != std::string_view::npos) {
      const std::string_view bits = item.substr(slash + 1);
      const int most = v4 ? 32 : 128;
      if (bits.empty() || bits.size() > 3 || !std::all_of(bits.begin(), bits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
      }
      const int value = std::stoi(std::string(bits));
      if (value > most) return false;
      network.Bits = value + (v4 ? 96 : 0);
    }
    added.push_back(network);
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  networks_.insert(networks_.end(), added.begin(), added.end());
  return true;
}

bool TrustedProxies::Trusts(std::string_view address) const {
  const auto read = ReadAddress(address);
  if (!read) return false;
  return std::any_of(networks_.begin(), networks_.end(),
                     [&](const Network& network) { return SamePrefix(network.Address, *read, network.Bits); });
}

std::string TrustedProxies::ClientOf(std::string_view peer, std::string_view forwardedFor) const {
  std::string client(peer);
  if (!Trusts(peer)) return client;
  while (!forwardedFor.empty()) {
    const std::size_t comma = forwardedFor.rfind(',');
    const std::string_view item =
        Trimmed(comma == std::string_view::npos ? forwardedFor : forwardedFor.substr(comma + 1));
    const auto address = ReadAddress(item);
    if (!address) break;  // a hop that is no address: the one before it is all that is known
    client = AddressText(*address);
    if (!Trusts(client)) break;
    if (comma == std::string_view::npos) break;
    forwardedFor = forwardedFor.substr(0, comma);
  }
  return client;
}
