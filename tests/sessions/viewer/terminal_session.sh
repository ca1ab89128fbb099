#!/bin/sh
# The Linux viewer in a real terminal (tmux): the list appears, Down moves
# the highlight, Esc ends with exit code 0 and the terminal is as before;
# started again, Ctrl-C at the menu ends it with 255 and leaves the menu
# screen in the shell with "^C" where the cursor stood.
# usage: terminal_session.sh KOLVAVIEW FIXTURE_FOLDER SCRATCH_FOLDER
set -eu
viewer=$1 fixture=$2 scratch=$3
mkdir -p "$scratch"
# One tmux server for the run; each start is a new session k1, k2, ...
. "$(dirname "$0")/../../support/tmux.sh"
trap tmux_stop EXIT
fail() { echo "FAIL: $*"; t capture-pane -p -t "$k" 2>/dev/null || true; exit 1; }

# Each program's pane lives on after it (until the server goes), so the
# screen it left stays as it was.
runs=0
start() {
  runs=$((runs + 1)) k=k$runs
  rm -f "$scratch/before" "$scratch/after" "$scratch/status"
  t -f "$conf" new-session -d -s "$k" -x 80 -y 25 -e COLORTERM=truecolor \
    "cd '$fixture' && stty -g > '$scratch/before' && '$viewer'; echo \$? > '$scratch/status'; stty -g > '$scratch/after'; exec sleep 600"
}
start

wait_for() {
  want=$1
  wait_until 't capture-pane -p -t "$k" | grep -q "$want"' || fail "no '$1' on the screen"
}
# The list row (17-21) whose name is drawn in the highlight colour 1 (blue):
# at full brightness only once the fade-in is over.
highlight_row() {
  t capture-pane -p -e -N -t "$k" |
    awk 'NR >= 17 && NR <= 21 && /\033\[38;2;0;0;170m[A-Z0-9]/ { print NR; exit }'
}
wait_highlight() {
  want=$1
  wait_until '[ "$(highlight_row)" = "$want" ]' || fail "$2: $(highlight_row)"
}
wait_for "bytes"
[ "$(t display -p -t "$k" '#{alternate_on}')" = 1 ] || fail "not on the alternate screen"
wait_highlight 17 "highlight not on row 17"

t send-keys -t "$k" Down
wait_highlight 18 "Down did not move the highlight"
t send-keys -t "$k" Up
wait_highlight 17 "Up did not move the highlight back"

# The end: exit code $1, the terminal as before.
check_end() {
  wait_until '[ -s "$scratch/after" ]' || fail "the viewer did not end after $2"
  [ "$(cat "$scratch/status")" = "$1" ] || fail "exit code $(cat "$scratch/status") after $2"
  cmp -s "$scratch/before" "$scratch/after" || fail "terminal modes changed"
  # The modes were set back once tmux had read all the program wrote.
  [ "$(t display -p -t "$k" '#{alternate_on}')" = 0 ] || fail "still on the alternate screen"
  [ "$(t display -p -t "$k" '#{cursor_flag}')" = 1 ] || fail "cursor left hidden"
}
t send-keys -t "$k" Escape
check_end 0 Esc

# Ctrl-C at the menu: the console's cursor stands after the highlighted
# row's text, so "^C" ends that row of the menu left in the shell, on the
# row it had on the PC (17): the 25 rows fill the 25-row terminal without
# a scroll, and the cursor stands where DOS leaves it, at the start of the
# row below.
start
wait_for "bytes"
wait_highlight 17 "highlight not on row 17"
top=$(t capture-pane -p -t "$k" | sed -n 1p)
t send-keys -t "$k" C-c
check_end 255 Ctrl-C
# What the program wrote last may reach tmux after the modes are back.
wait_until "t capture-pane -p -t \"\$k\" | sed -n 17p | grep -q 'DUSKPORT\\.ANS .* by Quilnet^C\$'" ||
  fail "no ^C after the highlighted row on line 17 in the shell"
[ "$(t capture-pane -p -t "$k" | sed -n 1p)" = "$top" ] || fail "the menu left in the shell scrolled up"
[ "$(t display -p -t "$k" '#{cursor_x},#{cursor_y}')" = 0,17 ] ||
  fail "cursor at $(t display -p -t "$k" '#{cursor_x},#{cursor_y}') after the menu, not at the start of line 18"
echo "terminal session passed"
