#!/bin/sh
# Instructions from the program's start to its first game screen, counted by callgrind.
#
#   tools/startup_instructions.sh [BUILD_DIR]   (BUILD_DIR defaults to build)
#
# What it does: runs BUILD_DIR/bench/numblitz_observed (the game with the benchmarks' observer) --no-sound with NUMBLITZ_END_AT_FIRST_SCREEN=1 (the
# session ends right after the first game screen is presented) under valgrind --tool=callgrind
# in an 80 x 24 pseudo-terminal (a private tmux server; the environment emptied but for PATH,
# LANG=C.UTF-8, TERM=${STARTUP_TERM:-xterm-256color} and COLORTERM=${STARTUP_COLORTERM:-}),
# and prints, for the whole run:
#   instructions       all the process executed, start-up, first screen and farewell included
#   tiparm calls       the terminal's parameter strings built (ncurses' tiparm), and the
#                      instructions spent in them
#   setupterm calls    terminfo entries read (and newterm: a curses screen set up)
# KEEP_DIR=1 keeps the callgrind files (the directory is printed). The count repeats to within
# a few hundred instructions from run to run.
set -eu

build=${1:-build}
program=$build/bench/numblitz_observed
term=${STARTUP_TERM:-xterm-256color}
colorterm=${STARTUP_COLORTERM:-}

for tool in valgrind tmux python3; do
    command -v "$tool" >/dev/null || { echo "startup_instructions: $tool is not installed" >&2; exit 1; }
done
[ -x "$program" ] || { echo "startup_instructions: no program at $program" >&2; exit 1; }

dir=$(mktemp -d)
server=startup_instructions_$$
cleanup() {
    tmux -L "$server" kill-server 2>/dev/null || true
    if [ "${KEEP_DIR:-}" = 1 ]; then echo "callgrind files kept in $dir" >&2; else rm -rf "$dir"; fi
}
trap cleanup EXIT

tmux -L "$server" new-session -d -x 80 -y 24 -s startup \
    "env -i PATH='$PATH' LANG=C.UTF-8 TERM='$term' COLORTERM='$colorterm' \
     NUMBLITZ_END_AT_FIRST_SCREEN=1 valgrind --tool=callgrind \
     --callgrind-out-file='$dir/callgrind.out' --log-file='$dir/valgrind.log' '$program' --no-sound; \
     echo \$? >'$dir/exit_code'; sleep 600"

for _ in $(seq 1 600); do
    [ -s "$dir/exit_code" ] && break
    sleep 0.1
done
[ "$(cat "$dir/exit_code" 2>/dev/null)" = 0 ] ||
    { echo "startup_instructions: the program did not end with exit code 0" >&2; exit 1; }

python3 - "$dir/callgrind.out" "$(dirname "$0")" <<'EOF'
import re
import sys

sys.path.insert(0, sys.argv[2])
from callgrind_file import CallgrindFile

counted = CallgrindFile(sys.argv[1])
total = counted.total

print(f"instructions     {total}")
for function in ("tiparm", "setupterm", "newterm"):
    exactly = "^" + re.escape(function) + "$"
    n = counted.calls_of(exactly)
    cost = counted.cost_of_calls(exactly)
    share = 100 * cost / total if total else 0
    print(f"{function + ' calls':16} {n} ({cost} instructions, {share:.1f} %)")
EOF
