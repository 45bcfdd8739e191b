-- The purchase return and the price correction print with the templates of report keys
-- "buyback" and "buybj".

INSERT INTO reportfile (f_tplid, F_filename) VALUES ('buyback', 'buyback');
INSERT INTO reportfile (f_tplid, F_filename) VALUES ('buybj', 'buybj');
