#!/usr/bin/env bash
# The real program under Xvfb with a window manager (openbox): File > About
# with Shift held switches the serial trace, whether the item is chosen with
# the keyboard (Shift+Enter) or with the mouse (Shift+click). A diagnostics
# report (About with Ctrl held, saved with the Debug window's Save button)
# lists the serial port log only while the trace is on.
# Usage: trace_key.sh PATH_TO_VESK
set -euo pipefail
source "$(dirname "$(realpath "$0")")/x_session.sh"
isolate_run "$1"

cat >"$home/run.sh" <<'RUN'
set -euo pipefail
source "$X_SESSION"
start_managed_vesk "$@"
sleep 0.5

# Opens the File menu with its mnemonic and goes up to About, the item
# above the last one.
about_by_keyboard() {
  xdotool key alt+f
  open_menu
  sleep 0.5   # the menu takes the keyboard a moment after it shows
  xdotool key Up Up
  sleep 0.2
}

# A report saved from the Debug window into the document folder (home);
# prints the saved file's name (written under a temporary name first).
reports() { ls "$HOME" | grep -E '^Vesk Debug [0-9]{8} [0-9]{6}$' || true; }
report() {
  local before debug saved=
  before=$(reports)
  # On a loaded machine a key can reach the window before the menu has
  # taken the keyboard: the report is asked for again then.
  for _ in 1 2 3; do
    about_by_keyboard
    xdotool key ctrl+Return
    debug=$(timeout 5 xdotool search --sync --onlyvisible --name '^Debug$' | head -1 || true)
    [[ -n $debug ]] && break
    xdotool key Escape Escape
  done
  [[ -n $debug ]] || { echo "the Debug window did not open" >&2; return 1; }
  sleep 0.5
  xdotool mousemove --window "$debug" 585 458 click 1   # Save
  for _ in $(seq 50); do
    saved=$(comm -13 <(echo "$before") <(reports))
    [[ -n $saved ]] && break
    sleep 0.1
  done
  xdotool mousemove --window "$debug" 505 458 click 1   # Close
  for _ in $(seq 50); do
    xdotool search --onlyvisible --name '^Debug$' >/dev/null || break
    sleep 0.1
  done
  [[ -n $saved ]] || { echo "no report was saved" >&2; return 1; }
  echo "$saved"
}

traced() { grep -q 'Serial port log' "$HOME/$1"; }

first=$(report)
! traced "$first" || { echo "the trace was on at the start" >&2; exit 1; }

about_by_keyboard
xdotool keydown shift key Return keyup shift
sleep 0.5
second=$(report)
traced "$second" || { echo "Shift+Enter on About did not switch the trace on" >&2; exit 1; }

# The mouse: a click on File opens the menu; About is the item above the last.
xdotool mousemove --window "$vesk_window" 20 10 click 1
open_menu
eval "$(xdotool getwindowgeometry --shell "$menu")"
xdotool mousemove --window "$menu" 30 $((HEIGHT - 36))
sleep 0.3
xdotool keydown shift click 1 keyup shift
sleep 0.5
third=$(report)
! traced "$third" || { echo "Shift+click on About did not switch the trace off" >&2; exit 1; }
quit_vesk
RUN

xvfb-run -a -s "-screen 0 1024x768x24" bash "$home/run.sh" "$vesk"
echo "the trace was switched by Shift with the keyboard and with the mouse"
