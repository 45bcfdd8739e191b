-- Supplier settlements: what the pharmacy pays a supplier and which purchase lines the payment
-- clears. f_jsfs tells the two kinds apart (1 by amount, 2 consignment by quantity); a line
-- names the purchase line it settles by F_sourceproofno + F_sourceindex. Money is REAL in yuan.

CREATE TABLE payproofs (
    F_proofno TEXT PRIMARY KEY,
    f_ksid INTEGER,
    F_date TEXT,
    F_staff TEXT,
    F_money {{REAL}},
    F_remark TEXT,
    F_operator TEXT,
    f_proofflag INTEGER NOT NULL DEFAULT 1,
    f_czje {{REAL}},
    f_checkflag INTEGER NOT NULL DEFAULT 0,
    f_checkdate TEXT,
    f_checkman TEXT,
    f_jsfs INTEGER NOT NULL DEFAULT 1
);
CREATE INDEX payproofs_open ON payproofs (f_checkflag, f_proofflag);

CREATE TABLE payproofm (
    f_proofno TEXT NOT NULL,
    F_index INTEGER NOT NULL,
    F_spid INTEGER,
    F_qty {{REAL}},
    F_price {{REAL}},
    F_money {{REAL}},
    F_sourceproofno TEXT,
    F_sourceindex INTEGER,
    F_actmoney {{REAL}},
    F_czmoney {{REAL}},
    f_goodsproofno TEXT,
    f_enddate TEXT,
    F_storeloc TEXT,
    f_kcid INTEGER,
    f_jsqty {{REAL}},
    f_jsprice {{REAL}},
    PRIMARY KEY (f_proofno, F_index)
);
CREATE INDEX payproofm_source ON payproofm (F_sourceproofno, F_sourceindex);

-- Open purchase lines are looked up per supplier.
CREATE INDEX proofs_ksid ON proofs (f_ksid);

-- Settlements print with the templates of report key "BuyPay".
INSERT INTO reportfile (f_tplid, F_filename) VALUES ('BuyPay', 'buypay');
