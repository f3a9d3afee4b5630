-- The secret the deals are derived from: one row, made by the first server that starts on the
-- database (32 bytes of the system's random source as 64 hex digits), so that every server on
-- it deals alike. A database made before it had a secret keeps the deals it handed out: up to
-- old_deals_until (the day it got its secret) a date keeps its open clock; empty for a database
-- that always had a secret.
CREATE TABLE deal_secret (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  secret TEXT NOT NULL,
  old_deals_until TEXT NOT NULL
);
