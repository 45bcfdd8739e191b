-- The counter finds goods by any part of their entry code or short code. A plain index cannot
-- serve "contains", so each engine gets a trigram index: SQLite an FTS5 table over the two
-- codes (kept in step with goods by triggers), PostgreSQL pg_trgm indexes on the codes. The
-- goods change seldom, so the GIN indexes are written at once (no pending list that every
-- lookup would have to read until the next vacuum).

@sqlite CREATE VIRTUAL TABLE goods_codes USING fts5(F_goodsentry, F_simplename, content='goods', content_rowid='F_spid', tokenize='trigram');
@sqlite CREATE TRIGGER goods_codes_ai AFTER INSERT ON goods BEGIN INSERT INTO goods_codes (rowid, F_goodsentry, F_simplename) VALUES (new.F_spid, new.F_goodsentry, new.F_simplename); END;
@sqlite CREATE TRIGGER goods_codes_ad AFTER DELETE ON goods BEGIN INSERT INTO goods_codes (goods_codes, rowid, F_goodsentry, F_simplename) VALUES ('delete', old.F_spid, old.F_goodsentry, old.F_simplename); END;
@sqlite CREATE TRIGGER goods_codes_au AFTER UPDATE OF F_spid, F_goodsentry, F_simplename ON goods BEGIN INSERT INTO goods_codes (goods_codes, rowid, F_goodsentry, F_simplename) VALUES ('delete', old.F_spid, old.F_goodsentry, old.F_simplename); INSERT INTO goods_codes (rowid, F_goodsentry, F_simplename) VALUES (new.F_spid, new.F_goodsentry, new.F_simplename); END;
@sqlite INSERT INTO goods_codes (goods_codes) VALUES ('rebuild');

-- Where the extension cannot be created the database goes on without the two indexes: the
-- lookup's ILIKE reads the goods instead (a database set up on such a server used to stop here).

@pg DO $$ BEGIN CREATE EXTENSION IF NOT EXISTS pg_trgm; CREATE INDEX goods_goodsentry_trgm ON goods USING gin ((F_goodsentry::text) gin_trgm_ops) WITH (fastupdate = off); CREATE INDEX goods_simplename_trgm ON goods USING gin ((F_simplename::text) gin_trgm_ops) WITH (fastupdate = off); EXCEPTION WHEN OTHERS THEN RAISE WARNING 'no trigram indexes on goods codes: %', SQLERRM; END $$;
