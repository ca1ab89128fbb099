#!/usr/bin/env python3
"""The viewer in DOSBox on a FAT floppy image whose entries carry the DOS
attributes a Linux folder cannot give: hidden, read-only, system and archive
directories are listed like files with the size text of 0, a directory with
only the directory bit is not, hidden, system and read-only files are listed
and shown; Enter on a hidden directory ends with "access denied".

usage: fat_attributes.py RIG.EXE KOLVAVW.EXE WORK_FOLDER
"""
import os
import struct
import sys
import threading

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "rig"))
import dosbox_run  # noqa: E402
from snapshot import Snapshot  # noqa: E402

SECTOR = 512
DATA_SECTOR = 33  # 1 boot sector, two FATs of 9, a root of 14 sectors

# (name, extension, attribute, contents or None for a directory), in
# directory order; each takes one cluster.
ENTRIES = [
    ("HIDDIR", "ANS", 0x12, None),
    ("RODIR", "ANS", 0x11, None),
    ("SYSDIR", "ANS", 0x14, None),
    ("ARCDIR", "ANS", 0x30, None),
    ("PLAIN", "ANS", 0x10, None),
    ("HIDFILE", "ANS", 0x02, b"hidden file\r\n"),
    ("SYSFILE", "ANS", 0x04, b"system file\r\n"),
    ("ROFILE", "ANS", 0x01, b"read-only file\r\n"),
    ("BARE", "ANS", 0x00, b"no attribute\r\n"),
]
LISTED = ["HIDDIR.ANS", "RODIR.ANS", "SYSDIR.ANS", "ARCDIR.ANS", "HIDFILE.ANS"]
# Eight Downs: the last five of the eight entries.
LISTED_AFTER_DOWNS = ["ARCDIR.ANS", "HIDFILE.ANS", "SYSFILE.ANS", "ROFILE.ANS", "BARE.ANS"]


def directory_entry(name, extension, attribute, cluster, size):
    e = bytearray(32)
    e[0:8] = name.ljust(8).encode()
    e[8:11] = extension.ljust(3).encode()
    e[11] = attribute
    struct.pack_into("<HHHL", e, 22, 0x6000, 0x2C21, cluster, size)  # 12:00, 1 Jan 2002
    return e


def floppy_image():
    """A 1.44 MB FAT12 image holding ENTRIES in its root."""
    image = bytearray(2880 * SECTOR)
    boot = bytearray(SECTOR)
    boot[0:11] = b"\xEB\x3C\x90MSDOS5.0"
    struct.pack_into("<HBHBHHBHHHLL", boot, 11, SECTOR, 1, 1, 2, 224, 2880, 0xF0, 9, 18, 2, 0, 0)
    boot[38] = 0x29
    boot[43:62] = b"NO NAME    FAT12   "
    boot[510:512] = b"\x55\xAA"
    image[0:SECTOR] = boot
    fat = bytearray(9 * SECTOR)

    def set_fat(n, value):  # 12-bit entries, two in three bytes
        at = n * 3 // 2
        if n & 1:
            fat[at] = (fat[at] & 0x0F) | ((value << 4) & 0xF0)
            fat[at + 1] = (value >> 4) & 0xFF
        else:
            fat[at] = value & 0xFF
            fat[at + 1] = (fat[at + 1] & 0xF0) | ((value >> 8) & 0x0F)

    set_fat(0, 0xFF0)
    set_fat(1, 0xFFF)
    root = bytearray()
    for cluster, (name, extension, attribute, contents) in enumerate(ENTRIES, start=2):
        set_fat(cluster, 0xFFF)  # one cluster, end of chain
        at = (DATA_SECTOR + cluster - 2) * SECTOR
        if contents is None:
            image[at:at + 32] = directory_entry(".", "", 0x10, cluster, 0)
            image[at + 32:at + 64] = directory_entry("..", "", 0x10, 0, 0)
            root += directory_entry(name, extension, attribute, cluster, 0)
        else:
            image[at:at + len(contents)] = contents
            root += directory_entry(name, extension, attribute, cluster, len(contents))
    image[SECTOR:SECTOR + len(fat)] = fat
    image[SECTOR + len(fat):SECTOR + 2 * len(fat)] = fat
    image[19 * SECTOR:19 * SECTOR + len(root)] = root
    return bytes(image)


def screen_row(snapshot, row):
    """Row (1-based) of an 80-column text snapshot, as text."""
    return Snapshot(snapshot).row(row - 1)


def names(snapshot):
    return [screen_row(snapshot, row)[5:17].strip() for row in range(17, 22)]


def main():
    rig, program, work = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    image = os.path.abspath(os.path.join(work, "ATTRS.IMG"))
    with open(image, "wb") as f:
        f.write(floppy_image())
    empty = os.path.join(work, "unused")
    os.makedirs(empty, exist_ok=True)
    # Drive C: is the image instead of a Linux folder.
    dosbox_run.CONF = dosbox_run.CONF.replace('mount c "{root}"', 'imgmount c "%s" -t floppy' % image)

    # The list, then Enter on the hidden file (three Ups from the last entry);
    # and Enter on the hidden directory.
    runs = {
        "list": "snap START\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\n"
                "key Down\nsnap END\nkey Up\nkey Up\nkey Up\nkey Enter\npolls 200\n"
                "snap SHOWN\nkey Esc\nkey Esc\n",
        "open": "key Enter\npolls 200\nkey Esc\n",
    }
    outcome = {}

    def run(name):
        try:
            dosbox_run.run(rig, program, runs[name], os.path.join(work, name), root=empty)
            outcome[name] = True
        except (dosbox_run.RigError, OSError) as e:
            outcome[name] = "DOSBox run %s failed: %s" % (name, e)

    threads = [threading.Thread(target=run, args=(name,)) for name in runs]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    problems = [v for v in outcome.values() if v is not True]

    def read(run_name, file_name):
        with open(os.path.join(work, run_name, file_name), "rb") as f:
            return f.read()

    if not problems:
        start, end = read("list", "START.SNP"), read("list", "END.SNP")
        if names(start) != LISTED:
            problems.append("listed %s, expected %s" % (names(start), LISTED))
        for row in range(17, 21):
            if screen_row(start, row)[24:39] != "0         bytes":
                problems.append("directory size text on row %d: %r" % (row, screen_row(start, row)))
        if names(end) != LISTED_AFTER_DOWNS:
            problems.append("after the Downs: %s" % names(end))
        if screen_row(read("list", "SHOWN.SNP"), 1).rstrip() != "hidden file":
            problems.append("the hidden file was not shown")
        if read("list", "EXIT.TXT") != b"0\n":
            problems.append("list run exit %r" % read("list", "EXIT.TXT"))
        if read("open", "EXIT.TXT") != b"5\n":
            problems.append("hidden directory: exit %r, expected 5" % read("open", "EXIT.TXT"))
        if read("open", "STDOUT.TXT") != b"Runtime error 005 at 0005:0041.\r\n":
            problems.append("hidden directory: report %r" % read("open", "STDOUT.TXT"))
    for p in problems:
        print(p)
    if not problems:
        print("DOSBox on the FAT image: attributes listed and opened as expected")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
