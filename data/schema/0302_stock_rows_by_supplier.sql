-- A purchase return picks among the batches one supplier delivered that still hold stock.

CREATE INDEX singprof_ksid ON singprof (F_ksid);
