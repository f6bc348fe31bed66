#!/usr/bin/env bash
# Installs what is missing, builds, creates the demo database when there is
# none, and starts the program on it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
appdir=build/app
[ -f "$appdir/Login.INI" ] || cp config/Login.INI "$appdir/Login.INI"
build/tools/his_dbadmin --program-dir "$appdir" setup-demo
exec "$appdir/his_zysf" "$@"
