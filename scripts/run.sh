#!/usr/bin/env bash
# Builds the application and starts it on the embedded database (data/ beside the executable).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Only the program and the files beside it; the tests and benchmarks are built by scripts/test.sh.
PHARMACY_TARGETS=application "$root/scripts/build.sh"
bin="${BUILD_DIR:-$root/build}/bin"
if grep -qi '^adminpw=.' "$bin/boot.ini" 2>/dev/null; then
  echo "First login: user admin, password as key adminpw in $bin/boot.ini"
fi
exec "$bin/pharmacy" "$@"
