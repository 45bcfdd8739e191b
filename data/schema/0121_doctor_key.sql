-- Doctors get a key of their own: two doctors may share a name and a fee, and changing or
-- deleting one of them must not touch the other.

@pg ALTER TABLE ys ADD COLUMN id {{ID}};
@sqlite CREATE TABLE ys_keyed (id {{ID}}, ys TEXT, zf {{REAL}});
@sqlite INSERT INTO ys_keyed (ys, zf) SELECT ys, zf FROM ys;
@sqlite DROP TABLE ys;
@sqlite ALTER TABLE ys_keyed RENAME TO ys;
