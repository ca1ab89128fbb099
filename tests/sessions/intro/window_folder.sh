#!/bin/sh
# The window program's folder, as a person starts it from elsewhere:
# `zelpix FOLDER` reads ZELPIX.EXE in FOLDER (drive C:), a folder without
# it is refused with a message and exit status 2, and so is the working
# folder when none is given and it lacks the file. In a terminal of 80
# columns, Ctrl-C typed there (which the terminal echoes as "^C") ends the
# intro, and the end screen's ten rows are left below its messages whole.
# Started with standard output closed in a real X window (a private Xvfb),
# it plays, and a SIGTERM ends it as a close does; when the display goes
# away while it plays, it ends too.
#   window_folder.sh ZELPIX RELEASE_FOLDER
set -u
zelpix=$1 release=$2
fail() { echo "FAIL: $*"; exit 1; }
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# Played from the folder: once the music reaches the sound device (SDL's
# disk driver writes it to a file), the program is stopped.
work=$(mktemp -d "${TMPDIR:-/tmp}/window-folder.XXXXXX")
. "$(dirname "$0")/../../support/tmux.sh"
xvfb= windowed= player=
# The player's subshell writes the status once its program is gone: it is
# waited for before the folder goes.
trap 'kill "$pid" $xvfb 2>/dev/null; [ -z "$windowed" ] || kill -KILL $windowed 2>/dev/null
      [ -z "$player" ] || wait $player; rm -rf "$work"; tmux_stop' EXIT
(cd / && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio" exec "$zelpix" "$release" > "$work/out" 2>&1) &
pid=$!
end=$(($(date +%s) + 60))
until [ -n "$(LC_ALL=C tr -d '\200' 2>/dev/null < "$work/audio" | head -c 1)" ]; do
  kill -0 $pid 2>/dev/null || break
  [ "$(date +%s)" -gt "$end" ] && break
  sleep 0.05
done
kill $pid 2>/dev/null
wait $pid
out=$(cat "$work/out")
echo "$out" | grep -q "Sound Blaster found at Address 220h, IRQ 7." || fail "no card message: $out"
echo "$out" | grep -q "corrupted" && fail "ZELPIX.EXE not found in the folder: $out"
[ -n "$(LC_ALL=C tr -d '\200' < "$work/audio" | head -c 1)" ] || fail "no music played: $out"
out=$(cd / && "$zelpix" 2>&1)
status=$?
[ $status = 2 ] || fail "no ZELPIX.EXE in the working folder: exit status $status"
echo "$out" | grep -qF "zelpix: no ZELPIX.EXE in 'the working folder'" || fail "message: $out"
out=$("$zelpix" /proc/self 2>&1)
[ $? = 2 ] || fail "a folder without ZELPIX.EXE: $out"
t -f "$conf" new-session -d -s w -x 80 -y 30 \
  "cd '$release' && '$zelpix'; echo EXIT=\$?; exec sleep 600"
wait_until 't capture-pane -p -t w | grep -q "Sound Blaster found"' || fail "no start in the terminal"
t send-keys -t w C-c
wait_until 't capture-pane -p -t w | grep -q "^EXIT="' || fail "Ctrl-C did not end it"
screen=$(t capture-pane -p -S - -t w)
echo "$screen" | grep -q "^EXIT=0$" || fail "exit status after Ctrl-C: $screen"
# The greetings are the end screen's row 7: eight lines below the message.
card=$(echo "$screen" | grep -n "Sound Blaster found" | cut -d: -f1)
greets=$(echo "$screen" | grep -n "greets to" | cut -d: -f1)
[ -n "$card" ] && [ -n "$greets" ] && [ $((greets - card)) = 8 ] ||
  fail "the end screen's rows are not whole: $screen"
echo "$screen" | grep -qF "^C" && fail "the echoed ^C shifts the end screen: $screen"

# Plays in the X window with standard output "closed" or to the file named;
# its pid in $windowed, its exit status in $work/status when it ends.
play_in_x() {
  rm -f "$work/audio" "$work/pid" "$work/status"
  (if [ "$1" = closed ]; then exec >&-; else exec > "$1"; fi
   DISPLAY=:$(cat "$work/display") SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio" \
     env -u SDL_VIDEODRIVER "$zelpix" "$release" 2> "$work/err" &
   echo $! > "$work/pid"
   wait $!
   echo $? > "$work/status") &
  player=$!
  wait_until '[ -s "$work/pid" ]'
  windowed=$(cat "$work/pid")
  wait_until '[ -n "$(LC_ALL=C tr -d "\200" 2> /dev/null < "$work/audio" | head -c 1)" ]' ||
    fail "no music in the X window (standard output $1): $(cat "$work/err")"
}
if command -v Xvfb > /dev/null; then
  Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3> "$work/display" 2> /dev/null &
  xvfb=$!
  wait_until '[ -s "$work/display" ]' || fail "Xvfb did not start"
  # The display's connection must not take the closed output's number: the
  # messages would go into it and the window would hang.
  play_in_x closed
  kill -TERM $windowed
  wait_until '[ -s "$work/status" ]' || fail "SIGTERM did not end it"
  [ "$(cat "$work/status")" = 0 ] || fail "exit status after SIGTERM: $(cat "$work/status") $(cat "$work/err")"
  # The display's server ends: no key can come, so the end screen is not waited on.
  play_in_x /dev/null
  kill $xvfb
  wait_until '[ -s "$work/status" ]' || fail "the display went away and it still waits"
  [ "$(cat "$work/status")" = 1 ] || fail "exit status without the display: $(cat "$work/status") $(cat "$work/err")"
else
  echo "no Xvfb: the X window was not tried"
fi
echo "window folder passed"
