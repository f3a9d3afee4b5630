#!/usr/bin/env bash
# Installs what is missing, builds the release version of the game and starts it in assets/.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
pathloom_install_missing
pathloom_build_release pathloom
cd "$PATHLOOM_ROOT/assets"
exec "$PATHLOOM_BUILD_DIR/pathloom" "$@"
