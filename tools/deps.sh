# Installs the Debian packages that building, playing and testing need,
# when they are missing, and says how a headless run ends. Sourced by the
# scripts of tools/.
brv_packages=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
              libsdl2-dev libfluidsynth-dev timgm6mb-soundfont libpng-dev
              libavformat-dev libavcodec-dev libavutil-dev zlib1g-dev fonts-spleen clang)

brv_install_missing() {
    local missing=()
    local p
    for p in "${brv_packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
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
