#!/usr/bin/env python3
"""The differential test: one program, one script, one fixture folder, run
in DOSBox (the .EXE under RIG.EXE) and in the virtual PC (the headless
build) at the same time; the two results folders must be identical.

  differential.py --rig RIG.EXE --dos PROG.EXE --host PROG_HEADLESS
                  --script FILE [--dos-script FILE] --root DIR [--cwd SUBDIR]
                  --work DIR [--expect-different] [--timeout S]

--dos-script gives DOSBox a script of its own; with --expect-different the
test passes only when the comparison finds a difference, which proves the
comparison can fail. Results stay in WORK/dosbox and WORK/host.
"""

import argparse
import os
import subprocess
import sys
import threading
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare  # noqa: E402
import dosbox_run  # noqa: E402
import rigscript  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rig", required=True)
    parser.add_argument("--dos", required=True)
    parser.add_argument("--host", required=True)
    parser.add_argument("--script", required=True)
    parser.add_argument("--dos-script")
    parser.add_argument("--root", required=True)
    parser.add_argument("--cwd", default="")
    parser.add_argument("--work", required=True)
    parser.add_argument("--timeout", type=float, default=20.0)
    parser.add_argument("--expect-different", action="store_true")
    parser.add_argument("--no-sound-card", action="store_true",
                        help="both machines without a Sound Blaster")
    parser.add_argument("--sound-card-at", metavar="PORT,IRQ",
                        help="both machines with the Sound Blaster at this port (hexadecimal) and IRQ")
    parser.add_argument("--adapter", choices=sorted(dosbox_run.MACHINES), default="vga",
                        help="both machines with this display adapter")
    o = parser.parse_args()

    dos_out = os.path.join(o.work, "dosbox")
    host_out = os.path.join(o.work, "host")
    for folder in (dos_out, host_out):
        dosbox_run.clear_results(folder)
    with open(o.dos_script or o.script, "rb") as f:
        dos_text = f.read().decode("latin-1")

    outcome = {}

    def run_dosbox():
        try:
            outcome["dosbox"] = dosbox_run.run(o.rig, o.dos, dos_text, dos_out, o.root, o.cwd,
                                               timeout_s=o.timeout,
                                               sound_card=not o.no_sound_card,
                                               card_at=o.sound_card_at or "220,7",
                                               adapter=o.adapter)
        except (dosbox_run.RigError, rigscript.ScriptError, OSError) as e:
            outcome["dosbox_error"] = str(e)

    thread = threading.Thread(target=run_dosbox)
    thread.start()
    started = time.monotonic()
    command = [o.host, "--script", o.script, "--out", host_out, "--root", o.root,
               "--cwd", os.path.join(o.root, o.cwd), "--timeout", str(o.timeout),
               "--adapter", o.adapter]
    if o.no_sound_card:
        command += ["--sound-card", "off"]
    elif o.sound_card_at:
        command += ["--sound-card", o.sound_card_at]
    host = subprocess.run(command, capture_output=True, text=True, timeout=o.timeout + 30)
    host_seconds = time.monotonic() - started
    thread.join()

    failed = False
    if host.returncode != 0:
        print("virtual PC run failed (status %d): %s" % (host.returncode, host.stderr.strip()))
        failed = True
    if "dosbox_error" in outcome:
        print("DOSBox run failed: %s" % outcome["dosbox_error"])
        failed = True
    if failed:
        return 2
    print("runs: DOSBox %.2f s, virtual PC %.2f s" % (outcome["dosbox"], host_seconds))
    report = compare.compare(dos_out, host_out, ("dosbox", "host"))
    if o.expect_different:
        if report:
            print("the results differ, as they must:")
            print("\n".join(report[:8]))
            return 0
        print("the results are identical, but the scripts differ: the comparison cannot fail")
        return 1
    if report:
        print("\n".join(report))
        print("(results kept in %s and %s)" % (dos_out, host_out))
        return 1
    print("identical results: %s" % ", ".join(sorted(os.listdir(dos_out))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
