#!/usr/bin/env bash
# Installs what is missing, builds Tolvane in Release and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j "$(nproc)" --target tolvane
exec build/release/app/tolvane "$@"
