-- Stocktaking sheets (head storechks, lines storechkm) and the print template of report key
-- "StoreChk". A sheet has no audit: it is written once, with its stock effect, and never changed.
-- F_acntqty is the stock row's quantity at the save, so F_realqty - F_acntqty is what the
-- ledger row of the line moved.

CREATE TABLE storechks (
    F_proofno {{CI}} PRIMARY KEY,
    F_date TEXT,
    F_money {{REAL}},
    F_remark TEXT,
    F_operator TEXT,
    F_storeloc {{CI}},
    F_ownerno TEXT
);

CREATE TABLE storechkm (
    f_proofno {{CI}} NOT NULL,
    F_index INTEGER NOT NULL,
    F_spid INTEGER,
    F_acntqty {{REAL}},
    F_realqty {{REAL}},
    F_price {{REAL}},
    F_money {{REAL}},
    F_ksid INTEGER,
    f_goodsproofno TEXT,
    f_enddate TEXT,
    F_kcid INTEGER,
    PRIMARY KEY (f_proofno, F_index)
);

INSERT INTO reportfile (f_tplid, F_filename) VALUES ('StoreChk', 'storechk');
