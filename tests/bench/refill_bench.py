#!/usr/bin/env python3
"""ZELPIX.EXE at slow CPU settings in DOSBox: does every half of the output
ring get its refill before the card starts playing it, over the whole song?

Builds a copy of the tree's DOS intro with a watch added to the player:
the card's interrupt (the start of a half) counts a miss when that half's
refill was not complete; each refill and each loop iteration without one
is timed on the DMA count (samples at 22222 Hz). The copy plays until it
has refilled --halves halves (4200: the whole song and a little more),
then writes the figures on its end screen, which the DOSBox rig reads.
The copy is built in a scratch folder, so nothing of the tree changes.

    tests/bench/refill_bench.py [--cycles "fixed 1000" "fixed 3000" ...]
                                [--halves 4200] [--source DIR] [--keep]

Each setting is one DOSBox run, all at once; DOSBox runs the song in real
time (about 195 s). With fixed cycles the figures are counted in emulated
time, so they do not depend on the load of the host. The watch itself
costs a few instructions a loop, so the figures err on the slow side.
Not a test.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLE_MS = 0.045  # one sample at 1000000 / 45 Hz

WATCH_DECLARATIONS = """
// The refill watch (tests/bench/refill_bench.py).
struct RefillWatch {
  volatile uint8_t playing;   // the half the card plays
  volatile uint8_t fresh[2];  // refilled since the card last began it
  volatile uint16_t misses;
  uint16_t first_miss;        // refills done at the first miss, +1
  uint16_t refills;
  uint16_t render_max;
  uint32_t render_sum;
  uint16_t frame_max;
  uint32_t frame_sum;
  uint32_t frames;
};
extern RefillWatch Watch;
uint16_t WatchPlayed();
"""

PLAYER_WATCH = """
RefillWatch Watch = {0, {1, 0}, 0, 0, 0, 0, 0, 0, 0, 0};
uint16_t WatchPlayed() { return static_cast<uint16_t>(RingBytes - 1 - card::DmaCountLeft()); }
namespace {
void WatchHalfBegins() {
  Watch.playing = Watch.playing ^ 1u;
  if (!Watch.fresh[Watch.playing]) {
    if (Watch.misses == 0) Watch.first_miss = static_cast<uint16_t>(Watch.refills + 1);
    Watch.misses = static_cast<uint16_t>(Watch.misses + 1);
  }
  Watch.fresh[Watch.playing] = 0;
}
}  // namespace
"""

DRIVER_REPORT = """
void WatchLine(uint16_t row, const char* text, const uint32_t* values, int count) {
  auto at = static_cast<uint16_t>(row * 160);
  for (int i = 0; i < count; ++i) {
    for (; *text && *text != '#'; ++text, at += 2) {
      pc::Poke16(pc::FarPtr{0xB800, at}, static_cast<uint16_t>(0x0700 | *text));
    }
    if (*text == '#') ++text;
    char digits[10];
    int n = 0;
    uint32_t v = values[i];
    do { digits[n++] = static_cast<char>('0' + v % 10); v /= 10; } while (v);
    while (n) { pc::Poke16(pc::FarPtr{0xB800, at}, static_cast<uint16_t>(0x0700 | digits[--n])); at += 2; }
  }
}
"""


def substitute(path, old, new):
    with open(path) as f:
        text = f.read()
    if old not in text:
        raise SystemExit("refill_bench: %s no longer has the place the watch goes:\n%s" % (path, old))
    with open(path, "w") as f:
        f.write(text.replace(old, new, 1))


def instrument(src, halves):
    # The watch's code needs room the release's layout does not leave.
    layout = src + "/intro/CMakeLists.txt"
    with open(layout) as f:
        text = f.read()
    room = re.search(r"set\(INTRO_CODE_BYTES (\d+)\)", text)
    if not room:
        raise SystemExit("refill_bench: no INTRO_CODE_BYTES in %s" % layout)
    with open(layout, "w") as f:
        f.write(text.replace(room.group(0), "set(INTRO_CODE_BYTES %d)" % (int(room.group(1)) + 2048)))
    substitute(src + "/intro/player.h", "namespace intro {\n", "namespace intro {\n" + WATCH_DECLARATIONS)
    player = src + "/intro/player.cpp"
    substitute(player, "PlayerState Player;\n", "PlayerState Player;\n}  // namespace\n"
               + PLAYER_WATCH + "namespace {\n")
    substitute(player, "void CardInterrupt() { card::AcknowledgeDsp(Data.CardPort); }",
               "void CardInterrupt() {\n  card::AcknowledgeDsp(Data.CardPort);\n"
               "  WatchHalfBegins();\n}")
    substitute(player, "  RenderSong(OutputRing() + Data.refill_half * HalfBytes, HalfBytes);\n", """\
  const uint16_t watch_start = WatchPlayed();
  RenderSong(OutputRing() + Data.refill_half * HalfBytes, HalfBytes);
  const auto took = static_cast<uint16_t>((WatchPlayed() - watch_start) & (RingBytes - 1));
  if (took > Watch.render_max) Watch.render_max = took;
  Watch.render_sum += took;
  ++Watch.refills;
  pc::DisableInterrupts();
  if (Watch.playing != Data.refill_half) Watch.fresh[Data.refill_half] = 1;
  pc::EnableInterrupts();
