#!/bin/sh
# Installs what building Quillory needs on Debian 12; with "--tests", also what its tests need.
# Packages already installed are left alone.
set -e
packages="build-essential cmake pkg-config libgtk-3-dev libwebkit2gtk-4.1-dev libegl-dev libgles-dev
  libx11-dev libxext-dev libxi-dev libxtst-dev libxrandr-dev libxdamage-dev libatspi2.0-dev libdbusmenu-glib-dev libcurl4-openssl-dev libssl-dev libbrotli-dev
  libgdk-pixbuf-2.0-dev nlohmann-json3-dev libgtest-dev gstreamer1.0-plugins-base
  gstreamer1.0-plugins-good gstreamer1.0-pulseaudio dbus-x11 at-spi2-core fonts-noto-color-emoji"
if [ "$1" = "--tests" ]; then
  packages="$packages xvfb xauth openbox xcompmgr x11-utils x11-xserver-utils xdotool wmctrl
    imagemagick dbus chromium firefox-esr python3-gi clang-format weston xwayland
    sox lame webp ffmpeg file pulseaudio pulseaudio-utils appstream desktop-file-utils locales
    stress-ng"
fi
# Node.js may come from elsewhere (its own npm); take Debian's only when there is none.
command -v node >/dev/null 2>&1 || packages="$packages nodejs"
command -v npm >/dev/null 2>&1 || packages="$packages npm"
# Only what is missing: on a machine that has everything this needs neither root nor the network.
# One query for all of them: each dpkg-query reads the whole package database.
installed=$(dpkg-query -W -f='${Package} ${Status}\n' $packages 2>/dev/null |
  sed -n 's/ [a-z]* ok installed$//p')
missing=""
for package in $packages; do
  printf '%s\n' "$installed" | grep -qxF "$package" || missing="$missing $package"
done
sudo_cmd=""
[ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
if [ -n "$missing" ]; then
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq $missing
fi
# The guard's tests fold case under a Turkish locale, where "I" and "i" are not each other's capitals.
if [ "$1" = "--tests" ] && ! locale -a | grep -qixF tr_TR.utf8; then
  $sudo_cmd localedef -i tr_TR -f UTF-8 tr_TR.UTF-8
fi
