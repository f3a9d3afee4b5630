#!/usr/bin/env bash
# Installs what is missing, builds the release version and starts the game in assets/.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
pathloom_install_missing
pathloom_build_release
cd "$PATHLOOM_ROOT/assets"
exec "$PATHLOOM_BUILD_DIR/pathloom" "$@"
