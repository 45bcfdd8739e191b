-- Retail returns: what has been taken back of each sold line so far, so a line is never refunded
-- beyond what was sold, and on a return's head the ticket it takes goods back from.

ALTER TABLE lsproofm ADD COLUMN F_thqty {{REAL}} NOT NULL DEFAULT 0;
ALTER TABLE lsproofs ADD COLUMN F_saleproofno TEXT;
