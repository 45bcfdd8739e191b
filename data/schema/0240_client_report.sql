-- The supplier list prints with the templates of report key "client".

INSERT INTO reportfile (f_tplid, F_filename) VALUES ('client', 'client');
