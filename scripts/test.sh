#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: the Linux
# build (core, Qt window on the offscreen platform, end-to-end under Xvfb, the
# command line), the benchmarks built (bench/run runs them), the core suite
# again under the sanitizers, the tests that run threads under
# ThreadSanitizer, the Windows build (cross-built with mingw-w64, run under
# Wine, headless), the format and tidy checks, and the release packages, built
# and checked.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$repo_root"

ensure_packages "${core_packages[@]}" "${qt_packages[@]}" "${display_packages[@]}" "${windows_packages[@]}" \
  "${package_packages[@]}" "${check_packages[@]}" "${style_packages[@]}"

export QT_QPA_PLATFORM=offscreen

echo "== Linux build and tests"
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$jobs"
ctest --preset debug -j "$jobs"

echo "== Benchmarks build (bench/run measures them)"
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$jobs"

echo "== Core suite under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

echo "== The tests that run threads, under ThreadSanitizer"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs"
ctest --preset tsan -j "$jobs"

echo "== Windows build and tests (under Wine)"
cmake --preset windows -DTARNWICK_LINUX_PROGRAM="$repo_root/build/debug/bin/tarnwick" >/dev/null
cmake --build --preset windows -j "$jobs"
export WINEPREFIX="$repo_root/build/windows/wine-prefix"
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
"$repo_root/scripts/wine-prefix.sh" "$WINEPREFIX"
# Without address space randomization: at random placements, about one Wine
# start in a few thousand clashes with the regions Wine lays out and ends
# with status 1 before the program runs.
setarch -R ctest --preset windows -j "$jobs"
wineserver -k >/dev/null 2>&1 || true

echo "== Format and tidy checks"
"$repo_root/scripts/check-style.sh"

echo "== Release packages"
"$repo_root/scripts/package.sh"
"$repo_root/tests/package_test.sh" "$repo_root"/build/packages/Tarnwick-*-win64.zip "$repo_root"/build/packages/tarnwick_*_amd64.deb \
  "$repo_root/examples/host" x86_64-w64-mingw32-objdump "$repo_root"
