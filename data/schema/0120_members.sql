-- Members with their points balance, member categories, and the in-house doctors.

CREATE TABLE hyzl (
    cardno {{CI}} PRIMARY KEY,
    name TEXT,
    phone TEXT,
    address TEXT,
    sj TEXT,
    bh TEXT,
    add_no TEXT,
    userflag TEXT NOT NULL DEFAULT '0',
    bz TEXT,
    cardpno TEXT,
    health TEXT,
    medrequ TEXT,
    xfje {{REAL}} NOT NULL DEFAULT 0
);
CREATE INDEX hyzl_cardpno ON hyzl (cardpno);

CREATE TABLE cardp (
    cardpno TEXT PRIMARY KEY,
    cardname TEXT
);

CREATE TABLE ys (
    ys TEXT,
    zf {{REAL}}
);
