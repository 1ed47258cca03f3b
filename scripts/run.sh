#!/usr/bin/env bash
# Builds the program and starts it with the shipped database (build/bin/kest.mdb).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
exec ./build/bin/quillmark "$@"
