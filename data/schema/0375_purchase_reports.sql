-- The purchase reports read the documents of a date range; the supplier's purchase report
-- prints through the print module under report key "jhbb" (report/jhbb.html).

CREATE INDEX IF NOT EXISTS proofs_date ON proofs (F_date, f_checkflag, f_proofflag, f_ksid);

INSERT INTO reportfile (f_tplid, F_filename) VALUES ('jhbb', 'jhbb');
