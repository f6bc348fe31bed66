#!/usr/bin/env bash
# Installs what is missing, builds, creates the demo database when there is
# none, and starts the program on it, with the insurance client simulator
# answering in the demo exchange folder until the program ends.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
appdir=build/app
scripts/demo-folder.sh "$appdir"
build/tools/his_dbadmin --program-dir "$appdir" setup-demo
build/tools/his_insurance_sim --dir "$appdir/exchange" --third "$appdir/exchange_bj" --script "$appdir/insurance_sim_script.txt" \
  --timeout 0 > "$appdir/insurance_sim.log" 2>&1 &
sim=$!
trap 'kill "$sim" 2>/dev/null || true' EXIT
"$appdir/his_zysf" "$@"
