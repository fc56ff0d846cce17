#!/usr/bin/env bash
# Installs the Debian packages the suite needs to build, run and test. Quick when they
# are all present already.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev libqt6sql6-odbc qt6-qpa-plugins qt6-multimedia-dev
  unixodbc unixodbc-dev odbcinst libsqliteodbc libsqlite3-dev odbc-mariadb tdsodbc
  mariadb-server mariadb-client
  libsodium-dev libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth libxcb1-dev fonts-thai-tlwg libthai0 fonts-dejavu-core libgl-dev poppler-utils
  python3
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The ODBC drivers must be registered under the names the suite uses.
for drv in SQLite3 "MariaDB Unicode"; do
  if ! odbcinst -q -d -n "$drv" >/dev/null 2>&1; then
    echo "The ODBC driver \"$drv\" is not registered in odbcinst.ini." >&2
    exit 1
  fi
done
