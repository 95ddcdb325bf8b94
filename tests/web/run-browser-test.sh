#!/bin/sh
# The CTest tests Browser.*:
#   run-browser-test.sh setup             builds the page (scripts/web into
#                                         $WEB_BUILD_DIR) and installs
#                                         playwright-core from npm into the
#                                         page cache, once (Browser.build)
#   run-browser-test.sh PAGE SHOTS        plays it in Debian's chromium
#                                         (Browser.level1)
#   run-browser-test.sh PAGE SHOTS SERVER plays it online against
#                                         nocturna-server (Browser.online)
set -e
here=$(cd "$(dirname "$0")" && pwd)
version=1.66.1
cache=${NOCTURNA_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/nocturna-web}
modules="$cache/playwright-core-$version"
if [ "${1:-}" = "setup" ]; then
  sh "$here/../../scripts/web"
  if [ ! -f "$modules/node_modules/playwright-core/package.json" ]; then
    mkdir -p "$modules"
    npm install --prefix "$modules" --no-audit --no-fund --no-save --loglevel=error "playwright-core@$version" >&2
  fi
  exit 0
fi
page=$1
shots=$2
server=${3:-}
mkdir -p "$shots"
if [ -n "$server" ]; then
  exec node "$here/browser-test.js" --build "$page" --modules "$modules/node_modules" --server "$server"
fi
exec node "$here/browser-test.js" --build "$page" --modules "$modules/node_modules" --shots "$shots" \
  --figures "$shots/browser-figures.json"
