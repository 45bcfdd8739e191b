-- The universal query's stored definitions (wncx) and their condition fields (wncxmx, one
-- field line "caption?column?type?extra" per row, in the order of F_id), with three
-- definitions to start from: goods, retail ticket lines by date, members.

CREATE TABLE wncx (
    F_name {{CI}} PRIMARY KEY,
    F_sql1 TEXT NOT NULL DEFAULT '',
    F_rqzd TEXT NOT NULL DEFAULT '',
    F_px TEXT NOT NULL DEFAULT '',
    F_fz TEXT NOT NULL DEFAULT ''
);

CREATE TABLE wncxmx (
    F_id {{ID}},
    F_name {{CI}} NOT NULL,
    F_mx TEXT NOT NULL
);
CREATE INDEX wncxmx_name ON wncxmx (F_name);

INSERT INTO wncx (F_name, F_sql1, F_rqzd, F_px, F_fz) VALUES ('商品',
 'SELECT F_spid AS 编号, F_goodsname AS 品名, f_goodstyle AS 规格, F_goodsunit AS 单位, F_goodsarea AS 产地, F_qty AS 数量, f_saleprice2 AS 零售价 FROM (SELECT * FROM goods WHERE bz = 3) g',
 '', 'ORDER BY F_spid', '');
INSERT INTO wncxmx (F_name, F_mx) VALUES ('商品', '编号?F_spid?I');
INSERT INTO wncxmx (F_name, F_mx) VALUES ('商品', '品名?F_goodsname?S');
INSERT INTO wncxmx (F_name, F_mx) VALUES ('商品', '简码?F_simplename?S');
INSERT INTO wncxmx (F_name, F_mx) VALUES ('商品', '规格?f_goodstyle?S');
INSERT INTO wncxmx (F_name, F_mx) VALUES ('商品', '产地?F_goodsarea?S');
INSERT INTO wncxmx (F_name, F_mx) VALUES ('商品', '数量?F_qty?I');
INSERT INTO wncxmx (F_name, F_mx) VALUES ('商品', '零售价?f_saleprice2?I');

INSERT INTO wncx (F_name, F_sql1, F_rqzd, F_px, F_fz) VALUES ('零售单',
 'SELECT s.F_proofno AS 单据号, F_date AS 日期, s.f_time AS 时间, m.F_spid AS 编号, m.pm AS 品名, m.gg AS 规格, m.F_qty AS 数量, m.F_price AS 单价, m.F_money AS 金额, m.F_department AS 销售员, s.F_operator AS 收款员, s.cardno AS 会员卡号 FROM lsproofs s JOIN vlsproofm m ON m.f_proofno = s.F_proofno',
 '日期?F_date', 'ORDER BY F_date, s.f_time, s.F_proofno, m.F_index', '');
INSERT INTO wncxmx (F_name, F_mx) VALUES ('零售单', '单据号?s.F_proofno?S');
INSERT INTO wncxmx (F_name, F_mx) VALUES ('零售单', '商品编号?m.F_spid?I');
INSERT INTO wncxmx (F_name, F_mx) VALUES ('零售单', '品名?m.pm?S');
INSERT INTO wncxmx (F_name, F_mx) VALUES ('零售单', '金额?m.F_money?I');
INSERT INTO wncxmx (F_name, F_mx) VALUES ('零售单', '销售员?m.F_department?S');
INSERT INTO wncxmx (F_name, F_mx) VALUES ('零售单', '收款员?s.F_operator?S');
INSERT INTO wncxmx (F_name, F_mx) VALUES ('零售单', '会员卡号?s.cardno?S');

INSERT INTO wncx (F_name, F_sql1, F_rqzd, F_px, F_fz) VALUES ('会员',
 'SELECT cardno AS 会员卡号, name AS 姓名, phone AS 电话, address AS 地址, cardpno AS 类别, xfje AS 消费金额 FROM hyzl',
 '', 'ORDER BY cardno', '');
INSERT INTO wncxmx (F_name, F_mx) VALUES ('会员', '会员卡号?cardno?S');
INSERT INTO wncxmx (F_name, F_mx) VALUES ('会员', '姓名?name?S');
INSERT INTO wncxmx (F_name, F_mx) VALUES ('会员', '电话?phone?S');
INSERT INTO wncxmx (F_name, F_mx) VALUES ('会员', '类别?cardpno?S');
INSERT INTO wncxmx (F_name, F_mx) VALUES ('会员', '消费金额?xfje?I');
