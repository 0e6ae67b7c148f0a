#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; only what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache git python3
  liblua5.1-0-dev lua-bit32-dev libphysfs-dev libopenal-dev libvorbis-dev libogg-dev
  libssl-dev zlib1g-dev libdeflate-dev libglew-dev libsdl2-dev libtinyxml-dev
  libboost-dev libboost-system-dev libboost-filesystem-dev libboost-thread-dev
  libboost-chrono-dev libboost-date-time-dev libboost-random-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libfreetype-dev fonts-dejavu-core
  xvfb xauth libgl1-mesa-dri libglx-mesa0 mesa-utils x11-utils xfonts-base
  clang libclang-rt-14-dev libpng-dev apngasm openssl zip sox imagemagick x11-apps xdotool xclip
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
