#!/bin/bash
# Builds Quillory and starts it. Packages are installed only when one is missing and only the
# program is built (the tests and benchmarks are ./tools/test.sh's), so once everything is there
# a start needs neither root nor the network.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install_deps.sh
cmake -S . -B build
cmake --build build --target quillory -j"$(nproc)"
exec ./build/quillory "$@"
