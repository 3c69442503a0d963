#!/usr/bin/env bash
# `cmake --install` into a prefix as a user makes it: the desktop entry is
# valid and names its icon, the icons are in the prefix's icon theme, and the
# desktop's databases are brought up to date, so that right after the install
# a ".Vesk" file, in any letter case, is known as the document type and Vesk
# is the program that opens it. The entry names the installed program by its
# full path: run as a file manager runs it, with the prefix's bin folder not
# on PATH, it starts that program with the document. Under DESTDIR the
# databases are left to the package, and the entry names the final prefix.
# Usage: desktop_entry.sh BUILD_DIR
set -euo pipefail
export X_SESSION=$(dirname "$(realpath "$0")")/x_session.sh
source "$X_SESSION"
build=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The validator of Debian 12 predates the key SingleMainWindow (the entry
# format's version 1.5) and takes it for an extension without "X-"; that
# complaint alone is let pass.
validate() {
  local report others
  if ! report=$(desktop-file-validate "$1" 2>&1); then
    others=$(grep -vF 'file contains key "SingleMainWindow" in group "Desktop Entry", but keys extending the format should start with "X-"' <<<"$report" || true)
    [[ -z $others ]] || { echo "$report"; exit 1; }
  fi
}

# A document of one D100 waypoint: its name, position, an unused field and a
# blank comment; in a folder whose name needs quoting in a shell.
doc="$work/my trips/Trip.Vesk"
mkdir -p "${doc%/*}"
{ printf '\x01\x00\x00\x00D100\x00\x01\x00\x3aALPS  '; head -c 12 /dev/zero; printf '%40s' ''; } >"$doc"

# The entry of the prefix launched with the document by GLib's launcher, as
# file managers launch it: %F replaced, no shell, and a PATH without the
# prefix. Under an X server of its own, with a home of its own: the program
# that starts is the one installed there, its window shows the document, and
# once it has quit through Ctrl+Q its preference file lists the document.
launch() {
  local prefix=$1 n=$2
  (
    export HOME=$work/home$n
    export XDG_CONFIG_HOME=$HOME/.config XDG_RUNTIME_DIR=$HOME/runtime
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$HOME/no-session-bus QT_QPA_PLATFORM=xcb
    unset WAYLAND_DISPLAY
    mkdir -p -m 700 "$HOME" "$XDG_RUNTIME_DIR"
    export ENTRY=$prefix/share/applications/vesk.desktop PROGRAM=$(realpath "$prefix/bin/vesk") DOC=$doc
    run_in_x 800x600x24 bash -c '
      set -euo pipefail
      source "$X_SESSION"
      # What the launch started, found by the program that only this test has;
      # ended when the test fails.
      started_here() {
        for p in /proc/[0-9]*; do [[ $(readlink "$p/exe" 2>/dev/null) != "$PROGRAM" ]] || echo "${p#/proc/}"; done
      }
      fail() {
        echo "$1"
        for p in $(started_here); do kill "$p"; done
        exit 1
      }
      # The program gets a log of its own: it outlives the launcher.
      PATH=/usr/bin:/bin gio launch "$ENTRY" "$DOC" >"$HOME/vesk.log" 2>&1 ||
        { cat "$HOME/vesk.log"; fail "the desktop could not launch $ENTRY"; }
      window=$(timeout $x_wait xdotool search --sync --onlyvisible --class vesk | head -1) || true
      [[ -n $window ]] || { cat "$HOME/vesk.log"; fail "the program showed no window"; }
      pid=$(xdotool getwindowpid "$window")
      started=$(readlink "/proc/$pid/exe")
      title() { xdotool getwindowname "$window"; }
      gone() { ! kill -0 "$pid" 2>/dev/null || [[ $(cut -d" " -f3 "/proc/$pid/stat" 2>/dev/null) == Z ]]; }
      opened=0
      wait_until eval "[[ \$(title) == Trip ]]" && opened=1
      shown=$(title)
      timeout $x_wait xdotool windowfocus --sync "$window" key --clearmodifiers ctrl+q || true
      wait_until gone || { kill "$pid"; fail "the program did not quit"; }
      [[ $started == "$PROGRAM" ]] || { echo "the entry started $started, not $PROGRAM"; exit 1; }
      ((opened)) || { echo "the window shows: $shown, not the document"; exit 1; }'
    grep -A2 '<key>RecentFiles</key>' "$XDG_CONFIG_HOME/com.quarlit.Vesk.plist" | grep -qF "<string>$doc</string>" ||
      { echo "the document was not opened:"; cat "$XDG_CONFIG_HOME/com.quarlit.Vesk.plist"; exit 1; }
  )
}

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
data=$prefix/share
entry=$data/applications/vesk.desktop
validate "$entry"
grep -qxF "Exec=$prefix/bin/vesk %F" "$entry" || { echo "the entry does not name the installed program:"; grep Exec "$entry"; exit 1; }
grep -qx 'SingleMainWindow=true' "$entry" || { echo "the desktop entry does not say the program has one main window"; exit 1; }
grep -qx 'MimeType=application/x-vesk;' "$entry"
grep -qx 'Icon=vesk' "$entry" || { echo "the desktop entry names no icon vesk"; exit 1; }
png=$(printf '\x89PNG')
for icon in apps/vesk.png mimetypes/application-x-vesk.png; do
  for size in 16 32 48 256; do
    file=$data/icons/hicolor/${size}x${size}/$icon
    [[ -f $file && $(head -c 4 "$file") == "$png" ]] || { echo "no PNG icon at $file"; exit 1; }
  done
done
launch "$prefix" 1

export XDG_DATA_HOME=$data XDG_DATA_DIRS=$data:/usr/share
for name in Trip.Vesk lower.vesk SHOUT.VESK; do
  printf '\x01\x00\x00\x00D100\x00\x00' >"$work/$name"
  type=$(xdg-mime query filetype "$work/$name")
  [[ $type == application/x-vesk ]] || { echo "after the install $name is of the type: $type"; exit 1; }
done
opener=$(xdg-mime query default application/x-vesk)
[[ $opener == vesk.desktop ]] || { echo "the document type is opened by: ${opener:-nothing}"; exit 1; }

# A package's staging tree: the files, and no database made from them.
DESTDIR=$work/stage cmake --install "$build" --prefix /usr >"$work/stage.log" 2>&1 || { cat "$work/stage.log"; exit 1; }
[[ -f $work/stage/usr/share/mime/packages/vesk.xml ]] || { echo "the document type is not staged"; exit 1; }
grep -qx 'Exec=/usr/bin/vesk %F' "$work/stage/usr/share/applications/vesk.desktop" ||
  { echo "the staged entry does not name the program in the final prefix:"; grep Exec "$work/stage/usr/share/applications/vesk.desktop"; exit 1; }
for made in mime/mime.cache mime/globs2 applications/mimeinfo.cache; do
  [[ ! -e $work/stage/usr/share/$made ]] || { echo "a staged install made $made"; exit 1; }
done
# A prefix is one folder to the database tools, whatever it holds: the
# databases are made in it and nowhere else.
odd=$work/'odd;prefix|x $HOME "q" `c`'
cmake --install "$build" --prefix "$odd" >"$work/odd.log" 2>&1 || { cat "$work/odd.log"; exit 1; }
for made in mime/mime.cache applications/mimeinfo.cache; do
  [[ -f $odd/share/$made ]] || { echo "no $made in a prefix named $odd"; exit 1; }
done
# Its entry, whose Exec path the key's rules quote and escape, starts the
# program there too.
validate "$odd/share/applications/vesk.desktop"
launch "$odd" 2
echo "installed: desktop entry valid with its icon; Trip.Vesk, lower.vesk and SHOUT.VESK are $type, opened by $opener," \
  "which starts the installed program with the document"
