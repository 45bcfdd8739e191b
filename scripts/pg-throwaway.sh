#!/usr/bin/env bash
# Starts or stops a throwaway PostgreSQL cluster for the tests.
#   pg-throwaway.sh start DIR   -> prints "SERVER=<socketdir>:<port>" once the server accepts connections
#   pg-throwaway.sh stop DIR
# The cluster listens only on a Unix socket inside DIR and trusts local connections.
# For benchmarks: PG_THROWAWAY_TCP=1 listens on 127.0.0.1 instead (prints "SERVER=127.0.0.1:<port>"),
# PG_THROWAWAY_FSYNC=on makes commits durable as on a real server (the tests run without).
set -euo pipefail
cmd=$1; dir=$2
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
[ -n "$bindir" ] || { echo "PostgreSQL server binaries not found" >&2; exit 3; }
as_pg=()
if [ "$(id -u)" -eq 0 ]; then
  as_pg=(runuser -u postgres --)
fi
case "$cmd" in
  start)
    mkdir -p "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres "$dir"
    chmod 700 "$dir"
    "${as_pg[@]}" "$bindir/initdb" -D "$dir/data" -A trust -U postgres -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1
    port=$(( 20000 + RANDOM % 20000 ))
    listen="''"; server="$dir"
    if [ "${PG_THROWAWAY_TCP:-}" = "1" ]; then listen="'127.0.0.1'"; server=127.0.0.1; fi
    "${as_pg[@]}" "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-p $port -k $dir -c listen_addresses=$listen -c fsync=${PG_THROWAWAY_FSYNC:-off} -c max_connections=200" start >/dev/null
    echo "SERVER=$server:$port"
    ;;
  stop)
    [ -d "$dir/data" ] && "${as_pg[@]}" "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    rm -rf "$dir"
    ;;
  *) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
