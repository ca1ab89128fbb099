# The tmux server of one test run, for the scripts that use the programs in
# a real terminal; sourced by them. Its socket lies in a folder of its own,
# so no other run can reach it or reuse its name, and it stays up when a
# start closes the last session. Gives $tmux_dir, $conf (start sessions
# with `t -f "$conf" new-session ...`), t, tmux_stop and wait_until.
tmux_dir=$(mktemp -d "${TMPDIR:-/tmp}/kolvaview-tmux.XXXXXX")
conf="$tmux_dir/tmux.conf"
printf 'set -g remain-on-exit on\nset -g escape-time 0\nset -s exit-empty off\n' > "$conf"
t() { tmux -S "$tmux_dir/socket" "$@"; }
tmux_stop() { t kill-server 2>/dev/null || true; rm -rf "$tmux_dir"; }

# Waits until the shell command holds, for at most 60 s: a loaded machine
# may be slow, and a wait that ends early costs nothing.
wait_until() {
  end=$(($(date +%s) + 60))
  until eval "$1"; do
    [ "$(date +%s)" -gt "$end" ] && return 1
    sleep 0.02
  done
}
