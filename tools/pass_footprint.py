"""The memory a waiting program touches in each pass of its loop, from valgrind's lackey trace.

    pass_footprint.py TRACE_FIFO PID START_FILE PASSES DONE_FILE

Reads the trace (`valgrind --tool=lackey --trace-mem=yes`, written to TRACE_FIFO) as it comes.
Once START_FILE exists it counts PASSES passes of the loop: a pass runs from one entry into
libc's ppoll to the next, so it holds exactly one sleep, the one that ends it. Then it creates
DONE_FILE, reads the rest of the trace to its end (the program is told to stop) and prints:

- for the median pass and the largest one, the distinct 64-byte lines and 4 KiB pages it
  touched, code and data apart, and the median pass by mapping (from /proc/PID/maps: the
  program, each library, heap, stack, the rest anonymous);
- the functions whose code took half a line or more, and those that first touched the most
  data lines, on average over the passes;
- every code and data page that at least a tenth of the passes touched, with the functions
  that touch it most.

With FUNCTIONS_TOUCHED=FILE it also writes the program's own functions that the passes ran, as
the object files name them (cmake/pass_text.cmake's list), in the order a pass first runs them.

Lackey sees the program's own instructions and accesses only: what the kernel reads and writes
for it (the system calls' copies) is not among them, nor the vDSO (valgrind runs clock_gettime as
a system call).
"""
import bisect
import os
import re
import statistics
import subprocess
import sys
from collections import Counter, defaultdict

LINE = 6
PAGE = 12


def mappings(pid):
    """(start, end, name, offset) of each mapping of the process."""
    out = []
    with open(f"/proc/{pid}/maps") as f:
        for line in f:
            parts = line.split()
            start, end = (int(x, 16) for x in parts[0].split("-"))
            name = parts[5] if len(parts) > 5 else "[anon]"
            out.append((start, end, name, int(parts[2], 16)))
    return out


def load_bias(maps, path):
    """Where an ELF file's address 0 is in the process: its mapping at file offset 0."""
    for start, _end, name, offset in maps:
        if name == path and offset == 0:
            return start
    return None


def functions_of(path, bias):
    """Sorted (start, end, name, raw name) of the functions of an ELF file, at their addresses
    here: the name as C++ reads it and as the object file has it."""
    found = []
    for dynamic in (False, True):
        args = ["nm", "-S", "--defined-only"] + (["-D"] if dynamic else []) + [path]
        try:
            text = subprocess.run(args, capture_output=True, text=True, check=False).stdout
        except OSError:
            return []
        for line in text.splitlines():
            m = re.match(r"([0-9a-f]+) ([0-9a-f]+) [tTwWiI] (.*)", line)
            if m:
                start = int(m.group(1), 16) + bias
                found.append((start, start + int(m.group(2), 16), m.group(3).split("@")[0]))
        if found:
            break
    names = subprocess.run(["c++filt"], input="\n".join(f[2] for f in found), capture_output=True,
                           text=True, check=False).stdout.splitlines()
    if len(names) != len(found):
        names = [f[2] for f in found]
    found = sorted((s, e, name, raw) for (s, e, raw), name in zip(found, names))
    return found


class Symbols:
    def __init__(self, maps):
        self.maps = sorted(maps)
        self.starts = [m[0] for m in self.maps]
        self.functions = []
        for path in sorted({m[2] for m in maps if m[2].startswith("/")}):
            bias = load_bias(maps, path)
            if bias is not None:
                self.functions += [(s, e, n, os.path.basename(path), raw) for s, e, n, raw in
                                   functions_of(path, bias)]
        self.functions.sort()
        self.function_starts = [f[0] for f in self.functions]

    def mapping(self, address):
        i = bisect.bisect_right(self.starts, address) - 1
        if i >= 0 and address < self.maps[i][1]:
            name = self.maps[i][2]
            return os.path.basename(name) if name.startswith("/") else name
        return "[unmapped]"

    def function(self, address):
        i = bisect.bisect_right(self.function_starts, address) - 1
        if i >= 0 and address < self.functions[i][1]:
            return f"{self.functions[i][3]}: {self.functions[i][2]}"
        return f"{self.mapping(address)}: ?"

    def raw_function(self, address):
        """The object's name of the function at an address of the program's own, or None."""
        i = bisect.bisect_right(self.function_starts, address) - 1
        if i >= 0 and address < self.functions[i][1]:
            return self.functions[i][4]
        return None


