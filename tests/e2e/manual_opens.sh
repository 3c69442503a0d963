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
  xdotool windowfocus --sync "$vesk_window" key alt+f
  open_menu
  xdotool key Right Right Right Return
}
choose_manual
for _ in $(seq 600); do [[ -s $HOME/opened ]] && break; sleep 0.1; done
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
for _ in $(seq 600); do message=$(dialog) && break; sleep 0.1; done
[[ -n $message ]] || { echo "no message when the opener failed" >&2; exit 1; }
xdotool windowactivate --sync "$message" key Return
for _ in $(seq 600); do dialog >/dev/null || break; sleep 0.1; done
quit_vesk
RUN

PATH=$home/bin:$PATH run_in_x 1024x768x24 bash "$home/run.sh" "$vesk"
expected="file://$(dirname "$vesk" | sed 's/ /%20/g')/User%20Manual.pdf"
[[ -f $home/opened && $(cat "$home/opened") == "$expected"$'\n'"$expected" ]] ||
  { echo "the desktop was handed: $(cat "$home/opened" 2>/dev/null || echo nothing), not $expected"; exit 1; }
echo "Help > User Manual opened $expected, and said so when the opener failed"
