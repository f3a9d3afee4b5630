-- Each win stored once, SQLite: an entry's key is the digest of its session's plain script up to
-- the moment its name was taken, so that a longer session holding a win sent before (the same
-- session played on) adds only its new wins. Each session keeps the keys of the wins it took, in
-- the order played; a removed entry's key stays known there, so no session brings it back.
CREATE TABLE session_wins (
  session_id INTEGER NOT NULL REFERENCES sessions (id) ON DELETE CASCADE,
  ordinal INTEGER NOT NULL,
  win_hash TEXT NOT NULL,
  PRIMARY KEY (session_id, ordinal)
);
CREATE INDEX session_wins_by_win ON session_wins (win_hash);

-- The entries stored before have no prefix digest: each is keyed by its session's digest and its
-- order there, which no digest of a new win can equal.
ALTER TABLE entries ADD COLUMN win_hash TEXT NOT NULL DEFAULT '';
UPDATE entries SET win_hash =
  (SELECT s.hash FROM sessions s WHERE s.id = entries.session_id) || ':' || entries.ordinal;
CREATE UNIQUE INDEX entries_by_win ON entries (win_hash);
INSERT INTO session_wins (session_id, ordinal, win_hash)
  SELECT session_id, ordinal, win_hash FROM entries;
