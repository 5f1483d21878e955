#!/usr/bin/env bash
# The browser pass of `make test`, after `make web` and the desktop build: the
# page in headless Chromium (page_test.mjs). Run from anywhere; it works from
# the repository root.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"

export PAGE_DIR=build/web
export NATIVE_PLAYER=build/default/gridcaster_demo
export WASM_PLAYER=build/wasm/gridcaster_demo.js
export ROOM_LAYOUT_TOOL=build/default/tests/room_layout_tool
export NODE_MODULES=.cache/web-test/node_modules

node --test-reporter=spec tests/web/page_test.mjs
