-- Users with their rights, and the pharmacy's own company data.
-- usrpwd holds a salted hash (Argon2id), never the password itself.

CREATE TABLE users (
    users {{ID}},
    usrnam {{CI}} NOT NULL,
    usrpwd TEXT NOT NULL,
    qx TEXT,
    lsth TEXT
);

-- Names are unique compared trimmed and without regard to case, so "ADMIN" or "admin " can
-- never stand beside "admin".
@sqlite CREATE UNIQUE INDEX users_name ON users (lower(trim(usrnam)));
@pg CREATE UNIQUE INDEX users_name ON users ((lower(trim(usrnam::text))));

CREATE TABLE Organize (
    F_id {{ID}},
    F_Name TEXT,
    F_Manager TEXT,
    F_Address TEXT,
    F_PostCode TEXT,
    F_AddrTele TEXT,
    F_FaxNo TEXT,
    F_BankNo TEXT,
    F_TaxNo TEXT
);
