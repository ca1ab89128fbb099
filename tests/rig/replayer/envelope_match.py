#!/usr/bin/env python3
"""How closely a DOSBox capture of the intro follows the host renderers:
    envelope_match.py CAPTURE.raw BLOCKS REF.u8 [MORE.u8 ...]
CAPTURE.raw comes from dosbox_capture.sh (signed 16-bit stereo, 32000 Hz);
the references are unsigned 8-bit mono renders of the module at the mix
rate, heard at the card's 22222 Hz (replayer_compare writes ours and
libxmp's with REPLAYER_AUDIO set). Prints the correlation of the loudness
envelopes (RMS of 20 ms blocks) over BLOCKS blocks, the capture's start and
its clock's drift fitted to the first reference in 1 ms steps, then the
references against each other."""
import array
import math
import sys

CAPTURE_RATE = 32000
CARD_RATE = 1000000 / 45  # time constant 211
SEGMENT = 600  # blocks fitted at each end


def capture_samples(path):
    data = open(path, "rb").read()
    frames = array.array("h")
    frames.frombytes(data[: len(data) // 4 * 4])
    return [(frames[2 * k] + frames[2 * k + 1]) * 0.5 for k in range(len(frames) // 2)]


def envelope(samples, block, offset, first, count):
    out = []
    for i in range(first, first + count):
        start, end = int(offset + i * block), int(offset + (i + 1) * block)
        if start < 0 or end > len(samples):
            break
        out.append(math.sqrt(sum(v * v for v in samples[start:end]) / (end - start)))
    return out


def correlation(x, y):
    n = min(len(x), len(y))
    x, y = x[:n], y[:n]
    mx, my = sum(x) / n, sum(y) / n
    sxy = sum((a - mx) * (b - my) for a, b in zip(x, y))
    return sxy / math.sqrt(sum((a - mx) ** 2 for a in x) * sum((b - my) ** 2 for b in y))


def main():
    capture = capture_samples(sys.argv[1])
    blocks = int(sys.argv[2])
    card_block = CARD_RATE * 0.02
    refs = [(p, envelope([b - 128 for b in open(p, "rb").read()], card_block, 0, 0, blocks))
            for p in sys.argv[3:]]
    blocks = min(blocks, len(refs[0][1]))
    ref = refs[0][1]
    frames = CAPTURE_RATE * 0.02
    per_ms = CAPTURE_RATE // 1000

    def fit(first, offsets):
        return max(offsets, key=lambda ms: correlation(
            envelope(capture, frames, ms * per_ms, first, SEGMENT), ref[first:first + SEGMENT]))

    coarse = fit(0, range(0, 3000, 20))
    start = fit(0, range(coarse - 20, coarse + 21))
    held = int((len(capture) - start * per_ms) / frames) - 10  # room for the drift
    if held < blocks:
        print("the capture holds %d blocks after the song's start" % held)
        blocks = held
    if blocks < 2 * SEGMENT:
        sys.exit("too short to fit a drift")
    end = fit(blocks - SEGMENT, range(start - 60, start + 61))
    block = frames * (1 + (end - start) * per_ms / (frames * (blocks - SEGMENT)))
    heard = envelope(capture, block, start * per_ms, 0, blocks)
    print("capture starts %d ms after the song; its clock runs %+.0f ppm"
          % (start, (block / frames - 1) * 1e6))
    for name, e in refs:
        print("capture vs %s: %.4f over %d blocks" % (name, correlation(heard, e), min(len(heard), len(e))))
    for i in range(len(refs)):
        for j in range(i + 1, len(refs)):
            print("%s vs %s: %.4f" % (refs[i][0], refs[j][0],
                                      correlation(refs[i][1][:len(heard)], refs[j][1][:len(heard)])))


if __name__ == "__main__":
    main()
