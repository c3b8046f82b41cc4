#!/usr/bin/env bash
# Build and start the console. With --emulator, also start the DMX interface
# emulator and offer it as the first serial port.
set -euo pipefail
TARVELIN_ROOT=$(cd "$(dirname "$0")" && pwd)
source "$TARVELIN_ROOT/scripts/setup.sh"

emulator=0
args=()
for a in "$@"; do
    case "$a" in
        --emulator) emulator=1 ;;
        *) args+=("$a") ;;
    esac
done

tarvelin_install_packages
build="$TARVELIN_ROOT/build"
tarvelin_configure "$build" >/dev/null
cmake --build "$build" --target tarvelin tarvelin-emulator

if [ $emulator -eq 1 ]; then
    pathfile=$(mktemp)
    "$build/bin/tarvelin-emulator" --path-file "$pathfile" &
    emu=$!
    trap 'kill $emu 2>/dev/null || true; rm -f "$pathfile"' EXIT
    for _ in $(seq 100); do [ -s "$pathfile" ] && break; sleep 0.05; done
    export TARVELIN_SERIAL_PORTS="$(cat "$pathfile")${TARVELIN_SERIAL_PORTS:+:$TARVELIN_SERIAL_PORTS}"
    echo "DMX interface emulator on $TARVELIN_SERIAL_PORTS"
fi
"$build/bin/tarvelin" ${args[@]+"${args[@]}"}
