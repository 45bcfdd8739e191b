-- Reservations of goods for later hand-over (head yds, lines ydm) and the slip of report key
-- "lsyd". A reservation moves no stock; its save adds its total to the member's xfje.

CREATE TABLE yds (
    F_proofno {{CI}} PRIMARY KEY,
    F_date TEXT,
    F_money {{REAL}},
    F_operator {{CI}},
    f_time TEXT,
    f_dhsj TEXT,
    cardno {{CI}},
    f_paystyle TEXT,
    F_gathermoney {{REAL}},
    F_backmoney {{REAL}},
    F_remark TEXT
);
CREATE INDEX yds_date ON yds (F_date);

CREATE TABLE ydm (
    f_proofno {{CI}} NOT NULL,
    F_index INTEGER NOT NULL,
    F_spid INTEGER,
    F_qty {{REAL}},
    F_price {{REAL}},
    F_money {{REAL}},
    F_goodsproofno TEXT,
    F_enddate TEXT,
    PRIMARY KEY (f_proofno, F_index)
);

INSERT INTO reportfile (f_tplid, F_filename) VALUES ('lsyd', 'lsyd');
