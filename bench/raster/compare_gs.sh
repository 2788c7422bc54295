#!/usr/bin/env bash
# Times the same letter page of text at 360 dpi through Ghostscript's error-diffusion BJC
# device and through Stipple's page path, side by side, on 1, 2 and all cores, and prints
# the time per page and the ratio (the aim: ours at most a fifth of gs's).
#     bench/raster/compare_gs.sh [BUILD_DIR] [PAGES]
set -euo pipefail

build=${1:-build/test}
pages=${2:-10}
ours=$build/bin/stipple_page_path
[[ -x $ours ]] || { echo "compare_gs: build $ours first (target stipple_page_path)" >&2; exit 1; }
command -v gs >/dev/null || { echo "compare_gs: gs (Debian ghostscript) is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Deterministic prose, 54 lines of 80 characters: 10 point text in one-inch margins.
words=(printer the of raster line page and dots ink paper a to head black is error in gray)
seed=7
for ((i = 0; i < 54; i++)); do
    line=""
    while ((${#line} < 80)); do
        seed=$(((seed * 1103515245 + 12345) % 2147483648))
        line+="${words[$(((seed >> 16) % ${#words[@]}))]} "
    done
    echo "${line:0:80}"
done >"$work/lines.txt"

{
    echo "%!PS"
    echo "<< /PageSize [612 792] >> setpagedevice"
    echo "/Courier findfont 10 scalefont setfont"
    for ((p = 0; p < pages; p++)); do
        y=710
        while IFS= read -r line; do
            echo "72 $y moveto ($line) show"
            y=$((y - 12))
        done <"$work/lines.txt"
        echo "showpage"
    done
} >"$work/page.ps"

# Milliseconds per page of the command, the best of three runs.
per_page() {
    local best=""
    for _ in 1 2 3; do
        local start end ms
        start=$(date +%s%N)
        "$@" >/dev/null
        end=$(date +%s%N)
        ms=$(((end - start) / 1000 / pages))
        [[ -z $best || $ms -lt $best ]] && best=$ms
    done
    echo "$best"
}

cores=$(nproc)
printf "%-6s %14s %14s %8s\n" cores "gs ms/page" "ours ms/page" ratio
for n in 1 2 "$cores"; do
    ((n <= cores)) || continue
    set_cpus="0-$((n - 1))"
    gs_us=$(per_page taskset -c "$set_cpus" gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=bjcgray \
        -r360 -sOutputFile=/dev/null "$work/page.ps")
    ours_us=$(per_page taskset -c "$set_cpus" "$ours" "$pages" "$work/lines.txt")
    awk -v n="$n" -v g="$gs_us" -v o="$ours_us" \
        'BEGIN { printf "%-6d %14.1f %14.1f %8.3f\n", n, g / 1000, o / 1000, o / g }'
    [[ $n == "$cores" ]] && break
done
