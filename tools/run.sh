#!/bin/bash
# Installs what Quillory needs, builds it and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install_deps.sh
cmake -S . -B build
cmake --build build -j"$(nproc)"
exec ./build/quillory "$@"
