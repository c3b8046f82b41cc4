# Shared by run.sh and test.sh: install what the build needs, then configure.
# Sourced, not run.

TARVELIN_PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-serialport-dev
    libgl-dev libgtest-dev libgmock-dev libbenchmark-dev libjack-jackd2-dev jackd2
    xvfb xdotool)

tarvelin_install_packages() {
    local missing=()
    local p
    for p in "${TARVELIN_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -q || return 1
        apt-get install -y -q --no-install-recommends "${missing[@]}" || return 1
    else
        echo "Missing packages. Run as root:"
        echo "  apt-get install ${missing[*]}"
        return 1
    fi
}

tarvelin_configure() {
    local dir=$1; shift
    cmake -S "$TARVELIN_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
}

# The sanitizer run (./test.sh --sanitize) builds with g++'s AddressSanitizer
# and UndefinedBehaviorSanitizer runtimes.
TARVELIN_SANITIZE_PACKAGES=(libasan8 libubsan1)
# The fuzz targets (scripts/fuzz.sh) need clang with its libFuzzer and
# sanitizer runtimes.
TARVELIN_FUZZ_PACKAGES=(clang libclang-rt-14-dev)

# Sanitizer settings for every program the run starts: leaks are reported at
# exit, every finding ends the program with a failure. Leaks in libraries
# that are not ours are suppressed in scripts/lsan.supp.
tarvelin_sanitizer_env() {
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=1:strict_init_order=1"
    export LSAN_OPTIONS="suppressions=$TARVELIN_ROOT/scripts/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
}
