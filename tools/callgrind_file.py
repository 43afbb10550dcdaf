"""A callgrind output file, read once for the tools that count instructions with valgrind.

total:      every instruction the interval counted
self_cost:  per function, the instructions of its own lines
arc_calls:  per call arc (caller, callee), how many calls
arc_cost:   per call arc, the instructions the calls took, all they called included
"""
import re


class CallgrindFile:
    def __init__(self, path):
        self.total = 0
        self.self_cost = {}
        self.arc_calls = {}
        self.arc_cost = {}
        names = {}

        def name_of(field):
            # callgrind compresses names: "(7) name" the first time, "(7)" after that.
            m = re.match(r"\((\d+)\)(?: (.*))?", field)
            if not m:
                return field
            if m.group(2) is not None:
                names[m.group(1)] = m.group(2)
            return names[m.group(1)]

        fn = None
        cfn = None
        pending_call = None
        with open(path) as f:
            for line in f:
                line = line.rstrip("\n")
                if line.startswith("fn="):
                    fn = name_of(line[3:])
                elif line.startswith("cfn="):
                    cfn = name_of(line[4:])
                elif line.startswith("calls="):
                    pending_call = int(line[6:].split()[0])
                elif line.startswith(("summary:", "totals:")):
                    self.total = int(line.split()[1])
                elif line and (line[0].isdigit() or line[0] in "+-*"):
                    parts = line.split()
                    cost = int(parts[1]) if len(parts) > 1 else 0
                    if pending_call is not None:
                        key = (fn, cfn)
                        self.arc_calls[key] = self.arc_calls.get(key, 0) + pending_call
                        self.arc_cost[key] = self.arc_cost.get(key, 0) + cost
                        pending_call = None
                    else:
                        self.self_cost[fn] = self.self_cost.get(fn, 0) + cost

    def matching(self, pattern):
        functions = set(self.self_cost) | {callee for _, callee in self.arc_calls}
        return {n for n in functions if re.search(pattern, n)}

    def calls_of(self, pattern):
        targets = self.matching(pattern)
        return sum(c for (_, callee), c in self.arc_calls.items() if callee in targets)

    def cost_of_calls(self, pattern):
        # What the calls into the matching functions took, from their callers' side.
        targets = self.matching(pattern)
        return sum(c for (_, callee), c in self.arc_cost.items() if callee in targets)

    def inclusive(self, pattern):
        # Self cost plus calls out of the functions, calls among the matching ones counted once.
        targets = self.matching(pattern)
        cost = sum(self.self_cost.get(t, 0) for t in targets)
        cost += sum(c for (caller, callee), c in self.arc_cost.items()
                    if caller in targets and callee not in targets)
        return cost
