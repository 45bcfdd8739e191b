#!/usr/bin/env bash
# Builds the application and starts it on the embedded database (data/ beside the executable).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Only the program and the files beside it; the tests and benchmarks are built by scripts/test.sh.
PHARMACY_TARGETS=application "$root/scripts/build.sh"
bin="${BUILD_DIR:-$root/build}/bin"
# The first password stands in boot.ini (key adminpw of section [EMS]) until the first login
# removes it; until then every start tells it here, on the owner's own terminal.
first_password() {
  awk '
    /^[ \t]*\[/ { s = tolower($0); gsub(/[ \t\[\]\r]/, "", s); ems = (s == "ems"); next }
    ems {
      eq = index($0, "="); if (eq == 0) next
      key = tolower(substr($0, 1, eq - 1)); gsub(/[ \t]/, "", key)
      if (key != "adminpw") next
      v = substr($0, eq + 1); gsub(/^[ \t]+|[ \t\r]+$/, "", v)
      if (v ~ /^".*"$/ || v ~ /^'\''.*'\''$/) v = substr(v, 2, length(v) - 2)
      gsub(/^[ \t]+|[ \t]+$/, "", v); value = v
    }
    END { if (value != "") print value }' "$1" 2>/dev/null || true
}
if [ -r "$bin/boot.ini" ] && password=$(first_password "$bin/boot.ini") && [ -n "$password" ]; then
  echo "First login: user admin, password $password"
  echo "(it stands as key adminpw in $bin/boot.ini until admin has logged in once)"
fi
exec "$bin/pharmacy" "$@"
