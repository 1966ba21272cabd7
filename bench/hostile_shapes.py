#!/usr/bin/env python3
"""Times the programs as whole processes on the images made against the reader's walks.

Usage: hostile_shapes.py MAKE_HOSTILE_IMAGE WORK_DIR ROUNDS TIMEOUT NAME=BIN_DIR...

Writes each shape (make_hostile_image; $HOSTILE_SHAPES, a list, for some) at 1, 8 and 64 MiB, and ordinary full disks of about the
same size, into WORK_DIR, then runs `d88ls -a IMAGE`, `d88get -a -p IMAGE` (output to
/dev/null) and `d88extract IMAGE` (in an empty folder) from each BIN_DIR, the builds one after
the other in turns that change order every round, ROUNDS rounds, each run under TIMEOUT
seconds. Prints, for each build, program, size and shape, the median wall time (of the process
with /usr/bin/time around it), its ratio to the full disks of the same size, and the largest
resident set (/usr/bin/time); a run that
took longer than TIMEOUT is shown as such and not run again.
"""

import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

SHAPES = os.environ.get(
    "HOSTILE_SHAPES",
    "full shared staggered disks scattered inorder spine claims overlap").split()
SIZES = [1, 8, 64]
PROGRAMS = ["d88ls -a", "d88get -a -p", "d88extract"]


def run(bin_dir, program, image, timeout):
    """Returns (seconds or None when timed out, peak KB)."""
    words = program.split()
    command = ["/usr/bin/time", "-f", "%M", os.path.join(bin_dir, words[0])] + words[1:]
    command.append(image)
    cwd = tempfile.mkdtemp(prefix="hostile-run-")
    # In a process group of its own, so that a run past the timeout is ended with the program
    # under /usr/bin/time, not only time itself.
    process = subprocess.Popen(command, cwd=cwd, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, start_new_session=True)
    try:
        start = time.monotonic()
        _, err = process.communicate(timeout=timeout)
        seconds = time.monotonic() - start
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.communicate()
        return None, None
    finally:
        shutil.rmtree(cwd, ignore_errors=True)
    kb = err.decode().strip().splitlines()[-1]
    return seconds, int(kb)


def main(argv):
    if len(argv) < 6:
        sys.stderr.write(__doc__)
        return 2
    maker, work, rounds, timeout = argv[1], argv[2], int(argv[3]), float(argv[4])
    builds = [arg.split("=", 1) for arg in argv[5:]]
    os.makedirs(work, exist_ok=True)
    images = {}
    for size in SIZES:
        for shape in SHAPES:
            path = os.path.join(work, "%s-%d.d88" % (shape, size))
            if not os.path.exists(path):
                subprocess.run([maker, shape, str(size), path], check=True)
            images[(shape, size)] = path
    times = {}
    peaks = {}
    slow = set()
    for turn in range(rounds):
        order = builds if turn % 2 == 0 else builds[::-1]
        for size in SIZES:
            for shape in SHAPES:
                for program in PROGRAMS:
                    for name, bin_dir in order:
                        key = (name, program, size, shape)
                        if key in slow:
                            continue
                        seconds, kb = run(bin_dir, program, images[(shape, size)], timeout)
                        if seconds is None:
                            slow.add(key)
                            continue
                        times.setdefault(key, []).append(seconds)
                        peaks[key] = max(peaks.get(key, 0), kb)
    print("median of %d rounds, wall seconds; x: against the full disks of the size; "
          "peak resident KB" % rounds)
    for name, _ in builds:
        for program in PROGRAMS:
            for size in SIZES:
                full = (name, program, size, "full")
                base = statistics.median(times[full]) if full in times else None
                cells = []
                for shape in SHAPES:
                    key = (name, program, size, shape)
                    if key in slow:
                        cells.append("%s >%gs" % (shape, timeout))
                        continue
                    t = statistics.median(times[key])
                    ratio = t / base if base else float("nan")
                    cells.append("%s %.4fs %.1fx %dKB" % (shape, t, ratio, peaks[key]))
                print("%s | %s | %d MiB | %s" % (name, program, size, " | ".join(cells)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
