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

# Every step waits for what the program shows, never for a time: on a busy
# machine the program may take seconds over each.
front() { timeout "$x_wait" xdotool windowactivate --sync "$vesk_window" >/dev/null; }

# Waits until the window is gone or hidden.
gone() {
  for _ in $(seq 600); do
    xwininfo -id "$1" 2>/dev/null | grep -q IsViewable || return 0
    sleep 0.1
  done
  return 1
}

# Opens the File menu with its mnemonic and goes up to About, the item
# above the last one. Keys that reach the program once the menu shows go to
# the menu.
about_by_keyboard() {
  front
  xdotool key alt+f
  open_menu
  xdotool key Up Up
}

# A report saved from the Debug window into the document folder (home);
# prints the saved file's name (written under a temporary name first).
reports() { ls "$HOME" | grep -E '^Vesk Debug [0-9]{8} [0-9]{6}$' || true; }
report() {
  local before debug saved=
  before=$(reports)
  about_by_keyboard || return 1
  xdotool key ctrl+Return
  debug=$(timeout 120 xdotool search --sync --onlyvisible --name '^Debug$' | head -1 || true)
  [[ -n $debug ]] || { echo "the Debug window did not open" >&2; return 1; }
  timeout "$x_wait" xdotool windowactivate --sync "$debug" >/dev/null
  xdotool key Return   # Save, the default button
  for _ in $(seq 1200); do
    saved=$(comm -13 <(echo "$before") <(reports))
    [[ -n $saved ]] && break
    sleep 0.1
  done
  [[ -n $saved ]] || { echo "no report was saved" >&2; return 1; }
  xdotool key Escape   # Close
  gone "$debug" || { echo "the Debug window did not close" >&2; return 1; }
  echo "$saved"
}

traced() { grep -q 'Serial port log' "$HOME/$1"; }

first=$(report)
! traced "$first" || { echo "the trace was on at the start" >&2; exit 1; }

about_by_keyboard
xdotool keydown shift key Return keyup shift
second=$(report)
traced "$second" || { echo "Shift+Enter on About did not switch the trace on" >&2; exit 1; }

# The mouse: a click on File opens the menu; About is the item above the last.
front
xdotool mousemove --window "$vesk_window" 20 10 click 1
open_menu
eval "$(xdotool getwindowgeometry --shell "$menu")"
xdotool mousemove --window "$menu" 30 $((HEIGHT - 36)) keydown shift click 1 keyup shift
third=$(report)
! traced "$third" || { echo "Shift+click on About did not switch the trace off" >&2; exit 1; }
quit_vesk
RUN

run_in_x 1024x768x24 bash "$home/run.sh" "$vesk"
echo "the trace was switched by Shift with the keyboard and with the mouse"
