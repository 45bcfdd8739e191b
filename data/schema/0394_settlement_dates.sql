-- The settlement query finds a typed part of a number among the range's settlements by their
-- dates, as the other purchase documents are found; without this it read every settlement.
CREATE INDEX payproofs_date ON payproofs (F_date);
