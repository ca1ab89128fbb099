#!/bin/sh
# The Linux viewer's command line in a real terminal (tmux), as a person
# uses it: --help, --version and a wrong option; `kolvaview FOLDER` started
# elsewhere shows FOLDER as C:\ with its long and mixed-case names as 8.3
# aliases that open their files; at F2 long names work in any case, ".."
# stops at C:\ and the Linux tree is drive D:; --list says which file each
# alias is.
# usage: terminal_folder.sh KOLVAVIEW SCRATCH_FOLDER
set -eu
viewer=$1 scratch=$2
folder="$scratch/My Art Folder"
rm -rf "$scratch" && mkdir -p "$folder/Long Sub Folder"
printf 'LONG ONE' > "$folder/Long Piece Name.ans"
printf 'MIXED CASE' > "$folder/MixedCase.Ans"
printf 'not listed' > "$folder/notes.txt"
printf 'INSIDE' > "$folder/Long Sub Folder/inner.ans"
. "$(dirname "$0")/../../support/tmux.sh"
trap tmux_stop EXIT
fail() { echo "FAIL: $*"; t capture-pane -p -t k 2>/dev/null || true; exit 1; }

# Each start: a fresh session k running the command; its exit status is
# left in $scratch/status.
start() {
  rm -f "$scratch/status"
  t kill-session -t k 2>/dev/null || true
  t -f "$conf" new-session -d -s k -x 80 -y "${2:-25}" -e COLORTERM=truecolor \
    "cd / && $1; echo \$? > '$scratch/status'; exec sleep 600"
}
wait_for() {
  want=$1
  wait_until 't capture-pane -p -t k | grep -q -- "$want"' || fail "no '$1' on the screen"
}
wait_row() {
  row=$1 want=$2
  wait_until 't capture-pane -p -t k | sed -n "${row}p" | grep -qF -- "$want"' ||
    fail "row $1 never showed '$2': '$(t capture-pane -p -t k | sed -n "${1}p")'"
}
# Types a folder at F2, once the prompt has blanked the path field.
change_folder() {
  t send-keys -t k F2
  wait_row 23 "PATH:              "
  t send-keys -t k -l "$1"
  t send-keys -t k Enter
}
# Enter shows the selected file, whose text is $1; Esc goes back to the
# list, which shows $2.
show_and_back() {
  t send-keys -t k Enter
  wait_for "$1"
  t send-keys -t k Escape
  wait_for "$2"
}
status_is() {
  wait_until '[ -s "$scratch/status" ]'
  [ "$(cat "$scratch/status" 2>/dev/null)" = "$1" ] || fail "$2: exit status $(cat "$scratch/status" 2>/dev/null), not $1"
}

start "'$viewer' --help" 60
wait_for "Usage: kolvaview \[OPTION\]... \[FOLDER\]"
wait_for "Ctrl-C    break off at once"
wait_for "255  broken off with Ctrl-C"
status_is 0 "--help"
start "'$viewer' --version"
wait_for "^kolvaview [0-9]"
status_is 0 "--version"
start "'$viewer' --colours 8"
wait_for "kolvaview: --colours takes 16, 256 or 24bit, not '8'"
status_is 2 "a wrong --colours"
start "'$viewer' --frobnicate"
wait_for "kolvaview: unknown option '--frobnicate'"
status_is 2 "an unknown option"
start "'$viewer' --list '$folder'"
wait_for "^LONGPI~1.ANS  Long Piece Name.ans$"
wait_for "^LONGSU~1      Long Sub Folder/$"
status_is 0 "--list"

start "'$viewer' '$folder'"
wait_row 23 'PATH: C:\ '
wait_for "MIXEDC~1.ANS"
wait_for "LONGPI~1.ANS"
t capture-pane -p -t k | grep -q -i "notes" && fail "notes.txt is listed"

# Sorted by alias, LONGPI~1.ANS is the first entry.
show_and_back "LONG ONE" "MIXEDC~1.ANS"
t send-keys -t k Down  # read before the Enter that follows
show_and_back "MIXED CASE" "MIXEDC~1.ANS"

# The subfolder by its long name, in another case; ".." twice ends at C:\.
change_folder 'long SUB folder'
wait_row 23 'PATH: C:\LONGSU~1'
wait_row 17 "INNER.ANS"
show_and_back "INSIDE" "INNER.ANS"
for i in 1 2; do
  change_folder '..'
  wait_row 23 'PATH: C:\ '
done
wait_for "LONGPI~1.ANS"
# The Linux tree on D:, long names and '/' too.
change_folder "D:$folder/long sub folder"
wait_row 17 "INNER.ANS"
wait_row 23 'PATH: D:\'
t send-keys -t k Escape
status_is 0 "Esc"
echo "terminal folder passed"
