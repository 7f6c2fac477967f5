#!/usr/bin/env bash
# Installs everything Quill needs to build and test on Debian 12.
# Idempotent and quick when everything is already present.
set -euo pipefail

packages=(
  build-essential g++ cmake pkg-config
  googletest libgtest-dev libbenchmark-dev
  g++-multilib qemu-user
  libmuparser-dev liblua5.4-dev lua5.4 yabasic bwbasic python3
  clang-14 libclang-rt-14-dev
)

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
fi
