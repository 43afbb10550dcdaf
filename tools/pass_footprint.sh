#!/bin/sh
# The memory each pass of a waiting turn touches: distinct cache lines and pages, code and data,
# by mapping and by function, counted from valgrind's lackey trace (tools/pass_footprint.py).
#
#   tools/pass_footprint.sh [BUILD_DIR] [floor]      (BUILD_DIR defaults to build)
#
# Runs BUILD_DIR/numblitz --no-sound under valgrind --tool=lackey --trace-mem=yes in an 80 x 24
# pseudo-terminal (a private tmux server; LANG=C.UTF-8, TERM=xterm-256color), waits until the game
# screen shows and WARMUP_SECONDS more, then counts PASSES passes of the turn's loop (each holds
# one sleep in ppoll: nothing is clicked, so each is a pass that waits and rewrites the time box)
# and presses Escape. With `floor`, BUILD_DIR/bench/numblitz_wake_floor (the floor of the
# benchmarks' CPU figure, built with -DNUMBLITZ_BENCH=ON) is counted the same way.
#
# What a pass touches after its sleep it finds cold: in caches and in the processor's address
# translations. The figures are the lines and pages of the median pass and of the largest, the
# median pass by mapping, the functions whose code and data took the most lines, and the pages
# most passes touch. The kernel's side of the system calls is not counted (the same for both
# programs).
#
# Environment:
#   PASSES=200             passes counted
#   WARMUP_SECONDS=3       time between the game screen showing and the counting
#   FUNCTIONS_TOUCHED=FILE also write the program's functions the passes ran, in the order a
#                          pass first runs them: cmake/pass_functions.txt, from a build of the
#                          game as played (RelWithDebInfo, as bench/run and scripts/play build it)
set -eu

build=${1:-build}
what=${2:-game}
passes=${PASSES:-200}
warmup=${WARMUP_SECONDS:-3}
here=$(cd "$(dirname "$0")" && pwd)

for tool in valgrind tmux python3 nm; do
    command -v "$tool" >/dev/null || { echo "pass_footprint: $tool is not installed" >&2; exit 1; }
done
if [ "$what" = floor ]; then
    program=$build/bench/numblitz_wake_floor
else
    program=$build/numblitz
fi
[ -x "$program" ] || { echo "pass_footprint: no program at $program" >&2; exit 1; }

dir=$(mktemp -d)
server=pass_footprint_$$
cleanup() {
    tmux -L "$server" kill-server 2>/dev/null || true
    rm -rf "$dir"
}
trap cleanup EXIT
mkfifo "$dir/trace"

if [ "$what" = floor ]; then
    run="'$program' '$dir/floor-trace'"
else
    run="'$program' --no-sound"
fi
tmux -L "$server" new-session -d -x 80 -y 24 -s pass \
    "env LANG=C.UTF-8 TERM=xterm-256color valgrind --tool=lackey --trace-mem=yes \
     --log-file='$dir/trace' $run; echo \$? >'$dir/exit_code'; sleep 600"
# The trace's reader: valgrind waits for it to open the fifo. Its process id is the client's.
pid=""
for _ in $(seq 1 100); do
    pid=$(pgrep -f "lackey --trace-mem=yes --log-file=$dir/trace" | head -n 1 || true)
    [ -n "$pid" ] && break
    sleep 0.1
done
[ -n "$pid" ] || { echo "pass_footprint: valgrind did not start" >&2; exit 1; }
# What the list is for: the compiler and build type of BUILD_DIR (cmake/pass_text.cmake lays a
# build out with it only when they are its own; a function's clones and names change with them).
compiler=$(sed -n 's/^set(CMAKE_CXX_COMPILER_\(ID\|VERSION\) "\(.*\)")$/\2/p' \
    "$build"/CMakeFiles/*/CMakeCXXCompiler.cmake | head -n 2 | paste -sd' ')
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
BUILT_WITH="$compiler $build_type" FUNCTIONS_TOUCHED=${FUNCTIONS_TOUCHED:-} \
    python3 "$here/pass_footprint.py" "$dir/trace" "$pid" "$dir/start" "$passes" "$dir/done" \
    >"$dir/report" &
reader=$!

if [ "$what" = floor ]; then
    sleep 2
else
    shown=0
    for _ in $(seq 1 1200); do
        if tmux -L "$server" capture-pane -p -t pass 2>/dev/null | grep -q 'Time:'; then shown=1; break; fi
        sleep 0.1
    done
    [ "$shown" = 1 ] || { echo "pass_footprint: the game screen never showed" >&2; exit 1; }
fi
sleep "$warmup"
touch "$dir/start"
for _ in $(seq 1 1200); do
    [ -e "$dir/done" ] && break
    kill -0 "$reader" 2>/dev/null || break
    sleep 0.1
done
if [ "$what" = floor ]; then
    tmux -L "$server" send-keys -t pass q
else
    tmux -L "$server" send-keys -t pass Escape
fi
wait "$reader" || { echo "pass_footprint: the trace could not be counted" >&2; exit 1; }
cat "$dir/report"
