#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# starts a throwaway MariaDB on 127.0.0.1 and runs every test on SQLite and MariaDB,
# then a short smoke run of the benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

build=build/asan
# Objects compiled in another clone of the tree are taken from the compiler cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
cmake -S . -B "$build" -G Ninja -DATT_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$build"

mariadb_dir=$(scripts/mariadb.sh start)
trap 'scripts/mariadb.sh stop "$mariadb_dir"' EXIT
ATT_TEST_MARIADB=$(sed -n 's/^ATT_TEST_MARIADB=//p' "$mariadb_dir/env")
export ATT_TEST_MARIADB

export QT_QPA_PLATFORM=offscreen
# unixODBC and the drivers keep process-lifetime allocations; leaks are not checked.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

ctest --test-dir "$build" -j "$(nproc)" --output-on-failure --timeout 600

# Benchmarks: a smoke run on small data (full figures: see README).
for b in "$build"/bin/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b") (smoke run)"
  ATT_BENCH_SMOKE=1 "$b" --benchmark_min_time=0.01
done
