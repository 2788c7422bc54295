#!/usr/bin/env bash
# Prints a colour photo PDF in colour with `stipple print --color-mode color` (to a File
# printer, end to end) and with Ghostscript's colour BJC device at 360 dpi, side by side on
# all cores, and the same PDF in monochrome with stipple beside it.
#     bench/raster/compare_gs_colour.sh [BUILD_DIR]
# Environment: PAGES (default 10), RUNS (best of, default 3).
set -euo pipefail

build=${1:-build/test}
pages=${PAGES:-10}
runs=${RUNS:-3}
stipple=$build/bin/stipple
maker=$build/bin/bench_document
for tool in "$stipple" "$maker"; do
    [[ -x $tool ]] || { echo "compare_gs_colour: build $tool first" >&2; exit 1; }
done
command -v gs >/dev/null || { echo "compare_gs_colour: gs (Debian ghostscript) is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export STIPPLE_HOME=$work/home STIPPLE_DISPLAY=headless
"$stipple" add-printer bench --model BJC-600 --transport File --address "$work/out.bj" >/dev/null
pdf=$work/photo-$pages.pdf
"$maker" photo "$pages" "$pdf"

# Milliseconds of the fastest of $runs runs of the command.
measure() {
    local best=""
    for ((run = 0; run < runs; run++)); do
        local start end ms
        start=$(date +%s%N)
        "$@" >/dev/null 2>"$work/err" || { echo "compare_gs_colour: failed: $* ($(tail -1 "$work/err"))" >&2; exit 1; }
        end=$(date +%s%N)
        ms=$(((end - start) / 1000000))
        if [[ -z $best || $ms -lt $best ]]; then best=$ms; fi
    done
    echo "$best"
}

g=$(measure gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=bjc600 -r360 -sOutputFile="$work/gs.bj" "$pdf")
gs_mb=$(du -m "$work/gs.bj" | cut -f1)
c=$(measure "$stipple" print bench "$pdf" --color-mode color)
colour_mb=$(du -m "$work/out.bj" | cut -f1)
m=$(measure "$stipple" print bench "$pdf")
printf "%d-page colour photo PDF, %d cores, best of %d\n" "$pages" "$(nproc)" "$runs"
printf "%-34s %8s %8s\n" "" ms MB
printf "%-34s %8d %8d\n" "gs -sDEVICE=bjc600 -r360" "$g" "$gs_mb"
printf "%-34s %8d %8d\n" "stipple print --color-mode color" "$c" "$colour_mb"
printf "%-34s %8d\n" "stipple print (monochrome)" "$m"
awk -v g="$g" -v c="$c" -v m="$m" \
    'BEGIN { printf "gs / stipple colour: %.2f; stipple colour / monochrome: %.2f\n", g / c, c / m }'
