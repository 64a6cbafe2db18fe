#!/bin/sh
# The typeset manual: one picture in the PDF for each image line of its
# source, and every line of every monospace block on one line of the page.
#   manual_test.sh MANUAL.md MANUAL.pdf
set -eu
source=$1
pdf=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

wanted=$(grep -c '^!\[' "$source")
found=$(pdfimages -list "$pdf" | tail -n +3 | grep -c ' image ' || true)
if [ "$found" -ne "$wanted" ]; then
    echo "FAIL: the source shows $wanted pictures, the PDF holds $found"
    status=1
fi

# Blanks collapsed on both sides: the page's spacing is the layout's; the
# form feed that starts a page is no part of its first line.
pdftotext -layout "$pdf" - | tr -d '\f' | sed 's/^ *//; s/ *$//; s/  */ /g' > "$work/page.txt"
awk '/^```/ { inside = !inside; next } inside' "$source" | sed 's/^ *//; s/ *$//; s/  */ /g' > "$work/blocks.txt"
[ -s "$work/blocks.txt" ] || { echo "FAIL: no monospace block in $source"; status=1; }
while IFS= read -r line; do
    [ -n "$line" ] || continue
    if ! grep -qxF -- "$line" "$work/page.txt"; then
        echo "FAIL: broken or missing on the page: $line"
        status=1
    fi
done < "$work/blocks.txt"
[ $status -eq 0 ] && echo "$wanted pictures; $(wc -l < "$work/blocks.txt") monospace lines whole"
exit $status
