#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test on SQLite and on a
# throwaway PostgreSQL cluster.
#
#   scripts/test.sh              the build in build/
#   scripts/test.sh --sanitize   AddressSanitizer and UndefinedBehaviorSanitizer,
#                                in build-sanitize/; any report fails its test
# Arguments after the option go to ctest (e.g. -R his_acceptance_tests).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
builddir=build
if [ "${1:-}" = "--sanitize" ]; then
  shift
  builddir=build-sanitize
  if [ ! -f "$builddir/build.ninja" ]; then
    cmake -S . -B "$builddir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHIS_SANITIZE=ON
  fi
  # Leaks are not looked for: the desktop's own libraries (fontconfig, the
  # platform plug-in) keep memory until the process ends.
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  # A sanitizer build is several times slower: the scenarios' hang guard grows with it.
  export HIS_ACCEPTANCE_HANG_SECONDS=600
  : "${HIS_CTEST_TIMEOUT:=1800}"
fi
scripts/install-deps.sh
if [ "$builddir" = build ]; then
  scripts/build.sh
else
  cmake --build "$builddir" -j"$(nproc)"
fi
pgdir=$(mktemp -d /tmp/his-pg.XXXXXX)
chmod 755 "$pgdir"
# The SQLite template the run's test processes share (testing/db_fixture.cpp)
# goes with the run.
trap '"$root/scripts/pg-test-server.sh" stop "$pgdir"; rm -f "${TMPDIR:-/tmp}"/his_tpl_'"$$"'_*' EXIT
export HIS_TEST_PG=$(scripts/pg-test-server.sh start "$pgdir")
export QT_QPA_PLATFORM=offscreen
# Test processes of this run share one template database on the server.
export HIS_TEST_RUN=$$
cd "$builddir"
# CTest starts the tests that took longest first once it has run them; a fresh
# build starts from the costs of a full run kept with the sources, so that
# the acceptance walks do not begin last and end the run alone.
costs=Testing/Temporary/CTestCostData.txt
if [ ! -s "$costs" ] && [ -f "$root/scripts/ctest-costs.txt" ]; then
  mkdir -p "$(dirname "$costs")"
  cp "$root/scripts/ctest-costs.txt" "$costs"
fi
# Twice as many tests as cores: a test spends much of its time waiting on the
# database server, the insurer's simulator or its own timers (on 2 cores the
# run took 946 s one test a core and 671 s two a core).
ctest -j"$((2 * $(nproc)))" --output-on-failure --timeout "${HIS_CTEST_TIMEOUT:-300}" "$@"
