-- A month of tickets is a few index pages, for which PostgreSQL plans a single helper process
-- to read their lines; the sales reports over a month read them twice as fast with two.
@pg ALTER TABLE lsproofs SET (parallel_workers = 2);
