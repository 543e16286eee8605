# Installs the Debian packages that building, playing and testing need,
# when they are missing. Sourced by tools/play and tools/test.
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
