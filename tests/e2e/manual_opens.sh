#!/usr/bin/env bash
# The real program under Xvfb with a window manager (openbox): Help > User
# Manual, chosen with the keyboard, hands the manual beside the executable to
# the desktop's opener (xdg-open, here a stand-in that notes what it was given).
# Usage: manual_opens.sh PATH_TO_VESK
set -euo pipefail
source "$(dirname "$(realpath "$0")")/x_session.sh"
isolate_run "$1"
mkdir -p "$home/bin"
cat >"$home/bin/xdg-open" <<'OPEN'
#!/bin/sh
printf '%s\n' "$@" >>"$HOME/opened"
OPEN
chmod +x "$home/bin/xdg-open"

cat >"$home/run.sh" <<'RUN'
set -euo pipefail
source "$X_SESSION"
start_managed_vesk "$@"
# File, then three menus to the right: Help, whose first item is the manual.
xdotool key alt+f
open_menu
xdotool key Right Right Right Return
for _ in $(seq 600); do [[ -s $HOME/opened ]] && break; sleep 0.1; done
quit_vesk
RUN

PATH=$home/bin:$PATH run_in_x 1024x768x24 bash "$home/run.sh" "$vesk"
expected="file://$(dirname "$vesk" | sed 's/ /%20/g')/User%20Manual.pdf"
[[ -f $home/opened && $(cat "$home/opened") == "$expected" ]] ||
  { echo "the desktop was handed: $(cat "$home/opened" 2>/dev/null || echo nothing), not $expected"; exit 1; }
echo "Help > User Manual opened $expected"
