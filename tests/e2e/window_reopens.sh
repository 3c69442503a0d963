#!/usr/bin/env bash
# The real program under Xvfb, started twice with one temporary home: the
# first run reads the stored rectangle and port, places its window there and
# quits through File > Quit, which writes the preference file; the second run
# opens the window at that rectangle again, with a document named on its
# command line (as a file manager hands one over) opened and remembered.
# Usage: window_reopens.sh PATH_TO_VESK
set -euo pipefail
source "$(dirname "$(realpath "$0")")/x_session.sh"
isolate_run "$1"
prefs=$XDG_CONFIG_HOME/com.quarlit.Vesk.plist
mkdir -p "$XDG_CONFIG_HOME"
cat >"$prefs" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>Port</key><integer>2</integer>
<key>Window</key><string>0120014004200312</string>
</dict></plist>
PLIST
touch -d '2000-01-01' "$prefs"

# One run under its own X server: waits for the window, prints its content
# rectangle as "left top width height" (the menu bar sits above the content),
# then quits through the menu shortcut and waits for the program to end. With
# no window manager nothing moves the window but the program; the rectangle is
# read once it is the one expected (EXPECT), or when the wait gives up.
cat >"$home/run.sh" <<'RUN'
set -euo pipefail
source "$X_SESSION"
start_vesk "$@"
content() {
  eval "$(xwininfo -id "$vesk_window" | awk '/Absolute upper-left X/{print "x="$4} /Absolute upper-left Y/{print "y="$4}
    /Width:/{print "w="$2} /Height:/{print "h="$2}')"
  rect="$x $((y + h - 312)) $w 312"
}
expected() { content && [[ $rect == "$EXPECT" ]]; }
wait_until expected || true
echo "$rect"
quit_vesk
RUN

first=$(EXPECT="120 140 420 312" run_in_x 1280x1024x24 bash "$home/run.sh" "$vesk")
[[ $first == "120 140 420 312" ]] || { echo "first run placed the window at: $first"; exit 1; }
[[ $(stat -c %Y "$prefs") -gt 946684800 ]] || { echo "quitting did not write the file"; exit 1; }
grep -q '<string>0120014004200312</string>' "$prefs" || { echo "rectangle not written:"; cat "$prefs"; exit 1; }
grep -A1 '<key>Port</key>' "$prefs" | grep -q '<integer>2</integer>' || { echo "port not written:"; cat "$prefs"; exit 1; }
# A document of one D100 waypoint: its name, position, an unused field and a
# blank comment.
doc="$home/Alps & Lakes.Vesk"
{ printf '\x01\x00\x00\x00D100\x00\x01\x00\x3aALPS  '; head -c 12 /dev/zero; printf '%40s' ''; } >"$doc"
second=$(EXPECT=$first run_in_x 1280x1024x24 bash "$home/run.sh" "$vesk" "$doc")
[[ $second == "$first" ]] || { echo "second run placed the window at: $second"; exit 1; }
grep -A2 '<key>RecentFiles</key>' "$prefs" | grep -qF "<string>$home/Alps &amp; Lakes.Vesk</string>" ||
  { echo "the document named on the command line was not opened:"; cat "$prefs"; exit 1; }
echo "window reopened at $second"
