-- The hall of fame's first schema, PostgreSQL: each verified session stored once, keyed by the
-- digest of its plain script (the unique key holds for every server on the database), and the
-- entries its replay took. No address is stored.
CREATE TABLE sessions (
  id BIGSERIAL PRIMARY KEY,
  hash TEXT NOT NULL UNIQUE,
  deal TEXT NOT NULL,
  script TEXT NOT NULL,
  received_at TIMESTAMPTZ NOT NULL DEFAULT now()
);

CREATE TABLE entries (
  id BIGSERIAL PRIMARY KEY,
  session_id BIGINT NOT NULL REFERENCES sessions (id) ON DELETE CASCADE,
  ordinal INTEGER NOT NULL,
  deal TEXT NOT NULL,
  score INTEGER NOT NULL CHECK (score >= 0),
  name TEXT NOT NULL,
  scenario_number INTEGER NOT NULL,
  character_number INTEGER NOT NULL,
  countdown_seconds INTEGER NOT NULL,
  UNIQUE (session_id, ordinal)
);

CREATE INDEX entries_by_deal ON entries (deal, score DESC, id);
CREATE INDEX entries_by_score ON entries (score DESC, id);
