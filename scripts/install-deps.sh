#!/usr/bin/env bash
# Installs every Debian 12 package the build, the programs, the packaging and the tests need
# (dpkg-dev computes the Debian package's dependencies; desktop-file-utils and appstream check its
# desktop files, lintian the whole package; man-db and groff-base format the manual pages;
# iproute2 and util-linux give the network fault tests `ip`, `tc` and `unshare`).
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
PACKAGES=(
  g++ cmake ninja-build pkg-config git
  libsdl2-dev libepoxy-dev libopenal-dev libvorbis-dev libogg-dev
  libfreetype-dev libfontconfig-dev libfltk1.3-dev libstb-dev
  fonts-liberation2 fonts-dejavu-core fonts-bebas-neue fonts-comfortaa python3-fonttools
  libgtest-dev libgmock-dev libbenchmark-dev libzstd-dev libcli11-dev libenet-dev
  xvfb xauth xdotool imagemagick x11-utils libgl1-mesa-dri
  clang libclang-rt-14-dev clang-format
  dpkg-dev desktop-file-utils appstream lintian man-db groff-base
  iproute2 util-linux
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
