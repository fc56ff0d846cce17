#!/usr/bin/env bash
# A throwaway MariaDB server for tests: its own data folder in a temporary directory,
# listening on 127.0.0.1 on a free port, run as the current user. Several can start at
# once: each keeps its temporary tables in a folder of its own (the install step's too; a
# server that starts clears the temporary tables it finds in its folder), and a port that
# another program took first is given up for another one.
#   scripts/mariadb.sh start   -> prints the folder; "$folder/env" holds ATT_TEST_MARIADB
#   scripts/mariadb.sh stop FOLDER
# A start that fails says why on standard error and removes the folder it made.
set -euo pipefail

# Ports below the range the system hands out to outgoing connections, so that no client
# socket takes the chosen port between the check and the server's bind.
first_port=20000
last_port=32000
port_tries=20

stop_server() {  # FOLDER
  local dir=$1 pid
  [ -f "$dir/server.pid" ] || return 0
  pid=$(cat "$dir/server.pid")
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null || true
  rm -f "$dir/server.pid"
}

remove_folder() {  # FOLDER: only the folders this script makes
  case "$1" in /tmp/att-mariadb.*) rm -rf "$1" ;; esac
}

# Whether nothing listens on 127.0.0.1:PORT now.
port_free() {
  python3 -c 'import socket,sys
s=socket.socket()
try: s.bind(("127.0.0.1",int(sys.argv[1])))
except OSError: sys.exit(1)
finally: s.close()' "$1"
}

answers() {  # FOLDER
  mariadb --no-defaults -S "$1/sock" -u root -e 'SELECT 1' >/dev/null 2>&1
}

cmd=${1:-}
case "$cmd" in
start)
  dir=$(mktemp -d /tmp/att-mariadb.XXXXXX)
  fail() {
    echo "The throwaway MariaDB server did not start: $1" >&2
    [ -z "${2:-}" ] || [ ! -f "$2" ] || tail -n 40 "$2" >&2
    stop_server "$dir"
    remove_folder "$dir"
    exit 1
  }
  trap 'fail "interrupted"' INT TERM
  mkdir -m 700 "$dir/tmp"
  export TMPDIR="$dir/tmp"
  user=$(id -un)
  mariadb-install-db --no-defaults --user="$user" --datadir="$dir/data" --tmpdir="$dir/tmp" \
    --auth-root-authentication-method=socket >"$dir/install.log" 2>&1 ||
    fail "mariadb-install-db failed (its output follows)." "$dir/install.log"
  started=""
  for _ in $(seq 1 "$port_tries"); do
    port=$(shuf -i "$first_port-$last_port" -n 1)
    port_free "$port" || continue
    : >"$dir/error.log"
    mariadbd --no-defaults --user="$user" --datadir="$dir/data" --socket="$dir/sock" \
      --pid-file="$dir/pid" --tmpdir="$dir/tmp" --port="$port" --bind-address=127.0.0.1 \
      --skip-name-resolve --log-error="$dir/error.log" \
      --innodb-buffer-pool-size=256M --innodb-flush-log-at-trx-commit=2 \
      --max-connections=500 >/dev/null 2>&1 &
    echo $! >"$dir/server.pid"
    for _ in $(seq 1 300); do
      answers "$dir" && { started=yes; break; }
      kill -0 "$(cat "$dir/server.pid")" 2>/dev/null || break
      sleep 0.2
    done
    [ -n "$started" ] && break
    # Another program took the port first: the next try takes another one.
    if grep -q "Address already in use" "$dir/error.log"; then
      stop_server "$dir"
      continue
    fi
    fail "mariadbd did not answer (its error log follows)." "$dir/error.log"
  done
  [ -n "$started" ] || fail "no free port was found in $port_tries tries between $first_port and $last_port."
  pass=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 20)
  mariadb --no-defaults -S "$dir/sock" -u root -e \
    "CREATE USER 'att'@'127.0.0.1' IDENTIFIED BY '$pass'; GRANT ALL ON *.* TO 'att'@'127.0.0.1';" \
    2>"$dir/grant.log" || fail "the test user could not be made." "$dir/grant.log"
  umask 077
  echo "ATT_TEST_MARIADB=Server=127.0.0.1;Port=$port;UID=att;PWD=$pass" >"$dir/env"
  trap - INT TERM
  echo "$dir"
  ;;
stop)
  dir=${2:?folder}
  stop_server "$dir"
  remove_folder "$dir"
  ;;
*)
  echo "usage: $0 start | stop FOLDER" >&2; exit 2 ;;
esac
