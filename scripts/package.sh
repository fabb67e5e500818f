#!/usr/bin/env bash
# Builds the release packages from a clone of the repository: the Windows zip
# (tarnwick.exe, tarnwick-cli.exe, the JSON schema, the user guides, the
# administrators' guides and the licence; the same bytes from every build of
# one commit), the Linux .deb packages tarnwick-cli (the command line, with
# its manual pages in English and Chinese) and tarnwick (the window), and the
# Ansible collection tarnwick-terminal-<version>.tar.gz, built by
# ansible-galaxy, in build/packages/, with SHA256SUMS beside them. Installs
# what is missing first, as the other commands do.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$repo_root"
ensure_packages "${core_packages[@]}" "${qt_packages[@]}" "${windows_packages[@]}" "${package_packages[@]}" ansible-core
out="$repo_root/build/packages"
rm -rf "$out" build/package-linux/packages build/package-windows/packages
mkdir -p "$out"

echo "== Linux packages (.deb)"
cmake --preset package-linux >/dev/null
cmake --build --preset package-linux --target package -j "$jobs" >/dev/null
cp build/package-linux/packages/*.deb "$out/"

echo "== Windows package (.zip)"
cmake --preset package-windows >/dev/null
cmake --build --preset package-windows --target package -j "$jobs" >/dev/null
cp build/package-windows/packages/*.zip "$out/"

echo "== Ansible collection"
version=$(sed -n 's/^project(tarnwick VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
collection=ansible/ansible_collections/tarnwick/terminal
galaxy_version=$(sed -n 's/^version: //p' "$collection/galaxy.yml")
[ "$galaxy_version" = "$version" ] || { echo "$collection/galaxy.yml says $galaxy_version, the program is $version" >&2; exit 1; }
ansible-galaxy collection build --output-path "$out" "$collection" >/dev/null

(cd "$out" && sha256sum -- *.zip *.deb *.tar.gz >SHA256SUMS)
ls -l "$out"
