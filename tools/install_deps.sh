#!/bin/sh
# Installs what building Quillory needs on Debian 12; with "--tests", also what its tests need.
set -e
packages="build-essential cmake pkg-config libgtk-3-dev libwebkit2gtk-4.1-dev libegl-dev libgles-dev
  libx11-dev libxi-dev libxtst-dev libxrandr-dev libatspi2.0-dev libdbusmenu-glib-dev libcurl4-openssl-dev libssl-dev libbrotli-dev
  libgdk-pixbuf-2.0-dev nlohmann-json3-dev libgtest-dev gstreamer1.0-plugins-base
  gstreamer1.0-plugins-good gstreamer1.0-pulseaudio dbus-x11 at-spi2-core fonts-noto-color-emoji"
if [ "$1" = "--tests" ]; then
  packages="$packages xvfb xauth openbox xcompmgr x11-utils x11-xserver-utils xdotool wmctrl
    imagemagick dbus chromium python3-gi clang-format
    sox lame webp ffmpeg file pulseaudio pulseaudio-utils desktop-file-utils"
fi
# Node.js may come from elsewhere (its own npm); take Debian's only when there is none.
command -v node >/dev/null 2>&1 || packages="$packages nodejs"
command -v npm >/dev/null 2>&1 || packages="$packages npm"
sudo_cmd=""
[ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
$sudo_cmd apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq $packages
