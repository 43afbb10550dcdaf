#!/usr/bin/env bash
# scripts/check-layers on a copy of src/ with one include put in a file, case by case: what it
# must report and what it must let pass.
#   bash tests/layers/check_layers_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir=$(realpath "$1") build_dir=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# name | file (below src/) | the line put first in it | reported (yes/no)
cases='
spaced bracketed include of the session in the devices | devices/text.cpp | #  include <session/session.hpp> | yes
the PC from the game, past the devices private link | game/board.cpp | #include "pc/machine.hpp" | yes
tabs around the hash | game/board.cpp | 	#	include	"hosts/terminal/tty.hpp" | yes
a climb with .. | session/session.cpp | #include "../pc/machine.hpp" | yes
a header reaching its private link | devices/console.hpp | #include "pc/machine.hpp" | yes
the page parts reaching the page host beside them | hosts/web_parts/page_keys.cpp | #include "hosts/web/web_host.hpp" | yes
a front end reaching another | hosts/plain/plain_host.cpp | #include <hosts/window/key_map.hpp> | yes
a file in no layer folder | extra/stray.cpp | #include <vector> | yes
a source including its private link | devices/console.cpp | #include "pc/machine.hpp" | no
the page host including the page | hosts/web/web_host.cpp | #include <hosts/web_page/page.hpp> | no
system headers, either bracket form | game/board.cpp | #include <sys/ioctl.h> | no
'
failures=0
while IFS='|' read -r name file line reported; do
  [ -n "$name" ] || continue
  name=$(echo $name) file=$(echo $file) reported=$(echo $reported) line=${line# } line=${line% }
  rm -rf "$work/tree" && mkdir -p "$work/tree/scripts"
  cp -r "$source_dir/src" "$work/tree/src"
  cp "$source_dir/scripts/check-layers" "$work/tree/scripts/"
  mkdir -p "$(dirname "$work/tree/src/$file")" && touch "$work/tree/src/$file"
  { printf '%s\n' "$line"; cat "$work/tree/src/$file"; } >"$work/new" && mv "$work/new" "$work/tree/src/$file"
  output=$(bash "$work/tree/scripts/check-layers" "$build_dir" 2>&1)
  status=$?
  if [ "$reported" = yes ]; then
    if [ $status -eq 0 ] || ! grep -q "^src/$file:" <<<"$output"; then
      echo "FAIL: $name: src/$file not reported"; failures=$((failures + 1))
    fi
  elif [ $status -ne 0 ]; then
    echo "FAIL: $name: reported"; echo "$output"; failures=$((failures + 1))
  fi
done <<<"$cases"
[ $failures -eq 0 ] && echo "all cases as expected"
[ $failures -eq 0 ]
