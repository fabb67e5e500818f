#!/usr/bin/env bash
# Installs what is missing, builds Tarnwick and starts it inside a terminal
# folder: the one given, or a fresh copy of the demo folder examples/host.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$repo_root"

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "There is no graphical display here (DISPLAY and WAYLAND_DISPLAY are unset): run this command from a desktop session." >&2
  exit 1
fi
ensure_packages "${core_packages[@]}" "${qt_packages[@]}"

cmake --preset release -DTARNWICK_TESTS=OFF >/dev/null
cmake --build --preset release --target tarnwick -j "$(nproc)"

if [ $# -ge 1 ]; then
  folder=$(cd "$1" && pwd)
else
  folder="$repo_root/build/demo-host"
  rm -rf "$folder"
  cp -r "$repo_root/examples/host" "$folder"
  echo "Demo terminal folder: $folder"
fi

cp "$repo_root/build/release/app/qt/tarnwick" "$folder/tarnwick"
exec "$folder/tarnwick"
