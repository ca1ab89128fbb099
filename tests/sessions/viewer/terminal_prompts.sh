#!/bin/sh
# The Linux viewer in a real terminal (tmux), as a person uses the status
# line: the menu after its fade-in with the fields in yellow on light grey,
# F4 and F5, the help page and the fields after it, the path prompt (a good
# folder, a bad one and the message taken away by a function key), the mask
# prompt with its visible cursor, then Esc to the closing screen, left in
# the terminal, with the terminal as it was before.
# usage: terminal_prompts.sh KOLVAVIEW FIXTURE_FOLDER SCRATCH_FOLDER
set -eu
viewer=$1 fixture=$2 scratch=$3
mkdir -p "$scratch"
. "$(dirname "$0")/../../support/tmux.sh"
# The viewer shows its folder on row 23 in full: a short one keeps the
# labels after the path field in view.
folder=$(mktemp -d /tmp/kvXXXXXX)
cp -R "$fixture"/. "$folder"
cleanup() { tmux_stop; rm -rf "$folder"; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; t capture-pane -p -t k 2>/dev/null || true; exit 1; }

rm -f "$scratch/before" "$scratch/after" "$scratch/status"
t -f "$conf" new-session -d -s k -x 80 -y 25 -e COLORTERM=truecolor \
  "cd '$folder' && stty -g > '$scratch/before' && '$viewer'; echo \$? > '$scratch/status'; stty -g > '$scratch/after'; exec sleep 600"

row() { t capture-pane -p -t k | sed -n "${1}p"; }
# Waits until row $1 shows the text $2.
wait_row() {
  at=$1 want=$2
  wait_until 'row "$at" | grep -qF -- "$want"' || fail "row $1 never showed '$2': '$(row "$1")'"
}
cursor() { t display -p -t k '#{cursor_flag} #{cursor_x} #{cursor_y}'; }
# The cursor as given (the flag alone, or flag, column and row, 0-based):
# the frame that changes it may follow the text by a frame.
wait_cursor() {
  want=$1
  case "$want" in
    ?) wait_until '[ "$(cursor | cut -d" " -f1)" = "$want" ]' ;;
    *) wait_until '[ "$(cursor)" = "$want" ]' ;;
  esac || fail "$2: $(cursor)"
}

wait_row 17 "KOLVA.ANS"
wait_row 23 "RESOLUTION: 80x25"
# Yellow at full brightness once the fade-in is over.
yellow_on_grey="$(printf '\033[38;2;255;255;85m')"
wait_until 't capture-pane -p -e -t k | sed -n 23p | grep -qF "${yellow_on_grey}Fast"' ||
  fail "the speed field is not yellow at full brightness: $(t capture-pane -p -e -t k | sed -n 23p | od -c | head -5)"
t capture-pane -p -e -t k | sed -n 23p | grep -qF "$(printf '\033[48;2;170;170;170m')" ||
  fail "row 23 has no light grey background"

t send-keys -t k F4
wait_row 23 "SPEED: Medium"
t send-keys -t k F5
wait_row 23 "RESOLUTION: 80x50"
t send-keys -t k F1
wait_row 16 "F1 Button: Brings up this screen"
t send-keys -t k Escape
wait_row 23 "SPEED: Medium"
wait_row 23 "RESOLUTION: 80x50"

t send-keys -t k F2
wait_row 23 "PATH:              "  # the field blanked for the typing
wait_cursor 0 "the cursor shows at the path prompt"
t send-keys -t k -l 'LONGDIR1'
t send-keys -t k Enter
wait_row 17 "MID.ANS"
wait_row 23 '\LONGDIR1'
t send-keys -t k F2
t send-keys -t k -l 'NOPE'
t send-keys -t k Enter
wait_row 23 "PATH: Cannot find directory"
t send-keys -t k F4  # takes the message away, then steps the speed
wait_row 23 "SPEED: Slow"
row 23 | grep -qF "Cannot find" && fail "the message stayed: $(row 23)"

t send-keys -t k F3
wait_cursor "1 38 22" "the mask prompt's cursor is not shown at column 39, row 23"
t send-keys -t k -l 'M*.*'
t send-keys -t k Enter
wait_row 23 "M*.*    SPEED: Slow"  # the long path has run over the label
wait_row 17 "MID.ANS"
wait_cursor 0 "the cursor stayed on after the mask prompt"

t send-keys -t k Escape
wait_until '[ -s "$scratch/after" ]' || fail "the viewer did not end after Esc"
[ "$(cat "$scratch/status")" = 0 ] || fail "exit code $(cat "$scratch/status")"
cmp -s "$scratch/before" "$scratch/after" || fail "terminal modes changed"
[ "$(t display -p -t k '#{alternate_on}')" = 0 ] || fail "still on the alternate screen"
[ "$(t display -p -t k '#{cursor_flag}')" = 1 ] || fail "cursor left hidden"
# What the program wrote last may reach tmux after the modes are back.
wait_until 't capture-pane -p -t k | grep -qF "Greetings fly out to:"' || fail "the closing screen is not left in the terminal"
echo "terminal prompts passed"
