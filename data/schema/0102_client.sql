-- Business partners (suppliers and others), grouped by the types in clientstyle.

CREATE TABLE client (
    F_ksid {{ID}},
    F_clientno TEXT,
    F_clientname TEXT,
    F_simplename {{CI}},
    f_address TEXT,
    F_telephone TEXT,
    f_linkman TEXT,
    f_remark TEXT,
    f_mlno TEXT,
    f_gspno TEXT,
    f_plno TEXT,
    f_gmpno TEXT,
    f_clientstyle TEXT,
    f_postcode TEXT,
    f_flag INTEGER NOT NULL DEFAULT 0,
    F_kslx {{REAL}} NOT NULL DEFAULT 0
);
CREATE INDEX client_clientno ON client (F_clientno);
