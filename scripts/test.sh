#!/usr/bin/env bash
# Installs what is missing, builds every target and runs the whole test suite.
# Extra arguments go to cmake's configure step (for instance -DTOLVANE_SANITIZE=address,undefined).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${TOLVANE_BUILD_DIR:-build/test}"
bash scripts/setup.sh
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE="${TOLVANE_BUILD_TYPE:-RelWithDebInfo}" "$@"
cmake --build "$build_dir" -j "$(nproc)"
export QT_QPA_PLATFORM=offscreen
# A filter or a broken registration that leaves nothing to run is a failure, not a pass.
ctest --test-dir "$build_dir" --output-on-failure --no-tests=error -j "$(nproc)" ${TOLVANE_CTEST_ARGS:-}
