#!/usr/bin/env python3
"""Runs a DOS program in DOSBox, headless, from a script, and collects the
results folder (NAME.SNP, EXIT.TXT, STDOUT.TXT), as the virtual PC's
headless front end does:

  dosbox_run.py --rig RIG.EXE --program PROG.EXE --script FILE --out DIR
                [--root DIR] [--cwd SUBDIR] [--args TEXT] [--timeout S]
                [--pool-kb N] [--keep] [--no-xms] [--no-sound-card]
                [--sound-card-at PORT,IRQ] [--adapter vga|ega|cga|mda]

--root is mounted as C: (default: the program's folder); --cwd is a folder
inside it, given relative to it, that is current when the program starts.
Exit status: 0 when the run was recorded (whatever the program's own exit
code), 1 when the rig failed, 2 on bad arguments.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rigscript  # noqa: E402

RESULT_FILES = ("EXIT.TXT", "STDOUT.TXT", "LEFT.TXT")
# The display adapter, by the virtual PC's name, as DOSBox's machine type
# (mda: a Hercules card, DOSBox's monochrome machine).
MACHINES = {"vga": "svga_s3", "ega": "ega", "cga": "cga", "mda": "hercules"}
EIGHT_THREE_CHARS = set("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-!#$%&'()@^`{}~")

CONF = """[sdl]
output=surface
[dosbox]
memsize=16
machine={machine}
[cpu]
cycles={cycles}
[mixer]
nosound=true
[speaker]
pcspeaker=false
[dos]
xms={xms}
[sblaster]
sbtype={sbtype}
sbbase={sbbase}
irq={irq}
[autoexec]
mount c "{root}"
mount d "{work}"
d:
RUN.BAT
"""


class RigError(Exception):
    pass


def is_8_3(name):
    base, dot, ext = name.upper().partition(".")
    return (1 <= len(base) <= 8 and len(ext) <= 3 and "." not in ext
            and set(base) <= EIGHT_THREE_CHARS and set(ext) <= EIGHT_THREE_CHARS)


def dos_path_inside(root, path):
    """C:\\... for a file or folder inside root whose names are all 8.3, else None."""
    relative = os.path.relpath(os.path.realpath(path), os.path.realpath(root))
    if relative == ".":
        return "C:\\"
    if relative.startswith(".."):
        return None
    parts = relative.split(os.sep)
    if not all(is_8_3(p) for p in parts):
        return None
    return "C:\\" + "\\".join(p.upper() for p in parts)


def clear_results(out):
    os.makedirs(out, exist_ok=True)
    for name in os.listdir(out):
        if name.upper().endswith(".SNP") or name in RESULT_FILES or name == "RIG.ERR":
            os.unlink(os.path.join(out, name))


def card_place(text):
    """(port, irq) from "240,5": the port in hexadecimal, as on the card's jumpers."""
    try:
        port_text, irq_text = text.split(",")
        port, irq = int(port_text, 16), int(irq_text)
    except ValueError:
        raise RigError("a card place is PORT,IRQ (e.g. 240,5): %s" % text)
    if not 0x200 <= port <= 0x3F0 or port % 16 or not 0 <= irq <= 15:
        raise RigError("no such card place: %s" % text)
    return port, irq


class Run:
    """One scripted run of a batch: the program, its script's text, the
    results folder, the current folder (inside the root) and the command tail."""

    def __init__(self, program, script_text, out, cwd="", args="", timeout_s=20.0, pool_kb=None):
        self.program, self.script_text, self.out = program, script_text, out
        self.cwd, self.args, self.timeout_s, self.pool_kb = cwd, args, timeout_s, pool_kb


def run(rig, program, script_text, out, root=None, cwd="", args="", timeout_s=20.0,
        pool_kb=None, keep=False, xms=True, sound_card=True, card_at="220,7", cycles="max",
        adapter="vga"):
    """One run; returns the seconds DOSBox took. Raises RigError or ScriptError.
    card_at: the Sound Blaster's port and IRQ, "PORT,IRQ" (DOSBox takes the
    ports 220h to 2E0h in steps of 20h, and 300h)."""
    root = root or os.path.dirname(os.path.abspath(program))
    return run_batch(rig, [Run(program, script_text, out, cwd, args, timeout_s, pool_kb)], root,
                     keep, xms, sound_card, card_at, cycles, adapter)