def main():
    fifo, pid, start_file, passes_wanted, done_file = sys.argv[1:6]
    passes_wanted = int(passes_wanted)
    ppoll = None  # (start, end) of libc's ppoll, once counting begins
    symbols = None
    counting = False
    in_ppoll = False
    passes = []  # per pass: (code lines, data lines)
    code = set()
    data = {}  # line: the instruction that first touched it
    insns = {}  # the instructions of this pass: when each first ran, counted in instructions
    insn_passes = Counter()  # each instruction: the passes that ran it
    insn_first = defaultdict(list)  # each instruction: when it first ran in each pass
    seen = 0
    address = 0
    insn = 0
    with open(fifo, "r", errors="replace") as trace:
        for line in trace:
            if len(passes) >= passes_wanted:
                continue  # the rest, to the end
            if line[0] == "I":
                comma = line.index(",", 3)
                address = int(line[3:comma], 16)
                size = int(line[comma + 1:])
                if ppoll is None:
                    seen += 1
                    if seen % 10000 == 0 and os.path.exists(start_file):
                        symbols = Symbols(mappings(pid))
                        for s, e, n, obj, _raw in symbols.functions:
                            if n == "ppoll" and obj.startswith("libc"):
                                ppoll = (s, e)
                        if ppoll is None:
                            sys.exit("pass_footprint: no ppoll in libc")
                    continue
                inside = ppoll[0] <= address < ppoll[1]
                if inside and not in_ppoll:
                    if counting:
                        passes.append((code, data))
                        insn_passes.update(insns.keys())
                        for a, at in insns.items():
                            insn_first[a].append(at)
                        if len(passes) == passes_wanted:
                            open(done_file, "w").close()
                    code = set()
                    data = {}
                    insns = {}
                    counting = True
                in_ppoll = inside
                insn = address
                if counting:
                    insns.setdefault(address, len(insns))
                    code.add(address >> LINE)
                    code.add((address + size - 1) >> LINE)
            elif counting and line[1] in "LSM" and line[2] == " ":
                comma = line.index(",", 3)
                address = int(line[3:comma], 16)
                size = int(line[comma + 1:])
                data.setdefault(address >> LINE, insn)
                data.setdefault((address + size - 1) >> LINE, insn)
    if len(passes) < passes_wanted:
        sys.exit(f"pass_footprint: the trace ended after {len(passes)} passes")
    report(passes, symbols, insn_passes, insn_first)


def pages(lines):
    return {line >> (PAGE - LINE) for line in lines}


def print_pages(symbols, pages_in_order, touchers, passes):
    """Each page that at least a tenth of the passes touch, in the order given: the share of
    passes, its mapping and address, and the three functions that touch it most."""
    for page, n in pages_in_order:
        if 100 * n < 10 * passes:
            continue
        most = ", ".join(name.split(": ", 1)[-1].split("(")[0]
                         for name, _k in touchers[page].most_common(3))
        print(f"  {100 * n / passes:5.0f} %  {symbols.mapping(page << PAGE):12} "
              f"{page << PAGE:#14x}  {most[:90]}")


