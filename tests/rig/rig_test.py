#!/usr/bin/env python3
"""Tests of the rig's host-side tools: the script parser and compiler that
feed RIG.EXE, and the comparison of results folders."""

import os
import shutil
import struct
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare  # noqa: E402
import dosbox_run  # noqa: E402
import rigscript  # noqa: E402
from rigscript import BREAK, KEY, POLLS, SNAP  # noqa: E402


class ParseTest(unittest.TestCase):
    def test_steps(self):
        cases = [
            ("snap START", [(SNAP, "START")]),
            ("key Esc", [(KEY, 0x011B)]),
            ("key F10", [(KEY, 0x4400)]),
            ("key 'a'", [(KEY, 0x1E61)]),
            ("key '#'   # the quoted character is no comment", [(KEY, 0x0423)]),
            ("key 0x2C7A", [(KEY, 0x2C7A)]),
            ("key 0x0", [(KEY, 0)]),
            ("break", [(BREAK,)]),
            ("polls 0", [(POLLS, 0)]),
            ("  polls 12  # spaces and a comment", [(POLLS, 12)]),
            ("# only a comment\n\n", []),
            ("snap A\r\nkey Enter\r\n", [(SNAP, "A"), (KEY, 0x1C0D)]),
            # text: one key per character, '#' and blanks included, scan codes of a US keyboard
            ("text a #B", [(KEY, 0x1E61), (KEY, 0x3920), (KEY, 0x0423), (KEY, 0x3042)]),
        ]
        for text, steps in cases:
            with self.subTest(text=text):
                self.assertEqual(rigscript.parse(text), steps)

    def test_errors_name_the_line(self):
        cases = [
            ("snap start", "line 1: snapshot names"),
            ("snap TOOLONGNAME", "line 1: snapshot names"),
            ("snap CON", "line 1: snapshot names"),
            ("snap LPT1", "line 1: snapshot names"),
            ("\nkey Escape", "line 2: unknown key"),
            ("key 0xZZ", "line 1: unknown key"),
            ("key 0x12345", "line 1: unknown key"),
            ("polls", "line 1: polls needs a count"),
            ("polls -1", "line 1: polls needs a count"),
            ("break now", "line 1: break takes nothing"),
            ("text", "line 1: text needs characters"),
            ("jump 3", "line 1: unknown step"),
        ]
        for text, message in cases:
            with self.subTest(text=text):
                with self.assertRaises(rigscript.ScriptError) as caught:
                    rigscript.parse(text)
                self.assertIn(message, str(caught.exception))


class CompileTest(unittest.TestCase):
    def test_header_and_records(self):
        steps = [(SNAP, "ONE"), (KEY, 0x011B), (BREAK,), (POLLS, 70000)]
        data = rigscript.compile_script(steps, "D:\\PROG.EXE", "/x", "D:\\", timeout_s=2)
        self.assertEqual(len(data), 256 + 4 * 16)
        magic, version, _, ticks, pool_kb, count = struct.unpack_from("<4sBBHHH", data)
        self.assertEqual((magic, version, count), (b"RIGS", 1, 4))
        self.assertEqual(ticks, 37)  # 2 s of 18.2 Hz ticks, rounded up
        self.assertGreaterEqual(pool_kb * 1024, rigscript.SNAPSHOT_MAX_BYTES)
        self.assertEqual(data[12:24], b"D:\\PROG.EXE\0")
        self.assertEqual(data[92:95], b"/x\0")
        self.assertEqual(data[172:176], b"D:\\\0")
        records = [struct.unpack_from("<BBHI8s", data, 256 + 16 * i) for i in range(4)]
        self.assertEqual(records, [(SNAP, 0, 0, 0, b"ONE\0\0\0\0\0"), (KEY, 0, 0x011B, 0, b"\0" * 8),
                                   (BREAK, 0, 0, 0, b"\0" * 8), (POLLS, 0, 0, 70000, b"\0" * 8)])

    def test_limits(self):
        with self.assertRaises(rigscript.ScriptError):
            rigscript.compile_script([], "D:\\" + "A" * 80)
        with self.assertRaises(rigscript.ScriptError):
            rigscript.compile_script([(KEY, 1)] * 1537, "D:\\P.EXE")


