-- The purchase-sales-stock summary prints through the print module under report key "jxc"
-- (report/jxc.html); its closing stock reads the ledger rows after a date per goods.

CREATE INDEX IF NOT EXISTS storeacnt_date_goods ON storeacnt (F_date, F_spid, F_ksid, F_iostyle, F_qty);

INSERT INTO reportfile (f_tplid, F_filename) VALUES ('jxc', 'jxc');
