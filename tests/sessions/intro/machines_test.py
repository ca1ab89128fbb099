#!/usr/bin/env python3
"""The intro's normal run in DOSBox and on the virtual PC, from one script:
standard output, exit code and the end screen must be identical (the DOS
run has command-line arguments, which the intro does not read); of the
mode 13h frame, whatever does not follow the music's timing must be too
(the header, DAC entries 1 to 255, every pixel that is not a scope dot;
each column has one dot in rows 36 to 163 on both machines).

  machines_test.py --rig RIG.EXE --dos ZELPIX.EXE --host zelpix_headless
                   --root DIR --work DIR --tools tests/rig
"""

import argparse
import os
import subprocess
import sys

sys.dont_write_bytecode = True

SCRIPT = "polls 300\nsnap PLAY\nkey Esc\nsnap END\n"
# The DOS run gets a command line, the host run none: it must make no
# difference.
ARGUMENTS = "/? zelpix.exe " + "x" * 64  # the rig takes 79 characters
DOT = 15


def frame_problems(name, s):
    """What is wrong with one machine's mode 13h snapshot on its own."""
    if s.error or s.mode != 0x13 or not s.dac or not s.frame:
        return ["%s: PLAY.SNP is not a mode 13h snapshot (%d bytes)" % (name, len(s.data))]
    frame = s.frame
    problems = []
    for x in range(320):
        dots = [row for row in range(36, 164) if frame[row * 320 + x] == DOT]
        if not dots:
            problems.append("%s: column %d has no scope dot" % (name, x))
    if any(frame[k] != 0 for k in range(3200)):
        problems.append("%s: rows 0 to 9 are not colour 0" % name)
    return problems[:8]


def compare_frames(a, b):
    problems = []
    if a.fields != b.fields:
        problems.append("PLAY.SNP headers differ")
    if a.dac[3:] != b.dac[3:]:
        problems.append("PLAY.SNP: DAC entries 1-255 differ")
    fa, fb = a.frame, b.frame
    for k in range(64000):
        if fa[k] != fb[k] and fa[k] != DOT and fb[k] != DOT:
            problems.append("PLAY.SNP: pixel (%d,%d) differs outside the dots: %d, %d"
                            % (k % 320, k // 320, fa[k], fb[k]))
            break
        if fa[k] != fb[k] and not 36 <= k // 320 <= 163:
            problems.append("PLAY.SNP: a dot outside rows 36-163 at (%d,%d)" % (k % 320, k // 320))
            break
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for option in ("--rig", "--dos", "--host", "--root", "--work", "--tools"):
        parser.add_argument(option, required=True)
    o = parser.parse_args()
    sys.path.insert(0, o.tools)
    import compare  # noqa: E402
    import dosbox_run  # noqa: E402
    import rigscript  # noqa: E402
    import snapshot  # noqa: E402

    os.makedirs(o.work, exist_ok=True)
    script = os.path.join(o.work, "script.txt")
    with open(script, "w") as f:
        f.write(SCRIPT)
    dos_out = os.path.join(o.work, "dosbox")
    host_out = os.path.join(o.work, "host")
    for folder in (dos_out, host_out):
        dosbox_run.clear_results(folder)
        if os.path.exists(os.path.join(folder, "SOUND.RAW")):
            os.remove(os.path.join(folder, "SOUND.RAW"))
    try:
        dosbox_run.run(o.rig, o.dos, SCRIPT, dos_out, o.root, args=ARGUMENTS)
    except (dosbox_run.RigError, rigscript.ScriptError, OSError) as e:
        print("DOSBox run failed: %s" % e)
        return 1
    host = subprocess.run([o.host, "--script", script, "--out", host_out, "--root", o.root,
                           "--cwd", o.root], capture_output=True, text=True, timeout=60)
    if host.returncode != 0:
        print("virtual PC run failed: %s" % host.stderr.strip())
        return 1

    problems = []
    plays = {}
    for name, folder in (("dosbox", dos_out), ("host", host_out)):
        for result in ("PLAY.SNP", "END.SNP", "EXIT.TXT", "STDOUT.TXT"):
            if not os.path.exists(os.path.join(folder, result)):
                problems.append("%s: no %s" % (name, result))
    if problems:
        print("\n".join(problems))
        return 1
    for name, folder in (("dosbox", dos_out), ("host", host_out)):
        plays[name] = snapshot.read(os.path.join(folder, "PLAY.SNP"))
        problems += frame_problems(name, plays[name])
        os.rename(os.path.join(folder, "PLAY.SNP"), os.path.join(folder, "PLAY.FRAME"))
    if not problems:
        problems += compare_frames(plays["dosbox"], plays["host"])
    # The rest (STDOUT.TXT, EXIT.TXT, END.SNP) byte for byte.
    problems += compare.compare(dos_out, host_out, ("dosbox", "host"))
    if problems:
        print("\n".join(problems))
        print("(results kept in %s and %s)" % (dos_out, host_out))
        return 1
    print("identical where deterministic: STDOUT.TXT, EXIT.TXT, END.SNP, PLAY.SNP without the dots")
    return 0


if __name__ == "__main__":
    sys.exit(main())
