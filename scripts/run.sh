#!/usr/bin/env bash
# Installs what is missing, builds, creates the embedded attendance database (an SQLite
# file under demo/) with its delivered rows and the demo company when there is none,
# stores the connection settings for it unless they point to another database, and starts
# the back office, Horvane.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/setup.sh

build=build/release
if [ ! -x "$build/bin/Horvane" ]; then
  echo "Building the programs. The first build compiles the whole suite and takes a while"
  echo "(about 6 minutes on an ordinary 4-core machine); later runs rebuild only what changed."
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DATT_BUILD_TESTS=OFF -DATT_BUILD_BENCH=OFF >/dev/null
# The build's counter: steps done of all, per cent and seconds so far.
NINJA_STATUS=${NINJA_STATUS:-"[%f/%t %p %es] "} ninja -C "$build"

demo=${ATT_DEMO_DIR:-$root/demo}
mkdir -p "$demo"
db="$demo/attendance.db"
connect="Driver=SQLite3;Database=$db"
pwfile="$demo/admin-password"

if [ ! -f "$db" ]; then
  # A new database gets its admin user and today's punches anew (the demo never
  # writes over an existing punch file).
  rm -f "$pwfile" "$demo/punches-today.txt"
  "$build/bin/attdb" init --connect "$connect"
  # A month of the demo company's punches up to yesterday; today's for the import.
  if ! "$build/bin/attdb" demo --connect "$connect" --today-file "$demo/punches-today.txt"; then
    rm -f "$db" "$db-wal" "$db-shm"
    exit 1
  fi
fi
if [ ! -s "$pwfile" ]; then
  # The back-office user "admin" gets a password made once for this demo database.
  (umask 077; head -c 12 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 12 >"$pwfile")
  "$build/bin/attdb" passwd --connect "$connect" admin 2 RW <"$pwfile"
fi
# Stored settings that point to another database are left alone, or changed when asked.
configured=0
"$build/bin/attdb" configure --connect "$connect" --unless-elsewhere || configured=$?
if [ "$configured" -eq 3 ]; then
  answer=n
  if [ -t 0 ]; then
    read -r -p "Point the programs at the demo database $db instead? [y/N] " answer || answer=n
  fi
  case "$answer" in
    [yY]*) "$build/bin/attdb" configure --connect "$connect" ;;
    *) echo "Horvane opens the database of the stored settings. To use the demo database:"
       echo "  $build/bin/attdb configure --connect \"$connect\"" ;;
  esac
elif [ "$configured" -ne 0 ]; then
  exit "$configured"
fi

# The time clock's and the terminal tool's own databases live in the program folder: the
# build's bin folder, or $ATT_PROGRAM_DIR when it is set (the programs then look there).
progdir=${ATT_PROGRAM_DIR:-$root/$build/bin}
mkdir -p "$progdir"
[ -f "$progdir/localdb.db" ] || "$build/bin/attdb" localdb "$progdir/localdb.db"
# The updater's configuration program belongs in the clock's folder as "Database Config/Config".
[ -e "$progdir/Database Config" ] || ln -s "$root/$build/bin/Database Config" "$progdir/Database Config"
[ -f "$progdir/dataexport.db" ] || "$build/bin/attdb" workdb "$progdir/dataexport.db"

echo "Database: $db"
echo "Log in as \"admin\" with the password in $pwfile: $(cat "$pwfile")"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" = "" ]; then
  echo "No display: Horvane runs under a virtual X server (xvfb-run)."
  exec xvfb-run -a "$build/bin/Horvane"
fi
exec "$build/bin/Horvane"