""")
    driver = src + "/intro/driver.cpp"
    substitute(driver, "void SetTimerMasked(bool masked) {", DRIVER_REPORT + "\nvoid SetTimerMasked(bool masked) {")
    substitute(driver, """\
    PollPlayer();
    DrawScopeFrame();
    if (pc::bios::KeyWaiting()) break;
  }
  pc::bios::ReadKey();""", """\
    const uint16_t refills = Watch.refills;
    const uint16_t watch_start = WatchPlayed();
    PollPlayer();
    DrawScopeFrame();
    const bool key = pc::bios::KeyWaiting();
    if (refills == Watch.refills) {
      const auto took = static_cast<uint16_t>((WatchPlayed() - watch_start) & (RingBytes - 1));
      if (took > Watch.frame_max) Watch.frame_max = took;
      Watch.frame_sum += took;
      ++Watch.frames;
    }
    if (key || Watch.refills >= %d) break;
  }
  if (pc::bios::KeyWaiting()) pc::bios::ReadKey();""" % halves)
    substitute(driver, "  ShowEndScreen();\n}", """\
  ShowEndScreen();
  const uint32_t counts[] = {Watch.misses, Watch.first_miss, Watch.refills};
  WatchLine(12, "misses # first # refills #", counts, 3);
  const uint32_t renders[] = {Watch.render_sum, Watch.render_max};
  WatchLine(13, "render sum # max #", renders, 2);
  const uint32_t frames[] = {Watch.frames, Watch.frame_sum, Watch.frame_max};
  WatchLine(14, "frames # sum # max #", frames, 3);
}""")


def numbers(text):
    return [int(v) for v in re.findall(r"\d+", text)]


def run_one(rig, exe, cycles, out, results):
    sys.path.insert(0, os.path.join(HERE, "..", "rig"))
    import dosbox_run  # noqa: E402
    root = os.path.join(out, "root")
    os.makedirs(root, exist_ok=True)
    shutil.copy(exe, os.path.join(root, "ZELPIX.EXE"))
    try:
        dosbox_run.run(rig, os.path.join(root, "ZELPIX.EXE"), "polls 99999999\nsnap END\n",
                       os.path.join(out, "results"), root, timeout_s=600, cycles=cycles)
        with open(os.path.join(out, "results", "END.SNP"), "rb") as f:
            snap = f.read()
    except Exception as e:  # noqa: BLE001 - reported per setting
        results[cycles] = "run failed: %s" % e
        return
    text = snap[16:16 + 4000]
    rows = ["".join(chr(text[(row * 80 + c) * 2]) for c in range(80)) for row in (12, 13, 14)]
    results[cycles] = [numbers(r) for r in rows]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cycles", nargs="+", default=["fixed 1000", "fixed 3000"])
    parser.add_argument("--halves", type=int, default=4200)
    parser.add_argument("--source", default=os.path.normpath(os.path.join(HERE, "..", "..")))
    parser.add_argument("--keep", action="store_true", help="keep the scratch folder")
    o = parser.parse_args()

    work = tempfile.mkdtemp(prefix="refill-bench-")
    try:
        src = os.path.join(work, "src")
        files = subprocess.run(["git", "-C", o.source, "ls-files", "-co", "--exclude-standard"],
                               capture_output=True, text=True, check=True).stdout.split("\n")
        for name in files:
            if name and not name.startswith("build/") and os.path.isfile(os.path.join(o.source, name)):
                os.makedirs(os.path.dirname(os.path.join(src, name)), exist_ok=True)
                shutil.copy2(os.path.join(o.source, name), os.path.join(src, name))
        instrument(src, o.halves)
        build = os.path.join(work, "build")
        subprocess.run(["cmake", "-S", src, "-B", build, "-DCMAKE_BUILD_TYPE=RelWithDebInfo"],
                       check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", build, "-j8", "--target", "zelpix_dos", "rig_helper"],
                       check=True, stdout=subprocess.DEVNULL)
        exe = os.path.join(build, "release", "ZELPIX.EXE")
        rig = os.path.join(build, "rig", "RIG.EXE")
        results = {}
        threads = [threading.Thread(target=run_one,
                                    args=(rig, exe, c, os.path.join(work, "run%d" % i), results))
                   for i, c in enumerate(o.cycles)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        for cycles in o.cycles:
            r = results.get(cycles)
            if not isinstance(r, list) or len(r[0]) < 3 or len(r[1]) < 2 or len(r[2]) < 3:
                print("%-12s %s" % (cycles, r))
                continue
            (misses, first, refills), (render_sum, render_max), (frames, frame_sum, frame_max) = \
                r[0][:3], r[1][:2], r[2][:3]
            per_ms = int(cycles.split()[-1]) if cycles.split()[-1].isdigit() else None

            def ms(samples):
                text = "%.1f ms" % (samples * SAMPLE_MS)
                return text + (" (%d cycles)" % round(samples * SAMPLE_MS * per_ms) if per_ms else "")

            print("%-12s misses %d%s over %d refills" % (
                cycles, misses, " (first before refill %d)" % first if misses else "", refills))
            print("%-12s refill: mean %s, max %s" % ("", ms(render_sum / max(refills, 1)), ms(render_max)))
            print("%-12s loop without a refill: mean %s, max %s" % (
                "", ms(frame_sum / max(frames, 1)), ms(frame_max)))
    finally:
        if o.keep:
            print("scratch folder kept: %s" % work, file=sys.stderr)
        else:
            shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
