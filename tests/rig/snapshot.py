"""A snapshot file of the machine (NAME.SNP, as the DOS rig and the
headless front end write it): a 16-byte header (magic, version, mode,
columns, rows, cursor column and row, cursor shape, text bytes, flags), the
visible text page, the DAC when flags bit 0, the mode 13h frame when bit 1.
"""

import struct

HEADER = struct.Struct("<4sBBBBBBHHH")
HEADER_FIELDS = ("magic", "version", "mode", "columns", "rows", "cursor column",
                 "cursor row", "cursor shape", "text bytes", "flags")
DAC_BYTES = 768
FRAME_BYTES = 64000


class Snapshot:
    """The parts of one snapshot; `error` says what is wrong with a
    malformed one (None when it is whole)."""

    def __init__(self, data):
        self.data = data
        self.error = None
        self.text = self.dac = self.frame = b""
        if len(data) < HEADER.size:
            self.error = "only %d bytes, shorter than a header" % len(data)
            return
        self.fields = HEADER.unpack_from(data)
        (self.magic, self.version, self.mode, self.columns, self.rows, self.cursor_column,
         self.cursor_row, self.cursor_shape, self.text_bytes, self.flags) = self.fields
        at = HEADER.size
        self.text = data[at:at + self.text_bytes]
        at += self.text_bytes
        self.dac = data[at:at + DAC_BYTES] if self.flags & 1 else b""
        at += len(self.dac)
        self.frame = data[at:at + FRAME_BYTES] if self.flags & 2 else b""
        expected = (HEADER.size + self.text_bytes + (DAC_BYTES if self.flags & 1 else 0)
                    + (FRAME_BYTES if self.flags & 2 else 0))
        if self.magic != b"SNAP":
            self.error = "magic %r is not SNAP" % self.magic
        elif len(data) != expected or len(self.text) != self.text_bytes:
            self.error = "%d bytes where the header announces %d" % (len(data), expected)

    def row(self, row):
        """The characters of text row `row` (from 0), as Latin-1 text."""
        line = self.text[row * self.columns * 2:(row + 1) * self.columns * 2]
        return bytes(line[0::2]).decode("latin-1")


def read(path):
    """The snapshot in the file at `path`, or None when there is none."""
    try:
        with open(path, "rb") as f:
            return Snapshot(f.read())
    except FileNotFoundError:
        return None
