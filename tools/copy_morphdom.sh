#!/bin/sh
# Copies morphdom, which redraws the panel in place, out of its npm package into web/js/vendor/,
# so the page loads it from the program's own assets. Run after `npm ci`; rerun whenever the
# package changes (the page tests check that the copy matches the package).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
src="$root/node_modules/morphdom"
out="$root/web/js/vendor"

[ -d "$src" ] || { echo "missing $src: run npm ci first" >&2; exit 1; }
mkdir -p "$out"
cp "$src/dist/morphdom-esm.js" "$out/morphdom.js"
cp "$src/LICENSE" "$out/morphdom-LICENSE.txt"
