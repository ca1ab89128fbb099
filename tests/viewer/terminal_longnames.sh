#!/bin/sh
# The Linux viewer in a real terminal (tmux), started in a folder with a long
# name that holds long and mixed-case names: the path and the list show
# 8.3 aliases, and Enter opens each file through its alias.
# usage: terminal_longnames.sh KOLVAVIEW SCRATCH_FOLDER
set -eu
viewer=$1 scratch=$2
folder="$scratch/My Art Folder"
rm -rf "$scratch" && mkdir -p "$folder"
printf 'LONG ONE' > "$folder/Long Piece Name.ans"
printf 'MIXED CASE' > "$folder/MixedCase.Ans"
printf 'not listed' > "$folder/notes.txt"
socket="kolvaview-longnames-$$"
conf="$scratch/tmux.conf"
printf 'set -g remain-on-exit on\nset -g escape-time 0\n' > "$conf"
t() { tmux -L "$socket" "$@"; }
cleanup() { t kill-server 2>/dev/null || true; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; t capture-pane -p -t k 2>/dev/null || true; exit 1; }

t -f "$conf" new-session -d -s k -x 80 -y 25 \
  "cd '$folder' && '$viewer'; echo \$? > '$scratch/status'; sleep 5"

wait_for() {
  i=0
  while [ $i -lt 100 ]; do
    if t capture-pane -p -t k | grep -q -- "$1"; then return 0; fi
    sleep 0.05; i=$((i + 1))
  done
  fail "no '$1' on the screen"
}
wait_for "MIXEDC~1.ANS"
wait_for "LONGPI~1.ANS"
wait_for 'MYARTF~1'
t capture-pane -p -t k | grep -q -i "notes" && fail "notes.txt is listed"

# Sorted by alias, LONGPI~1.ANS is the first entry.
t send-keys -t k Enter
wait_for "LONG ONE"
t send-keys -t k Escape
wait_for "MIXEDC~1.ANS"
t send-keys -t k Down
sleep 0.3
t send-keys -t k Enter
wait_for "MIXED CASE"
t send-keys -t k Escape
wait_for "MIXEDC~1.ANS"
t send-keys -t k Escape
i=0
while [ ! -s "$scratch/status" ] && [ $i -lt 100 ]; do sleep 0.05; i=$((i + 1)); done
[ "$(cat "$scratch/status" 2>/dev/null)" = 0 ] || fail "exit code $(cat "$scratch/status" 2>/dev/null)"
echo "terminal long names passed"
