#!/usr/bin/env bash
# Lays out the demo workstation's files in a program folder (default
# build/app): Login.INI with the insurance client's exchange folder, the
# stand-ins' files, the insurance simulator's script and the print layouts. Files already there
# are kept, so an operator's edits survive. run-demo.sh and the acceptance
# tests lay out their folders with it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
appdir=${1:-$root/build/app}
mkdir -p "$appdir"
appdir=$(cd "$appdir" && pwd)
if [ ! -f "$appdir/Login.INI" ]; then
  # The demo workstation's exchange folder for the insurance client program.
  mkdir -p "$appdir/exchange" "$appdir/exchange_bj"
  sed "/^\[BJJK\]/,/^\[/ s|^DIR=$|DIR=$appdir/exchange_bj|; s|^DIR=$|DIR=$appdir/exchange|" "$root/config/Login.INI" \
    > "$appdir/Login.INI"
fi
# The health-care scheme's client has a folder of its own.
mkdir -p "$appdir/exchange_bj"
# The stand-ins' files of the demo workstation (kept once the operator edits them).
for f in card.ini pos.ini idcard.ini kpjk.ini ebill.ini nontax.ini; do
  [ -f "$appdir/$f" ] || cp "$root/config/$f" "$appdir/$f"
done
# The charge lists exported for the insurance client go to its folder 费用清单.
mkdir -p "$appdir/exchange" "$appdir/exchange/费用清单"
if [ ! -f "$appdir/insurance_sim_script.txt" ]; then
  cp "$root/config/insurance_sim_script.txt" "$appdir/insurance_sim_script.txt"
fi
# The print layouts every print reads from layouts/ beside the program (a
# layout the operator edited is kept).
mkdir -p "$appdir/layouts"
for f in "$root"/layouts/*; do
  [ -e "$appdir/layouts/$(basename "$f")" ] || cp "$f" "$appdir/layouts/"
done
