#!/usr/bin/env bash
# Installs what is missing, builds, creates the demo database when there is
# none, and starts the program on it, with the insurance client simulator
# answering in the demo exchange folder until the program ends.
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
# The stand-ins' files of the demo workstation (kept once the operator edits them).
for f in card.ini pos.ini idcard.ini; do
  [ -f "$appdir/$f" ] || cp "config/$f" "$appdir/$f"
done
build/tools/his_dbadmin --program-dir "$appdir" setup-demo
mkdir -p "$appdir/exchange"
if [ ! -f "$appdir/insurance_sim_script.txt" ]; then
  cp config/insurance_sim_script.txt "$appdir/insurance_sim_script.txt"
fi
build/tools/his_insurance_sim --dir "$appdir/exchange" --script "$appdir/insurance_sim_script.txt" \
  --timeout 0 > "$appdir/insurance_sim.log" 2>&1 &
sim=$!
trap 'kill "$sim" 2>/dev/null || true' EXIT
"$appdir/his_zysf" "$@"
