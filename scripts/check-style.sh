#!/usr/bin/env bash
# The format and tidy checks over every C++ source git knows of (new ones too,
# never what a build made): clang-format with the checked-in .clang-format
# (nothing may change), and clang-tidy with the checked-in .clang-tidy (no
# finding), each file compiled as the builds compile it (below). Configures
# those builds when they are not yet. Run by test.sh.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$repo_root"

clang_format=clang-format-14
clang_tidy=clang-tidy-14

mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' | sort -u)
[ ${#files[@]} -gt 0 ] || { echo "check-style: no C++ sources" >&2; exit 1; }

echo "clang-format: ${#files[@]} files"
"$clang_format" --dry-run --Werror --style=file "${files[@]}"

for preset in debug tsan bench windows; do
  [ -f "build/$preset/compile_commands.json" ] || cmake --preset "$preset" >/dev/null
done
# The Windows benchmarks, configured as bench/run configures them.
[ -f build/bench-windows/compile_commands.json ] ||
  cmake --preset windows -B build/bench-windows -DTARNWICK_TESTS=OFF -DTARNWICK_BENCH=ON >/dev/null

# Findings in the headers count too, wherever they are included from;
# not those in what a build generated, nor in the system's.
header_filter="^$repo_root/($(printf '%s\n' "${files[@]}" | grep '\.h$' | sed 's/[.]/\\./g' | paste -sd '|'))\$"
# clang does not know every warning option GCC takes (-Wno-restrict).
common_args=(--quiet --warnings-as-errors='*' --header-filter="$header_filter" --extra-arg=-Wno-unknown-warning-option)
# clang finds mingw-w64's C library by the compiler's name in the build's
# commands, but not GCC's C++ headers beside it.
windows_args=()
while read -r dir; do
  windows_args+=("--extra-arg=-isystem$dir")
done < <(x86_64-w64-mingw32-g++-posix -xc++ -E -v /dev/null 2>&1 | sed -n 's|^ \(/.*/include/c++.*\)|\1|p')

# Each file as the Linux debug build compiles it (or the ThreadSanitizer or
# the benchmarks' build, for what only that one has), and as the Windows build
# (or the Windows benchmarks' build) does; a header is checked where it is
# included.
mapfile -t compilations < <(/usr/bin/python3 - "$repo_root" "${files[@]}" <<'EOF'
import json, os, sys
root, files = sys.argv[1], sys.argv[2:]
def built(build):
    entries = json.load(open(os.path.join(root, "build", build, "compile_commands.json")))
    return {os.path.realpath(os.path.join(e["directory"], e["file"])) for e in entries}
platforms = [[(build, built(build)) for build in builds] for builds in (("debug", "tsan", "bench"), ("windows", "bench-windows"))]
for f in files:
    if not f.endswith(".cpp"):
        continue
    path = os.path.realpath(os.path.join(root, f))
    chosen = [next(name for name, sources in builds if path in sources)
              for builds in platforms if any(path in sources for _, sources in builds)]
    for build in chosen or ["none"]:
        print(build, f)
EOF
)
unbuilt=$(printf '%s\n' "${compilations[@]}" | sed -n 's/^none //p')
if [ -n "$unbuilt" ]; then
  echo "check-style: no build these checks know compiles $unbuilt; add its build here" >&2
  exit 1
fi
echo "clang-tidy: ${#compilations[@]} compilations"
tidy_one() {  # BUILD FILE
  local args=("${common_args[@]}")
  case "$1" in windows | bench-windows) args+=("${windows_args[@]}") ;; esac
  local out
  out=$("$clang_tidy" -p "build/$1" "${args[@]}" "$2" 2>&1) && return 0
  printf '== %s, as the %s build compiles it\n%s\n' "$2" "$1" "$out"
  return 1
}
status=0
running=0
for compilation in "${compilations[@]}"; do
  # shellcheck disable=SC2086 # the build and the file, split on purpose
  tidy_one $compilation &
  if [ $((++running)) -ge "$jobs" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
[ "$status" -eq 0 ] && echo "format and tidy checks: clean"
exit "$status"
