#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them (by hand, not in CI).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBARLABEL_TESTS=OFF -DBARLABEL_BENCH=ON
cmake --build build/bench -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
for b in build/bench/bench/bench_*; do [ -x "$b" ] && "$b" "$@"; done
