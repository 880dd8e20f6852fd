#!/usr/bin/env bash
# Builds orvale and converts the bundled sample font into sample-output/Vera.pl.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target orvale >/dev/null
mkdir -p sample-output
cd sample-output
../build/orvale ../samples/Vera.ttf
echo "The PL file is $(pwd)/Vera.pl."
echo "Next, make the TFM file for TeX:  pltotf $(pwd)/Vera.pl $(pwd)/Vera.tfm"
echo "Then typeset with it: bash examples/road.sh goes on from here to a PDF page (see the README)."
