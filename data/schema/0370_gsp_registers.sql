-- The good-supply-practice registers print with the templates of report keys "gjjl" (purchases),
-- "ysjl" (acceptances), "jkysjl" (imported-drug acceptances), "vstoreyh" (maintenance),
-- "cljl" (split drugs) and "cfdj" (prescription sales).

INSERT INTO reportfile (f_tplid, F_filename) VALUES ('gjjl', 'gjjl');
INSERT INTO reportfile (f_tplid, F_filename) VALUES ('ysjl', 'ysjl');
INSERT INTO reportfile (f_tplid, F_filename) VALUES ('jkysjl', 'jkysjl');
INSERT INTO reportfile (f_tplid, F_filename) VALUES ('vstoreyh', 'vstoreyh');
INSERT INTO reportfile (f_tplid, F_filename) VALUES ('cljl', 'cljl');
INSERT INTO reportfile (f_tplid, F_filename) VALUES ('cfdj', 'cfdj');
CREATE INDEX proofs_date ON proofs (F_date);
CREATE INDEX buyjhsps_date ON buyjhsps (F_date);
