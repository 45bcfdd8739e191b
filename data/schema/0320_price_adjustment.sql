-- Price adjustment sheets (head goodsprices, lines goodspricem) and the print template of
-- report key "goodsprice". A sheet is never audited, changed or deleted; its lines record the
-- goods' prices before and after.

CREATE TABLE goodsprices (
    F_proofno {{CI}} PRIMARY KEY,
    F_date TEXT,
    F_remark TEXT,
    F_operator TEXT,
    f_checkflag INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE goodspricem (
    f_proofno {{CI}} NOT NULL,
    F_index INTEGER NOT NULL,
    F_spid INTEGER,
    F_qty {{REAL}},
    F_oldsp2 {{REAL}},
    F_saleprice2 {{REAL}},
    F_oldhyj TEXT,
    f_hyj TEXT,
    PRIMARY KEY (f_proofno, F_index)
);

INSERT INTO reportfile (f_tplid, F_filename) VALUES ('goodsprice', 'goodsprice');
