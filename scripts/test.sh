#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test on SQLite and on a
# throwaway PostgreSQL cluster.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/install-deps.sh
scripts/build.sh
pgdir=$(mktemp -d /tmp/his-pg.XXXXXX)
chmod 755 "$pgdir"
trap '"$root/scripts/pg-test-server.sh" stop "$pgdir"' EXIT
export HIS_TEST_PG=$(scripts/pg-test-server.sh start "$pgdir")
export QT_QPA_PLATFORM=offscreen
# Test processes of this run share one template database on the server.
export HIS_TEST_RUN=$$
cd build
ctest -j"$(nproc)" --output-on-failure --timeout 300
