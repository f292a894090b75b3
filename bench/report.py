#!/usr/bin/env python3
"""The report of bench/run.sh: medians with min and max, ratios of medians,
the targets the program is held to, peak memory, and time per GiB against
size as a terminal chart and an SVG, all from one run's times."""
import argparse
import collections
import math
import statistics

parser = argparse.ArgumentParser()
for name in ("times", "sizes", "memory", "disk", "svg", "rounds", "megabytes", "cpus", "cores", "allowed", "quick", "note",
             "machine", "load", "load-end", "base", "idle", "idle-end", "command", "program", "source", "locale",
             "duration"):
    parser.add_argument("--" + name, required=True)
args = parser.parse_args()
disk = args.disk

times = collections.defaultdict(list)
by_round = collections.defaultdict(lambda: collections.defaultdict(list))
for line in open(args.times):
    tool, destination, source, seconds, round_number = line.rstrip("\n").split("\t")
    times[tool, destination, source].append(float(seconds))
    by_round[tool, destination, source][round_number].append(float(seconds))
sizes = {name: int(size) for name, size in (line.split() for line in open(args.sizes))}


def median(key):
    return statistics.median(times[key]) if times.get(key) else None


def ratio(key, reference):
    a, b = median(key), median(reference)
    return a / b if a is not None and b else None


def round_ratios(key, reference):
    """The ratio in each round of its own (medians where a round ran a case
    more than once): how far a ratio of medians moves from round to round."""
    rounds = by_round.get(key, {})
    references = by_round.get(reference, {})
    return sorted(statistics.median(rounds[r]) / statistics.median(references[r])
                  for r in rounds if r in references)


def middle_half(key, reference):
    """The quartiles of the rounds' own ratios: the spread of the middle
    half of the rounds, which one round disturbed by other work on the
    machine does not move as it moves the lowest or the highest."""
    values = round_ratios(key, reference)
    if not values:
        return None
    quartiles = statistics.quantiles(values, n=4, method="inclusive") if len(values) > 1 else values * 3
    return quartiles[0], quartiles[2]


def spread(key, reference):
    quartiles = middle_half(key, reference)
    return f"[{quartiles[0]:.2f}, {quartiles[1]:.2f}]" if quartiles else ""


def show(value, form="{:.2f}"):
    return "-" if value is None else form.format(value)


def core_list(cores):
    """Cores as ranges: 0-3,8."""
    numbers = sorted(int(core) for core in cores.split(","))
    runs = []
    for number in numbers:
        if runs and number == runs[-1][1] + 1:
            runs[-1][1] = number
        else:
            runs.append([number, number])
    return ",".join(f"{low}-{high}" if high > low else f"{low}" for low, high in runs)


print()
print(f"{args.command.strip()}")
print(f"Program: {args.program} (source tree {args.source})")
print(f"Machine: {args.machine}")
print(f"Locale of the runs: {args.locale.strip() or 'none set (C)'}, but where a row names LC_ALL=C")
allowed = len(args.allowed.split(","))
if allowed < int(args.cores):
    print(f"The benchmark was allowed {allowed} of them (taskset or cpuset): cores {core_list(args.allowed)}")
print(f"Load: {args.load} at the start, {args.load_end} at the end (the whole machine's)")
print(f"Every timed run pinned to cores {args.cpus}: {args.idle} % idle over a second before the rounds,"
      f" {args.idle_end} % after them")
seconds = int(args.duration)
print(f"Duration: {seconds // 60} min {seconds % 60} s, from the start to this report")
print(f"Files: {args.megabytes} MiB each in {disk} ({args.base}), {args.rounds} interleaved rounds;")
print("  each cell the median [min, max] in seconds; x loop and x cat are ratios of medians to the plain")
print("  read/write loop and to cat writing to the same place")
# A quick run's files are small enough that start-up is most of each run:
# its ratios say whether the benchmark works, not whether a target holds.
quick = args.quick == "1"
if quick:
    print(f"  A quick run (BENCH_QUICK=1): at {args.megabytes} MiB start-up is most of each run's time, so its")
    print("  verdicts are indicative only; the targets hold for a full run")
