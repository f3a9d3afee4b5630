// The hall of fame's storage seam: the sessions stored once each, the entries they took and the
// tables they make, kept in SQLite (one file) or PostgreSQL (several servers on one database).
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "scores/entry_report.h"
#include "server/deal.h"

// A win a session's replay took: its key, the digest of the session's plain script up to the end
// of the play's walk (the same play has the same key, whatever follows it: the name typed, the
// waits, a longer session), and the entry.
struct StoredWin {
  std::string Hash;
  WonEntry Entry;
};

// A verified session to keep: its key (the digest of its whole plain script), its deal, its
// plain script and the wins its replay took, in the order played.
struct StoredSession {
  std::string Hash;
  std::string Deal;
  std::string Script;
  std::vector<StoredWin> Wins;
};

// An entry in a table: its row id, its deal, its place, score and name, and the id its session
// is watched by (32 hex digits drawn at random when it was stored).
struct PlacedEntry {
  std::int64_t Id = 0;
  std::string Deal;
  int Place = 0;
  int Score = 0;
  std::string Name;
  std::string Session;
};

// What the replay of a session that took no entry gave: played to its end without a win
// (Refusal empty), or refused for the reason Refusal names.
struct Verdict {
  std::string Refusal;
};

// The database cannot be reached or refused the work: nothing was acknowledged.
class StorageUnavailable : public std::runtime_error {
 public:
  explicit StorageUnavailable(const std::string& message) : std::runtime_error(message) {}
};

// Either store. Every call is safe from several threads at once. Failures throw
// StorageUnavailable.
class HallOfFame {
 public:
  virtual ~HallOfFame() = default;

  // The entries of a session stored before, with their places in their deal's table now;
  // nothing when no session with that key is stored.
  virtual std::optional<std::vector<PlacedEntry>> EntriesOf(const std::string& hash) = 0;
  // Stores the session and its entries in one transaction, committed before it returns, unless
  // a session with its key is stored already. A win whose key an earlier session holds is not
  // stored again (nor brought back when its entry was removed). A deal's table shows one entry
  // a name, its best (the earlier on equal scores); the others are kept hidden. Gives the
  // session's entries with places, a hidden one as the entry its name stands with.
  virtual std::vector<PlacedEntry> Store(const StoredSession& session) = 0;
  // The best n entries of a deal's table (all deals when none is named), best first, the earlier
  // first on equal scores.
  virtual std::vector<PlacedEntry> Top(const std::optional<std::string>& deal, int n) = 0;
  // How many entries a deal's table shows (all deals' when none is named): the "of N" of its
  // places.
  virtual std::int64_t CountOf(const std::optional<std::string>& deal) = 0;
  // Removes one entry; false when there is none with that id.
  virtual bool Remove(std::int64_t id) = 0;
  // Asks the database the smallest question (the health check); throws when it does not answer.
  virtual void Check() = 0;
  // The plain script of the session that took the entry with that id (PlacedEntry::Session);
  // nothing when no entry stored has it.
  virtual std::optional<std::string> RecordingOf(const std::string& session) = 0;
  // The verdict remembered for a session that took no entry; nothing when none is.
  virtual std::optional<Verdict> VerdictOf(const std::string& hash) = 0;
  // Remembers a session's verdict, committed before it returns; the first one stays.
  virtual void Remember(const std::string& hash, const Verdict& verdict) = 0;
  // The secret the deals come from, made when the database got its schema.
  virtual DealSecret Deals() = 0;
};
