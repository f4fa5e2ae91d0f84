#!/usr/bin/env bash
# The include graph runs one way. The folders stand on floors, lowest first:
#
#   platform, assets   the emulated PC; the stored assets
#   memory             the program's memory: areas, ShowState, the data area, the record store
#   player, gfx        the music player; tables, palettes, glyphs, glow
#   effects            the picture effects
#   show               start-up, frame sync, pages, the scene chain
#   tools              the build-time tools and the host-file helpers
#   frontends          the window, the capture tool, the browser page and what they share
#   tests              may include anything
#
# A file may include headers of its own folder and of folders on lower floors; a header of a
# folder on its own floor (player and gfx know nothing of each other) or a higher one is a
# fault. And only the PC itself, the frontends and the tests hold the machine
# (platform/machine.h): the program (memory up to show) reaches the PC through platform/pc.h.
#
# Usage: check_includes.sh [SOURCE_ROOT]. Prints each fault and exits 1, or prints nothing.
set -euo pipefail
cd "${1:-$(dirname "$0")/../..}"

floors=("platform assets" "memory" "player gfx" "effects" "show" "tools" "frontends" "tests")
machine_holders="platform frontends tests"

declare -A floor
for i in "${!floors[@]}"; do
  for folder in ${floors[$i]}; do floor[$folder]=$i; done
done

faults=0
fault() {
  echo "include order: $1" >&2
  faults=$((faults + 1))
}

while IFS=: read -r file line text; do
  from=${file%%/*}
  target=${text#*\"}
  target=${target%%\"*}
  to=${target%%/*}
  [ "$to" = "$target" ] && continue  # not a path from the source root
  [ -n "${floor[$to]+set}" ] || continue
  if [ "$from" != "$to" ] && [ "${floor[$to]}" -ge "${floor[$from]}" ]; then
    fault "$file:$line includes $target, from a floor that is not below $from/"
  fi
  if [[ " $machine_holders " != *" $from "* ]] && [ "$target" = platform/machine.h ]; then
    fault "$file:$line includes $target; outside the frontends the PC is platform/pc.h"
  fi
done < <(find "${!floor[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | sort |
           xargs -r grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' || true)

[ "$faults" -eq 0 ] || { echo "include order: $faults fault(s)" >&2; exit 1; }
