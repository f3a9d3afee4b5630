-- What the replay of a session that took no entry gave, remembered by the session's digest so
-- that sending it again costs no replay (on every server on the database): refusal is empty
-- when it played to its end without a win, else why it was refused (over its limits).
CREATE TABLE verdicts (
  hash TEXT PRIMARY KEY,
  refusal TEXT NOT NULL
);
