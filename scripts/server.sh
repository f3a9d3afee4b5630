#!/usr/bin/env bash
# The hall of fame: installs what is missing, builds pathloom-server (with pathloom-headless, which
# replays the sessions) and the browser version (through web.sh), and serves both on 127.0.0.1.
#
# Usage: scripts/server.sh [--port N] [--build-only | --test] [-- SERVER OPTION...]
#   --port N        serve on port N (default 8080)
#   --build-only    build and stop
#   --test          build, then play the deal in headless Chromium on a page the server serves,
#                   win it, send it and share it; the same deal over HTTPS through nginx to two
#                   servers on one PostgreSQL database (deploy/nginx/); lay the page out at every
#                   size with and without the panel; watch a stored session against
#                   pathloom-headless (screens in build/watch-test/); and put up a new build with
#                   deploy_web.mjs under nginx; pages, sessions and nginx's files in
#                   build/server-test/
#   -- OPTION...    more pathloom-server options: --database, --deal-clock, --rate-limit, ...
#   PATHLOOM_BUILD_DIR, PATHLOOM_WEB_BUILD_DIR  the release and emscripten build folders
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
usage="usage: scripts/server.sh [--port N] [--build-only | --test] [-- SERVER OPTION...]"

port=8080
mode=serve
server_options=()
while [ "$#" -gt 0 ]; do
  case "$1" in
    --port) port="$(pathloom_port_option "$usage" "${2-}")"; shift 2 ;;
    --build-only) mode=build; shift ;;
    --test) mode=test; shift ;;
    --) shift; server_options=("$@"); break ;;
    --help) echo "$usage"; exit 0 ;;
    *) pathloom_usage_error "$usage" "unknown argument $1" ;;
  esac
done

site="$PATHLOOM_ROOT/build/web"
pathloom_install_missing
if [ "$mode" = test ]; then
  pathloom_install_missing "${pathloom_deploy_packages[@]}"
fi
"$PATHLOOM_ROOT/scripts/web.sh" --build-only
pathloom_build_release pathloom-server pathloom-headless
server="$PATHLOOM_BUILD_DIR/pathloom-server"

case "$mode" in
  build) echo "The server is $server, the browser version in $site" ;;
  test)
    for test in hall_of_fame nginx; do
      node "$PATHLOOM_ROOT/tests/web/${test}_test.mjs" --site "$site" --server "$server" \
        --headless "$PATHLOOM_BUILD_DIR/pathloom-headless" --assets "$PATHLOOM_ROOT/assets" \
        --chromium "$(command -v chromium)" --out "$PATHLOOM_ROOT/build/server-test/$test"
    done
    node "$PATHLOOM_ROOT/tests/web/layout_test.mjs" --site "$site" --server "$server" \
      --assets "$PATHLOOM_ROOT/assets" --chromium "$(command -v chromium)" \
      --out "$PATHLOOM_ROOT/build/server-test/layout"
    node "$PATHLOOM_ROOT/tests/web/watch_test.mjs" --site "$site" --server "$server" \
      --headless "$PATHLOOM_BUILD_DIR/pathloom-headless" --assets "$PATHLOOM_ROOT/assets" \
      --chromium "$(command -v chromium)" --out "$PATHLOOM_ROOT/build/watch-test"
    node "$PATHLOOM_ROOT/tests/web/deploy_test.mjs" --site "$site" --page "$PATHLOOM_ROOT/web" \
      --parts "${PATHLOOM_WEB_BUILD_DIR:-$PATHLOOM_ROOT/build/emscripten}/web-parts" \
      --chromium "$(command -v chromium)" --out "$PATHLOOM_ROOT/build/server-test/deploy"
    ;;
  serve)
    exec "$server" --listen "127.0.0.1:$port" --web "$site" --data "$PATHLOOM_ROOT/assets" \
      "${server_options[@]}"
    ;;
esac
