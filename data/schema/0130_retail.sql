-- Retail tickets (head lsproofs, lines lsproofm, view vlsproofm), the shortage register, and the
-- receipt template of report key "Retail".

CREATE TABLE lsproofs (
    F_proofno {{CI}} PRIMARY KEY,
    F_date TEXT,
    f_time TEXT,
    F_staff TEXT,
    F_money {{REAL}},
    F_operator TEXT,
    f_workname TEXT,
    cardno {{CI}},
    f_paystyle TEXT,
    F_zcb {{REAL}},
    F_gathermoney {{REAL}},
    F_backmoney {{REAL}},
    F_cfly TEXT,
    F_hzxm TEXT,
    F_lxdh TEXT,
    F_ys TEXT,
    F_cfsh TEXT,
    F_cfh TEXT,
    medno TEXT,
    f_dj {{REAL}},
    f_fs INTEGER,
    f_zf {{REAL}},
    f_jgf {{REAL}},
    F_profit {{REAL}}
);
CREATE INDEX lsproofs_date ON lsproofs (F_date);
CREATE INDEX lsproofs_cardno ON lsproofs (cardno);

CREATE TABLE lsproofm (
    f_proofno {{CI}} NOT NULL,
    F_index INTEGER NOT NULL,
    F_spid INTEGER,
    F_kcid INTEGER,
    F_qty {{REAL}},
    F_price {{REAL}},
    F_money {{REAL}},
    F_goodsproofno TEXT,
    F_enddate TEXT,
    F_department TEXT,
    PRIMARY KEY (f_proofno, F_index)
);
CREATE INDEX lsproofm_spid ON lsproofm (F_spid);
CREATE INDEX lsproofm_kcid ON lsproofm (F_kcid);

-- One row per ticket line with its goods and stock row. f_flag is the flag of the stock row's
-- supplier (1 = lines left out of the retail queries unless asked for, and printed with the
-- print mark), 0 when there is none. The view names no head column (f_date, cardno, f_time,
-- f_paystyle, f_workname, f_staff), so reports can join it with lsproofs without qualifying them.
CREATE VIEW vlsproofm AS
SELECT m.f_proofno, m.F_index, m.F_spid, m.F_kcid, m.F_qty, m.F_price, m.F_money, m.F_goodsproofno,
       m.F_enddate, m.F_department,
       g.F_goodsname AS pm, g.f_goodstyle AS gg, g.F_goodsunit AS dw, g.F_goodsarea AS cd,
       p.F_price AS cbj, p.F_qty AS f_kcqty, p.F_storeloc, p.F_ksid,
       COALESCE(c.f_flag, 0) AS f_flag
FROM lsproofm m
LEFT JOIN goods g ON g.F_spid = m.F_spid
LEFT JOIN singprof p ON p.F_id = m.F_kcid
LEFT JOIN client c ON c.F_ksid = p.F_ksid;

-- Goods missing or running short, entered by hand or by a sale that takes a goods below its
-- low-stock mark.
CREATE TABLE qhdj (
    f_id {{ID}},
    F_date TEXT,
    F_spid INTEGER,
    F_dhsj {{REAL}},
    F_dj {{REAL}},
    F_remark TEXT,
    F_djr TEXT
);
CREATE INDEX qhdj_date ON qhdj (F_date);

CREATE INDEX proofm_spid ON proofm (F_spid);

INSERT INTO reportfile (f_tplid, F_filename) VALUES ('Retail', 'retail_receipt');
