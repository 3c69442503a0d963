#!/usr/bin/env bash
# The real program under Xvfb with a window manager (openbox), its
# configuration folder on a small file system (a tmpfs) filled to its last
# byte: with no preference file, a sound one, and a damaged one beside an
# older kept copy, a start and a quit bring the writing message wherever the
# file is written, and leave the folder as it was, byte for byte, with no
# file added. Once room is made, the next start reads the user's settings,
# and its quit writes them.
# Usage: full_disk_preferences.sh PATH_TO_VESK
# Ends with 77 (skipped) where a file system cannot be mounted.
set -euo pipefail
source "$(dirname "$(realpath "$0")")/x_session.sh"
isolate_run "$1"
mkdir -p "$XDG_CONFIG_HOME"
mount -t tmpfs -o size=64k,mode=700 tmpfs "$XDG_CONFIG_HOME" 2>/dev/null ||
  { echo "skipped: a file system cannot be mounted here"; exit 77; }
trap 'umount -l "$XDG_CONFIG_HOME"; rm -rf "$home"' EXIT

cat >"$home/sound" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
<key>RecentFiles</key>
<array>
<string>$home/Tour.Vesk</string>
</array>
<key>Units</key>
<string>Statute</string>
</dict>
</plist>
PLIST
head -c -2 "$home/sound" >"$home/damaged"
echo "an older damaged file" >"$home/older"

cat >"$home/run.sh" <<'RUN'
set -euo pipefail
source "$X_SESSION"
start_window_manager
folder=$XDG_CONFIG_HOME
prefs=$folder/com.quarlit.Vesk.plist
copy=$folder/com.quarlit.Vesk.plist.damaged
fail() { echo "$case: $1" >&2; kill "$vesk_pid" 2>/dev/null; exit 1; }
# Closes the program's messages with Return until the condition holds; sets
# messages to how many there were.
messages_until() {
  messages=0
  for (( ; ; )); do
    wait_until eval "$1 || shown DIALOG >/dev/null" || fail "$2"
    shown DIALOG >/dev/null || return 0
    close_message "$2" || fail "$2"
    messages=$((messages + 1))
  done
}
# A start and a quit, with the messages each should bring.
start_and_quit() {
  QT_QPA_PLATFORM=xcb "$vesk" >>"$HOME/vesk.log" 2>&1 &
  vesk_pid=$!
  vesk_window=
  messages_until 'vesk_window=$(shown NORMAL)' "the start"
  ((messages == $1)) || fail "$messages messages at the start, not $1"
  timeout $x_wait xdotool windowactivate --sync "$vesk_window"
  timeout $x_wait xdotool windowfocus --sync "$vesk_window" key --clearmodifiers ctrl+q
  messages_until '! kill -0 "$vesk_pid" 2>/dev/null' "the quit"
  ((messages == $2)) || fail "$messages messages at the quit, not $2"
  wait "$vesk_pid"
}
# The folder's files and their bytes.
listing() { (cd "$folder" && for f in $(ls -A | sort); do echo "$f $(md5sum <"$f")"; done); }

# case, the files in the folder, the messages of start and quit on the full
# file system, and of start and quit once there is room.
for setting in none:::1:1:0:0 sound:sound::0:1:0:0 damaged:damaged:older:1:1:1:0; do
  IFS=: read -r case file kept full_start full_quit free_start free_quit <<<"$setting"
  rm -rf "${folder:?}"/* "$folder"/.[!.]* 2>/dev/null || true
  [[ -z $file ]] || cp "$HOME/$file" "$prefs"
  [[ -z $kept ]] || cp "$HOME/$kept" "$copy"
  before=$(listing)
  cat /dev/zero >"$folder/filler" 2>/dev/null || true
  start_and_quit "$full_start" "$full_quit"
  rm "$folder/filler"
  [[ $(listing) == "$before" ]] || fail "the folder changed on the full file system:
$(ls -lA "$folder")"
  start_and_quit "$free_start" "$free_quit"
  if [[ $case == none ]]; then
    grep -q '<key>Units</key>' "$prefs" || fail "no sound file was written: $(cat "$prefs")"
  else
    grep -A1 '<key>Units</key>' "$prefs" | grep -q '<string>Statute</string>' ||
      fail "the units were not read back: $(cat "$prefs")"
    grep -qF "<string>$HOME/Tour.Vesk</string>" "$prefs" || fail "the recent document was not read back"
  fi
  [[ $case != damaged ]] || cmp -s "$copy" "$HOME/damaged" || fail "the damaged file was not kept beside"
  echo "$case: the folder kept as it was while full, and the settings read back"
done
RUN

export vesk
run_in_x 1024x768x24 bash "$home/run.sh"