if args.note:
    print(f"  {args.note}")
if min(int(args.idle), int(args.idle_end)) < 80:
    print("  Other work ran on the pinned cores: the ratios below may say more about it than about the tools.")

destinations = [f"{disk} new", f"{disk} overwritten", "tmpfs new", "tmpfs overwritten", "/dev/null"]
tools = ["tarnoval -S", "plain loop", "cat", "dd bs=256K", "LC_ALL=C tr a-z A-Z"]
extras = ["dd conv=ucase bs=1M", "tarnoval -S, in a pty", "tarnoval, display in a pty", "pv | tr a-z A-Z, in a pty",
          "tarnoval -S into a FIFO", "cat into a FIFO"]
for source, title in (("text.txt", "text"), ("random.bin", "random bytes")):
    print()
    print(f"{title:44} {'median':>7} {'min':>7} {'max':>7} {'x loop':>7} {'x cat':>7}")
    rows = [(tool, destination) for destination in destinations for tool in tools]
    rows += [(tool, f"{disk} new") for tool in extras]
    last = None
    for tool, destination in rows:
        key = (tool, destination, source)
        if not times.get(key):
            continue
        if destination != last and last is not None:
            print()
        last = destination
        values = times[key]
        where = "" if "pty" in tool or "FIFO" in tool else f", {destination}"
        print(f"  {tool + where:42} {median(key):7.3f} {min(values):7.3f} {max(values):7.3f}"
              f" {show(ratio(key, ('plain loop', destination, source))):>7}"
              f" {show(ratio(key, ('cat', destination, source))):>7}")

print()
print("Held to (ratios of medians; text, random bytes; in brackets the quartiles of the rounds' own ratios):")


def verdict_of(pairs, target):
    """Met when the middle half of the rounds' own ratios is within the
    target, NOT MET when it is above; where that spread holds the target,
    this run cannot tell, and says so rather than turn on where the median
    happened to fall (which flipped the verdict from run to run)."""
    states = []
    for key, reference in pairs:
        quartiles = middle_half(key, reference)
        if quartiles is None:
            return ""
        low, high = quartiles
        states.append("met" if high <= target else "NOT MET" if low > target else "within")
    if "NOT MET" in states:
        verdict = "NOT MET"
    elif "within" in states:
        verdict = "within the rounds' spread, not decided"
    else:
        verdict = "met"
    return f"   target <= {target:.2f}: {verdict}" + (" (indicative)" if quick else "")


def held(label, key, reference, target=None):
    pairs = [((key[0], key[1], source), (reference[0], reference[1], source)) for source in ("text.txt", "random.bin")]
    values = [ratio(*pair) for pair in pairs]
    if any(value is None for value in values):
        print(f"  {label:44} not measured")
        return
    verdict = verdict_of(pairs, target) if target is not None else ""
    shown = ", ".join(f"{value:.2f} {spread(*pair):12}" for value, pair in zip(values, pairs))
    print(f"  {label:44} {shown}{verdict}")


held(f"new copy on tmpfs vs the plain loop", ("tarnoval -S", "tmpfs new"), ("plain loop", "tmpfs new"), 1.05)
held(f"new copy on {disk} vs the plain loop", ("tarnoval -S", f"{disk} new"), ("plain loop", f"{disk} new"), 0.95)
held(f"overwritten on tmpfs vs the plain loop", ("tarnoval -S", "tmpfs overwritten"),
     ("plain loop", "tmpfs overwritten"))
held(f"overwritten on {disk} vs the plain loop", ("tarnoval -S", f"{disk} overwritten"),
     ("plain loop", f"{disk} overwritten"))
held("into /dev/null vs the plain loop", ("tarnoval -S", "/dev/null"), ("plain loop", "/dev/null"))
held("into a FIFO vs cat into the same FIFO", ("tarnoval -S into a FIFO", f"{disk} new"),
     ("cat into a FIFO", f"{disk} new"))