def report(passes, symbols, insn_passes, insn_first):
    sizes = [len(c) + len(d) for c, d in passes]
    order = sorted(range(len(passes)), key=lambda i: sizes[i])
    median = order[len(order) // 2]
    largest = order[-1]
    print(f"passes counted: {len(passes)}")
    print(f"{'':24} {'median pass':>24} {'largest pass':>24}")
    print(f"{'':24} {'lines':>11} {'pages':>12} {'lines':>11} {'pages':>12}")

    def row(label, pick):
        cells = []
        for i in (median, largest):
            lines = pick(passes[i])
            cells.append(f"{len(lines):11d} {len(pages(lines)):12d}")
        print(f"{label:24} {cells[0]} {cells[1]}")

    row("code and data", lambda p: p[0] | set(p[1]))
    row("code", lambda p: p[0])
    row("data", lambda p: set(p[1]))
    by_mapping = defaultdict(lambda: (set(), set()))
    for kind, lines in (("code", passes[median][0]), ("data", passes[median][1])):
        for line in lines:
            by_mapping[(kind, symbols.mapping(line << LINE))][0].add(line)
    print()
    print("the median pass by mapping:")
    for (kind, name), (lines, _) in sorted(by_mapping.items(), key=lambda kv: -len(kv[1][0])):
        print(f"  {kind:5} {name:40} {len(lines):5d} lines {len(pages(lines)):4d} pages")
    per_function = Counter()
    for c, _d in passes:
        for line in c:
            per_function[symbols.function(line << LINE)] += 1
    print()
    print("code lines per pass by function (average over the passes), those of half a line or more:")
    for name, n in per_function.most_common():
        if 2 * n < len(passes):
            break
        print(f"  {n / len(passes):6.1f}  {name[:110]}")
    order_file = os.environ.get("FUNCTIONS_TOUCHED")
    if order_file:
        # The program's own functions that the passes ran, as the object files name them, those
        # that most passes ran first (by the instructions run, not the lines: a line can hold
        # the end of one function and the start of the next).
        program = os.path.basename(symbols.maps[0][2])
        touched = Counter()
        first = {}
        for address, n in insn_passes.items():
            if symbols.mapping(address) == program:
                raw = symbols.raw_function(address)
                if raw:
                    touched[raw] = max(touched[raw], n)
                    at = statistics.median(insn_first[address])
                    first[raw] = min(first.get(raw, at), at)
        with open(order_file, "w") as f:
            f.write(f"# The functions of {program} that a waiting turn ran, in the order a pass "
                    f"first runs them, those\n# that every pass runs first ({len(passes)} passes), "
                    "as tools/pass_footprint.sh counted them\n# (cmake/pass_text.cmake lays "
                    "them out together, in this order).\n"
                    f"# built with: {os.environ.get('BUILT_WITH', '')}\n")
            for raw, _n in sorted(touched.items(), key=lambda kv: (-kv[1], first[kv[0]])):
                f.write(raw + "\n")
    code_pages = Counter()
    code_touchers = defaultdict(Counter)
    for c, _d in passes:
        for page in pages(c):
            code_pages[page] += 1
        for line in c:
            code_touchers[line >> (PAGE - LINE)][symbols.function(line << LINE)] += 1
    print()
    print("code pages, the share of passes that touch each, and the functions that run there most:")
    print_pages(symbols, sorted(code_pages.items(), key=lambda kv: kv[0]), code_touchers,
                len(passes))
    data_by_function = Counter()
    for _c, d in passes:
        for insn in d.values():
            data_by_function[symbols.function(insn)] += 1
    print()
    print("data lines per pass by the function that first touched them (average), the first 30:")
    for name, n in data_by_function.most_common(30):
        print(f"  {n / len(passes):6.1f}  {name[:110]}")
    data_pages = Counter()
    touchers = defaultdict(Counter)
    for _c, d in passes:
        for page in pages(d):
            data_pages[page] += 1
        for line, insn in d.items():
            touchers[line >> (PAGE - LINE)][symbols.function(insn)] += 1
    print()
    print("data pages, the share of passes that touch each, and the functions that touch it most:")
    print_pages(symbols, sorted(data_pages.items(), key=lambda kv: (-kv[1], kv[0])), touchers,
                len(passes))


if __name__ == "__main__":
    main()
