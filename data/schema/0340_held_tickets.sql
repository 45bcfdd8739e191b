-- Tickets a cashier parked at the counter (head lss, lines lsm) until a recall takes them back,
-- and the goods that must not be given together (pwjj).

CREATE TABLE lss (
    F_proofno {{CI}} PRIMARY KEY,
    F_date TEXT,
    F_staff TEXT,
    F_money {{REAL}},
    F_operator TEXT,
    f_time TEXT,
    f_workname TEXT,
    cardno {{CI}},
    f_paystyle TEXT,
    F_storeloc TEXT,
    f_fs INTEGER,
    f_zf {{REAL}},
    f_jgf {{REAL}},
    F_ys TEXT,
    F_cfly TEXT,
    F_hzxm TEXT,
    F_lxdh TEXT,
    F_cfsh TEXT,
    F_cfh TEXT
);

CREATE TABLE lsm (
    f_proofno {{CI}} NOT NULL,
    F_index INTEGER NOT NULL,
    F_spid INTEGER,
    F_kcid INTEGER,
    F_qty {{REAL}},
    F_price {{REAL}},
    F_money {{REAL}},
    F_goodsproofno TEXT,
    F_enddate TEXT,
    F_ksid TEXT,
    F_department TEXT,
    PRIMARY KEY (f_proofno, F_index)
);

CREATE TABLE pwjj (
    f_id {{ID}},
    f_yspid INTEGER NOT NULL,
    f_ctspid INTEGER NOT NULL,
    f_whyremark TEXT
);
CREATE INDEX pwjj_yspid ON pwjj (f_yspid);
CREATE INDEX pwjj_ctspid ON pwjj (f_ctspid);
