-- Supplier bookkeeping every purchase and settlement audit writes: the ledger ClientAcnt
-- (insert only) and one row of running totals per supplier in clientinfo. Money is REAL in
-- yuan; the code adds to it in whole fen.

CREATE TABLE clientinfo (
    F_ksid INTEGER NOT NULL PRIMARY KEY,
    F_buytimes INTEGER NOT NULL DEFAULT 0,
    F_BuyMoney {{REAL}} NOT NULL DEFAULT 0,
    F_BuyOweMoney {{REAL}} NOT NULL DEFAULT 0,
    F_buybacktimes INTEGER NOT NULL DEFAULT 0,
    F_BuybackMoney {{REAL}} NOT NULL DEFAULT 0,
    F_BuyPAYMoney {{REAL}} NOT NULL DEFAULT 0
);

CREATE TABLE ClientAcnt (
    F_ksid INTEGER,
    F_Date TEXT,
    F_ProofNo TEXT,
    F_Money {{REAL}},
    F_AcntStyle TEXT,
    F_AcntStyleNo TEXT,
    F_Flag TEXT,
    F_Staff TEXT,
    F_Remark TEXT
);
CREATE INDEX clientacnt_ksid ON ClientAcnt (F_ksid);
CREATE INDEX clientacnt_proofno ON ClientAcnt (F_ProofNo);

-- Purchase lines with their goods' names and short code (the acceptance and its followers
-- search by it); readers join proofs themselves.
DROP VIEW vproofm;
CREATE VIEW vproofm AS
    SELECT proofm.*, goods.F_goodsname, goods.F_goodstyle, goods.F_goodsarea, goods.F_goodsunit, goods.F_simplename
    FROM proofm LEFT JOIN goods ON proofm.F_spid = goods.F_spid;

-- The acceptance prints with the templates of report key "buy".
INSERT INTO reportfile (f_tplid, F_filename) VALUES ('buy', 'buy');
