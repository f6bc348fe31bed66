#!/usr/bin/env bash
# Starts or stops a throwaway PostgreSQL cluster on a local socket for the
# tests. The server refuses to run as root, so it runs as the postgres user.
#   pg-test-server.sh start DIR           -> prints the HIS_TEST_PG value
#   pg-test-server.sh start DIR --scram   the same, but every connection must
#                                         give its password (scram-sha-256, as
#                                         a hospital's server asks); the
#                                         superuser's password is in
#                                         DIR/postgres.password (mode 600)
#   pg-test-server.sh halt DIR            stops the server, keeping its data
#   pg-test-server.sh resume DIR          starts a halted server again
#   pg-test-server.sh stop DIR            stops it and removes DIR
# HIS_PG_PORT names the port (55432 unless set); HIS_PG_LISTEN the TCP
# addresses it also listens on (none unless set: the socket in DIR only).
set -euo pipefail
cmd=$1
dir=$2
mode=${3:-}
bindir=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n1)
as_pg() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
run_server() {
  local port listen
  port=$(cat "$dir/port")
  listen=$(cat "$dir/listen")
  as_pg "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
    -o "-k $dir -p $port -c listen_addresses='$listen' -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
    start >/dev/null
}
case "$cmd" in
  start)
    port=${HIS_PG_PORT:-55432}
    mkdir -p "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres:postgres "$dir"
    auth=(--auth=trust)
    if [ "$mode" = "--scram" ]; then
      # initdb reads the superuser's password from a file of its own user.
      pwfile=$(mktemp "$dir/pw.XXXXXX")
      password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
      printf '%s\n' "$password" > "$pwfile"
      [ "$(id -u)" -eq 0 ] && chown postgres "$pwfile"
      auth=(--auth=scram-sha-256 --pwfile="$pwfile")
    fi
    as_pg "$bindir/initdb" -D "$dir/data" -U postgres "${auth[@]}" -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1
    if [ "$mode" = "--scram" ]; then
      rm -f "$pwfile"
      (umask 077; printf '%s\n' "$password" > "$dir/postgres.password")
    fi
    echo "$port" > "$dir/port"
    echo "${HIS_PG_LISTEN:-}" > "$dir/listen"
    run_server
    echo "host=$dir port=$port user=postgres"
    ;;
  halt)
    as_pg "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null
    ;;
  resume)
    run_server
    ;;
  stop)
    as_pg "$bindir/pg_ctl" -D "$dir/data" -m fast stop >/dev/null 2>&1 || true
    rm -rf "$dir"
    ;;
esac
