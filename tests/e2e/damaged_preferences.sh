#!/usr/bin/env bash
# The real program under Xvfb with a window manager (openbox), started with a
# preference file whose closing tag at its end is broken (as a hand edit or a
# cut leaves it): the reading message comes up before the main window, closed
# with Return; quitting with Ctrl+Q writes a sound file that keeps the units
# and the recent documents read before the fault, and keeps the damaged file
# beside it, byte for byte.
# Usage: damaged_preferences.sh PATH_TO_VESK
set -euo pipefail
source "$(dirname "$(realpath "$0")")/x_session.sh"
isolate_run "$1"
prefs=$XDG_CONFIG_HOME/com.quarlit.Vesk.plist
copy=$XDG_CONFIG_HOME/com.quarlit.Vesk.plist.damaged
mkdir -p "$XDG_CONFIG_HOME"
cat >"$prefs" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<!-- set by hand -->
<dict>
<key>RecentFiles</key>
<array>
<string>$home/Alps &amp; Lakes.Vesk</string>
<string>$home/Tour.Vesk</string>
</array>
<key>Units</key>
<string>Statute</string>
</dict>
</plist
PLIST
cp "$prefs" "$home/damaged"

cat >"$home/run.sh" <<'RUN'
set -euo pipefail
source "$X_SESSION"
start_window_manager
QT_QPA_PLATFORM=xcb "$@" >"$HOME/vesk.log" 2>&1 &
vesk_pid=$!
fail() { echo "$1" >&2; kill "$vesk_pid"; exit 1; }
# The reading message, shown while the preferences are read, before the
# main window.
close_message reading || fail "at the start"
vesk_window=
wait_until eval 'vesk_window=$(shown NORMAL)' || fail "the program showed no window"
timeout $x_wait xdotool windowactivate --sync "$vesk_window"
quit_vesk
RUN

run_in_x 1024x768x24 bash "$home/run.sh" "$vesk"
cmp -s "$copy" "$home/damaged" || { echo "the damaged file was not kept beside, byte for byte"; exit 1; }
[[ $(tail -1 "$prefs") == "</plist>" ]] || { echo "the damaged file was not replaced:"; cat "$prefs"; exit 1; }
grep -A1 '<key>Units</key>' "$prefs" | grep -q '<string>Statute</string>' ||
  { echo "the units were not kept:"; cat "$prefs"; exit 1; }
grep -A4 '<key>RecentFiles</key>' "$prefs" | tr -d '\n\t' |
  grep -qF "<string>$home/Alps &amp; Lakes.Vesk</string><string>$home/Tour.Vesk</string></array>" ||
  { echo "the recent documents were not kept:"; cat "$prefs"; exit 1; }
echo "the units and recent documents were kept, the damaged file beside them"
