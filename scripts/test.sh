#!/usr/bin/env bash
# Builds the project and runs every test, on SQLite and on a throwaway PostgreSQL cluster.
# With CI=true a PostgreSQL that cannot be started is a failure, not a skip.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# CI turns compiler warnings into errors; a local run keeps building with them.
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
"$root/scripts/build.sh" -DPHARMACY_WERROR=$werror
build="${BUILD_DIR:-$root/build}"

pgdir=$(mktemp -d /tmp/pharmacy-pg.XXXXXX)
cleanup() { "$root/scripts/pg-throwaway.sh" stop "$pgdir" || true; }
trap cleanup EXIT INT TERM

if out=$("$root/scripts/pg-throwaway.sh" start "$pgdir"); then
  export PHARMA_TEST_PGSERVER="${out#SERVER=}"
  export PHARMA_TEST_PGUSER=postgres
  echo "Throwaway PostgreSQL at $PHARMA_TEST_PGSERVER"
else
  if [ "${CI:-}" = "true" ]; then
    echo "PostgreSQL could not be started; CI needs it" >&2
    exit 1
  fi
  echo "PostgreSQL could not be started: its tests are skipped" >&2
fi

export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
