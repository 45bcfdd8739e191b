-- Points history of the members (changes made outside a sale), and the work rows of a points
-- clearing read from a workbook. The work table lives on between runs and is never rebuilt:
-- each run replaces its rows.

CREATE TABLE hyjf (
    id {{ID}},
    card {{CI}},
    rq TEXT,
    cjje {{REAL}},
    bz TEXT,
    jsr TEXT
);
CREATE INDEX hyjf_card ON hyjf (card);

CREATE TABLE hyxfjf (
    kh {{CI}},
    lb TEXT,
    jf {{REAL}},
    rq TEXT
);
CREATE INDEX hyxfjf_kh_lb ON hyxfjf (kh, lb);
