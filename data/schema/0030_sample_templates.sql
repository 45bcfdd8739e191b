-- The shipped example templates (report/sample_*.html), one per layout kind: an 80 mm
-- receipt, an A4 document and an A4 landscape report. New report templates start as copies.

INSERT INTO reportfile (f_tplid, F_filename) VALUES
    ('sample', 'sample_receipt'),
    ('sample', 'sample_document'),
    ('sample', 'sample_report');
