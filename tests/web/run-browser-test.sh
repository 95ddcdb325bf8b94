#!/bin/sh
# CTest Browser.level1: the page built by Browser.build, played in Debian's
# chromium through playwright-core (installed from npm into the page
# cache once, then reused).
#   run-browser-test.sh PAGE_DIR SHOTS_DIR
set -e
here=$(cd "$(dirname "$0")" && pwd)
page=$1
shots=$2
version=1.66.1
cache=${NOCTURNA_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/nocturna-web}
modules="$cache/playwright-core-$version"
if [ ! -f "$modules/node_modules/playwright-core/package.json" ]; then
  mkdir -p "$modules"
  npm install --prefix "$modules" --no-audit --no-fund --no-save --loglevel=error "playwright-core@$version" >&2
fi
mkdir -p "$shots"
exec node "$here/browser-test.js" --build "$page" --modules "$modules/node_modules" --shots "$shots" \
  --figures "$shots/browser-figures.json"
