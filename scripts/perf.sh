#!/usr/bin/env bash
# Measures the sale road at full size on both engines (docs/performance.md): generates the
# pharmacy once per engine (seeded: the same data every time), runs the benchmarks, then the
# full several-tills test (8 tills) and the full crash test (50 kills).
#   scripts/perf.sh [OUTDIR]        results in OUTDIR (default build/perf)
# PostgreSQL is a throwaway cluster on 127.0.0.1 with durable commits (fsync on).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" >/dev/null
build="${BUILD_DIR:-$root/build}"
out=$(mkdir -p "${1:-$build/perf}" && cd "${1:-$build/perf}" && pwd)
data="$out/data"
mkdir -p "$data"
export QT_QPA_PLATFORM=offscreen

{
  echo "cpus: $(nproc)"; free -m | head -2
  echo "sqlite: $(sqlite3 --version 2>/dev/null | cut -d' ' -f1)"
  echo "postgresql: $(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n1)/postgres $("$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n1)"/postgres --version)"
  echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
} | tee "$out/machine.txt"

echo "== SQLite"
if [ ! -f "$data/pristine.db" ]; then
  "$build/bin/pharmacy_datagen" --database pristine --data-dir "$data" --replace | tee "$out/datagen-sqlite.txt"
fi
# The benchmarks sell from their database: each run starts from a fresh copy.
rm -f "$data"/bench.db*
cp "$data/pristine.db" "$data/bench.db"
PHARMA_TEST_ENGINE=sqlite PHARMA_BENCH_DATABASE=bench PHARMA_BENCH_DATADIR="$data" \
  "$build/bin/bench_saleroad" --benchmark_counters_tabular=true | tee "$out/saleroad-sqlite.txt"
PHARMA_BENCH_DATABASE=bench PHARMA_BENCH_DATADIR="$data" \
  "$build/bin/bench_startup" | tee "$out/startup-sqlite.txt"

echo "== PostgreSQL"
pgdir=$(mktemp -d /tmp/pharmacy-perf-pg.XXXXXX)
cleanup() { "$root/scripts/pg-throwaway.sh" stop "$pgdir" || true; }
trap cleanup EXIT INT TERM
server=$(PG_THROWAWAY_TCP=1 PG_THROWAWAY_FSYNC=on "$root/scripts/pg-throwaway.sh" start "$pgdir")
export PHARMA_TEST_PGSERVER="${server#SERVER=}" PHARMA_TEST_PGUSER=postgres
"$build/bin/pharmacy_datagen" --database bench --server "$PHARMA_TEST_PGSERVER" --replace | tee "$out/datagen-psql.txt"
PHARMA_TEST_ENGINE=psql PHARMA_BENCH_DATABASE=bench \
  "$build/bin/bench_saleroad" --benchmark_counters_tabular=true | tee "$out/saleroad-psql.txt"

echo "== Several tills and crashes, full size"
(cd "$build" && PHARMA_LOAD_FULL=1 ctest -R 'TillsTest|TillCrashTest' -V) 2>&1 \
  | grep -E "QINFO|PASS|FAIL|Passed|Failed|Loc" | tee "$out/load.txt"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)" | tee -a "$out/machine.txt"
