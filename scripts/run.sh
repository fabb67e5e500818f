#!/usr/bin/env bash
# Installs what is missing, builds Tarnwick and starts it on a terminal
# folder: the one given, or a fresh copy of the demo folder examples/host.
# Every check that can fail comes before anything is installed or built.
# Usage: scripts/run.sh [TERMINAL_FOLDER]
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$repo_root"
stop() {  # ENGLISH CHINESE
  echo "$1" >&2
  echo "$2" >&2
  exit 1
}

# A display the window can open on: a local X server's socket, a Wayland
# compositor's, or a remote X display (which only the program can try).
display_reachable() {
  if [ -n "${WAYLAND_DISPLAY:-}" ] && [ -S "${XDG_RUNTIME_DIR:-/run/user/$(id -u)}/$WAYLAND_DISPLAY" ]; then return 0; fi
  case "${DISPLAY:-}" in
    "") return 1 ;;
    :*) local n=${DISPLAY#:}; [ -S "/tmp/.X11-unix/X${n%%.*}" ] ;;
    *) return 0 ;;
  esac
}
display_reachable || stop \
  "There is no graphical display to open the window on (DISPLAY is ${DISPLAY:-unset}). Run this command in a terminal window of your desktop session, or log in with ssh -X." \
  "没有可以打开窗口的图形显示（DISPLAY 为 ${DISPLAY:-空}）。请在桌面会话的终端窗口中运行本命令，或用 ssh -X 登录。"

if [ $# -ge 1 ]; then
  [ -d "$1" ] || stop "There is no folder $1." "文件夹 $1 不存在。"
  folder=$(cd "$1" && pwd)
  [ -f "$folder/cfg/system/simpleconfig/Market.xml" ] || stop \
    "$folder is not a terminal's folder: there is no $folder/cfg/system/simpleconfig/Market.xml." \
    "$folder 不是行情终端的安装文件夹：其中没有 $folder/cfg/system/simpleconfig/Market.xml。"
fi

ensure_packages "${core_packages[@]}" "${qt_packages[@]}"
echo "Building Tarnwick ... / 正在构建 Tarnwick ..."
cmake --preset release -DTARNWICK_TESTS=OFF >/dev/null
cmake --build --preset release --target tarnwick-window -j "$jobs"

if [ $# -eq 0 ]; then
  folder="$repo_root/build/demo-host"
  rm -rf "$folder"
  cp -r "$repo_root/examples/host" "$folder"
  echo "Demo terminal folder / 示例终端文件夹: $folder"
fi
exec "$repo_root/build/release/bin/tarnwick-window" --folder "$folder"
