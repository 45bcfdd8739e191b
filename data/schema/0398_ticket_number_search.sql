-- 零售单据查询's 定位 finds the tickets whose number contains the typed text, over years of
-- tickets. PostgreSQL serves "contains" with a trigram index on the number; where the extension
-- cannot be created (a server without it, a user who may not create it) the database goes on
-- without the index, and the search reads the tickets of the range as before. Each new ticket
-- goes into the index at once (no pending list that a till's save would now and then have to
-- merge, a stop of its own): a tenth of a millisecond per ticket. SQLite has no such index: it
-- reads the numbers and dates from the date index, which holds both, without the table.

@pg DO $$ BEGIN CREATE EXTENSION IF NOT EXISTS pg_trgm; CREATE INDEX lsproofs_proofno_trgm ON lsproofs USING gin ((F_proofno::text) gin_trgm_ops) WITH (fastupdate = off); EXCEPTION WHEN OTHERS THEN RAISE WARNING 'no trigram index on ticket numbers: %', SQLERRM; END $$;
