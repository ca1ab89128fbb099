#!/bin/sh
# A person's view of the console program in a real terminal (tmux): keys
# typed, the screen read back with its colours, and the terminal as it was
# before after every way out: normal end, Ctrl-C, run-time error, the
# termination and crash signals, suspend (by signal and by Ctrl-Z) and
# resume; a terminal one row short of the screen, which says so on its
# last line; resizes up and down; 50 rows in a 24-row terminal.
#   tmux_test.sh <console program>
set -u
demo=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/console-tmux.XXXXXX")
failures=0

. "$(dirname "$0")/../../support/tmux.sh"
# Each run: the program under sh (dash, which leaves the tty modes alone),
# with the modes recorded before and after, the program's pid and exit code.
cat > "$work/run.sh" <<'EOF_RUN'
dir=$1
shift
stty -g > "$dir/before"
sh -c 'echo $$ > "$1/pid"; shift; exec "$@"' sh "$dir" "$@"
echo $? > "$dir/code"
stty -g > "$dir/after"
: > "$dir/done"
exec sleep 600
EOF_RUN

# Suspend and resume as under an interactive shell: job control on, so the
# program has a process group of its own that SIGTSTP can stop, and the
# shell takes the terminal back while it is stopped.
cat > "$work/run_suspend.sh" <<'EOF_RUN'
dir=$1
set -m
stty -g > "$dir/before"
sh -c 'echo $$ > "$1/pid"; exec "$2"' sh "$dir" "$2"
status=$?
stty -g > "$dir/during"
# Written whole and last: when the test sees it, the modes are recorded.
echo $status > "$dir/stopped.new"
mv "$dir/stopped.new" "$dir/stopped"
while [ ! -e "$dir/resume" ]; do sleep 0.02; done
fg > /dev/null
echo $? > "$dir/code"
stty -g > "$dir/after"
: > "$dir/done"
exec sleep 600
EOF_RUN

