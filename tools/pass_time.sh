#!/bin/sh
# A waiting turn's time a pass after it wakes, beside the benchmarks' floor on the same processor.
#
#   tools/pass_time.sh [BUILD_DIR] [CPU]      (BUILD_DIR defaults to build-bench, CPU to 1)
#
# Runs BUILD_DIR/numblitz --no-sound and BUILD_DIR/bench/numblitz_wake_floor (waking at the odd
# hundredths, halfway between the game's wake-ups) each in an 80 x 24 pane of a private tmux
# server (LANG=C.UTF-8, TERM=xterm-256color), both pinned to processor CPU (taskset) and both with
# tools/pass_time.cpp loaded, lets them wait SECONDS, and prints the last line each wrote: the
# median and spread of the passes' own time from waking to the next wait, their writes left out.
# Needs a build with -DNUMBLITZ_BENCH=ON (bash bench/run makes one).
#
# Environment:
#   SECONDS_WAITED=42   how long both wait (2,000 passes: two lines of figures)
set -eu

build=${1:-build-bench}
cpu=${2:-1}
seconds=${SECONDS_WAITED:-42}
shim=$build/tools/libnumblitz_pass_time.so
for tool in tmux taskset; do
    command -v "$tool" >/dev/null || { echo "pass_time: $tool is not installed" >&2; exit 1; }
done
for file in "$build/numblitz" "$build/bench/numblitz_wake_floor" "$shim"; do
    [ -e "$file" ] || { echo "pass_time: no $file (a build with -DNUMBLITZ_BENCH=ON)" >&2; exit 1; }
done
shim=$(cd "$(dirname "$shim")" && pwd)/$(basename "$shim")

dir=$(mktemp -d)
server=pass_time_$$
cleanup() {
    tmux -L "$server" kill-server 2>/dev/null || true
    rm -rf "$dir"
}
trap cleanup EXIT

environment="LANG=C.UTF-8 TERM=xterm-256color LD_PRELOAD='$shim'"
tmux -L "$server" new-session -d -x 80 -y 24 -s game \
    "env $environment PASS_TIME_OUT='$dir/game' taskset -c $cpu '$build/numblitz' --no-sound"
tmux -L "$server" new-session -d -x 80 -y 24 -s floor \
    "env $environment PASS_TIME_OUT='$dir/floor' taskset -c $cpu \
     '$build/bench/numblitz_wake_floor' '$dir/floor-trace' odd"
sleep "$seconds"
for program in game floor; do
    [ -s "$dir/$program" ] || { echo "pass_time: no figures from the $program" >&2; exit 1; }
    echo "$program on processor $cpu: $(tail -n 1 "$dir/$program")"
done
