-- Every entry gets an id of its own, SQLite: 128 random bits as 32 hex digits, which no one can
-- work out from its place, the name its stored session is given by to be watched. The server
-- draws a new entry's id from the system's random source; the entries stored before get theirs
-- here, from SQLite's own generator (seeded from the system's random source).
ALTER TABLE entries ADD COLUMN public_id TEXT NOT NULL DEFAULT '';
UPDATE entries SET public_id = lower(hex(randomblob(16)));
CREATE UNIQUE INDEX entries_by_public_id ON entries (public_id);
