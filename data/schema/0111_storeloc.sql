-- Storage locations, named by every stock row, ledger row and stock sheet.
-- F_loctype: 前台 (front, the counter sells from it), 合格品库, 不合格品库.
-- F_flag: 0 the default front location, 1 any other.

CREATE TABLE storeloc (
    F_storeloc {{CI}} PRIMARY KEY,
    F_simplename TEXT,
    F_loctype TEXT,
    F_flag INTEGER NOT NULL DEFAULT 1
);
