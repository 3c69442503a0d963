#!/usr/bin/env bash
# `cmake --install` into a prefix as a user makes it: the desktop entry is
# valid and names its icon, the icons are in the prefix's icon theme, and the
# desktop's databases are brought up to date, so that right after the install
# a ".Vesk" file, in any letter case, is known as the document type and Vesk
# is the program that opens it. Under DESTDIR the databases are left to the
# package.
# Usage: desktop_entry.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
data=$prefix/share
entry=$data/applications/vesk.desktop
# The validator of Debian 12 predates the key SingleMainWindow (the entry
# format's version 1.5) and takes it for an extension without "X-"; that
# complaint alone is let pass.
if ! report=$(desktop-file-validate "$entry" 2>&1); then
  others=$(grep -vF 'file contains key "SingleMainWindow" in group "Desktop Entry", but keys extending the format should start with "X-"' <<<"$report" || true)
  [[ -z $others ]] || { echo "$report"; exit 1; }
fi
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
for made in mime/mime.cache mime/globs2 applications/mimeinfo.cache; do
  [[ ! -e $work/stage/usr/share/$made ]] || { echo "a staged install made $made"; exit 1; }
done
# A prefix is one folder to the database tools, whatever it holds: the
# databases are made in it and nowhere else.
odd=$work/'odd;prefix|x'
cmake --install "$build" --prefix "$odd" >"$work/odd.log" 2>&1 || { cat "$work/odd.log"; exit 1; }
for made in mime/mime.cache applications/mimeinfo.cache; do
  [[ -f $odd/share/$made ]] || { echo "no $made in a prefix named $odd"; exit 1; }
done
echo "installed: desktop entry valid with its icon; Trip.Vesk, lower.vesk and SHOUT.VESK are $type, opened by $opener"