class DosPathTest(unittest.TestCase):
    def test_paths_inside_the_root(self):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "sub", "Long Name"))
            self.assertEqual(dosbox_run.dos_path_inside(root, root), "C:\\")
            self.assertEqual(dosbox_run.dos_path_inside(root, os.path.join(root, "sub", "p.exe")),
                             "C:\\SUB\\P.EXE")
            self.assertIsNone(dosbox_run.dos_path_inside(root, os.path.join(root, "sub", "Long Name")))
            self.assertIsNone(dosbox_run.dos_path_inside(root, os.path.dirname(root)))


def snapshot(text=None, dac=None, frame=None, mode=3, shape=0x0607):
    columns, rows = (40, 25) if frame is not None else (80, 25)
    text = b"" if text is None else text
    dac = bytes(768) if dac is None else dac
    flags = 1 | (2 if frame is not None else 0)
    header = struct.pack("<4sBBBBBBHHH", b"SNAP", 1, mode, columns, rows, 0, 0, shape,
                         len(text), flags)
    return header + text + dac + (frame or b"")


class CompareTest(unittest.TestCase):
    def folders(self, a_files, b_files):
        a, b = tempfile.mkdtemp(), tempfile.mkdtemp()
        for folder in (a, b):
            self.addCleanup(shutil.rmtree, folder)
        for folder, files in ((a, a_files), (b, b_files)):
            for name, data in files.items():
                with open(os.path.join(folder, name), "wb") as f:
                    f.write(data)
        return compare.compare(a, b, ("dosbox", "host"))

    def test_identical(self):
        page = b"A\x07" * 2000
        files = {"S.SNP": snapshot(page), "EXIT.TXT": b"7\n", "STDOUT.TXT": b"hi\r\n"}
        self.assertEqual(self.folders(files, dict(files)), [])

    def test_differences_are_located(self):
        page = bytearray(b" \x07" * 2000)
        other = bytearray(page)
        other[2 * (3 * 80 + 5)] = ord("X")       # row 3, column 5: character
        other[2 * (24 * 80 + 79) + 1] = 0x1F     # last cell: attribute
        dac = bytearray(768)
        dac[3 * 200 + 1] = 63
        report = "\n".join(self.folders(
            {"T.SNP": snapshot(bytes(page)), "EXIT.TXT": b"7\n"},
            {"T.SNP": snapshot(bytes(other), bytes(dac), shape=0x0D0E), "EXIT.TXT": b"timeout\n"}))
        self.assertIn("T.SNP differs", report)
        self.assertIn("cursor shape: dosbox 0607, host 0D0E", report)
        self.assertIn("2 cells differ in 2 rows", report)
        self.assertIn("col  5: dosbox ' ' attr 07   host 'X' attr 07", report)
        self.assertIn("col 79: dosbox ' ' attr 07   host ' ' attr 1F", report)
        self.assertIn("entry 200: dosbox (0, 0, 0)   host (0, 63, 0)", report)
        self.assertIn("EXIT.TXT differs", report)

    def test_frames_and_missing_files(self):
        frame = bytearray(64000)
        other = bytearray(frame)
        other[2 * 320 + 3] = 9
        report = "\n".join(self.folders(
            {"F.SNP": snapshot(frame=bytes(frame), mode=0x13), "ONLY.SNP": snapshot()},
            {"F.SNP": snapshot(frame=bytes(other), mode=0x13)}))
        self.assertIn("frame: 1 pixels differ, within x 3-3, y 2-2", report)
        self.assertIn("ONLY.SNP: only in dosbox", report)

    def test_malformed_snapshot(self):
        good = snapshot(b" \x07" * 2000)
        report = "\n".join(self.folders({"S.SNP": good}, {"S.SNP": good[:-5]}))
        self.assertIn("host: malformed", report)


if __name__ == "__main__":
    unittest.main()
