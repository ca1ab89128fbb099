#!/bin/sh
# Runs SMOKE.EXE, SMOKEL.EXE (the same program in a fixed file layout),
# STACKSW.EXE and LAYOUT.EXE in one headless DOSBox session and checks their
# output and exit codes (42 for all).
#   run_smoke.sh DRIVE_DIR WORK_DIR
set -eu
drive=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
programs="SMOKE SMOKEL STACKSW LAYOUT"
for name in $programs; do cp "$drive/$name.EXE" "$work/"; done

cat > "$work/dosbox.conf" <<'CONF'
[sdl]
output=surface
[cpu]
cycles=max
[mixer]
nosound=true
[autoexec]
CONF

# DOSBox's batch files cannot expand the exit code, and "if ... > FILE"
# truncates FILE even when false: one label per outcome writes the code.
n=0
for name in $programs; do
  n=$((n + 1))
  cat <<BAT
$name.EXE > $name.OUT
if errorlevel 43 goto HI$n
if errorlevel 42 goto OK$n
echo below> $name.COD
goto END$n
:HI$n
echo above> $name.COD
goto END$n
:OK$n
echo 42> $name.COD
:END$n
BAT
done | sed '1i @echo off' > "$work/RUN.BAT"

cd "$work"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 30 \
  dosbox -conf dosbox.conf RUN.BAT -exit >dosbox.log 2>&1 || {
  echo "dosbox failed or timed out"; cat dosbox.log; exit 1; }

printf 'service=01\r\ngood=09\r\nbad=00\r\n' > STACKSW.EXP
printf 'note segment ok\r\nafter segment ok\r\nno segment 4\r\nblob in memory\r\nblob in file\r\n' > LAYOUT.EXP
printf 'dos smoke\r\nconstructed=4660\r\nfar=1\r\ncalls=3\r\nnested=4\r\nno_slot=4\r\nlast_slot=5\r\nopen_error=2\r\ncritical_ours=1\r\ncritical=3\r\nticked=1\r\nirqs=1\r\ndelay=1\r\nclock_irqs=1\r\nquotient=2836129159\r\nremainder=868\r\nsigned=998343\r\nsigned_rest=869\r\npsp=1\r\nsecond action\r\nfirst action\r\n' > SMOKE.EXP
cp SMOKE.EXP SMOKEL.EXP
status=0
for name in $programs; do
  if [ ! -f $name.OUT ] || ! cmp -s $name.EXP $name.OUT; then
    echo "$name.EXE: unexpected output:"; cat $name.OUT 2>/dev/null || echo "(none)"
    status=1
  fi
  code=$(tr -d '\r\n ' < $name.COD 2>/dev/null || echo missing)
  if [ "$code" != 42 ]; then
    echo "$name.EXE: exit code $code, expected 42"
    status=1
  fi
done
exit $status
