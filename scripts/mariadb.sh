#!/usr/bin/env bash
# A throwaway MariaDB server for tests: its own data folder in a temporary directory,
# listening on 127.0.0.1 on a free port, run as the current user. Several can start at
# once: each keeps its temporary tables in a folder of its own (the install step's too; a
# server that starts clears the temporary tables it finds in its folder), and a port that
# another program took first is given up for another one.
#   scripts/mariadb.sh start   -> prints the folder; "$folder/env" holds ATT_TEST_MARIADB
#   scripts/mariadb.sh stop FOLDER
# The folder is made in $TMPDIR (/tmp when it is not set). ATT_MARIADB_FIRST_PORT names
# the port of the first try, taken as named (the server's bind decides whether it is free);
# later tries take free ports at random.
# A start that fails says why on standard error and removes the folder it made. A start
# notices at once when its server ended: a taken port is given up for another one, any
# other end is a failure with the server's error log.
set -euo pipefail

# Ports below the range the system hands out to outgoing connections, so that no client
# socket takes the chosen port between the check and the server's bind.
first_port=20000
last_port=32000
port_tries=20
answer_tries=300  # 0.2 s apart

# The folders this script makes, and only those, may be removed by it.
folder_name='^att-mariadb\.[A-Za-z0-9]{6}$'

# The id of the server started in FOLDER while it runs: the process that server.pid
# names, only when it is a mariadbd of this folder (never a process that got the number
# after the server ended).
server_pid() {  # FOLDER
  local dir=$1 pid
  [ -f "$dir/server.pid" ] || return 1
  pid=$(cat "$dir/server.pid")
  [[ $pid =~ ^[0-9]+$ ]] || return 1
  { tr '\0' '\n' <"/proc/$pid/cmdline"; } 2>/dev/null | grep -qxF -- "--datadir=$dir/data" || return 1
  echo "$pid"
}

# Ends the folder's server (SIGTERM, then SIGKILL after a bounded wait).
stop_server() {  # FOLDER
  local dir=$1 pid
  if pid=$(server_pid "$dir"); then
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 300); do server_pid "$dir" >/dev/null || break; sleep 0.1; done
    if pid=$(server_pid "$dir"); then
      kill -9 "$pid" 2>/dev/null || true
      for _ in $(seq 1 100); do server_pid "$dir" >/dev/null || break; sleep 0.1; done
    fi
  fi
  rm -f "$dir/server.pid"
}

remove_folder() {  # FOLDER (its full path, links resolved)
  local dir=$1
  if [[ $(basename -- "$dir") =~ $folder_name ]] && [ -d "$dir" ] && [ ! -L "$dir" ]; then
    rm -rf -- "$dir"
  fi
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

# Whether the server this shell started as PID still runs (the shell's own job table:
# an ended server is seen at once, whatever process gets its number later).
still_runs() {  # PID
  [[ " $(jobs -rp | tr '\n' ' ') " == *" $1 "* ]]
}

cmd=${1:-}
case "$cmd" in
start)
  dir=$(mktemp -d "${TMPDIR:-/tmp}/att-mariadb.XXXXXX")
  dir=$(realpath -e -- "$dir")
  started=""
  fail() {  # WHY [LOG]
    echo "The throwaway MariaDB server did not start: $1" >&2
    [ -z "${2:-}" ] || [ ! -f "$2" ] || tail -n 40 "$2" >&2
    exit 1
  }
  # Whatever ends a start that did not finish stops its server and removes its folder.
  trap '[ -n "$started" ] || { stop_server "$dir"; remove_folder "$dir"; }' EXIT
  trap 'fail "interrupted"' INT TERM
  mkdir -m 700 "$dir/tmp"
  export TMPDIR="$dir/tmp"
  user=$(id -un)
  mariadb-install-db --no-defaults --user="$user" --datadir="$dir/data" --tmpdir="$dir/tmp" \
    --auth-root-authentication-method=socket >"$dir/install.log" 2>&1 ||
    fail "mariadb-install-db failed (its output follows)." "$dir/install.log"
  state=""
  for try in $(seq 1 "$port_tries"); do
    if [ "$try" = 1 ] && [ -n "${ATT_MARIADB_FIRST_PORT:-}" ]; then
      port=$ATT_MARIADB_FIRST_PORT
    else
      port=$(shuf -i "$first_port-$last_port" -n 1)
      port_free "$port" || continue
    fi
    : >"$dir/error.log"
    mariadbd --no-defaults --user="$user" --datadir="$dir/data" --socket="$dir/sock" \
      --pid-file="$dir/pid" --tmpdir="$dir/tmp" --port="$port" --bind-address=127.0.0.1 \
      --skip-name-resolve --log-error="$dir/error.log" \
      --innodb-buffer-pool-size=256M --innodb-flush-log-at-trx-commit=2 \
      --max-connections=500 >/dev/null 2>&1 &
    pid=$!
    echo "$pid" >"$dir/server.pid"
    state=""
    for _ in $(seq 1 "$answer_tries"); do
      answers "$dir" && { state=answers; break; }
      still_runs "$pid" || { state=ended; break; }
      sleep 0.2
    done
    [ "$state" != answers ] || break
    [ "$state" = ended ] ||
      fail "mariadbd did not answer within $((answer_tries / 5)) s (its error log follows)." "$dir/error.log"
    status=0
    wait "$pid" || status=$?
    rm -f "$dir/server.pid"
    # Another program took the port first: the next try takes another one.
    if grep -q "Address already in use" "$dir/error.log"; then
      echo "Port $port is taken; trying another one." >&2
      continue
    fi
    fail "mariadbd ended with status $status before it answered (its error log follows)." "$dir/error.log"
  done
  [ "$state" = answers ] || fail "no free port was found in $port_tries tries between $first_port and $last_port."
  pass=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 20)
  mariadb --no-defaults -S "$dir/sock" -u root -e \
    "CREATE USER 'att'@'127.0.0.1' IDENTIFIED BY '$pass'; GRANT ALL ON *.* TO 'att'@'127.0.0.1';" \
    2>"$dir/grant.log" || fail "the test user could not be made." "$dir/grant.log"
  (umask 077 && echo "ATT_TEST_MARIADB=Server=127.0.0.1;Port=$port;UID=att;PWD=$pass" >"$dir/env")
  started=yes
  trap - INT TERM
  echo "$dir"
  ;;
stop)
  # A folder that is gone has nothing left to stop.
  dir=$(realpath -e -- "${2:?folder}" 2>/dev/null) || exit 0
  if ! [[ $(basename -- "$dir") =~ $folder_name ]]; then
    echo "$2 is not a folder that scripts/mariadb.sh start made." >&2
    exit 2
  fi
  stop_server "$dir"
  remove_folder "$dir"
  ;;
*)
  echo "usage: $0 start | stop FOLDER" >&2; exit 2 ;;
esac
