#!/usr/bin/env python3
"""The Linux intro at rest: CPU it takes while playing in a window, and
whether old sound comes back when the machine is loaded.

Runs build/release/zelpix in its release folder on a private Xvfb display,
its sound through SDL's disk driver (which plays at the card's pace, as a
sound card would) into a file, for a while; then ends it as a window close
does. Reports:

  cpu        the process's CPU time (all threads: the machine, SDL, the
             renderer) over the measured time, in % of one core
  X server   the same for the Xvfb server that shows the window
  repeats    stretches of at least REPEAT_MIN samples equal to the samples
             2048 before them (the output ring's length), not counting
             constant stretches such as silence: the card playing a ring
             half the program had not refilled
  gaps       stretches of at least GAP_MIN samples of silence after the
             start: the sound running dry (heard as a short drop-out)

With --load N, N busy processes per core run at the same time, at the same
niceness as the intro (default 10, so the rest of the machine is spared).

    tests/bench/at_rest_bench.py [--release build/release] [--seconds 10]
                                 [--load 0] [--nice 10] [--runs 1]

Not a test: the figures depend on the machine. Needs Xvfb.
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

RING_BYTES = 2048
REPEAT_MIN = 128
GAP_MIN = 256
SILENCE = 128
WARM_UP_S = 1.5


def process_cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def start_display():
    read_fd, write_fd = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
        pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_fd, 16)
        if not chunk:
            raise SystemExit("Xvfb did not start")
        number += chunk
    os.close(read_fd)
    return server, ":" + number.decode().strip()


def stretches(samples, keep):
    """Maximal runs of positions i (from RING_BYTES on) where keep(i) holds."""
    runs = []
    start = None
    for i in range(RING_BYTES, len(samples) + 1):
        if i < len(samples) and keep(i):
            if start is None:
                start = i
        elif start is not None:
            runs.append((start, i - start))
            start = None
    return runs


def analyse(samples):
    repeats = [
        (at, n) for at, n in stretches(samples, lambda i: samples[i] == samples[i - RING_BYTES])
        if n >= REPEAT_MIN and len(set(samples[at:at + n])) > 1
    ]
    first_sound = next((i for i, v in enumerate(samples) if v != SILENCE), len(samples))
    gaps = [
        (at, n) for at, n in stretches(samples, lambda i: samples[i] == SILENCE)
        if n >= GAP_MIN and at > first_sound and at + n < len(samples)
    ]
    return repeats, gaps


def run_once(args, server, display, work):
    audio = os.path.join(work, "audio.raw")
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=audio)
    env.pop("WAYLAND_DISPLAY", None)
    env.pop("SDL_VIDEODRIVER", None)
    busy = []
    if args.load:
        for _ in range(args.load * os.cpu_count()):
            busy.append(subprocess.Popen(["nice", "-n", str(args.nice), "sh", "-c", "while :; do :; done"]))
    try:
        intro = subprocess.Popen(["nice", "-n", str(args.nice), "./zelpix"], cwd=args.release, env=env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(WARM_UP_S)
        ticks0, x0, t0 = process_cpu_ticks(intro.pid), process_cpu_ticks(server.pid), time.monotonic()
        time.sleep(args.seconds)
        ticks1, x1, t1 = process_cpu_ticks(intro.pid), process_cpu_ticks(server.pid), time.monotonic()
    finally:
        for p in busy:
            p.kill()
        for p in busy:
            p.wait()
    # A close of the window, twice: the intro ends as on a key, then the
    # end screen's wait ends too.
    for _ in range(2):
        if intro.poll() is None:
            intro.send_signal(signal.SIGTERM)
            try:
                intro.wait(timeout=3)
            except subprocess.TimeoutExpired:
                pass
    if intro.poll() is None:
        intro.kill()
        intro.wait()
    per_cent = 100.0 / os.sysconf("SC_CLK_TCK") / (t1 - t0)
    with open(audio, "rb") as f:
        samples = f.read()
    return (ticks1 - ticks0) * per_cent, (x1 - x0) * per_cent, samples


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--release", default="build/release")
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--load", type=int, default=0, help="busy processes per core")
    parser.add_argument("--nice", type=int, default=10)
    parser.add_argument("--runs", type=int, default=1)
    args = parser.parse_args()
    if not os.access(os.path.join(args.release, "zelpix"), os.X_OK):
        raise SystemExit(f"no {args.release}/zelpix: build it first (make intro)")
    if shutil.which("Xvfb") is None:
        raise SystemExit("needs Xvfb (package xvfb)")
    server, display = start_display()
    work = tempfile.mkdtemp(prefix="intro_at_rest_")
    try:
        for run in range(args.runs):
            cpu, x_cpu, samples = run_once(args, server, display, work)
            repeats, gaps = analyse(samples)
            seconds = len(samples) / 22222
            print(f"run {run + 1}: cpu {cpu:.1f}% of one core (X server {x_cpu:.1f}%); sound {seconds:.1f} s; "
                  f"repeats {len(repeats)} ({sum(n for _, n in repeats)} samples); "
                  f"gaps {len(gaps)} ({sum(n for _, n in gaps)} samples); "
                  f"load {args.load} per core, nice {args.nice}")
            sys.stdout.flush()
    finally:
        shutil.rmtree(work, ignore_errors=True)
        server.terminate()
        server.wait()


if __name__ == "__main__":
    main()
