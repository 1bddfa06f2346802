#!/usr/bin/env bash
# Installs every Debian package that building, testing and playing Tessim needs.
# Idempotent; run as root (or through sudo) on Debian 12.
set -euo pipefail

PKGS=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git python3
  # the linker of every build: several times faster than the default one on the many test and fuzz programs
  lld
  # fuzzing: clang with libFuzzer and the sanitizers (the fuzz preset, scripts/fuzz.sh); their runtimes are only
  # recommended by clang, which --no-install-recommends leaves out
  clang libclang-rt-14-dev
  # test and benchmark frameworks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # ENet: only the multiplayer wire benchmark (bench/game/net_wire.cpp) links it, to compare with
  libenet-dev
  # libcurl: only the catalogue download benchmark (bench/igp/igp_download.cpp) links it, to compare with
  libcurl4-openssl-dev
  # window, GL ES 1.1 on Mesa through EGL
  libsdl2-dev libegl-dev libgles-dev libgles1 libegl-mesa0 libgl1-mesa-dri mesa-utils xvfb xauth
  # image, archive and compression libraries
  libpng-dev libjpeg62-turbo-dev zlib1g-dev
  # headers-only boost (intrusive_ptr, intrusive lists, unordered set)
  libboost-dev
  # sound
  libopenal-dev
  # the bundle generator (tools/): Python's imaging library
  python3-pil
  # free fonts the bundle's sprite fonts, glyph fonts and pictures are rendered from
  fonts-dejavu-core fonts-noto-cjk fonts-droid-fallback
  # standard tools used by tests to make real fixtures
  zip unzip imagemagick sox
  # the online client's chat classes (gloox), and the XMPP server its tests start on loopback
  libgloox-dev pkg-config prosody openssl
  # the community overlay's photo picker: the desktop's file dialog, run without a shell
  zenity
)

missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
