-- The cashier takings summary prints through the print module under report key "skycx"
-- (report/skycx.html).

INSERT INTO reportfile (f_tplid, F_filename) VALUES ('skycx', 'skycx');
