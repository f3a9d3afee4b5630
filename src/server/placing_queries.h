// The queries both stores share: the entries of a session with their places, a table, the
// recordings, the remembered verdicts and the deals' secret. Entries come as rows of
// (id, deal, score, name, public_id), a session's with its place after them.
// Parameters are written $1, $2, ... (PostgreSQL's form, which SQLite reads too).
#pragma once

// Whether a session whose hash is $1 is stored: a row, or none.
inline constexpr char kSessionKnownSql[] = "SELECT 1 FROM sessions WHERE hash = $1";

// The entries of the wins of the session whose hash is $1 (those stored with an earlier session
// too), in the order played, each with its place in its deal's table: one more than the shown
// entries ahead of it (a higher score, or the same score stored earlier). A win whose entry is
// hidden gives the entry its name stands with in that deal's table.
inline constexpr char kEntriesOfSessionSql[] =
    "SELECT b.id, b.deal, b.score, b.name, b.public_id, "
    "(SELECT COUNT(*) FROM entries o WHERE o.deal = b.deal AND o.hidden = 0 AND "
    "(o.score > b.score OR (o.score = b.score AND o.id < b.id))) + 1 "
    "FROM sessions s JOIN session_wins w ON w.session_id = s.id "
    "JOIN entries e ON e.win_hash = w.win_hash "
    "JOIN entries b ON b.deal = e.deal AND b.name = e.name AND b.hidden = 0 "
    "WHERE s.hash = $1 ORDER BY w.ordinal";

// The best $2 entries of the deal $1, best first, the earlier first on equal scores.
inline constexpr char kTopOfDealSql[] =
    "SELECT id, deal, score, name, public_id FROM entries WHERE deal = $1 AND hidden = 0 "
    "ORDER BY score DESC, id LIMIT $2";

// The best $1 entries of all time.
inline constexpr char kTopOfAllSql[] =
    "SELECT id, deal, score, name, public_id FROM entries WHERE hidden = 0 "
    "ORDER BY score DESC, id LIMIT $1";

// How many entries the deal $1's table shows.
inline constexpr char kCountOfDealSql[] =
    "SELECT COUNT(*) FROM entries WHERE deal = $1 AND hidden = 0";

// How many entries the table of all time shows.
inline constexpr char kCountOfAllSql[] = "SELECT COUNT(*) FROM entries WHERE hidden = 0";

// A new session, unless its hash is stored: its id, or no row.
inline constexpr char kInsertSessionSql[] =
    "INSERT INTO sessions (hash, deal, script) VALUES ($1, $2, $3) "
    "ON CONFLICT (hash) DO NOTHING RETURNING id";

// Whether a session stored before took the win whose key is $1: a row, or none.
inline constexpr char kWinKnownSql[] = "SELECT 1 FROM session_wins WHERE win_hash = $1 LIMIT 1";

// The win $3 as the $2-th of the session $1.
inline constexpr char kInsertSessionWinSql[] =
    "INSERT INTO session_wins (session_id, ordinal, win_hash) VALUES ($1, $2, $3)";

// The entry of the win $9, the $2-th of the session $1, with the id $10, hidden until
// kShowIfNoneShownSql shows it, unless an entry with that key is stored (by another server at
// the same moment, too): its row id, or no row.
inline constexpr char kInsertEntrySql[] =
    "INSERT INTO entries (session_id, ordinal, deal, score, name, scenario_number, "
    "character_number, countdown_seconds, win_hash, public_id, hidden) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, 1) "
    "ON CONFLICT (win_hash) DO NOTHING RETURNING id";

// Hides the entry the name $2 stands with in the deal $1's table when the score $3 beats it.
inline constexpr char kHideWorseSql[] =
    "UPDATE entries SET hidden = 1 WHERE deal = $1 AND name = $2 AND hidden = 0 AND score < $3";

// Shows the entry $1 of the name $3 in the deal $2's table, unless the name stands there with
// another: run after kHideWorseSql, so that each name keeps its best.
inline constexpr char kShowIfNoneShownSql[] =
    "UPDATE entries SET hidden = 0 WHERE id = $1 AND NOT EXISTS "
    "(SELECT 1 FROM entries o WHERE o.deal = $2 AND o.name = $3 AND o.hidden = 0)";

// Removes the entry whose row id is $1.
inline constexpr char kRemoveEntrySql[] = "DELETE FROM entries WHERE id = $1";

// The plain script of the session that took the shown entry whose id is $1: a row, or none.
inline constexpr char kRecordingOfEntrySql[] =
    "SELECT s.script FROM entries e JOIN sessions s ON s.id = e.session_id "
    "WHERE e.public_id = $1 AND e.hidden = 0";

// The verdict remembered for the session whose hash is $1: a row (its refusal), or none.
inline constexpr char kVerdictSql[] = "SELECT refusal FROM verdicts WHERE hash = $1";

// Remembers the verdict $2 of the session $1, unless one is remembered already.
inline constexpr char kRememberVerdictSql[] =
    "INSERT INTO verdicts (hash, refusal) VALUES ($1, $2) ON CONFLICT (hash) DO NOTHING";

// The deals' secret: a row (secret, old_deals_until), or none before the first start.
inline constexpr char kDealSecretSql[] = "SELECT secret, old_deals_until FROM deal_secret WHERE id = 1";

// Makes the deals' secret $1, dates up to $2 keeping their open deal, unless there is one.
inline constexpr char kMakeDealSecretSql[] =
    "INSERT INTO deal_secret (id, secret, old_deals_until) VALUES (1, $1, $2) "
    "ON CONFLICT (id) DO NOTHING";
