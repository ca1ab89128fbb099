#!/bin/sh
# The Linux viewer in a real terminal (tmux): the list appears, Down moves
# the highlight, Esc ends with exit code 0 and the terminal is as before;
# started again, Ctrl-C at the menu ends it with 255 and leaves the menu
# screen in the shell with "^C" where the cursor stood.
# usage: terminal_session.sh KOLVAVIEW FIXTURE_FOLDER SCRATCH_FOLDER
set -eu
viewer=$1 fixture=$2 scratch=$3
mkdir -p "$scratch"
socket="kolvaview-test-$$"
conf="$scratch/tmux.conf"
printf 'set -g remain-on-exit on\nset -g escape-time 0\n' > "$conf"
t() { tmux -L "$socket" "$@"; }
cleanup() { t kill-server 2>/dev/null || true; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; t capture-pane -p -t k 2>/dev/null || true; exit 1; }

start() {
  rm -f "$scratch/before" "$scratch/after" "$scratch/status"
  t -f "$conf" new-session -d -s k -x 80 -y 25 -e COLORTERM=truecolor \
    "cd '$fixture' && stty -g > '$scratch/before' && '$viewer'; echo \$? > '$scratch/status'; stty -g > '$scratch/after'; sleep 5"
}
start

# Wait for the list, then for a stable screen.
wait_for() {
  i=0
  while [ $i -lt 100 ]; do
    if t capture-pane -p -t k | grep -q "$1"; then return 0; fi
    sleep 0.05; i=$((i + 1))
  done
  fail "no '$1' on the screen"
}
# The list row (17-21) whose name is drawn in the highlight colour 1 (blue).
highlight_row() {
  t capture-pane -p -e -N -t k |
    awk 'NR >= 17 && NR <= 21 && /\033\[38;2;0;0;170m[A-Z0-9]/ { print NR; exit }'
}
wait_for "bytes"
sleep 0.3
[ "$(t display -p -t k '#{alternate_on}')" = 1 ] || fail "not on the alternate screen"
[ "$(highlight_row)" = 17 ] || fail "highlight not on row 17: $(highlight_row)"

t send-keys -t k Down
sleep 0.3
[ "$(highlight_row)" = 18 ] || fail "Down did not move the highlight: $(highlight_row)"
t send-keys -t k Up
sleep 0.3
[ "$(highlight_row)" = 17 ] || fail "Up did not move the highlight back: $(highlight_row)"

# The end: exit code $1, the terminal as before.
check_end() {
  i=0
  while [ ! -s "$scratch/after" ] && [ $i -lt 100 ]; do sleep 0.05; i=$((i + 1)); done
  [ -s "$scratch/after" ] || fail "the viewer did not end after $2"
  sleep 0.3  # tmux has read all the program wrote
  [ "$(cat "$scratch/status")" = "$1" ] || fail "exit code $(cat "$scratch/status") after $2"
  cmp -s "$scratch/before" "$scratch/after" || fail "terminal modes changed"
  [ "$(t display -p -t k '#{alternate_on}')" = 0 ] || fail "still on the alternate screen"
  [ "$(t display -p -t k '#{cursor_flag}')" = 1 ] || fail "cursor left hidden"
}
t send-keys -t k Escape
check_end 0 Esc

# Ctrl-C at the menu: the console's cursor stands after the highlighted
# row's text, so "^C" ends that row of the menu left in the shell.
t kill-server
start
wait_for "bytes"
sleep 0.3
t send-keys -t k C-c
check_end 255 Ctrl-C
t capture-pane -p -t k | grep -q 'DUSKPORT\.ANS .* by Quilnet^C$' ||
  fail "no ^C after the highlighted row in the shell"
echo "terminal session passed"
