# Shared by the run and test commands: installs the Debian packages that are
# missing, with sudo when not root.
set -euo pipefail

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# Wine and Qt want a home folder; a bare CI environment may not name one.
export HOME=${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}

ensure_packages() {
  local missing=()
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing the Debian packages that are missing / 正在安装缺少的软件包: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

# Builds take at most 8 jobs: the machine may be shared.
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8

# The command line writes its JSON with nlohmann/json (header-only, for the
# Linux and the Windows builds alike).
core_packages=(cmake ninja-build g++ googletest libgtest-dev nlohmann-json3-dev)
qt_packages=(qt6-base-dev qt6-qpa-plugins libgl-dev)
display_packages=(xvfb xauth xdotool x11-utils openbox fonts-wqy-microhei)
# What makes the packages: the guide, manual page and zip makers are Python.
package_packages=(python3 gzip)
# What the tests use to look into files and packages, and what the package
# recommends, which its test looks for.
# The command line's JSON is checked against its schema, and the Ansible
# collection over a fleet of sshd, with Debian's pylint and yamllint.
check_packages=(unzip e2fsprogs lintian desktop-file-utils man-db strace qt6-translations-l10n python3-jsonschema
  ansible-core openssh-server pylint yamllint)
windows_packages=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64)
# The format and tidy checks: the versions the checked-in settings are for;
# clang's own sanitizer headers, which the ThreadSanitizer test support
# includes (GCC's copy is not on clang's include path).
style_packages=(clang-format-14 clang-tidy-14 libclang-rt-14-dev)
