-- System tables: document-number counters, system and till parameters, print templates,
-- payment methods, shifts and business-partner types, with the rows the program needs.
-- Tokens: {{ID}} identity key, {{CI}} text compared without regard to case, {{REAL}} number.

@pg CREATE EXTENSION IF NOT EXISTS citext;

CREATE TABLE sysid (
    f_proofname {{CI}} PRIMARY KEY,
    f_prev TEXT,
    f_curvalue INTEGER NOT NULL DEFAULT 1
);

INSERT INTO sysid (f_proofname, f_prev, f_curvalue) VALUES
    ('LSProof', 'LS', 1),
    ('Retail', 'XS', 1),
    ('LSyd', 'yls', 1),
    ('cf', 'CF', 1),
    ('buyspproof', 'GJ', 1),
    ('BuyProof', 'JH', 1),
    ('BuyBack', 'JT', 1),
    ('BuyBJProof', 'JB', 1),
    ('BuyPay', 'JJ', 1),
    ('storein', 'RK', 1),
    ('STOREMOV', 'DB', 1),
    ('StoreChk', 'PD', 1),
    ('goodsprice', 'TJ', 1),
    ('ypyhproof', 'YH', 1),
    ('xqproof', 'XQ', 1),
    ('clyp', 'CL', 1);

CREATE TABLE syspara (
    F_name {{CI}} PRIMARY KEY,
    F_value TEXT,
    F_desc TEXT,
    F_type INTEGER DEFAULT 0
);

INSERT INTO syspara (F_name, F_value, F_desc, F_type) VALUES
    ('checkinout', '0', '0: 验收审核和进货退货审核时直接记库存；其他：在入库审核时记库存', 0),
    ('aage', '180', '近效期天数', 0),
    ('minusStores', '0', '0: 零售时库存不能为负数', 0);

CREATE TABLE lspara (
    F_skjno TEXT,
    F_cdport TEXT,
    F_goodsentry TEXT
);

CREATE TABLE reportfile (
    f_tplid {{CI}} NOT NULL,
    F_filename TEXT NOT NULL
);
CREATE INDEX reportfile_tplid ON reportfile (f_tplid);

CREATE TABLE paystyle (
    F_paystyle TEXT PRIMARY KEY
);

INSERT INTO paystyle (F_paystyle) VALUES ('现金'), ('银行卡'), ('微信'), ('支付宝'), ('医保卡');

CREATE TABLE bc (
    F_name TEXT PRIMARY KEY
);

INSERT INTO bc (F_name) VALUES ('早班'), ('中班'), ('晚班');

CREATE TABLE clientstyle (
    F_ClientNo TEXT PRIMARY KEY,
    F_clientname TEXT
);

INSERT INTO clientstyle (F_ClientNo, F_clientname) VALUES
    ('01', '供应商'),
    ('02', '生产企业'),
    ('03', '购货单位');
