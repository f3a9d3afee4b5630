-- The places and the counts of a deal's table without counting its entries one by one,
-- PostgreSQL: deal_scores keeps how many shown entries each score of each deal has, changed by
-- the server in the transaction that shows, hides or removes an entry. Each score's count is
-- the sum of up to 16 rows (stripe, from the connection's process id; one of them may be below
-- 0), so that transactions storing equal scores at once seldom wait for one row's lock until
-- the other's commit; each transaction
-- changes its rows last and in the order of their scores, so that two never wait for each
-- other. An entry's place is then the shown entries of its score and above, less those of its
-- score stored after it, which the shown entries' index finds in a short range. The index of
-- all entries by deal gives way to that one, which the deal's table is read from too; the
-- index that keeps one shown entry a name leads with the name, so that no count of a deal's
-- entries is read from it.
CREATE TABLE deal_scores (
  deal TEXT NOT NULL,
  score INTEGER NOT NULL,
  stripe INTEGER NOT NULL,
  shown BIGINT NOT NULL,
  PRIMARY KEY (deal, score, stripe)
);
INSERT INTO deal_scores (deal, score, stripe, shown)
  SELECT deal, score, 0, COUNT(*) FROM entries WHERE hidden = 0 GROUP BY deal, score;
CREATE INDEX entries_shown_by_deal ON entries (deal, score DESC, id) WHERE hidden = 0;
DROP INDEX entries_by_deal;
CREATE UNIQUE INDEX entries_one_a_name_first ON entries (name, deal) WHERE hidden = 0;
DROP INDEX entries_one_a_name;
ALTER INDEX entries_one_a_name_first RENAME TO entries_one_a_name;
