#!/usr/bin/env bash
# The browser version: installs what is missing (emscripten, Node.js, Chromium for the test,
# ImageMagick and the machine's build for the icons, acorn for the page's scripts), builds it
# into build/web/ (index.html and its files, for any static web server) and serves that folder
# on 127.0.0.1.
#
# Usage: scripts/web.sh [--port N] [--build-only | --test]
#   --port N        serve on port N (default 8000)
#   --build-only    build and stop
#   --test          build, then play it through in headless Chromium against pathloom-headless,
#                   by keyboard, by touch and with a gamepad (builds the release preset's runner
#                   too), check the scripts as served, the page around the game (fullscreen,
#                   contrast, screen readers), and try its loading, offline play, install and
#                   compressed transfer; screens in build/web-test/
#   PATHLOOM_WEB_BUILD_DIR  emscripten's CMake build folder (default build/emscripten)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
usage="usage: scripts/web.sh [--port N] [--build-only | --test]"

port=8000
mode=serve
while [ "$#" -gt 0 ]; do
  case "$1" in
    --port) port="$(pathloom_port_option "$usage" "${2-}")"; shift 2 ;;
    --build-only) mode=build; shift ;;
    --test) mode=test; shift ;;
    --help) echo "$usage"; exit 0 ;;
    *) pathloom_usage_error "$usage" "unknown argument $1" ;;
  esac
done

web_build_dir="${PATHLOOM_WEB_BUILD_DIR:-$PATHLOOM_ROOT/build/emscripten}"
site="$PATHLOOM_ROOT/build/web"

# The machine's build draws the page's icons (and plays the test's screens headless).
pathloom_install_missing
pathloom_install_missing cmake make emscripten nodejs chromium imagemagick node-acorn
pathloom_build_release pathloom-make-icon

# Debian's emscripten runs its JavaScript tools with the machine's Node.js, which finds
# Debian's node modules (acorn) only on this path.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
emcmake cmake -S "$PATHLOOM_ROOT" -B "$web_build_dir" -DCMAKE_BUILD_TYPE=Release \
  -DPATHLOOM_WEB_DIR="$site" -DPATHLOOM_MAKE_ICON="$PATHLOOM_BUILD_DIR/pathloom-make-icon"
cmake --build "$web_build_dir" -j"$(nproc)"

case "$mode" in
  build) echo "The browser version is in $site" ;;
  test)
    pathloom_build_release pathloom-headless
    for browser_test in browser_test touch_test gamepad_test; do
      node "$PATHLOOM_ROOT/tests/web/$browser_test.mjs" --site "$site" \
        --headless "$PATHLOOM_BUILD_DIR/pathloom-headless" --assets "$PATHLOOM_ROOT/assets" \
        --chromium "$(command -v chromium)" --out "$PATHLOOM_ROOT/build/web-test"
    done
    node "$PATHLOOM_ROOT/tests/web/script_text_test.mjs"
    node "$PATHLOOM_ROOT/tests/web/access_test.mjs" --site "$site" --chromium "$(command -v chromium)"
    node "$PATHLOOM_ROOT/tests/web/loading_test.mjs" --site "$site" --page "$PATHLOOM_ROOT/web" \
      --parts "$web_build_dir/web-parts" --chromium "$(command -v chromium)" \
      --out "$PATHLOOM_ROOT/build/web-test/loading"
    ;;
  serve) exec node "$PATHLOOM_ROOT/scripts/static_server.mjs" "$site" "$port" ;;
esac
