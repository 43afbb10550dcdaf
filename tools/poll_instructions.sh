#!/bin/sh
# Instructions per poll of a turn that waits for a click, counted by callgrind.
#
#   tools/poll_instructions.sh [BUILD_DIR]      (BUILD_DIR defaults to build)
#
# What it does: runs BUILD_DIR/numblitz --no-sound under valgrind --tool=callgrind in an 80 x 24
# pseudo-terminal (a private tmux server; LANG=C.UTF-8, TERM=xterm-256color), waits until the
# game screen shows and WARMUP_SECONDS more, zeroes callgrind's counters (callgrind_control -z),
# lets the first turn wait for a click for POLL_SECONDS, dumps the counters (callgrind_control
# -d), then presses Escape and waits for the program to end. Nothing is clicked: every pass of
# the loop is a poll that finds no press, and every real_text call is a time-box change.
#
# What it counts, in the dumped interval only (start-up, the first screen and the farewell are
# outside it):
#   polls              calls of nb::key_pressed(): one per pass of the polling loop
#   time-box changes   calls of nb::real_text: the loop formats the time only when it rewrites
#                      the box, and the session presents the screen once for each
#   instructions       all the process executed (it is single-threaded: the loop, the session,
#                      the terminal host, ncurses, libc)
# and prints instructions per waiting second, per poll and per time-box change, split into
#   presenter scan     ScreenPresenter::compose without doubled_row: finding the rows of the
#                      PC's screen that changed
#   presenter compose  doubled_row: the changed rows as terminal cells
#   presenter hand-on  the rest of ScreenPresenter::present: finding the terminal cells that
#                      changed, writing them to the terminal
#   formatting         nb::real_text
#   the rest           everything else (clock, windows, mouse read, key check, waits)
# and the calls of VideoAdapter::cell (where it is not inlined) per time-box change.
#
# Environment:
#   POLL_SECONDS=10      length of the counted interval, in real time
#   WARMUP_SECONDS=3     time between the game screen showing and the counted interval
#   NUMBLITZ_POLL_WAIT   unset: polls wait for input as in play; set (off: they never wait, and
#                        the figure per time-box change is the one to compare; hundredth: until
#                        the clock's next hundredth at every key check), the benchmarks' build
#                        BUILD_DIR/bench/numblitz_observed runs instead, the only one that
#                        reads it
#   KEEP_DIR=1           keep the callgrind files (the directory is printed)
#
# The figures per poll and per change repeat within a few per cent from run to run with waits;
# without waits the share of polls that change the box depends on valgrind's speed.
set -eu

build=${1:-build}
program=$build/numblitz
seconds=${POLL_SECONDS:-10}
warmup=${WARMUP_SECONDS:-3}
wait_knob=${NUMBLITZ_POLL_WAIT:-}
[ -z "$wait_knob" ] || program=$build/bench/numblitz_observed

for tool in valgrind callgrind_control tmux python3; do
    command -v "$tool" >/dev/null || { echo "poll_instructions: $tool is not installed" >&2; exit 1; }
done
[ -x "$program" ] || { echo "poll_instructions: no program at $program" >&2; exit 1; }

dir=$(mktemp -d)
server=poll_instructions_$$
cleanup() {
    tmux -L "$server" kill-server 2>/dev/null || true
    if [ "${KEEP_DIR:-}" = 1 ]; then echo "callgrind files kept in $dir" >&2; else rm -rf "$dir"; fi
}
trap cleanup EXIT

tmux -L "$server" new-session -d -x 80 -y 24 -s poll \
    "env LANG=C.UTF-8 TERM=xterm-256color NUMBLITZ_POLL_WAIT='$wait_knob' valgrind --tool=callgrind \
     --callgrind-out-file='$dir/callgrind.out' --log-file='$dir/valgrind.log' '$program' --no-sound; \
     echo \$? >'$dir/exit_code'; sleep 600"

# The game screen: the time box's label shows.
shown=0
for _ in $(seq 1 600); do
    if tmux -L "$server" capture-pane -p -t poll 2>/dev/null | grep -q 'Time:'; then shown=1; break; fi
    sleep 0.1
done
[ "$shown" = 1 ] || { echo "poll_instructions: the game screen never showed" >&2; exit 1; }
pid=$(sed -n 's/^==\([0-9]*\)==.*/\1/p' "$dir/valgrind.log" | head -n 1)
[ -n "$pid" ] || { echo "poll_instructions: no valgrind process id in its log" >&2; exit 1; }

sleep "$warmup"
callgrind_control -z "$pid" >/dev/null 2>&1
sleep "$seconds"
callgrind_control -d "$pid" >/dev/null 2>&1
tmux -L "$server" send-keys -t poll Escape
for _ in $(seq 1 300); do
    [ -s "$dir/exit_code" ] && break
    sleep 0.1
done
[ "$(cat "$dir/exit_code" 2>/dev/null)" = 0 ] ||
    { echo "poll_instructions: the program did not end with exit code 0 after Escape" >&2; exit 1; }

dump=$(ls "$dir"/callgrind.out.* | grep -v '\.log$' | sort | head -n 1)
python3 - "$dump" "$seconds" "$(dirname "$0")" <<'EOF'
import sys

sys.path.insert(0, sys.argv[3])
from callgrind_file import CallgrindFile

path, seconds = sys.argv[1], float(sys.argv[2])
counted = CallgrindFile(path)
total = counted.total
calls_of = counted.calls_of
inclusive = counted.inclusive

polls = calls_of(r"^nb::key_pressed\(\)$")
changes = calls_of(r"^nb::real_text")
cells = calls_of(r"^nb::pc::VideoAdapter::cell\(")
present = inclusive(r"^nb::host::ScreenPresenter::present\(")
compose = inclusive(r"^nb::host::ScreenPresenter::compose\(")
rows = inclusive(r"^nb::host::doubled_row\(")
formatting = inclusive(r"^nb::real_text")
rest = total - present - formatting
if polls == 0 or changes == 0:
    sys.exit("poll_instructions: no polls or no time-box changes were counted")

print(f"counted interval      {seconds:g} s: {polls} polls, {changes} time-box changes, "
      f"{total} instructions")
print(f"instructions per waiting second {total / seconds:10.0f} ({polls / seconds:.0f} polls a second)")
print(f"instructions per poll {total / polls:10.0f}")
print(f"  per time-box change {total / changes:10.0f}")
print(f"VideoAdapter::cell calls per time-box change {cells / changes:.0f}")
print()
print(f"{'':20} {'per second':>10} {'per poll':>10} {'per change':>10} {'share':>7}")
for label, cost in (("presenter scan", compose - rows), ("presenter compose", rows),
                    ("presenter hand-on", present - compose),
                    ("formatting", formatting), ("the rest", rest)):
    print(f"{label:20} {cost / seconds:10.0f} {cost / polls:10.0f} {cost / changes:10.0f} "
          f"{100 * cost / total:6.1f} %")
EOF
