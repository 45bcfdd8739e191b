-- The sales reports read a year of tickets: the heads of a date range with their numbers, and
-- each ticket's lines, both from an index alone without visiting the tables.

CREATE INDEX IF NOT EXISTS lsproofs_date_report ON lsproofs (F_date, F_proofno, F_staff, F_operator);
CREATE INDEX IF NOT EXISTS lsproofm_report ON lsproofm (f_proofno, F_spid, F_kcid, F_qty, F_price, F_money, F_goodsproofno, F_department);
