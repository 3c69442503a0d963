#!/usr/bin/env bash
# The installed desktop entry is valid, and with the document type installed a
# ".Vesk" file is known as that type, so a file manager offers Vesk for it.
# Usage: desktop_entry.sh SOURCE_DIR
set -euo pipefail
src=$(realpath "$1")
desktop-file-validate "$src/resources/vesk.desktop"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
mkdir -p "$data/mime/packages"
cp "$src/resources/vesk-mime.xml" "$data/mime/packages/vesk.xml"
update-mime-database "$data/mime" >/dev/null
printf '\x01\x00\x00\x00D100\x00\x00' >"$data/Trip.Vesk"
type=$(XDG_DATA_HOME=$data XDG_DATA_DIRS=$data:/usr/share xdg-mime query filetype "$data/Trip.Vesk")
[[ $type == application/x-vesk ]] || { echo "a .Vesk file is of the type: $type"; exit 1; }
grep -qx 'MimeType=application/x-vesk;' "$src/resources/vesk.desktop"
echo "desktop entry valid; Trip.Vesk is $type"
