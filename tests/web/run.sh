#!/usr/bin/env bash
# The page's test (page_test.mjs) in headless Chromium, once `make web` and the
# desktop build are done: `make test` runs it in its browser pass.
set -euo pipefail
cd "$(dirname "$0")/../.."

export PAGE_DIR=build/web
export NATIVE_PLAYER=build/default/gridcaster_demo
export WASM_PLAYER=build/wasm/gridcaster_demo_node
export ROOM_LAYOUT_TOOL=build/default/tests/room_layout_tool
export NODE_MODULES=.cache/web-test/node_modules

node tests/web/page_test.mjs
