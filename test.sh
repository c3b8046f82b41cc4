#!/usr/bin/env bash
# Install what is missing, build with warnings as errors, run every test.
#
#   ./test.sh [ctest arguments]             the normal build, in build-test
#   ./test.sh --sanitize [ctest arguments]  the same suite built with
#       AddressSanitizer and UndefinedBehaviorSanitizer, in build-sanitize,
#       with leak detection on; any finding fails the test that made it
set -euo pipefail
TARVELIN_ROOT=$(cd "$(dirname "$0")" && pwd)
source "$TARVELIN_ROOT/scripts/setup.sh"

sanitize=0
if [ "${1:-}" = "--sanitize" ]; then
    sanitize=1
    shift
fi

if [ $sanitize -eq 1 ]; then
    TARVELIN_PACKAGES+=("${TARVELIN_SANITIZE_PACKAGES[@]}")
    tarvelin_install_packages
    build="$TARVELIN_ROOT/build-sanitize"
    tarvelin_configure "$build" -DTARVELIN_WERROR=ON -DTARVELIN_SANITIZE=ON -DTARVELIN_BENCH=OFF
    tarvelin_sanitizer_env
else
    tarvelin_install_packages
    build="$TARVELIN_ROOT/build-test"
    tarvelin_configure "$build" -DTARVELIN_WERROR=ON
fi
cmake --build "$build"
export QT_QPA_PLATFORM=offscreen
# Where jackd is installed the MIDI tests that need a JACK server must run:
# one that cannot start its private server fails instead of skipping.
if command -v jackd >/dev/null 2>&1; then
    export TARVELIN_REQUIRE_JACK=1
fi
cd "$build"
ctest --output-on-failure -j"$(nproc)" "$@"
