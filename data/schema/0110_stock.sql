-- Stock rows, the stock ledger, the stock-in record, and the purchase documents the stock
-- posting reads.

-- One row per goods item x storage location x batch x receipt; never deleted.
CREATE TABLE singprof (
    F_id {{ID}},
    F_spid INTEGER NOT NULL,
    F_storeloc {{CI}},
    F_qty {{REAL}} NOT NULL DEFAULT 0,
    F_price {{REAL}},
    F_money {{REAL}},
    F_goodsproofno TEXT,
    F_enddate TEXT,
    F_ksid INTEGER,
    F_jrdate TEXT,
    F_hjh TEXT,
    F_proofno TEXT,
    F_remark TEXT,
    f_yhdate TEXT
);
CREATE INDEX singprof_spid ON singprof (F_spid);
CREATE INDEX singprof_storeloc ON singprof (F_storeloc);

-- Insert only: one row per movement of one stock row.
CREATE TABLE storeacnt (
    f_proofno TEXT,
    F_spid INTEGER,
    F_qty {{REAL}},
    F_money {{REAL}},
    F_ksid INTEGER,
    f_goodsproofno TEXT,
    f_enddate TEXT,
    F_kcid INTEGER,
    F_storeloc {{CI}},
    F_iostyle TEXT,
    F_date TEXT,
    F_remark TEXT,
    clr TEXT,
    f_clspid INTEGER
);
CREATE INDEX storeacnt_kcid ON storeacnt (F_kcid);
CREATE INDEX storeacnt_iostyle_date ON storeacnt (F_iostyle, F_date);

-- Stock-in record: a renumbered copy of each posted purchase document.
CREATE TABLE storeproofs (
    F_proofno TEXT PRIMARY KEY,
    F_ksid INTEGER,
    F_staff TEXT,
    F_money {{REAL}},
    f_proofflag INTEGER,
    f_linkproofno TEXT,
    f_date TEXT,
    f_operator TEXT
);

CREATE TABLE storeproofm (
    f_proofno TEXT NOT NULL,
    f_index INTEGER NOT NULL,
    f_spid INTEGER,
    f_storeloc {{CI}},
    f_goodsproofno TEXT,
    f_enddate TEXT,
    f_qty {{REAL}},
    f_price {{REAL}},
    f_money {{REAL}},
    f_kcid INTEGER,
    PRIMARY KEY (f_proofno, f_index)
);

-- Purchase documents: kind 1 acceptance, -1 purchase return, 7 price correction.
CREATE TABLE proofs (
    F_proofno TEXT PRIMARY KEY,
    f_ksid INTEGER,
    F_date TEXT,
    F_staff TEXT,
    F_allmoney {{REAL}},
    F_remark TEXT,
    F_operator TEXT,
    f_proofflag INTEGER NOT NULL,
    F_ownerno TEXT,
    f_checkflag INTEGER NOT NULL DEFAULT 0,
    f_checkdate TEXT,
    f_checkman TEXT,
    F_transflag INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX proofs_open ON proofs (f_checkflag, F_transflag, f_proofflag);

CREATE TABLE proofm (
    f_proofno TEXT NOT NULL,
    F_index INTEGER NOT NULL,
    F_spid INTEGER,
    F_qty {{REAL}},
    F_taxprice {{REAL}},
    F_taxmoney {{REAL}},
    F_remark TEXT,
    f_storeloc {{CI}},
    f_goodsproofno TEXT,
    f_enddate TEXT,
    f_clast TEXT,
    f_dlast TEXT,
    F_kcid INTEGER,
    F_bjqty {{REAL}},
    F_price {{REAL}},
    f_owemoney {{REAL}} NOT NULL DEFAULT 0,
    F_leftmoney {{REAL}} NOT NULL DEFAULT 0,
    f_oweqty {{REAL}} NOT NULL DEFAULT 0,
    PRIMARY KEY (f_proofno, F_index)
);
CREATE INDEX proofm_kcid ON proofm (F_kcid);

-- One row per purchase line with the names of its goods; readers join proofs themselves.
CREATE VIEW vproofm AS
    SELECT proofm.*, goods.F_goodsname, goods.F_goodstyle, goods.F_goodsarea, goods.F_goodsunit
    FROM proofm LEFT JOIN goods ON proofm.F_spid = goods.F_spid;
