#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need.
# Idempotent: packages already installed are skipped.
set -euo pipefail
PKGS=(
  cmake ninja-build g++ ccache lld pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libgl-dev
  libsqlite3-dev libpq-dev nettle-dev libgtest-dev libbenchmark-dev
  postgresql xvfb xauth fonts-wqy-microhei qt6-translations-l10n poppler-utils
  libdmtx-dev dmtx-utils libxlsxwriter-dev libquazip1-qt6-dev qt6-charts-dev libqt6opengl6-dev
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
