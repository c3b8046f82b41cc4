#!/usr/bin/env bash
# Install what is missing, build with warnings as errors, run every test.
set -euo pipefail
TARVELIN_ROOT=$(cd "$(dirname "$0")" && pwd)
source "$TARVELIN_ROOT/scripts/setup.sh"

tarvelin_install_packages
build="$TARVELIN_ROOT/build-test"
tarvelin_configure "$build" -DTARVELIN_WERROR=ON
cmake --build "$build"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure -j"$(nproc)" "$@"
