#!/usr/bin/env bash
# Installs what is missing, builds the release version of the game and starts it in assets/,
# handing it the options given (the game's own: build/release/pathloom --help lists them).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
if [ "$*" = --help ]; then
  echo "usage: scripts/play.sh [GAME OPTION...]: the game's options as pathloom --help gives them"
  exit 0
fi
pathloom_install_missing
pathloom_build_release pathloom
cd "$PATHLOOM_ROOT/assets"
exec "$PATHLOOM_BUILD_DIR/pathloom" "$@"
