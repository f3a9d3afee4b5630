# Shared by play.sh, test.sh and web.sh: installs the Debian packages that are missing, then
# configures and builds the release preset. Sourced, not run; sets PATHLOOM_ROOT and
# PATHLOOM_BUILD_DIR.

PATHLOOM_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
PATHLOOM_BUILD_DIR="${PATHLOOM_BUILD_DIR:-$PATHLOOM_ROOT/build/release}"

pathloom_packages=(libsdl2-dev libpng-dev libgtest-dev libgmock-dev libbenchmark-dev cmake make
                   g++ clang libclang-rt-14-dev xvfb openbox)

# Installs the packages named, or the ones the game and its tests need.
pathloom_install_missing() {
  local wanted=("$@")
  if [ "${#wanted[@]}" -eq 0 ]; then
    wanted=("${pathloom_packages[@]}")
  fi
  local missing=()
  local package
  for package in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  if [ "${#missing[@]}" -eq 0 ]; then
    return 0
  fi
  echo "Installing: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
  fi
  "${sudo[@]}" apt-get update
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
}

# Builds the targets named, or everything.
pathloom_build_release() {
  cmake --preset release -S "$PATHLOOM_ROOT" -B "$PATHLOOM_BUILD_DIR"
  local targets=()
  if [ "$#" -gt 0 ]; then
    targets=(--target "$@")
  fi
  cmake --build "$PATHLOOM_BUILD_DIR" -j"$(nproc)" "${targets[@]}"
}
