#!/usr/bin/env bash
# Builds the release packages from a clone of the repository: the Windows zip
# (tarnwick.exe, tarnwick-cli.exe and the user guides) and the Linux .deb, in
# build/packages/. Installs what is missing first, as the other commands do.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$repo_root"
ensure_packages "${core_packages[@]}" "${qt_packages[@]}" "${windows_packages[@]}"
jobs=$(nproc)
out="$repo_root/build/packages"
rm -rf "$out"
mkdir -p "$out"

echo "== Linux package (.deb)"
cmake --preset release -B build/package-linux -DTARNWICK_TESTS=OFF >/dev/null
cmake --build build/package-linux --target package -j "$jobs" >/dev/null
cp build/package-linux/packages/*.deb "$out/"

echo "== Windows package (.zip)"
cmake --preset windows -B build/package-windows -DTARNWICK_TESTS=OFF >/dev/null
cmake --build build/package-windows --target package -j "$jobs" >/dev/null
cp build/package-windows/packages/*.zip "$out/"

ls -l "$out"
