#!/usr/bin/env bash
# Follows the README's "A hospital's workstations" on a throwaway server that
# asks every connection for its password: the installation's own keys, the
# roles and the demo hospital made by his_dbadmin, the program in a folder of
# its own, one workstation folder for each of two users, both programs logged
# in at once, and the server's list of sessions naming both workstations.
#
#   scripts/workstations-test.sh [BUILD]    BUILD: the build folder (build)
#
# It makes the two users for the time it runs, so it needs root or sudo;
# without either it says so and ends with 77 (skipped).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
    SUDO="sudo -n"
  else
    echo "skipped: making the workstations' users needs root or sudo"
    exit 77
  fi
fi

work=$(mktemp -d /tmp/wardfold-ws.XXXXXX)
chmod 755 "$work"
pg=$work/pg
users=()
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  bash "$root/scripts/pg-test-server.sh" stop "$pg" || true
  for u in "${users[@]}"; do
    for _ in 1 2 3 4 5; do $SUDO userdel "$u" 2>/dev/null && break || sleep 1; done
  done
  $SUDO rm -rf "$work"
}
trap cleanup EXIT

# A server of its own, asking for passwords; the administrator's password in
# PGPASSWORD, as his_dbadmin and psql read it.
port=$((56000 + RANDOM % 3000))
HIS_PG_PORT=$port bash "$root/scripts/pg-test-server.sh" start "$pg" --scram >/dev/null
PGPASSWORD=$(cat "$pg/postgres.password")
export PGPASSWORD
server="host=$pg port=$port dbname=wardfold"
dbadmin=$build/tools/his_dbadmin

# 1. The installation's own keys and first-stage account, in the
#    administrator's folder, and its Login.INI naming the server.
admin=$work/admin
mkdir -p "$admin"
printf '[MAIN]\nDBTYPE=POSTGRESQL\nSERVERNAME=%s\nUSERNAME=km_Verdanto\n' "$server" > "$admin/Login.INI"
"$dbadmin" --program-dir "$admin" new-keys
# 2. The roles, the database and the demo hospital, as the server's administrator.
"$dbadmin" --program-dir "$admin" setup-demo --admin-user postgres
# The demo cashier logs in by himself: his password in the installation's format.
autopass=$(printf '%s\n' 'Zysf@1001' | "$dbadmin" --program-dir "$admin" encipher)

# 3. The program in a folder of its own, the same for every user.
mkdir -p "$work/opt/wardfold"
cp "$build/app/his_zysf" "$work/opt/wardfold/"
chmod -R a+rX "$work/opt"

# 4. One workstation folder for each user of the machine.
# The user's own start (exec: the process started is the program, by its id).
start_as() {
  local u=$1
  shift
  if [ -z "$SUDO" ]; then
    exec setpriv --reuid="$u" --regid="$u" --init-groups "$@"
  else
    exec $SUDO -u "$u" "$@"
  fi
}
for n in 1 2; do
  u=wardfold-$$-$n
  home=$work/home/$u
  for _ in 1 2 3 4 5; do $SUDO useradd --home-dir "$home" --shell /usr/sbin/nologin --user-group "$u" && break || sleep 1; done
  users+=("$u")
  ws=$home/wardfold
  mkdir -p "$ws" "$home/run"
  cp -r "$build/app/layouts" "$build/app/skins" "$build/app/rydjsetfocus.INI" "$ws/"
  cp "$admin/Security.INI" "$admin/FirstLogin.INI" "$ws/"
  bash "$root/scripts/demo-folder.sh" "$ws" >/dev/null
  sed -i -e "s|^DBTYPE=.*|DBTYPE=POSTGRESQL|" -e "s|^SERVERNAME=.*|SERVERNAME=$server|" \
    -e "s|^USERNAME=.*|USERNAME=km_Verdanto|" \
    -e "s|^AUTOLOGIN=.*|AUTOLOGIN=Y\nAUTOUSER=1001\nAUTOPASS=$autopass|" "$ws/Login.INI"
  $SUDO chown -R "$u:$u" "$home"
  $SUDO chmod 700 "$home" "$ws" "$home/run"
  $SUDO chmod 600 "$ws/Security.INI" "$ws/FirstLogin.INI"
  # 5. The user starts the program on the workstation folder.
  (cd "$ws" && start_as "$u" env HOME="$home" USER="$u" LOGNAME="$u" XDG_RUNTIME_DIR="$home/run" QT_QPA_PLATFORM=offscreen \
    HIS_PROGRAM_DIR="$ws" "$work/opt/wardfold/his_zysf" > "$work/$u.log" 2>&1) &
  pids+=($!)
done

# 6. Both logged in at once: the login log holds the demo cashier's two
#    logins, and the server's sessions of the working role name both users.
query() { psql "host=$pg port=$port dbname=wardfold user=postgres" -XAtqc "$1"; }
# (The program's name for the server: "Wardfold@machine/user", other
# characters as "_", at most 63.)
expected=$(for u in "${users[@]}"; do
  printf 'Wardfold@%s/%s\n' "$(uname -n)" "$u" | sed 's|[^A-Za-z0-9._@/-]|_|g' | cut -c1-63
done | sort)
for _ in $(seq 1 120); do
  names=$(query "select distinct application_name from pg_stat_activity where usename = 'km_Verdanto' order by 1")
  logins=$(query "select count(*) from XT_XTRZ00 where YGBH00 = 1001")
  if [ "$names" = "$expected" ] && [ "$logins" -ge 2 ]; then
    echo "both workstations logged in as 1001; the server's sessions of km_Verdanto:"
    echo "$names"
    exit 0
  fi
  sleep 1
done
echo "the workstations did not both log in; sessions of km_Verdanto:"
echo "$names"
echo "logins of 1001: $logins"
for u in "${users[@]}"; do echo "--- $u"; cat "$work/$u.log"; done
exit 1
