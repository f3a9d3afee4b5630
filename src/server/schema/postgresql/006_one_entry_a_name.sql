-- A day's table keeps one entry a name, its best: the others stay stored, hidden from the tables,
-- the places and the recordings (hidden 1). The entries stored before are sorted out here: of
-- the entries of one deal under one name, the highest score (the earliest on equal scores)
-- stays shown and every other is hidden, none deleted. The unique index holds the rule for
-- every server on the database.
ALTER TABLE entries ADD COLUMN hidden INTEGER NOT NULL DEFAULT 0;
UPDATE entries SET hidden = 1 WHERE EXISTS (
  SELECT 1 FROM entries o WHERE o.deal = entries.deal AND o.name = entries.name AND
    (o.score > entries.score OR (o.score = entries.score AND o.id < entries.id)));
CREATE UNIQUE INDEX entries_one_a_name ON entries (deal, name) WHERE hidden = 0;
