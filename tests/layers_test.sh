#!/usr/bin/env bash
# The source folders are the layers of the game, and an include may only run
# down them: core at the bottom; render and sim on core alone; game on both;
# the demo format on the game; the demo tools and the platform edge on top,
# both on the demo format, the player replays demos and the window records
# them; the room generator beside them on core; the browser's edge above them
# all, as it plays demos too. Run from the repository root; prints every
# include that runs up or sideways and fails if there is one.
set -euo pipefail

declare -A allowed=(
  [core]="core"
  [render]="core render"
  [sim]="core sim"
  [game]="core render sim game"
  [demo_file]="core render sim game demo_file"
  [demo]="core render sim game demo_file demo"
  [room_gen]="core room_gen"
  [platform]="core render sim game demo_file room_gen platform"
  [web]="core render sim game demo_file demo room_gen platform web"
)

bad=0
for dir in src/*/; do
  layer=$(basename "$dir")
  if [ -z "${allowed[$layer]+set}" ]; then
    echo "layers: src/$layer is not a known layer" >&2
    bad=1
    continue
  fi
  while IFS=: read -r file included; do
    target=${included%%/*}
    case " ${allowed[$layer]} " in
      *" $target "*) ;;
      *)
        echo "layers: $file includes $included, above or beside $layer" >&2
        bad=1
        ;;
    esac
  done < <(grep -Ho '^#include "[^"]*"' "$dir"* | sed 's/#include "//; s/"$//')
done
exit "$bad"
