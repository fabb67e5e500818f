#!/usr/bin/env bash
# Builds the release packages from a clone of the repository: the Windows zip
# (tarnwick.exe, tarnwick-cli.exe, the user guides and the licence; the same
# bytes from every build of one commit) and the Linux .deb, in build/packages/,
# with SHA256SUMS beside them. Installs what is missing first, as the other
# commands do.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$repo_root"
ensure_packages "${core_packages[@]}" "${qt_packages[@]}" "${windows_packages[@]}" "${package_packages[@]}"
out="$repo_root/build/packages"
rm -rf "$out" build/package-linux/packages build/package-windows/packages
mkdir -p "$out"

echo "== Linux package (.deb)"
cmake --preset package-linux >/dev/null
cmake --build --preset package-linux --target package -j "$jobs" >/dev/null
cp build/package-linux/packages/*.deb "$out/"

echo "== Windows package (.zip)"
cmake --preset package-windows >/dev/null
cmake --build --preset package-windows --target package -j "$jobs" >/dev/null
cp build/package-windows/packages/*.zip "$out/"

(cd "$out" && sha256sum -- *.zip *.deb >SHA256SUMS)
ls -l "$out"