held("display vs -S, in the same pseudo-terminal", ("tarnoval, display in a pty", f"{disk} new"),
     ("tarnoval -S, in a pty", f"{disk} new"), 1.03)
# Where the two sides of the FIFO ran: with two cores the writer and its
# reader run at once, with one they take turns, which moves this ratio most.
fifo_cores = args.cpus.split(",")
print(f"  (into a FIFO: the writer and its reader, for both sides alike, on core{'s' if len(fifo_cores) > 1 else ''}"
      f" {args.cpus}{', so they may run at once' if len(fifo_cores) > 1 else ', so they take turns'})")

print()
print("Start-up, started directly (ms; median [min, max]):")
starts = {label: (tool, where, "one.txt") for label, tool, where in (
    ("tarnoval -S, 1 byte", "tarnoval -S, text to /dev/null", f"{disk} new"),
    ("  its text into a new file", "tarnoval -S", f"{disk} new"),
    ("cat, 1 byte", "cat", f"{disk} new"),
    ("plain loop, 1 byte", "plain loop", f"{disk} new"),
    ("LC_ALL=C tr, 1 byte", "LC_ALL=C tr a-z A-Z", f"{disk} new"),
    ("tarnoval -S, 1 byte, LC_ALL=C", "tarnoval -S, text to /dev/null, LC_ALL=C", f"{disk} new"),
    ("cat, 1 byte, LC_ALL=C", "cat, LC_ALL=C", f"{disk} new"),
    ("tarnoval --version", "tarnoval --version", "stdout"),
    ("cat --version", "cat --version", "stdout"))}
for label, key in starts.items():
    values = times.get(key)
    if values:
        print(f"  {label:30} {median(key) * 1000:6.2f} [{min(values) * 1000:.2f}, {max(values) * 1000:.2f}]"
              f"  ({len(values)} runs)")
for label, key, reference, target in (
        ("1-byte run vs cat", "tarnoval -S, 1 byte", "cat, 1 byte", 1.05),
        ("1-byte run vs cat, both LC_ALL=C", "tarnoval -S, 1 byte, LC_ALL=C", "cat, 1 byte, LC_ALL=C", 1.05),
        ("1-byte run, its text into a file, vs cat", "  its text into a new file", "cat, 1 byte", None),
        ("1-byte run vs LC_ALL=C tr", "tarnoval -S, 1 byte", "LC_ALL=C tr, 1 byte", None),
        ("--version vs cat --version", "tarnoval --version", "cat --version", 1.30)):
    key, reference = starts[key], starts[reference]
    value = ratio(key, reference)
    if value is not None:
        verdict = verdict_of([(key, reference)], target) if target is not None else ""
        print(f"  {label:44} {value:.2f} {spread(key, reference):12}{verdict}")

print()
print("Peak memory (KiB, /usr/bin/time -f %M):")
for line in open(args.memory):
    name, size, quiet, shown = line.split()
    print(f"  {name:12} {int(size):>11} bytes: -S {quiet:>6}, display in a pty {shown:>6}")

# --- time per GiB against size ---

series = [("tarnoval -S", f"{disk} new"), ("plain loop", f"{disk} new"), ("cat", f"{disk} new"),
          ("tarnoval -S", "tmpfs new"), ("plain loop", "tmpfs new"), ("cat", "tmpfs new")]
ordered = sorted(sizes, key=sizes.get)
points = {}
for tool, destination in series:
    line = [(sizes[name], median((tool, destination, name)) / (sizes[name] / 2**30))
            for name in ordered if times.get((tool, destination, name))]
    if line:
        points[tool, destination] = line


def size_label(size):
    return f"{size / 2**30:.0f} GiB" if size >= 2**30 else f"{size / 2**20:.0f} MiB"


