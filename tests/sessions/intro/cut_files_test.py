#!/usr/bin/env python3
"""ZELPIX.EXE cut short, in DOSBox (all cuts in one session) and on the
virtual PC: each copy is refused before anything of it is used, with
"EXE File corrupted." and exit code 0, the screen left in text mode; and
the two machines' results are identical.

A cut inside the header or before the end of the start-up code cannot be
refused: DOS loads a short .EXE without complaint and jumps into whatever
memory holds, so none of the program runs.

  cut_files_test.py --rig RIG.EXE --dos ZELPIX.EXE --host zelpix_headless
                    --layout zelpix.layout --work DIR

The places come from the MZ writer's layout file (module, picture, data).
"""

import argparse
import os
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "rig"))
import compare  # noqa: E402
import dosbox_run  # noqa: E402
import rigscript  # noqa: E402
from snapshot import Snapshot  # noqa: E402

SCRIPT = "snap END\n"  # taken when the program has ended
REFUSED = b"EXE File corrupted.\n\r"


def places(layout_path):
    """File offsets of the module, the picture segment and the data segment."""
    found = {}
    with open(layout_path) as f:
        for line in f:
            words = line.split("#")[0].split()
            if words[:2] == ["blob", "module"]:
                found["module"] = int(words[3], 0)
            elif words[:2] == ["segment", "picture"]:
                found["picture"] = int(words[2], 0)
            elif words[:1] == ["data"]:
                found["data"] = int(words[1], 0)
    return found["module"], found["picture"], found["data"]


def cuts(size, module, picture, data):
    """(folder name, bytes kept): inside the code, at its end, inside the
    module, the picture, the data segment, one byte short."""
    return [("CODE", 512 + 2000), ("CODEEND", module), ("MODULE", module + 20000),
            ("PICTURE", picture + 30000), ("DATA", data + 100), ("SHORT", size - 1)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for option in ("--rig", "--dos", "--host", "--layout", "--work"):
        parser.add_argument(option, required=True)
    o = parser.parse_args()
    with open(o.dos, "rb") as f:
        whole = f.read()

    root = os.path.join(o.work, "root")
    shutil.rmtree(root, ignore_errors=True)
    table = cuts(len(whole), *places(o.layout))
    runs = []
    for name, kept in table:
        os.makedirs(os.path.join(root, name))
        with open(os.path.join(root, name, "ZELPIX.EXE"), "wb") as f:
            f.write(whole[:kept])
        runs.append(dosbox_run.Run(os.path.join(root, name, "ZELPIX.EXE"), SCRIPT,
                                   os.path.join(o.work, name, "dosbox"), cwd=name, timeout_s=5))
    try:
        seconds = dosbox_run.run_batch(o.rig, runs, root)
    except (dosbox_run.RigError, rigscript.ScriptError, OSError) as e:
        print("DOSBox runs failed: %s" % e)
        return 1
    script = os.path.join(o.work, "script.txt")
    with open(script, "w") as f:
        f.write(SCRIPT)

    problems = []
    for name, kept in table:
        dos_out = os.path.join(o.work, name, "dosbox")
        host_out = os.path.join(o.work, name, "host")
        dosbox_run.clear_results(host_out)
        host = subprocess.run([o.host, "--script", script, "--out", host_out, "--root", root,
                               "--cwd", os.path.join(root, name), "--timeout", "5"],
                              capture_output=True, text=True, timeout=60)
        if host.returncode != 0:
            problems.append("%s: virtual PC run failed: %s" % (name, host.stderr.strip()))
            continue
        for machine, folder in (("dosbox", dos_out), ("host", host_out)):
            def read(file_name):
                path = os.path.join(folder, file_name)
                return open(path, "rb").read() if os.path.exists(path) else None
            where = "%s (%d of %d bytes), %s" % (name, kept, len(whole), machine)
            if read("STDOUT.TXT") != REFUSED:
                problems.append("%s: standard output %r" % (where, (read("STDOUT.TXT") or b"")[:80]))
            if read("EXIT.TXT") != b"0\n":
                problems.append("%s: exit %r" % (where, read("EXIT.TXT")))
            end = read("END.SNP")
            if end is None or Snapshot(end).mode != 3:
                problems.append("%s: not left in text mode 3" % where)
        problems += compare.labelled(name, dos_out, host_out)
    return compare.verdict(problems, o.work, "%d cut copies refused on both machines "
                           "(DOSBox %.1f s)" % (len(table), seconds))


if __name__ == "__main__":
    sys.exit(main())
