#!/usr/bin/env bash
# Installs every Debian 12 package the player, its tests, fixtures, fuzzers and
# benchmarks need. Quick and silent when everything is already there.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config git clang libclang-rt-14-dev clang-format ccache
  # Qt 6
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-webengine-dev qt6-webengine-dev-tools
  libqt6webenginecore6-bin
  qt6-qpa-plugins qt6-image-formats-plugins libqt6opengl6-dev libgl-dev fonts-dejavu-core
  # libVLC 3 with its decoders, video outputs and plugin cache
  libvlc-dev libvlc5 libvlccore9 libvlc-bin vlc-plugin-base vlc-plugin-video-output
  # fixtures and speech
  ffmpeg sox libsox-fmt-mp3 flite espeak-ng
  pocketsphinx pocketsphinx-en-us libpocketsphinx-dev
  # headless runs
  xvfb xauth dbus dbus-bin iproute2 util-linux
  # certificates for the local HTTPS servers of the network tests
  openssl
  # a window manager and real X input for the window moves, resizes and maximize
  openbox xdotool
  # icon font instancing
  python3 python3-fonttools python3-brotli
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$p")
done

[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
