#!/usr/bin/env bash
# From a TrueType font to a typeset page: orvale makes the PL file, pltotf the TFM file, plain
# TeX sets examples/sample.tex with it, dvipdfmx embeds the TrueType font in the PDF file, and
# pdftoppm draws the first page as page.png. Everything runs in a scratch directory; sample.pdf
# and page.png are copied into OUTDIR (default: the current directory).
# Usage: examples/road.sh [OUTDIR]    (ORVALE=path/to/orvale to choose the program)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$(cd "${1:-.}" && pwd)
orvale=${ORVALE:-$here/../build/orvale}
if [ ! -x "$orvale" ]; then orvale=$(command -v orvale || true); fi
if [ -z "$orvale" ]; then
  echo "road.sh: no orvale program; build it first (bash scripts/sample.sh) or set ORVALE." >&2
  exit 1
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$here/../samples/Vera.ttf" "$here/sample.tex" "$here/vera.map" "$scratch/"
cd "$scratch"

set -x
# -kr keeps every kerning pair of the font (the default keeps the 256 strongest).
"$orvale" -q -kr Vera.ttf
pltotf Vera.pl Vera.tfm
tex -interaction=nonstopmode -halt-on-error sample.tex </dev/null
dvipdfmx -f vera.map sample.dvi
pdftoppm -png -r 100 -f 1 -l 1 -singlefile sample.pdf page
{ set +x; } 2>/dev/null

cp sample.pdf page.png "$out/"
echo "road.sh: wrote $out/sample.pdf and $out/page.png" >&2
