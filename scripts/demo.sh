#!/usr/bin/env bash
# The main job, on a fresh Debian 12 clone: installs what Stipple needs, builds it, makes a
# printer "demo" (a Canon BJC-600 printing through the File transport into out/demo.bj) in a
# user root inside the clone, prints the built-in test page on it, and decodes the printer's
# command stream back into out/demo.png.
#
#   scripts/demo.sh            the demo
#   scripts/demo.sh --images   also renews the README's pictures in docs/images
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

images=false
case ${1:-} in
--images) images=true ;;
"") ;;
*) echo "usage: scripts/demo.sh [--images]" >&2; exit 2 ;;
esac
# The colour test page's picture is shrunk with netpbm's tools.
if $images && ! command -v pamscale >/dev/null; then
    echo "demo: --images needs pngtopnm, pamscale and pnmtopng: sudo apt-get install netpbm" >&2
    exit 1
fi

scripts/install-deps.sh

# The whole product, without the tests and benchmarks: everything `cmake --install build/demo`
# installs.
echo "demo: building stipple, its driver and transports, the CUPS driver and the printer" \
    "application in build/demo" >&2
cmake -S . -B build/demo -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >/dev/null
cmake --build build/demo

# Everything the demo makes stays in out/: the printer's settings too. The system root is
# the one the build tree stages, which stipple finds from where it lies.
export STIPPLE_HOME=$root/out/home
export STIPPLE_DISPLAY=headless
unset STIPPLE_SYSTEM_ROOT
stipple=$root/build/demo/bin/stipple
mkdir -p out

for printer in demo colour; do
    if [[ -d $STIPPLE_HOME/settings/printers/$printer ]]; then
        "$stipple" remove-printer $printer
    fi
done
screenshot=()
if $images; then
    mkdir -p docs/images
    screenshot=(--screenshot docs/images/printer-setup.png)
fi
"$stipple" add-printer demo --model BJC-600 --transport File --address out/demo.bj \
    "${screenshot[@]}"
"$stipple" printers
"$stipple" testpage demo
"$stipple" decode out/demo.bj -o out/demo.png
if $images; then
    cp out/demo.png docs/images/testpage.png
    # The test page in colour on a four-ink model, a quarter of its size: each pixel is the
    # mean of 4 x 4 dots.
    "$stipple" add-printer colour --model BJC-4300 --transport File --address out/colour.bj
    "$stipple" testpage colour --color-mode color
    "$stipple" decode out/colour.bj -o out/colour.png
    pngtopnm out/colour.png | pamscale -reduce 4 | pnmtopng -compression 9 \
        >docs/images/testpage-colour.png
fi

echo
echo "The printer's command stream:  $root/out/demo.bj"
echo "Its test page, decoded:        $root/out/demo.png"
echo "(stipple decode --list out/demo.bj lists every command of the stream.)"
