# Shared by ./run and ./test: install what is missing, configure and build.
# shellcheck shell=bash

POS_PACKAGES=(
    cmake ninja-build g++ pkg-config
    libsqlite3-dev qt6-base-dev qt6-charts-dev libqt6opengl6-dev
    libcsv-dev libzip-dev libexpat1-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    postgresql libpq-dev
    fonts-wqy-zenhei
    dpkg-dev desktop-file-utils
    clang libclang-rt-14-dev
)

pos_missing_packages() {
    local missing=() p
    for p in "${POS_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    echo "${missing[@]:-}"
}

pos_install_packages() {
    local missing
    missing=$(pos_missing_packages)
    [ -z "$missing" ] && return 0
    echo "Installing: $missing"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
            sudo=(sudo)
        else
            echo "These Debian packages are missing: $missing" >&2
            echo "Run this script as root, or install them with: sudo apt-get install $missing" >&2
            exit 1
        fi
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq
    # shellcheck disable=SC2086
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends $missing
}

# pos_build [FOLDER [CMAKE OPTION...]]: configure and build in FOLDER (default build).
pos_build() {
    local dir="${1:-build}"
    shift || true
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null &&
        cmake --build "$dir" -j "$(nproc)"
}

# The sanitized build stops at the first memory error, leak or undefined
# behaviour, with no suppressions. Exported before building too: test discovery
# runs the test programs.
pos_sanitizer_environment() {
    export ASAN_OPTIONS=detect_leaks=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
}