print()
print("Time per GiB against size (s/GiB, medians; new copies):")
peak = max(value for line in points.values() for _, value in line)
width = 40
for size in sorted({size for line in points.values() for size, _ in line}):
    for index, ((tool, destination), line) in enumerate(points.items()):
        value = dict(line).get(size)
        if value is None:
            continue
        bar = "#" * max(1, round(value / peak * width))
        label = size_label(size) if index == 0 else ""
        print(f"  {label:>8}  {tool + ', ' + destination:26} {bar:{width}} {value:.3f}")
    print()

# The same as an SVG: a line per tool and place, size on a log scale.
w, h, left, right, top, bottom = 720, 420, 70, 200, 30, 50
all_sizes = [size for line in points.values() for size, _ in line]
low, high = math.log2(min(all_sizes)), math.log2(max(all_sizes))
high = high if high > low else low + 1
ceiling = peak * 1.1


def x_of(size):
    return left + (math.log2(size) - low) / (high - low) * (w - left - right)


def y_of(value):
    return h - bottom - value / ceiling * (h - top - bottom)


colours = ["#c0392b", "#2c3e50", "#27ae60", "#e67e22", "#7f8c8d", "#16a085"]
parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" font-family="sans-serif" font-size="12">',
         f'<rect width="{w}" height="{h}" fill="white"/>',
         f'<text x="{left}" y="18">Time per GiB against size (medians of {args.rounds} interleaved rounds)</text>',
         f'<line x1="{left}" y1="{h - bottom}" x2="{w - right}" y2="{h - bottom}" stroke="black"/>',
         f'<line x1="{left}" y1="{top}" x2="{left}" y2="{h - bottom}" stroke="black"/>',
         f'<text x="{(left + w - right) / 2}" y="{h - 12}" text-anchor="middle">file size</text>',
         f'<text x="16" y="{(top + h - bottom) / 2}" transform="rotate(-90 16 {(top + h - bottom) / 2})" '
         f'text-anchor="middle">seconds per GiB</text>']
for size in sorted(set(all_sizes)):
    parts.append(f'<text x="{x_of(size):.1f}" y="{h - bottom + 16}" text-anchor="middle">{size_label(size)}</text>')
# Round ticks: the smallest of 1, 2 or 5 times a power of ten that gives at
# most six of them.
tick = next(m * 10**e for e in range(-3, 4) for m in (1, 2, 5) if ceiling / (m * 10**e) <= 6)
for step in range(int(ceiling / tick) + 1):
    value = step * tick
    parts.append(f'<text x="{left - 6}" y="{y_of(value) + 4:.1f}" text-anchor="end">{value:g}</text>')
    parts.append(f'<line x1="{left}" y1="{y_of(value):.1f}" x2="{w - right}" y2="{y_of(value):.1f}" stroke="#ddd"/>')
for index, ((tool, destination), line) in enumerate(points.items()):
    colour = colours[index % len(colours)]
    dash = ' stroke-dasharray="5,3"' if destination == "tmpfs new" else ""
    path = " ".join(f"{x_of(size):.1f},{y_of(value):.1f}" for size, value in line)
    parts.append(f'<polyline points="{path}" fill="none" stroke="{colour}" stroke-width="2"{dash}/>')
    for size, value in line:
        parts.append(f'<circle cx="{x_of(size):.1f}" cy="{y_of(value):.1f}" r="3" fill="{colour}"/>')
    y = top + 10 + index * 18
    parts.append(f'<line x1="{w - right + 12}" y1="{y}" x2="{w - right + 36}" y2="{y}" stroke="{colour}" '
                 f'stroke-width="2"{dash}/>')
    parts.append(f'<text x="{w - right + 42}" y="{y + 4}">{tool}, {destination}</text>')
parts.append("</svg>")
try:
    with open(args.svg, "w") as out:
        out.write("\n".join(parts) + "\n")
    print(f"The same chart as an SVG: {args.svg}")
except OSError as error:
    print(f"No SVG written ({args.svg}: {error.strerror}); BENCH_SVG chooses another place")
