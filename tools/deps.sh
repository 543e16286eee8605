# Installs the Debian packages that building, playing and testing need,
# when they are missing, builds the tree the scripts share and says how a
# headless run ends. Sourced by the scripts of tools/.
brv_packages=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
              libsdl2-dev libfluidsynth-dev timgm6mb-soundfont libpng-dev
              libavformat-dev libavcodec-dev libavutil-dev zlib1g-dev fonts-spleen
              clang-19 libclang-rt-19-dev lld-19)

# One query for all the packages: a query each took seconds on a busy machine.
brv_install_missing() {
    local -A installed=()
    local missing=() p status
    while read -r p status; do
        [ "$status" = "install ok installed" ] && installed[$p]=1
    done < <(dpkg-query -W -f='${Package} ${Status}\n' "${brv_packages[@]}" 2>/dev/null || true)
    for p in "${brv_packages[@]}"; do
        [ -n "${installed[$p]:-}" ] || missing+=("$p")
    done
    if ((${#missing[@]})); then
        echo "Installing ${missing[*]}"
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
    fi
}

# Without a display (or with BRV_BACKEND=headless) the machine runs
# headless: no picture, and no end until BRV_POWER_OFF virtual seconds have
# passed. A script that starts a program by hand sets it when it is not
# set and says so in one line.
brv_headless_power_off() {
    local script="$1" reason
    if [[ "${BRV_BACKEND:-}" == headless ]]; then
        reason="BRV_BACKEND=headless"
    elif [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && "${BRV_BACKEND:-}" != sdl ]]; then
        reason="no display"
    else
        return 0
    fi
    export BRV_POWER_OFF="${BRV_POWER_OFF:-60}"
    echo "$script: $reason: the program runs headless, with no picture, and powers off after" \
         "$BRV_POWER_OFF virtual seconds (BRV_POWER_OFF)" >&2
}

# Builds targets in build/, the tree tools/play, fly, gallery and install
# share. It is configured once, with the tests, so that every script finds
# its targets there; afterwards the build runs CMake itself when a
# CMakeLists.txt or a source folder changes, so a run with nothing changed
# builds nothing.
brv_build() {
    grep -qs '^BRV_TESTS:BOOL=ON$' build/CMakeCache.txt && [ -f build/build.ninja ] ||
        cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRV_TESTS=ON >/dev/null
    cmake --build build --target "$@"
}

# Configures build-check, the tree tools/test and tools/fuzz share: clang
# with AddressSanitizer and UndefinedBehaviorSanitizer, and the game's code
# with libFuzzer's edge counters too, so that the tests, the programs, the
# benchmarks and the fuzz targets link the same libraries (linked by lld).
# -O1 with line tables only: the sanitizers' reports keep their file and
# line, and the tree builds in half the time of -O2 with full debug data.
# A warning is an error here, so that none creeps in.
brv_configure_check() {
    cmake -S . -B build-check -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
          -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 \
          -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
          -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
          -DBRV_SANITIZE=ON -DBRV_BENCH=ON -DBRV_FUZZ=ON -DBRV_WERROR=ON >/dev/null
}
