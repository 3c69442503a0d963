#!/usr/bin/env bash
# The real program under Xvfb with a window manager (openbox), with a damaged
# preference file of 300 MB on another file system (a tmpfs), reached through
# a link as a folder of dotfiles holds it. The start shows the reading
# message and the quit the writing message (the file can be neither linked
# nor copied beside), each closed with Return; the file is never read whole:
# the program's peak memory stays within 50 MB of a start and quit with a
# sound file, the file stays under its link as it was, and no copy is made.
# The file is sparse, so the test writes next to nothing.
# Usage: large_damaged_preferences.sh PATH_TO_VESK PATH_TO_TIME
# Ends with 77 (skipped) when no second file system is at hand.
set -euo pipefail
source "$(dirname "$(realpath "$0")")/x_session.sh"
isolate_run "$1"
export TIME_PROGRAM=$2
mkdir -p "$XDG_CONFIG_HOME"
elsewhere=$(mktemp -d /dev/shm/vesk-XXXXXX 2>/dev/null) || { echo "skipped: /dev/shm cannot be written"; exit 77; }
trap 'rm -rf "$home" "$elsewhere"' EXIT
if [[ $(stat -c %d "$elsewhere") == $(stat -c %d "$XDG_CONFIG_HOME") ]]; then
  echo "skipped: /dev/shm is on the file system of $XDG_CONFIG_HOME"
  exit 77
fi
prefs=$XDG_CONFIG_HOME/com.quarlit.Vesk.plist
large=$elsewhere/vesk.plist
cat >"$large" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
<key>Units</key>
<string>Statute</string>
PLIST
cp "$large" "$home/head"
truncate -s 300M "$large"

cat >"$home/run.sh" <<'RUN'
set -euo pipefail
source "$X_SESSION"
start_window_manager
# The program under time(1), which writes its peak resident size in kB.
start() {
  QT_QPA_PLATFORM=xcb "$TIME_PROGRAM" -f %M -o "$HOME/$1.rss" "$vesk" >"$HOME/$1.log" 2>&1 &
  vesk_pid=$!
}
fail() { echo "$1" >&2; kill $(pgrep -P "$vesk_pid") 2>/dev/null; exit 1; }
main_window() {
  vesk_window=
  wait_until eval 'vesk_window=$(shown NORMAL)' || fail "the program showed no window"
  timeout $x_wait xdotool windowactivate --sync "$vesk_window"
}

# An ordinary start and quit: the first writes a sound file, the second reads it.
for run in first ordinary; do
  start $run
  main_window
  quit_vesk
done

ln -sf "$LARGE" "$PREFS"
start damaged
close_message reading || fail "at the start"
main_window
timeout $x_wait xdotool windowfocus --sync "$vesk_window" key --clearmodifiers ctrl+q
# The writing message, or the end when there is none.
wait_until eval 'shown DIALOG >/dev/null || ! kill -0 "$vesk_pid" 2>/dev/null' || fail "the program did not quit"
if shown DIALOG >/dev/null; then
  close_message writing || fail "at the quit"
  : >"$HOME/writing-message"
fi
wait_until eval '! kill -0 "$vesk_pid" 2>/dev/null' || fail "the program did not quit"
wait "$vesk_pid"
RUN

export LARGE=$large PREFS=$prefs vesk
run_in_x 1024x768x24 bash "$home/run.sh"
ordinary=$(tail -1 "$home/ordinary.rss")
damaged=$(tail -1 "$home/damaged.rss")
echo "peak memory: $ordinary kB with a sound file, $damaged kB with the damaged one"
((damaged - ordinary <= 50 * 1024)) || { echo "the damaged file took $((damaged - ordinary)) kB more"; exit 1; }
[[ -f $home/writing-message ]] || { echo "no writing message at the quit"; exit 1; }
[[ -L $prefs && $(readlink "$prefs") == "$large" ]] || { echo "the link was replaced"; exit 1; }
[[ $(stat -c %s "$large") == $((300 * 1024 * 1024)) ]] && cmp -s -n "$(stat -c %s "$home/head")" "$large" "$home/head" ||
  { echo "the damaged file was changed"; exit 1; }
[[ $(ls -A "$XDG_CONFIG_HOME") == com.quarlit.Vesk.plist ]] ||
  { echo "the preference folder holds more than the link:"; ls -lA "$XDG_CONFIG_HOME"; exit 1; }
echo "the damaged file was neither read whole nor copied, and stays as it was"
