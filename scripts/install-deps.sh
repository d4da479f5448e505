#!/usr/bin/env bash
# Installs the Debian packages that Tolvane needs to build, test and render, and only those missing.
# Safe to run again: it does nothing when everything is present.
# With --clang (or TOLVANE_CLANG=1) it also installs clang and its sanitizer runtimes, for
# building with clang (make test CXX=clang++).
set -euo pipefail

clang=${TOLVANE_CLANG:-0}
for argument in "$@"; do
    case "$argument" in
        --clang) clang=1 ;;
        *) echo "install-deps: unknown argument $argument (only --clang)" >&2; exit 2 ;;
    esac
done

build_packages=(cmake g++ make pkg-config libcairo2-dev libfontconfig-dev libx11-dev libsndfile1-dev libsamplerate0-dev
                libgtest-dev libgmock-dev libbenchmark-dev fonts-liberation fonts-dejavu-core fontconfig lv2-dev
                liblilv-dev)
test_packages=(xvfb xauth xdotool dragonfly-reverb-vst dragonfly-reverb-lv2 lilv-utils sordi binutils)
if [ "$clang" = 1 ]; then
    build_packages+=(clang libclang-rt-dev)
fi

missing=()
for package in "${build_packages[@]}" "${test_packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ "${#missing[@]}" -eq 0 ]; then
    exit 0
fi

echo "install-deps: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    sudo=()
elif command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
else
    echo "install-deps: not root and no sudo; run as root:" >&2
    echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
if ! "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"; then
    "${sudo[@]}" apt-get update
    "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}" || {
        echo "install-deps: apt-get failed; run by hand:" >&2
        echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
        exit 1
    }
fi
