#!/usr/bin/env bash
# Configures and builds the project into build/ (Release with debug info).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
build="${BUILD_DIR:-$root/build}"
jobs=$(nproc)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "$@"
# Generated moc/uic files of a source added since the last build are missed when the
# code generators' timestamps are current; let them look again (a second or so).
[ -d "$build" ] && find "$build" -path '*_autogen/timestamp' -delete 2>/dev/null || true
# PHARMACY_TARGETS names the targets to build (all by default; scripts/run.sh builds only the program).
cmake --build "$build" -j "$jobs" ${PHARMACY_TARGETS:+--target $PHARMACY_TARGETS}
