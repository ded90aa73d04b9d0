#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running the host
# need. Idempotent: does nothing when every package is already present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libcli11-dev libsqlite3-dev libssl-dev openssl
  libcurl4-openssl-dev libpugixml-dev libzip-dev zlib1g-dev libcpp-httplib-dev unzip curl coreutils nginx
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libstb-dev libvorbis-dev libmpg123-dev libmp3lame-dev sox fonts-dejavu-core xvfb xauth
  libluajit-5.1-dev luajit lua-cjson-dev lua-lpeg-dev lua-socket-dev
  libprotobuf-dev libprotoc-dev
  libasio-dev libbox2d-dev libboost-graph-dev openjdk-17-jdk-headless
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
