#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when one is missing.
set -euo pipefail
packages=(
  build-essential cmake pkg-config clang clang-format libclang-rt-14-dev git
  libgtest-dev libbenchmark-dev
  libwxgtk3.2-dev libgtk-3-dev libcurl4-openssl-dev libfontconfig-dev libgdk-pixbuf-2.0-dev libx11-dev
  xvfb xauth x11-utils x11-apps imagemagick xdotool trayer openbox librsvg2-bin
  fonts-ipafont-gothic
  # Search-API keys in the desktop's secret store, API answers in JSON, clocks for outside tests.
  libsecret-1-dev gnome-keyring rapidjson-dev faketime
  # Notifications over the session bus, and GLib's reading of the login start's desktop entry.
  libglib2.0-dev libglib2.0-bin
  dpkg-dev file lintian desktop-file-utils appstream
  dbus dbus-x11 at-spi2-core python3 python3-pyatspi python3-gi gir1.2-atspi-2.0 gir1.2-gdkpixbuf-2.0
  # The Windows build (mingw-w64, posix threads) and its tests under Wine, in Japanese.
  g++-mingw-w64-x86-64-posix wine64 zip locales
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
# Wine's ANSI code page is 932 only in a Japanese locale that exists.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
fi
