#!/usr/bin/env bash
# VERSION DIR: writes the two release tarballs into DIR. gridcaster-VERSION.tar.gz
# holds every tracked file as it is in the working tree, under gridcaster-VERSION/,
# and nothing built; gridcaster-VERSION-web.tar.gz holds the page's files from
# build/web (`make web` builds them), which any static server can serve from
# any URL path. `make dist` runs it.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 VERSION DIR" >&2; exit 2; }
version=$1
dir=$2
cd "$(dirname "$0")/.."
[ -f build/web/index.html ] || { echo "dist: build/web/index.html is missing: run make web" >&2; exit 1; }
mkdir -p "$dir"
# A commit of the working tree's tracked files, or none when they are as committed.
tree=$(git stash create)
git archive --format=tar.gz --prefix="gridcaster-$version/" -o "$dir/gridcaster-$version.tar.gz" "${tree:-HEAD}"
files=$(cd build/web && find . -type f -printf '%P\n' | sort)
# shellcheck disable=SC2086 # one name a line, none with a space
tar -czf "$dir/gridcaster-$version-web.tar.gz" --owner=0 --group=0 \
    --transform "s,^,gridcaster-$version-web/," -C build/web $files
echo "dist: $dir/gridcaster-$version.tar.gz, $dir/gridcaster-$version-web.tar.gz"
