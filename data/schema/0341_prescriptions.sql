-- Herbal prescriptions: heads cfs, lines cfm (quantity per dose). A line is written when it is
-- entered, before the head; f_id keeps the order of entry.

CREATE TABLE cfs (
    F_cfbh {{CI}} PRIMARY KEY,
    F_date TEXT,
    F_zjf TEXT,
    F_cfly TEXT,
    F_ys TEXT,
    F_hjr TEXT,
    F_hzxm TEXT,
    F_hznl TEXT,
    F_xb TEXT,
    F_dz TEXT
);

CREATE TABLE cfm (
    f_id {{ID}},
    F_cfbh {{CI}} NOT NULL,
    F_spid INTEGER NOT NULL,
    F_qty {{REAL}}
);
CREATE INDEX cfm_cfbh ON cfm (F_cfbh);
