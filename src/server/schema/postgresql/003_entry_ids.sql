-- Every entry gets an id of its own, PostgreSQL: 128 random bits as 32 hex digits, which no one
-- can work out from its place, the name its stored session is given by to be watched. The
-- server draws a new entry's id from the system's random source; the entries stored before get
-- theirs here, from the digest of two random UUIDs (drawn from the strong random source).
ALTER TABLE entries ADD COLUMN public_id TEXT;
UPDATE entries SET public_id = substr(encode(sha256(convert_to(
  gen_random_uuid()::text || gen_random_uuid()::text, 'UTF8')), 'hex'), 1, 32);
ALTER TABLE entries ALTER COLUMN public_id SET NOT NULL;
ALTER TABLE entries ADD CONSTRAINT entries_public_id_key UNIQUE (public_id);
