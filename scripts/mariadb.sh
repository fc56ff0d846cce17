#!/usr/bin/env bash
# A throwaway MariaDB server for tests: its own data folder in a temporary directory,
# listening on 127.0.0.1 on a free port, run as the current user.
#   scripts/mariadb.sh start   -> prints the folder; "$folder/env" holds ATT_TEST_MARIADB
#   scripts/mariadb.sh stop FOLDER
set -euo pipefail

cmd=${1:-}
case "$cmd" in
start)
  dir=$(mktemp -d /tmp/att-mariadb.XXXXXX)
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')
  user=$(id -un)
  mariadb-install-db --no-defaults --user="$user" --datadir="$dir/data" \
    --auth-root-authentication-method=socket >"$dir/install.log" 2>&1 || {
    cat "$dir/install.log" >&2; exit 1; }
  mariadbd --no-defaults --user="$user" --datadir="$dir/data" --socket="$dir/sock" \
    --pid-file="$dir/pid" --port="$port" --bind-address=127.0.0.1 \
    --skip-name-resolve --log-error="$dir/error.log" \
    --innodb-buffer-pool-size=256M --innodb-flush-log-at-trx-commit=2 \
    --max-connections=500 >/dev/null 2>&1 &
  echo $! >"$dir/server.pid"
  for _ in $(seq 1 100); do
    if mariadb --no-defaults -S "$dir/sock" -u root -e 'SELECT 1' >/dev/null 2>&1; then break; fi
    sleep 0.2
  done
  if ! mariadb --no-defaults -S "$dir/sock" -u root -e 'SELECT 1' >/dev/null 2>&1; then
    echo "MariaDB did not start:" >&2; cat "$dir/error.log" >&2; exit 1
  fi
  pass=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 20)
  mariadb --no-defaults -S "$dir/sock" -u root -e \
    "CREATE USER 'att'@'127.0.0.1' IDENTIFIED BY '$pass'; GRANT ALL ON *.* TO 'att'@'127.0.0.1';"
  umask 077
  echo "ATT_TEST_MARIADB=Server=127.0.0.1;Port=$port;UID=att;PWD=$pass" >"$dir/env"
  echo "$dir"
  ;;
stop)
  dir=${2:?folder}
  if [ -f "$dir/server.pid" ]; then
    pid=$(cat "$dir/server.pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  fi
  case "$dir" in /tmp/att-mariadb.*) rm -rf "$dir" ;; esac
  ;;
*)
  echo "usage: $0 start | stop FOLDER" >&2; exit 2 ;;
esac
