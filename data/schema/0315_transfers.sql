-- Transfers between storage locations (head storemovs, lines storemovm) and the print template
-- of report key "storemov". A sheet is saved with f_checkflag 0 and audited once; the audit is
-- what moves the stock.

CREATE TABLE storemovs (
    F_proofno {{CI}} PRIMARY KEY,
    F_date TEXT,
    F_staff TEXT,
    F_money {{REAL}},
    F_remark TEXT,
    F_operator TEXT,
    f_flag INTEGER NOT NULL DEFAULT 1,
    F_outstoreloc {{CI}},
    F_instoreloc {{CI}},
    f_checkflag INTEGER NOT NULL DEFAULT 0,
    f_checkdate TEXT,
    f_checkman TEXT
);
CREATE INDEX storemovs_open ON storemovs (f_checkflag, F_proofno);

CREATE TABLE storemovm (
    f_proofno {{CI}} NOT NULL,
    F_index INTEGER NOT NULL,
    F_spid INTEGER,
    F_qty {{REAL}},
    F_price {{REAL}},
    F_money {{REAL}},
    F_ksid INTEGER,
    f_kcid INTEGER,
    f_goodsproofno TEXT,
    f_enddate TEXT,
    F_hjh TEXT,
    PRIMARY KEY (f_proofno, F_index)
);

INSERT INTO reportfile (f_tplid, F_filename) VALUES ('storemov', 'storemov');
