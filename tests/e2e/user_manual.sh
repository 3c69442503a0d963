#!/usr/bin/env bash
# The user manual typeset by the build: a valid PDF beside the executable that
# holds every heading of its text, and `cmake --install` puts it beside the
# installed executable.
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

# Every heading of the text, as one line of the PDF's text.
pdftotext -layout "$pdf" - | sed 's/ﬁ/fi/g; s/ﬂ/fl/g; s/ﬀ/ff/g; s/^ *//; s/ *$//; s/  */ /g' >"$work/text"
missing=0
while IFS= read -r heading; do
  grep -qxF "$heading" "$work/text" || { echo "heading missing from the PDF: $heading"; missing=1; }
done < <(sed -n 's/^#\{1,6\} \(.*\)$/\1/p' "$source")
((missing == 0)) || exit 1
# A message quoted in the troubleshooting section reads as the program says it.
grep -qF '"The GPS is not communicating with your computer."' "$work/text" ||
  { echo "the troubleshooting text is missing"; exit 1; }

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" || { cat "$work/install.log"; exit 1; }
installed=$(find "$work/prefix" -name vesk -type f -perm -u+x | head -1)
[[ -n $installed ]] || { echo "no executable installed"; exit 1; }
cmp "$pdf" "$(dirname "$installed")/User Manual.pdf" || { echo "the manual is not installed beside $installed"; exit 1; }
echo "manual of $pages pages, installed beside $installed"
