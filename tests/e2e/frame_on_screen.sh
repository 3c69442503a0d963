#!/usr/bin/env bash
# The real program under Xvfb with a window manager that puts a title bar on
# its windows (openbox). At the first start, and when the stored rectangle
# passes the preference test but would put the title bar above the screen,
# the window's whole frame, title bar included, lies on the screen, as the
# window manager reports it; the preference file keeps the content's
# rectangle. With SCREENSHOT_DIR set, a picture of each screen is saved there.
# Usage: frame_on_screen.sh PATH_TO_VESK
set -euo pipefail
source "$(dirname "$(realpath "$0")")/x_session.sh"
isolate_run "$1"
prefs=$XDG_CONFIG_HOME/com.quarlit.Vesk.plist

# One run under its own X server and window manager: prints the frame's
# rectangle as "left top width height" and the content's as the preference
# file stores it ("LLLLTTTTWWWWHHHH"), then quits through the menu shortcut.
cat >"$home/run.sh" <<'RUN'
set -euo pipefail
source "$X_SESSION"
start_window_manager
start_vesk "$@"
id=$vesk_window
root=$(xwininfo -root | awk '/Window id:/{print $4}')
read -r screen_width screen_height < <(xwininfo -root | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h}')
# The window manager's frame is the client's ancestor just below the root.
find_frame() {
  local parent
  frame=$id
  while :; do
    parent=$(xwininfo -tree -id "$frame" | awk '/Parent window id:/{print $4}')
    [[ $parent == "$root" ]] && break
    frame=$parent
  done
}
rect() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
    /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}
# Placed: the window manager has managed and framed the window (it sets
# WM_STATE and the frame's extents once it has), and the program, which moves
# a frame that sticks out once it learns of it, has it on the screen. A
# program that never does fails the check below with the last place seen.
placed() {
  xprop -id "$id" WM_STATE | grep -q 'window state' || return 1
  xprop -id "$id" _NET_FRAME_EXTENTS | grep -q '=' || return 1
  find_frame
  [[ $frame != "$id" ]] || return 1
  local left top width height
  read -r left top width height < <(rect "$frame")
  ((left >= 0 && top >= 0 && left + width <= screen_width && top + height <= screen_height))
}
wait_until placed || true
find_frame
[[ $frame != "$id" ]] || { echo "the window manager did not frame the window" >&2; exit 1; }
now=$(rect "$frame")
echo "$now"
if [[ -n ${SCREENSHOT_DIR:-} ]]; then
  xwd -root -silent | convert xwd:- "$SCREENSHOT_DIR/$(date +%s%N).png" || true
fi
quit_vesk
echo "$(grep -A1 '<key>Window</key>' "$XDG_CONFIG_HOME/com.quarlit.Vesk.plist" | sed -n 's:.*<string>\(.*\)</string>.*:\1:p')"
RUN

screen_width=1024 screen_height=768
run() { run_in_x "${screen_width}x${screen_height}x24" bash "$home/run.sh" "$vesk"; }

# The frame lies on the screen and has a title bar above the content; the
# stored rectangle is the content's: as wide as the frame less its borders,
# 312 high, its top below the frame's top by the title bar and menu bar.
check() {
  local what=$1 frame=$2 stored=$3 left top width height
  read -r left top width height <<<"$frame"
  echo "$what: frame $frame, stored $stored"
  ((left >= 0 && top >= 0 && left + width <= screen_width && top + height <= screen_height)) ||
    { echo "$what: the frame is not on the screen"; exit 1; }
  [[ $stored =~ ^[0-9]{16}$ ]] || { echo "$what: no rectangle stored"; exit 1; }
  local s_left=$((10#${stored:0:4})) s_top=$((10#${stored:4:4})) s_width=$((10#${stored:8:4}))
  local s_height=$((10#${stored:12:4}))
  ((s_height == 312 && s_width == 380)) || { echo "$what: the stored size is not the content's"; exit 1; }
  ((s_left >= left && s_left + s_width <= left + width)) || { echo "$what: stored left is off the frame"; exit 1; }
  # Below the top by a title bar and the menu bar, both some pixels high.
  ((s_top >= top + 30 && s_top + s_height <= top + height)) ||
    { echo "$what: the stored top is not the content's"; exit 1; }
}

mapfile -t first < <(run)
check "first start" "${first[0]}" "${first[1]}"

# A stored rectangle at the top that the preference test accepts (22 below
# the available top) but under which the title bar would lie off the screen.
cat >"$prefs" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>Window</key><string>0000002203800312</string>
</dict></plist>
PLIST
mapfile -t second < <(run)
check "stored top" "${second[0]}" "${second[1]}"
