#!/usr/bin/env bash
# The user manual typeset by the build: a valid PDF beside the executable that
# holds every heading of its text, whose text layer holds plain letters (no
# ligatures) so that the program's messages quoted in it can be copied and
# searched for as the program shows them, and `cmake --install` puts it beside
# the installed executable.
# Usage: user_manual.sh PATH_TO_VESK MANUAL_SOURCE BUILD_DIR
set -euo pipefail
vesk=$(realpath "$1")
source=$2
build=$3
pdf="$(dirname "$vesk")/User Manual.pdf"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

[[ -f $pdf ]] || { echo "no manual beside $vesk"; exit 1; }
pdfinfo "$pdf" >"$work/info" || { echo "pdfinfo refuses the manual"; exit 1; }
grep -q '^Title: *Vesk User Manual$' "$work/info" || { echo "the manual has no title:"; cat "$work/info"; exit 1; }
pages=$(awk '/^Pages:/{print $2}' "$work/info")
((pages >= 5)) || { echo "the manual has only $pages pages"; exit 1; }

pdftotext -layout "$pdf" "$work/layer"
# Ligatures (U+FB00 to U+FB06, as UTF-8 bytes) would stand for "fi", "ff" and
# the like, and a search for "file" would not find them.
if LC_ALL=C grep -naP -m 3 '\xEF\xAC[\x80-\x86]' "$work/layer"; then
  echo "the manual's text layer holds ligatures"
  exit 1
fi

# Every heading of the text, as one line of the PDF's text (a page's first
# line starts with a form feed).
tr '\f' '\n' <"$work/layer" | sed 's/^ *//; s/ *$//; s/  */ /g' >"$work/text"
missing=0
while IFS= read -r heading; do
  grep -qxF "$heading" "$work/text" || { echo "heading missing from the PDF: $heading"; missing=1; }
done < <(sed -n 's/^#\{1,6\} \(.*\)$/\1/p' "$source")
((missing == 0)) || exit 1
# Messages quoted in the manual read as the program says them: each is in the
# program, and in the manual's text with its line breaks and runs of blanks
# read as one blank, across a page's end (its number left out). A "|" joins
# parts that the program puts together.
tr '\f' '\n' <"$work/layer" | grep -vxE ' *[0-9]+ *' | tr '\n' ' ' | sed 's/  */ /g' >"$work/flow"
messages=(
  'The GPS is not communicating with your computer.'
  'There is no available serial port.  Check that your serial port or USB to serial adapter is working.'
  'Vesk is unable to open the file '
  '.  The file has been renamed, moved or deleted.'
  ' waypoint.  A field delimiter was not found.'
  'Vesk is unable to access the Preferences folder.'
  'An error occurred while writing |com.quarlit.Vesk.plist|.'
  'Do you want to save the changes that were made to this document?'
  'No response received from server.'
)
for message in "${messages[@]}"; do
  IFS='|' read -ra parts <<<"$message"
  for part in "${parts[@]}"; do
    LC_ALL=C grep -qaF -- "$part" "$vesk" || { echo "the program does not say: $part"; missing=1; }
  done
  quoted=$(printf '%s' "${message//|/}" | sed 's/^ *//; s/ *$//; s/  */ /g')
  grep -qF -- "$quoted" "$work/flow" || { echo "the manual does not quote: $quoted"; missing=1; }
done
((missing == 0)) || exit 1

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" || { cat "$work/install.log"; exit 1; }
installed=$(find "$work/prefix" -name vesk -type f -perm -u+x | head -1)
[[ -n $installed ]] || { echo "no executable installed"; exit 1; }
cmp "$pdf" "$(dirname "$installed")/User Manual.pdf" || { echo "the manual is not installed beside $installed"; exit 1; }
echo "manual of $pages pages, installed beside $installed"
