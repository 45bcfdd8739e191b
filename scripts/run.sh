#!/usr/bin/env bash
# Builds the application and starts it on the embedded database (data/ beside the executable).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
exec "${BUILD_DIR:-$root/build}/bin/pharmacy" "$@"
