#!/usr/bin/env bash
# Installs what is missing, builds, creates the demo database when there is
# none, and starts the program on it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
appdir=build/app
if [ ! -f "$appdir/Login.INI" ]; then
  # The demo workstation's exchange folder for the insurance client program.
  mkdir -p "$appdir/exchange"
  sed "s|^DIR=$|DIR=$(pwd)/$appdir/exchange|" config/Login.INI > "$appdir/Login.INI"
fi
build/tools/his_dbadmin --program-dir "$appdir" setup-demo
exec "$appdir/his_zysf" "$@"
