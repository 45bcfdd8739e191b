-- The counter finds goods by any part of their entry code or short code. "Contains" cannot use
-- an ordinary index, and scanning 50,000 goods took the counter 20 ms and more per Enter; a
-- trigram index answers it in well under a millisecond. SQLite keeps an FTS5 trigram table over
-- the two codes in step with goods by triggers (a sale's change of F_qty does not touch it);
-- PostgreSQL has pg_trgm indexes on the codes.

@sqlite CREATE VIRTUAL TABLE goods_code_trigrams USING fts5(F_goodsentry, F_simplename, content='goods', content_rowid='F_spid', tokenize='trigram');
@sqlite CREATE TRIGGER goods_code_trigrams_ai AFTER INSERT ON goods BEGIN INSERT INTO goods_code_trigrams (rowid, F_goodsentry, F_simplename) VALUES (new.F_spid, new.F_goodsentry, new.F_simplename); END;
@sqlite CREATE TRIGGER goods_code_trigrams_ad AFTER DELETE ON goods BEGIN INSERT INTO goods_code_trigrams (goods_code_trigrams, rowid, F_goodsentry, F_simplename) VALUES ('delete', old.F_spid, old.F_goodsentry, old.F_simplename); END;
@sqlite CREATE TRIGGER goods_code_trigrams_au AFTER UPDATE OF F_spid, F_goodsentry, F_simplename ON goods BEGIN INSERT INTO goods_code_trigrams (goods_code_trigrams, rowid, F_goodsentry, F_simplename) VALUES ('delete', old.F_spid, old.F_goodsentry, old.F_simplename); INSERT INTO goods_code_trigrams (rowid, F_goodsentry, F_simplename) VALUES (new.F_spid, new.F_goodsentry, new.F_simplename); END;
@sqlite INSERT INTO goods_code_trigrams (goods_code_trigrams) VALUES ('rebuild');

@pg CREATE EXTENSION IF NOT EXISTS pg_trgm;
@pg CREATE INDEX goods_goodsentry_trgm ON goods USING gin ((F_goodsentry::text) gin_trgm_ops);
@pg CREATE INDEX goods_simplename_trgm ON goods USING gin ((F_simplename::text) gin_trgm_ops);
