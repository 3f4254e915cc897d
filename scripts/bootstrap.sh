#!/usr/bin/env bash
# Installs every Debian 12 package the project needs to build, run and test.
# Safe to run again: it installs nothing when every package is already present.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config lld
  # bridge
  libasio-dev libprotobuf-dev protobuf-compiler nlohmann-json3-dev uuid-dev
  # core
  libicu-dev
  # tests, benchmarks, fuzzing
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  # application
  qt6-base-dev qt6-declarative-dev qt6-connectivity-dev qt6-positioning-dev
  qt6-multimedia-dev libqt6positioning6-plugins
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-window qml6-module-qtqml-workerscript qml6-module-qtquick-templates
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtquick-shapes qml6-module-qtquick-dialogs
  qml6-module-qt5compat-graphicaleffects qt6-svg-dev libqt6svg6 qcoro-qt6-dev fonts-dejavu-core
  libavahi-client-dev
  # the application's view tests, also on an X display that draws with
  # OpenGL (Mesa's software rasteriser)
  qml6-module-qttest xvfb xauth libgl1-mesa-dri
  # the fonts common on desktops (their fallback fonts draw characters the
  # default font lacks, in taller lines)
  fonts-droid-fallback fonts-noto-mono fonts-noto-core
  # the application used through its accessibility tree and keyboard, as a
  # screen reader's user does
  at-spi2-core python3-pyatspi gir1.2-atspi-2.0 xdotool
  # platform services used by the application's tests
  dbus dbus-bin dbus-daemon libglib2.0-bin python3-dbusmock avahi-daemon avahi-utils iproute2
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

# As root, apt-get runs as it is; otherwise through sudo.
sudo=()
if [[ $(id -u) -ne 0 ]]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "To install the missing packages (${missing[*]}), run $0 again as root (for example: su -c '$0') or install sudo." >&2
    exit 1
  fi
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
