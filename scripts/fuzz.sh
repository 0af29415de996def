#!/usr/bin/env bash
# Fuzzes the label-file reader for a given number of minutes (by hand, not in
# CI). Builds the fuzz target of tests/fuzz with clang, libFuzzer and the
# address and undefined-behaviour sanitizers in build/fuzz, then runs it on the
# seed labels of tests/fuzz/seeds and the corpus it grew in earlier runs
# (build/fuzz/corpus). Each input is loaded, saved and loaded again, drawn,
# previewed and printed one label on the "PDF" printer. An input that crashes,
# trips a sanitizer, runs over 10 s or needs over 2 GB ends the run and is kept
# in build/fuzz/findings (crash-*, timeout-*, oom-*); replay it with
#   build/fuzz/tests/fuzz/fuzz_labelfile <file>
# or, under the normal test build, build/test/tests/fuzz/fuzz_labelfile <file>.
#
#   bash scripts/fuzz.sh [minutes]        30 minutes unless given
#   FUZZ_JOBS=4 bash scripts/fuzz.sh 60   four processes side by side
set -euo pipefail
cd "$(dirname "$0")/.."
MINUTES=${1:-30}
JOBS=${FUZZ_JOBS:-1}
BUILD=${FUZZ_BUILD_DIR:-build/fuzz}
if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ is needed (apt-get install clang libclang-rt-14-dev)" >&2
  exit 1
fi
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DBARLABEL_SANITIZE=ON -DBARLABEL_FUZZ=ON -DBARLABEL_TESTS=OFF -DCMAKE_CXX_FLAGS="-O1 -g" >/dev/null
cmake --build "$BUILD" -j"${FUZZ_BUILD_JOBS:-4}" --target fuzz_labelfile
mkdir -p "$BUILD/corpus" "$BUILD/findings"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Fuzzing runs in child processes that are started afresh from time to time
# (-fork): the font libraries cache every face name a label asks for, so one
# process living for hours would grow towards the memory limit on its own.
ARGS=(-fork="$JOBS" -max_total_time=$((MINUTES * 60)) -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=2048
      -max_len=65536 -dict=tests/fuzz/labelfile.dict -artifact_prefix="$BUILD/findings/" -print_final_stats=1)
echo "fuzz: $MINUTES minutes, $JOBS process(es); findings go to $BUILD/findings" >&2
# libFuzzer stops after the given time, but in fork mode only between jobs
# (and after a first pass over a large corpus): the run is interrupted at the
# latest ten minutes later.
status=0
timeout --signal=INT --kill-after=60 $((MINUTES * 60 + 600)) \
  "$BUILD/tests/fuzz/fuzz_labelfile" "${ARGS[@]}" "$BUILD/corpus" tests/fuzz/seeds || status=$?
if [ "$status" -eq 124 ]; then
  echo "fuzz: stopped at the time limit" >&2
  status=0
fi
if [ -n "$(ls -A "$BUILD/findings")" ]; then
  echo "fuzz: findings in $BUILD/findings:" >&2
  ls "$BUILD/findings" >&2
fi
exit "$status"