cleanup() {
  tmux_stop
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

fail() {
  echo "FAIL [$run]: $*"
  failures=$((failures + 1))
}
pass() { echo "ok   [$run]: $*"; }

screen() { t capture-pane -p -N -t "$run"; }
colour_screen() { t capture-pane -p -e -N -t "$run"; }

# Rows are joined: a text may wrap from one row to the next.
wait_text() { want=$1; wait_until 'screen | tr -d "\n" | grep -qF -- "$want"'; }
wait_file() { want=$1; wait_until '[ -e "$want" ]'; }
wait_state() { want=$1; wait_until '[ "$(t display -p -t "$run" "#{alternate_on} #{cursor_flag}")" = "$want" ]'; }
# Until two captures a moment apart are equal: the frames have stopped.
settle() {
  last=
  wait_until 'now=$(colour_screen); [ "$now" = "$last" ] || { last=$now; sleep 0.05; false; }'
}

start() {
  run=$1
  dir=$work/$run
  mkdir -p "$dir"
  t -f "$conf" new-session -d -s "$run" -x 80 -y "${2:-25}" -e "${4:-COLORTERM=truecolor}" \
    "sh $work/${3:-run.sh} $dir $demo ${5:-}"
  wait_text "Console demo" || fail "the program did not draw its screen"
}

# After the program ended: its exit code, the tty modes as before, the main
# screen back and the cursor shown.
check_end() {
  want_code=$1
  if ! wait_file "$dir/done"; then
    fail "the program did not end"
    return
  fi
  code=$(cat "$dir/code")
  [ "$code" = "$want_code" ] && pass "exit code $code" || fail "exit code $code, expected $want_code"
  cmp -s "$dir/before" "$dir/after" && pass "tty modes restored" || fail "tty modes changed: $(cat "$dir/before") -> $(cat "$dir/after")"
  wait_state "0 1" && pass "main screen, cursor shown" ||
    fail "alternate_on cursor_flag = $(t display -p -t "$run" '#{alternate_on} #{cursor_flag}')"
}

expect_line() {  # expect_line <line number> <text it contains> <what>
  line=$1 want=$2
  if wait_until 'screen | sed -n "${line}p" | grep -qF -- "$want"'; then pass "$3"; else
    fail "$3: line $1 is '$(screen | sed -n "${1}p")'"
  fi
}

# ------------------------------------------------------------ keys, normal end
start keys
# The first line in the colours given, as the frames leave it.
expect_colours() {  # expect_colours <SGR and text> <what>
  want=$(printf "$1")
  wait_until 'colour_screen | sed -n 1p | grep -qF -- "$want"' && pass "$2" ||
    fail "$2: $(colour_screen | sed -n 1p | od -c | head -3)"
}
expect_colours '\033[38;2;255;255;85m\033[48;2;0;0;170mConsole demo' "title yellow on blue in 24-bit colour"
expect_line 2 "☺☻♥░▒▓█▄▀" "code page 437 glyphs"
t send-keys -t "$run" F1 F2 F3 F4 F5 Up Down Left Right Home End Escape Enter BSpace Escape Up
keys="[00 3B][00 3C][00 3D][00 3E][00 3F][00 48][00 50][00 4B][00 4D][00 47][00 4F][1B][0D][08][1B][00 48]"
wait_text "$keys" && pass "function, cursor and editing keys" || fail "keys: $(screen | sed -n 4p)"
t send-keys -t "$run" M-x
wait_text "[00 48][00 2D]" && pass "Alt+x" || fail "Alt+x: $(screen | sed -n 4,5p)"
t send-keys -t "$run" -l "é░"
wait_text "[00 2D][82][B0]" && pass "UTF-8 text back to code page 437" || fail "UTF-8: $(screen | sed -n 4,5p)"
t send-keys -t "$run" l
wait_text "line? " || fail "no line prompt"
t send-keys -t "$run" -l "hello"
t send-keys -t "$run" BSpace p Enter
wait_text "=hellp" && pass "line editing" || fail "line: $(screen | sed -n 4,8p)"
# A paste: more keys at once than the BIOS ring holds.
long="0123456789abcdefghij0123456789ABCDEFGHIJ0123456789klmnopqrst"
t send-keys -t "$run" l
t send-keys -t "$run" -l "$long"
t send-keys -t "$run" Enter
wait_text "=$long" && pass "60 pasted characters, none lost" || fail "paste: $(screen | sed -n 6,10p)"
cyan=$(printf '\033[38;2;85;255;255m')
wait_until 'colour_screen | grep -qF "$cyan"' && pass "light cyan through the DAC" || fail "no light cyan"
t send-keys -t "$run" q
check_end 0

# ------------------------------------------------------------ more keys, break in a line
start keys2
t send-keys -t "$run" IC DC PPage NPage C-Up C-Left M-X F10 Tab
wait_text "[00 52][00 53][00 49][00 51][00 8D][00 73][00 2D][00 44][09]" &&
  pass "Insert, Delete, page keys, Ctrl+arrows, Alt+Shift+letter, F10, Tab" ||
  fail "keys: $(screen | sed -n 4,5p)"
t send-keys -t "$run" l
wait_text "line? " || fail "no line prompt"
t send-keys -t "$run" -l "abc"
t send-keys -t "$run" C-c
check_end 255

# ------------------------------------------------------------ colour depths
start colours16 25 run.sh COLORTERM=truecolor "--colours 16"
expect_colours '\033[93m\033[44mConsole demo' "--colours 16 over COLORTERM=truecolor: yellow on blue as ANSI colours"
t send-keys -t "$run" q
check_end 0
start colours256 25 run.sh TERM=xterm-256color
expect_colours '\033[38;5;227m\033[48;5;19mConsole demo' "TERM=xterm-256color: yellow on blue from the 256-colour cube"
t send-keys -t "$run" q
check_end 0

# ------------------------------------------------------------ Ctrl-C
start break
t send-keys -t "$run" C-c
check_end 255

# ------------------------------------------------------------ run-time error
start error
t send-keys -t "$run" r
check_end 42
wait_text "Runtime error 042 at 1234:5678." && pass "the report on the real standard output" ||
  fail "no report: $(screen | head -5)"

# ------------------------------------------------------------ signals
# Termination and crash signals: the terminal restored, then death by the
# signal (exit status 128 + its number).
for signal in TERM:143 INT:130 HUP:129 QUIT:131 SEGV:139 USR1:138; do
  start "sig${signal%%:*}"
  kill -"${signal%%:*}" "$(cat "$dir/pid")"
  check_end "${signal##*:}"
done

# ------------------------------------------------------------ suspend, resume
# Stopped by the signal, then by the suspend key (Ctrl-Z); Ctrl-\ is a key.
for how in signal key; do
  start "suspend_$how" 25 run_suspend.sh
  if [ $how = signal ]; then
    kill -TSTP "$(cat "$dir/pid")"
  else
    t send-keys -t "$run" 'C-\'
    wait_text "[1C]" && pass "Ctrl-\\ is a key, not quit" || fail "Ctrl-\\: $(screen | sed -n 4p)"
    t send-keys -t "$run" C-z
  fi
  if wait_file "$dir/stopped"; then
    [ "$(cat "$dir/stopped")" = 148 ] && pass "stopped by SIGTSTP" || fail "status when stopped: $(cat "$dir/stopped")"
    cmp -s "$dir/before" "$dir/during" && pass "stopped: tty modes restored" ||
      fail "stopped: tty modes changed: $(cat "$dir/before") -> $(cat "$dir/during")"
    wait_state "0 1" && pass "stopped: main screen, cursor shown" ||
      fail "stopped: alternate_on cursor_flag = $(t display -p -t "$run" '#{alternate_on} #{cursor_flag}')"
  else
    fail "SIGTSTP did not stop the program"
  fi
  : > "$dir/resume"
  wait_text "Console demo" && pass "resumed: screen repainted" || fail "resumed: not repainted"
  t send-keys -t "$run" F3
  wait_text "[00 3D]" && pass "resumed: keys read" || fail "resumed: keys lost"
  t send-keys -t "$run" q
  check_end 0
done

# ------------------------------------------------------------ 80x24: viewport, resize
start small 24
t send-keys -t "$run" e
wait_text "bottom" || fail "nothing at the bottom row"
expect_line 23 "bottom" "80x24 shows screen row 25 above the notice"
expect_line 24 "Terminal too small (80x24): enlarge it to 80x25 to see the whole screen" \
  "the last line says the terminal is too small and how to see it all"
expect_line 2 ">" "the viewport moved down two rows"
settle
screen | grep -qF "Console demo" && fail "row 1 still shown in an 80x24 terminal" || pass "row 1 scrolled out of view"
t resize-window -t "$run" -x 80 -y 30
wait_text "Console demo" && pass "resize to 80x30: whole screen shown" || fail "no repaint after resize"
expect_line 25 "bottom" "after resize the last screen row is line 25"
settle
screen | grep -qF "too small" && fail "80x30: the notice stayed" || pass "80x30: no notice"
t resize-window -t "$run" -x 60 -y 20
wait_text "Terminal too small (60x20)" || fail "60x20: no notice"
expect_line 19 "bottom" "resize to 60x20: the viewport follows the cursor to screen row 25"
expect_line 20 "Terminal too small (60x20): enlarge it to 80x25 to" "60x20: the notice, cut to the width"
settle
screen | grep -qF ">" && fail "60x20: rows above the viewport shown: $(screen | head -5)" ||
  pass "60x20: rows 1-5 out of view"
t send-keys -t "$run" q
check_end 0

# ------------------------------------------------------------ 50 rows in 80x24
start tall 24
t send-keys -t "$run" m
wait_text "0103 32" && pass "50 rows: mode value 0103h, 32h rows" || fail "mode: $(screen | head -3)"
t send-keys -t "$run" g
wait_text "*2932" && pass "the viewport follows the cursor to row 50" || fail "row 50: $(screen | tail -3)"
expect_line 23 "*2932" "screen row 50 above the notice"
expect_line 24 "enlarge it to 80x50" "the notice names the 50-row screen"
t send-keys -t "$run" q
check_end 0

if [ $failures -ne 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "all passed"
