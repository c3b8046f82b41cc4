#!/usr/bin/env bash
# Runs one fuzz target for a number of minutes.
#
#   scripts/fuzz.sh TARGET [MINUTES] [libFuzzer options...]
#   scripts/fuzz.sh --list
#
# Builds the libFuzzer binary with clang (-DTARVELIN_FUZZ=ON: address and
# undefined-behaviour sanitizers, coverage in every library it links) in
# build-fuzz, then fuzzes from the target's seed corpus (tests/fuzz/corpus/
# TARGET, only read) and a working corpus in build-fuzz/corpus/TARGET that
# grows from run to run. A finding is written to build-fuzz/artifacts/TARGET/
# and ends the run with a failure; replay it with
#   build-fuzz/bin/TARGET_fuzzer build-fuzz/artifacts/TARGET/<file>
set -euo pipefail
TARVELIN_ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$TARVELIN_ROOT/scripts/setup.sh"

targets() { sed -n 's/^tv_add_fuzz(\([A-Za-z0-9_]*\).*/\1/p' "$TARVELIN_ROOT/tests/fuzz/CMakeLists.txt"; }
if [ "${1:-}" = "--list" ] || [ $# -lt 1 ]; then
    [ $# -lt 1 ] && echo "usage: scripts/fuzz.sh TARGET [MINUTES] [libFuzzer options...]; targets:" >&2
    targets
    [ $# -lt 1 ] && exit 2
    exit 0
fi
target=$1
minutes=${2:-10}
shift $(( $# >= 2 ? 2 : 1 ))
if ! targets | grep -qx "$target"; then
    echo "unknown fuzz target: $target (scripts/fuzz.sh --list)" >&2
    exit 2
fi

TARVELIN_PACKAGES+=("${TARVELIN_FUZZ_PACKAGES[@]}")
tarvelin_install_packages
build="$TARVELIN_ROOT/build-fuzz"
CXX=clang++ tarvelin_configure "$build" -DTARVELIN_FUZZ=ON -DTARVELIN_BENCH=OFF
cmake --build "$build" --target "${target}_fuzzer"

corpus="$build/corpus/$target"
artifacts="$build/artifacts/$target"
mkdir -p "$corpus" "$artifacts"
tarvelin_sanitizer_env
export QT_QPA_PLATFORM=offscreen
exec "$build/bin/${target}_fuzzer" -max_total_time=$((minutes * 60)) -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$@" "$corpus" "$TARVELIN_ROOT/tests/fuzz/corpus/$target"