def run_batch(rig, runs, root, keep=False, xms=True, sound_card=True, card_at="220,7",
              cycles="max", adapter="vga"):
    """Several runs one after the other in one DOSBox session (DOSBox starts
    once, which is most of a short run's time), all with `root` as C:. Each
    run's results go to its own folder as with run(); returns the seconds
    DOSBox took. A run that RIG.EXE could not record raises RigError.
    cycles: DOSBox's [cpu] cycles setting ("max", "auto", "fixed 3000").
    adapter: vga, ega, cga or mda (MACHINES)."""
    if adapter not in MACHINES:
        raise RigError("no such adapter: %s" % adapter)
    port, irq = card_place(card_at)
    root = os.path.abspath(root)
    if not os.path.isdir(root):
        raise RigError("not a folder: %s" % root)
    work = tempfile.mkdtemp(prefix="dosbox-rig-")
    try:
        shutil.copy(rig, os.path.join(work, "RIG.EXE"))
        batch = "@echo off\n"
        copies = {}
        for number, r in enumerate(runs, start=1):
            cwd_dos = dos_path_inside(root, os.path.join(root, r.cwd))
            if cwd_dos is None:
                raise RigError("the current folder must lie inside the root and have 8.3 names: %s"
                               % r.cwd)
            steps = rigscript.parse(r.script_text)
            program = os.path.abspath(r.program)
            program_dos = dos_path_inside(root, program)
            if program_dos is None:
                program_dos = copies.get(program)
            if program_dos is None:
                name = os.path.basename(program).upper()
                if not is_8_3(name) or name in ("RIG.EXE",) or "D:\\" + name in copies.values():
                    name = "PROG%d.EXE" % number
                shutil.copy(program, os.path.join(work, name))
                program_dos = copies[program] = "D:\\" + name
            # Run n's results folder is D:\Rn (a batch of one writes to D:\).
            folder = "R%d" % number if len(runs) > 1 else ""
            if folder:
                os.mkdir(os.path.join(work, folder))
            out_dos = "D:\\" + folder + ("\\" if folder else "")
            compiled = rigscript.compile_script(steps, program_dos, r.args, out_dos, r.timeout_s,
                                                r.pool_kb)
            with open(os.path.join(work, "SCRIPT%d.BIN" % number), "wb") as f:
                f.write(compiled)
            # In a batch each run starts on a screen of its own: CLS sets
            # mode 3 again, as a fresh start finds it (cursor shape, colours).
            batch += "cls\n" if len(runs) > 1 else ""
            batch += "C:\ncd %s\nD:\\RIG.EXE D:\\SCRIPT%d.BIN\n" % (cwd_dos[2:], number)
        with open(os.path.join(work, "RUN.BAT"), "w", newline="\r\n") as f:
            f.write(batch + "exit\n")
        conf = os.path.join(work, "DOSBOX.CNF")
        with open(conf, "w") as f:
            f.write(CONF.format(root=root, work=work, xms="true" if xms else "false",
                                sbtype="sb16" if sound_card else "none",
                                sbbase="%x" % port, irq=irq, cycles=cycles,
                                machine=MACHINES[adapter]))
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=work)
        started = time.monotonic()
        timed_out = False
        with open(os.path.join(work, "dosbox.log"), "wb") as log:
            try:
                subprocess.run(["dosbox", "-conf", conf, "-exit"], cwd=work, env=env,
                               stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                               timeout=sum(r.timeout_s for r in runs) + 15, check=False)
            except subprocess.TimeoutExpired:
                timed_out = True  # a program that stopped the timer's chain
        seconds = time.monotonic() - started

        for number, r in enumerate(runs, start=1):
            results = os.path.join(work, "R%d" % number) if len(runs) > 1 else work
            collect(results, r.out, timed_out, work)
        return seconds
    finally:
        if keep:
            print("work folder kept: %s" % work, file=sys.stderr)
        else:
            shutil.rmtree(work, ignore_errors=True)


def collect(results, out, timed_out, work):
    """One run's results from its folder on D: into `out`."""
    clear_results(out)
    found = {n.upper(): n for n in os.listdir(results)}
    if "RIG.ERR" in found:
        with open(os.path.join(results, found["RIG.ERR"]), "rb") as f:
            message = f.read().decode("latin-1").strip()
        raise RigError("RIG.EXE: " + message)
    for upper, name in found.items():
        if upper.endswith(".SNP") or upper in RESULT_FILES:
            shutil.copy(os.path.join(results, name), os.path.join(out, upper))
    if "EXIT.TXT" in found:
        return
    if timed_out:
        with open(os.path.join(out, "EXIT.TXT"), "w") as f:
            f.write("timeout\n")
        return
    with open(os.path.join(work, "dosbox.log"), "rb") as f:
        log_text = f.read().decode("latin-1")[-2000:]
    raise RigError("the run left no EXIT.TXT; DOSBox said:\n" + log_text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rig", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--script", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--root")
    parser.add_argument("--cwd", default="")
    parser.add_argument("--args", default="")
    parser.add_argument("--timeout", type=float, default=20.0)
    parser.add_argument("--pool-kb", type=int)
    parser.add_argument("--keep", action="store_true", help="keep the DOSBox work folder")
    parser.add_argument("--no-sound-card", action="store_true",
                        help="no Sound Blaster (the default is an SB16 at 220h, IRQ 7, DMA 1)")
    parser.add_argument("--sound-card-at", default="220,7", metavar="PORT,IRQ",
                        help="where the Sound Blaster sits (port in hexadecimal)")
    parser.add_argument("--no-xms", action="store_true",
                        help="no XMS driver: the snapshots go to DOS memory (256 KB at most)")
    parser.add_argument("--adapter", choices=sorted(MACHINES), default="vga",
                        help="the display adapter (mda: DOSBox's Hercules machine)")
    options = parser.parse_args()
    try:
        with open(options.script, "rb") as f:
            text = f.read().decode("latin-1")
        seconds = run(options.rig, options.program, text, options.out, options.root,
                      options.cwd, options.args, options.timeout, options.pool_kb, options.keep,
                      not options.no_xms, not options.no_sound_card,
                      options.sound_card_at, adapter=options.adapter)
    except rigscript.ScriptError as e:
        print("%s: %s: %s" % (sys.argv[0], options.script, e), file=sys.stderr)
        return 2
    except (RigError, OSError) as e:
        print("%s: %s" % (sys.argv[0], e), file=sys.stderr)
        return 1
    print("dosbox run: %.2f s" % seconds)
    return 0


if __name__ == "__main__":
    sys.exit(main())
