#!/usr/bin/env bash
# Installs everything the build, the tests and the game need on a Debian machine.
# Safe to run again: it does nothing when every package is already present.
set -euo pipefail

packages=(
  # compilers and build tools
  g++ clang clang-format libclang-rt-14-dev lld cmake ninja-build ccache pkg-config
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev lua5.4 liblua5.4-dev
  libjemalloc-dev libmimalloc-dev glslang-tools
  # libraries the engine calls
  libsdl2-dev libglew-dev zlib1g-dev libminizip-dev liblodepng-dev
  libturbojpeg0-dev libtheora-dev libvorbis-dev libogg-dev libbullet-dev
  libopenal-dev
  # the font writer's rasteriser and the faces of the sample fonts (build time)
  libfreetype-dev fonts-dejavu-core
  # a virtual X server and Mesa's software renderer, for the game and the
  # OpenGL tests on machines without a display
  xvfb xauth libgl1-mesa-dri
  # key presses, clicks and whole-window captures of the game runs' tests
  xdotool x11-apps imagemagick
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
