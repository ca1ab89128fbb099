"""Scripts of scripted runs: the text form both rigs read, and the compiled
form that RIG.EXE (the DOSBox rig's DOS-side helper) reads.

The grammar is in README.md; the virtual PC's headless front end parses the
same text. Errors name the line, as the headless front end does.
"""

import math
import struct

NAMED_KEYS = {
    "Esc": 0x011B, "Enter": 0x1C0D, "Up": 0x4800, "Down": 0x5000,
    "Left": 0x4B00, "Right": 0x4D00, "Home": 0x4700, "End": 0x4F00,
    "PgUp": 0x4900, "PgDn": 0x5100, "Insert": 0x5200, "Delete": 0x5300,
    "Backspace": 0x0E08, "Tab": 0x0F09,
    "F1": 0x3B00, "F2": 0x3C00, "F3": 0x3D00, "F4": 0x3E00, "F5": 0x3F00,
    "F6": 0x4000, "F7": 0x4100, "F8": 0x4200, "F9": 0x4300, "F10": 0x4400,
}

# Scan codes of the US keyboard for the printable characters 20h-7Eh.
SCAN_CODES = [
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  #  !"#$%&'
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  # ()*+,-./
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  # 01234567
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  # 89:;<=>?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  # @ABCDEFG
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  # HIJKLMNO
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  # PQRSTUVW
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  # XYZ[\]^_
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  # `abcdefg
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  # hijklmno
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  # pqrstuvw
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        # xyz{|}~
]

SNAP, KEY, BREAK, POLLS = 1, 2, 3, 4

# Bytes of one snapshot at most: header, a mode 13h frame, the DAC.
SNAPSHOT_MAX_BYTES = 16 + 64000 + 768
TICKS_PER_SECOND = 1193182 / 65536
# The helper keeps snapshots in extended memory (DOSBox has 15 MB of it with
# memsize=16); without an XMS driver it takes at most 256 KB of DOS memory.
MAX_POOL_KB = 8192


class ScriptError(Exception):
    pass


def key_code_of_character(byte):
    scan = SCAN_CODES[byte - 0x20] if 0x20 <= byte <= 0x7E else 0
    return scan << 8 | byte


def parse_key(name):
    if name in NAMED_KEYS:
        return NAMED_KEYS[name]
    if len(name) == 3 and name[0] == "'" and name[2] == "'" and 0x20 <= ord(name[1]) <= 0x7E:
        return key_code_of_character(ord(name[1]))
    if 3 <= len(name) <= 6 and name[0] == "0" and name[1] in "xX":
        try:
            return int(name[2:], 16)
        except ValueError:
            return None
    return None


def strip_comment(text):
    """A comment begins at a '#' that is not the character of a quoted key."""
    i = 0
    while i < len(text):
        if text[i] == "'" and i + 2 < len(text) and text[i + 2] == "'":
            i += 3
            continue
        if text[i] == "#":
            return text[:i]
        i += 1
    return text


# DOS opens a device for these names, whatever the extension: a snapshot
# written under one never reaches the disk.
DEVICE_NAMES = {"CON", "NUL", "AUX", "PRN", "COM1", "COM2", "COM3", "COM4",
                "LPT1", "LPT2", "LPT3", "EMMXXXX0"}


def valid_snap_name(name):
    return (1 <= len(name) <= 8 and name not in DEVICE_NAMES
            and all(c in "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789" for c in name))


def parse(text):
    """Steps of a script (str, bytes read as Latin-1): a list of tuples
    (SNAP, name) (KEY, code) (BREAK,) (POLLS, n). A text step becomes one
    key per character: both take one poll per character."""
    steps = []
    lines = text.split("\n")
    for number, line in enumerate(lines, 1):
        if line.endswith("\r"):
            line = line[:-1]
        trimmed = line.strip(" \t\r")
        if not trimmed or trimmed.startswith("#"):
            continue
        word, _, rest = trimmed.partition(" ")
        if "\t" in word:
            word, _, more = word.partition("\t")
            rest = more + (" " + rest if rest else "")

        def fail(what):
            raise ScriptError("line %d: %s: %s" % (number, what, trimmed))

        if word == "text":
            raw = line[line.find("text") + 4:]
            if raw[:1] in (" ", "\t"):
                raw = raw[1:]
            if not raw:
                fail("text needs characters")
            steps.extend((KEY, key_code_of_character(ord(c))) for c in raw)
            continue
        argument = strip_comment(rest).strip(" \t\r")
        if word == "snap":
            if not valid_snap_name(argument):
                fail("snapshot names are 1-8 of A-Z and 0-9, not a device name")
            steps.append((SNAP, argument))
        elif word == "key":
            code = parse_key(argument)
            if code is None:
                fail("unknown key")
            steps.append((KEY, code))
        elif word == "break":
            if argument:
                fail("break takes nothing")
            steps.append((BREAK,))
        elif word == "polls":
            if not argument.isdigit() or len(argument) > 9:
                fail("polls needs a count")
            steps.append((POLLS, int(argument)))
        else:
            fail("unknown step")
    return steps


def _field(text, size, what):
    data = text.encode("ascii")
    if len(data) >= size:
        raise ScriptError("%s is longer than %d characters: %s" % (what, size - 1, text))
    return data + b"\0" * (size - len(data))


def compile_script(steps, program, tail="", out="D:\\", timeout_s=20.0, pool_kb=None):
    """The compiled script RIG.EXE reads: a 256-byte header, then 16 bytes
    a step (README.md)."""
    if len(steps) > 1536:
        raise ScriptError("more than 1536 steps (text counts one a character)")
    if pool_kb is None:
        snaps = sum(1 for s in steps if s[0] == SNAP)
        pool_kb = max(1, snaps) * math.ceil(SNAPSHOT_MAX_BYTES / 1024)
    pool_kb = min(max(1, pool_kb), MAX_POOL_KB)
    ticks = min(0xFFFF, max(1, math.ceil(timeout_s * TICKS_PER_SECOND)))
    header = struct.pack("<4sBBHHH", b"RIGS", 1, 0, ticks, pool_kb, len(steps))
    header += _field(program, 80, "the program's DOS path")
    header += _field(tail, 80, "the command tail")
    header += _field(out, 64, "the results folder")
    header += b"\0" * (256 - len(header))
    body = b""
    for step in steps:
        kind = step[0]
        if kind == SNAP:
            body += struct.pack("<BBHI8s", SNAP, 0, 0, 0, step[1].encode("ascii"))
        elif kind == KEY:
            body += struct.pack("<BBHI8s", KEY, 0, step[1], 0, b"")
        elif kind == BREAK:
            body += struct.pack("<BBHI8s", BREAK, 0, 0, 0, b"")
        else:
            body += struct.pack("<BBHI8s", POLLS, 0, 0, step[1], b"")
    return header + body
