-- Quality records: near-expiry reports (xqybs/xqybm), drug maintenance sheets (yhds/yhdm) and
-- display-drug checks (mdclyps/mdclypm), with their print templates. Sheets are written once
-- and never changed; they have no audit and no stock effect (a maintenance save only stamps
-- singprof.f_yhdate).

CREATE TABLE xqybs (
    F_proofno {{CI}} PRIMARY KEY,
    F_date TEXT,
    F_days TEXT,
    F_money {{REAL}},
    F_remark TEXT,
    F_operator TEXT,
    F_storeloc TEXT
);

CREATE TABLE xqybm (
    f_proofno {{CI}} NOT NULL,
    F_index INTEGER NOT NULL,
    F_spid INTEGER,
    F_qty {{REAL}},
    F_price {{REAL}},
    F_money {{REAL}},
    F_ksid INTEGER,
    f_goodsproofno TEXT,
    f_enddate TEXT,
    F_days INTEGER,
    F_jrdate TEXT,
    PRIMARY KEY (f_proofno, F_index)
);

CREATE TABLE yhds (
    F_proofno {{CI}} PRIMARY KEY,
    F_date TEXT,
    F_remark TEXT,
    F_operator TEXT,
    F_storeloc TEXT,
    F_scyhdate TEXT,
    F_hjh TEXT
);
CREATE INDEX yhds_date ON yhds (F_date);

CREATE TABLE yhdm (
    f_proofno {{CI}} NOT NULL,
    F_index INTEGER NOT NULL,
    F_spid INTEGER,
    F_qty {{REAL}},
    F_price {{REAL}},
    F_money {{REAL}},
    F_ksid INTEGER,
    f_goodsproofno TEXT,
    f_enddate TEXT,
    F_zlzk TEXT,
    F_jrdate TEXT,
    F_clyj TEXT,
    PRIMARY KEY (f_proofno, F_index)
);

CREATE TABLE mdclyps (
    F_proofno {{CI}} PRIMARY KEY,
    F_date TEXT,
    F_money {{REAL}},
    F_remark TEXT,
    F_operator TEXT,
    F_storeloc TEXT
);

CREATE TABLE mdclypm (
    f_proofno {{CI}} NOT NULL,
    F_index INTEGER NOT NULL,
    F_spid INTEGER,
    F_qty {{REAL}},
    F_price {{REAL}},
    F_money {{REAL}},
    F_wg TEXT,
    f_goodsproofno TEXT,
    f_enddate TEXT,
    F_jrdate TEXT,
    f_zlwt TEXT,
    F_clff TEXT,
    f_cljg TEXT,
    PRIMARY KEY (f_proofno, F_index)
);

-- The maintenance lookup reads a location's due rows by their stamp.
CREATE INDEX singprof_yhdate ON singprof (F_storeloc, f_yhdate);

INSERT INTO reportfile (f_tplid, F_filename) VALUES ('StoreYB', 'xqyb'), ('ypyh', 'ypyh'), ('clyp', 'clyp');
