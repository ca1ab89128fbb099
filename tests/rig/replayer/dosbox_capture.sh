#!/bin/bash
# The intro's sound as DOSBox's Sound Blaster plays it, for comparing by hand
# with the host renderers (envelope_match.py):
#   dosbox_capture.sh ZELPIX.EXE OUT.raw SECONDS [CYCLES]
# OUT.raw is signed 16-bit stereo at 32000 Hz from SDL 1.2's disk driver,
# which writes one 1024-frame block every 32 ms of wall time, so DOSBox must
# keep up in real time: on a busy machine give it fixed cycles ("fixed
# 30000" is plenty for the intro) and, where allowed, NICE=-10 in the
# environment. The program runs from a scratch folder until SECONDS pass.
set -eu
exe=$1 out=$2 seconds=$3 cycles=${4:-max}
dir=$(mktemp -d "${TMPDIR:-/tmp}/dosbox_capture_XXXXXX")
trap 'rm -rf "$dir"' EXIT
cp "$exe" "$dir/ZELPIX.EXE"
cat > "$dir/dosbox.conf" <<CONF
[sdl]
output=surface
[dosbox]
memsize=16
[cpu]
cycles=$cycles
[mixer]
nosound=false
rate=32000
blocksize=1024
[speaker]
pcspeaker=false
[sblaster]
sbtype=sb16
sbbase=220
irq=7
dma=1
hdma=5
oplmode=none
[autoexec]
mount c "$dir"
c:
ZELPIX.EXE
CONF
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$out" SDL_DISKAUDIODELAY=32 \
  nice -n "${NICE:-0}" dosbox -conf "$dir/dosbox.conf" >/dev/null 2>&1 &
pid=$!
sleep "$seconds"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
