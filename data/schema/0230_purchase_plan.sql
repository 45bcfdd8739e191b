-- Purchase plans (head buyjhsps, lines buyjhspm) and the print template of report key "buyjhsp".
-- A plan is saved with f_checkflag 0 and approved once (1, with f_spdate and F_SPMan); F_bz
-- becomes 1 when an acceptance that imported the plan is audited.

CREATE TABLE buyjhsps (
    F_proofno {{CI}} PRIMARY KEY,
    f_ksid INTEGER,
    F_date TEXT,
    F_staff TEXT,
    F_allmoney {{REAL}},
    F_remark TEXT,
    F_operator TEXT,
    f_checkflag INTEGER NOT NULL DEFAULT 0,
    f_spdate TEXT,
    F_SPMan TEXT,
    F_bz INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX buyjhsps_open ON buyjhsps (f_checkflag, F_proofno);

CREATE TABLE buyjhspm (
    f_proofno {{CI}} NOT NULL,
    F_index INTEGER NOT NULL,
    F_spid INTEGER,
    F_qty {{REAL}},
    F_taxprice {{REAL}},
    F_taxmoney {{REAL}},
    F_remark TEXT,
    F_goodsno TEXT,
    PRIMARY KEY (f_proofno, F_index)
);

INSERT INTO reportfile (f_tplid, F_filename) VALUES ('buyjhsp', 'buyjhsp');
