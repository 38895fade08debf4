#!/bin/bash
# Installs what the tests need, builds Quillory with warnings as errors and runs every test:
# host logic (GoogleTest), pages in chromium, and the real program under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install_deps.sh --tests
npm ci --no-audit --no-fund
./tools/check_format.sh
cmake -S . -B build -DQUILLORY_WERROR=ON
cmake --build build -j"$(nproc)"
cd build
ctest --output-on-failure -j"$(nproc)"
