-- Staff and departments: a department's number has 2 characters, a person's number is the
-- department's number followed by the person's own. Documents store the person's name.

CREATE TABLE staff (
    F_staffno {{CI}} PRIMARY KEY,
    f_staffname TEXT,
    f_jm {{CI}},
    F_Sex TEXT,
    F_AGE TEXT,
    f_telephone TEXT,
    f_EMAIL TEXT,
    f_handtele TEXT,
    f_ywyxe TEXT,
    f_address TEXT,
    f_editflag INTEGER,
    F_Remark TEXT
);

-- The photo is a BMP image the program only shows.
@sqlite ALTER TABLE staff ADD COLUMN F_PHOTO BLOB;
@pg ALTER TABLE staff ADD COLUMN F_PHOTO BYTEA;
