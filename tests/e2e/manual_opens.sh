#!/usr/bin/env bash
# The real program under Xvfb with a window manager (openbox): Help > User
# Manual, chosen with the keyboard, hands the manual beside the executable to
# the desktop's opener (xdg-open, here a stand-in that notes what it was given
# and ends as its status file says). When the opener fails, as it does on a
# desktop without a PDF viewer, a message comes up.
# Usage: manual_opens.sh PATH_TO_VESK
set -euo pipefail
source "$(dirname "$(realpath "$0")")/x_session.sh"
isolate_run "$1"
mkdir -p "$home/bin"
cat >"$home/bin/xdg-open" <<'OPEN'
#!/bin/sh
status=$(cat "$HOME/status")
printf '%s\n' "$@" >>"$HOME/opened"
exit "$status"
OPEN
echo 0 >"$home/status"
chmod +x "$home/bin/xdg-open"

cat >"$home/run.sh" <<'RUN'
set -euo pipefail
source "$X_SESSION"
start_managed_vesk "$@"
# File, then three menus to the right: Help, whose first item is the manual.
choose_manual() {
  timeout $x_wait xdotool windowfocus --sync "$vesk_window" key alt+f
  open_menu
  xdotool key Right Right Right Return
}
choose_manual
wait_until test -s "$HOME/opened" || true
# Once more, with no viewer: the message, closed with Return.
echo 3 >"$HOME/status"
choose_manual
dialog() {
  for w in $(xdotool search --onlyvisible --class vesk); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DIALOG && echo "$w" && return 0
  done
  return 1
}
message=
wait_until eval 'message=$(dialog)' || true
[[ -n $message ]] || { echo "no message when the opener failed" >&2; exit 1; }
timeout $x_wait xdotool windowactivate --sync "$message" key Return
wait_until eval '! dialog >/dev/null' || { echo "the message did not close" >&2; exit 1; }
quit_vesk
RUN

PATH=$home/bin:$PATH run_in_x 1024x768x24 bash "$home/run.sh" "$vesk"
expected="file://$(dirname "$vesk" | sed 's/ /%20/g')/User%20Manual.pdf"
[[ -f $home/opened && $(cat "$home/opened") == "$expected"$'\n'"$expected" ]] ||
  { echo "the desktop was handed: $(cat "$home/opened" 2>/dev/null || echo nothing), not $expected"; exit 1; }
echo "Help > User Manual opened $expected, and said so when the opener failed"
