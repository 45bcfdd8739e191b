#!/usr/bin/env bash
# Builds the project and runs the benchmarks in bench/ on SQLite and on a throwaway PostgreSQL.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
build="${BUILD_DIR:-$root/build}"
pgdir=$(mktemp -d /tmp/pharmacy-pg.XXXXXX)
cleanup() { "$root/scripts/pg-throwaway.sh" stop "$pgdir" || true; }
trap cleanup EXIT INT TERM
for b in "$build"/bin/bench_*; do
  echo "== $(basename "$b") on SQLite"
  PHARMA_TEST_ENGINE=sqlite "$b" "$@"
done
if out=$("$root/scripts/pg-throwaway.sh" start "$pgdir"); then
  for b in "$build"/bin/bench_*; do
    echo "== $(basename "$b") on PostgreSQL"
    PHARMA_TEST_ENGINE=psql PHARMA_TEST_PGSERVER="${out#SERVER=}" PHARMA_TEST_PGUSER=postgres "$b" "$@"
  done
else
  echo "PostgreSQL could not be started: its benchmarks are skipped" >&2
fi
