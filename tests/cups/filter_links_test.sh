#!/usr/bin/env bash
# The CUPS filter halftones and encodes the raster it is handed and draws nothing: it loads
# no drawing or display library, neither the kit's nor cairo or X11.
set -euo pipefail
filter=$1
libraries=$(ldd "$filter")
status=0
for library in libstipple-graphics libstipple-interface libcairo libX11 libxcb; do
    if grep -q "$library" <<<"$libraries"; then
        echo "filter_links_test: $filter loads $library" >&2
        status=1
    fi
done
exit $status
