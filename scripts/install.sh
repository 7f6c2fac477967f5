#!/usr/bin/env bash
# Installs everything Quill needs to build and test on Debian 12.
# Idempotent and quick when everything is already present.
set -euo pipefail

packages=(
  build-essential g++ cmake pkg-config ccache
  googletest libgtest-dev libbenchmark-dev
  g++-multilib qemu-user
  libmuparser-dev liblua5.4-dev lua5.4 yabasic bwbasic python3
  clang-14 libclang-rt-14-dev
  # The GUI hosts: Qt 6 Widgets in both widths (jotter is also built for
  # i386), the Japanese dialog font, and a virtual X display with the tools
  # that the end-to-end tests use to type, click and take screenshots.
  qt6-base-dev qt6-base-dev:i386 libgl-dev
  fonts-ipafont-gothic
  xvfb xauth xdotool imagemagick
)

# 32-bit Qt comes from the i386 architecture, which Debian leaves off by default.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  apt_update_needed=1
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "install.sh: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
elif [ -n "${apt_update_needed:-}" ]; then
  apt-get update -qq
fi
