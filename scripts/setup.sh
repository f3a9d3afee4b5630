# Shared by play.sh, test.sh, web.sh, server.sh and fuzz.sh: installs the Debian packages that are
# missing, then configures and builds the release preset. Sourced, not run; sets PATHLOOM_ROOT
# and PATHLOOM_BUILD_DIR.

PATHLOOM_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
PATHLOOM_BUILD_DIR="${PATHLOOM_BUILD_DIR:-$PATHLOOM_ROOT/build/release}"

# The game, its tests and tools, and the hall of fame's server (HTTP through Boost.Beast, JSON,
# SQLite, PostgreSQL's client library, SHA-256), which the release build includes, with
# PostgreSQL, cpp-httplib's client and Prometheus' Python parser for its tests, and systemd's
# systemd-analyze, which checks the server's unit.
pathloom_packages=(libsdl2-dev libpng-dev libgtest-dev libgmock-dev libbenchmark-dev cmake make
                   g++ clang libclang-rt-14-dev xvfb pkg-config libcpp-httplib-dev
                   libboost1.74-dev nlohmann-json3-dev libsqlite3-dev libpq-dev libssl-dev
                   postgresql python3-prometheus-client openbox x11-utils systemd)
# What the hall of fame's deployment adds for server.sh's tests: nginx from Debian with its
# brotli module (precompressed copies), and openssl for the tests' own certificates.
pathloom_deploy_packages=(nginx libnginx-mod-http-brotli-static openssl)

# Refuses a script's command line (usage, what is wrong): what is wrong, then the usage, on
# standard error, status 2.
pathloom_usage_error() {
  local name="${1#usage: }"
  echo "${name%% *}: $2" >&2
  echo "$1" >&2
  exit 2
}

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

# The port a script's --port option names (usage, value): printed when it is a number from 1
# to 65535, else the command line is refused.
pathloom_port_option() {
  if ! [[ "$2" =~ ^[0-9]+$ ]] || [ "$2" -lt 1 ] || [ "$2" -gt 65535 ]; then
    pathloom_usage_error "$1" "--port needs a port number from 1 to 65535, got '$2'"
  fi
  echo "$2"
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
