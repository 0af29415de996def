#!/usr/bin/env bash
# Installs what is needed, builds with sanitizers and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD=${BUILD_DIR:-build/test}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBARLABEL_SANITIZE=ON -DBARLABEL_TESTS=ON \
      -DCMAKE_CXX_FLAGS="-O1 -g"
cmake --build "$BUILD" -j"$(nproc)"
# A MariaDB server on 127.0.0.1 for the external SQL source tests, and a CUPS
# server on a Unix socket with cups-pdf queues and a Zebra ZPL queue for the
# tests of printing through a real queue; both are stopped however the run
# ends.
BARLABEL_TEST_MYSQL_DIR=""
BARLABEL_TEST_CUPS_DIR=""
trap 'bash scripts/start-cups.sh stop "$BARLABEL_TEST_CUPS_DIR"; bash scripts/start-mariadb.sh stop "$BARLABEL_TEST_MYSQL_DIR"' EXIT
MARIADB_ENV=$(bash scripts/start-mariadb.sh start)
eval "$MARIADB_ENV"
# cupsd and the cups-pdf backend need root: without them the CUPS tests skip.
if CUPS_ENV=$(bash scripts/start-cups.sh start); then
  eval "$CUPS_ENV"
else
  echo "test: no CUPS server, the tests printing through a real queue are skipped" >&2
fi
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$BUILD" --output-on-failure -j"$(nproc)" --timeout 600
