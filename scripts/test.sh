#!/usr/bin/env bash
# Installs what is missing, builds the release version and runs every test.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
usage="usage: scripts/test.sh"
if [ "$#" -gt 0 ]; then
  [ "$*" = --help ] && { echo "$usage"; exit 0; }
  pathloom_usage_error "$usage" "unknown argument $1 (the script takes none)"
fi
pathloom_install_missing
pathloom_build_release
ctest --test-dir "$PATHLOOM_BUILD_DIR" --output-on-failure --timeout 300 -j"$(nproc)"
