#!/usr/bin/env bash
# The page's tests in headless Chromium (page_test.mjs, and edge_test.mjs,
# which holds its edge against the desktop and the native demo player) and
# its static server's (server_test.mjs), once `make web` and the desktop
# build are done: `make test` runs them in its browser pass. Each file runs
# even when one before it failed.
set -euo pipefail
cd "$(dirname "$0")/../.."

export PAGE_DIR=build/web
export NATIVE_PLAYER=build/default/gridcaster_demo
export WASM_PLAYER=build/wasm/gridcaster_demo_node
export ROOM_LAYOUT_TOOL=build/default/tests/room_layout_tool
export NODE_MODULES=.cache/web-test/node_modules

status=0
for test in page_test edge_test server_test; do
  node "tests/web/$test.mjs" || status=1
done
exit "$status"
