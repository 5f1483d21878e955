#!/usr/bin/env bash
# The page's tests in headless Chromium (page_test.mjs, and edge_test.mjs,
# which holds its edge against the desktop and the native demo player) and
# its static server's (server_test.mjs), once `make web` and the desktop
# build are done: `make test` runs them in its browser pass. They run side
# by side, page_test.mjs as PAGE_SHARDS shards of its tests, each with a
# Chromium of its own (the page's clock is the test's, so a busy machine
# slows them without changing what they see); each one's output is shown
# whole, in order, when all have ended, and each runs even when another
# failed.
set -euo pipefail
cd "$(dirname "$0")/../.."

export PAGE_DIR=build/web
export NATIVE_PLAYER=build/default/gridcaster_demo
export WASM_PLAYER=build/wasm/gridcaster_demo_node
export ROOM_LAYOUT_TOOL=build/default/tests/room_layout_tool
export NODE_MODULES=.cache/web-test/node_modules
PAGE_SHARDS=${PAGE_SHARDS:-3}

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
runs=()
for ((shard = 0; shard < PAGE_SHARDS; ++shard)); do
  runs+=("page_test $shard/$PAGE_SHARDS")
done
runs+=("edge_test" "server_test")

pids=()
for i in "${!runs[@]}"; do
  read -r test shard <<<"${runs[$i]}"
  PAGE_TEST_SHARD=${shard:-0/1} node "tests/web/$test.mjs" >"$logs/$i" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!runs[@]}"; do
  wait "${pids[$i]}" || status=1
  echo "== tests/web/${runs[$i]}"
  cat "$logs/$i"
done
exit "$status"
