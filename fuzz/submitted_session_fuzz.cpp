// Fuzzing the hall of fame's reader of sent sessions: any bytes give a refusal with a status
// and a message, or a session whose plain script reads back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "platform/session/headless_script.h"
#include "server/submitted_session.h"

namespace {

constexpr std::size_t kLongestInput = 1 << 16;

// The plain script is itself a session of the same clock and game time, and reading it again
// gives the very same script: what is stored is what is replayed.
void CheckSession(const SubmittedSession& session) {
  if (session.Version != "1.0") std::abort();
  if (session.GameMicros < 0 || session.GameMicros > kMaxSessionMicros) std::abort();
  if (session.Script.find("\nshot ") != std::string::npos ||
      session.Script.find("\nstate ") != std::string::npos) {
    std::abort();
  }
  const auto again = ReadSubmittedSession(
      session.Script.substr(0, session.Script.find('\n') + 1) + "# pathloom 1.0\n" +
          session.Script.substr(session.Script.find('\n') + 1),
      "1.0");
  const auto* read = std::get_if<SubmittedSession>(&again);
  if (read == nullptr || read->Script != session.Script || read->ClockMicros != session.ClockMicros ||
      read->GameMicros != session.GameMicros) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kLongestInput) return -1;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto read = ReadSubmittedSession(text, "1.0");
  if (const auto* refusal = std::get_if<SessionRefusal>(&read)) {
    if ((refusal->Status != 400 && refusal->Status != 422) || refusal->Message.empty()) std::abort();
    for (char c : refusal->Message) {
      if (c < 32 || c > 126) std::abort();  // a message holds no byte of the session raw
    }
  } else {
    CheckSession(std::get<SubmittedSession>(read));
  }
  return 0;
}
