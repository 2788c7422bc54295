#!/usr/bin/env bash
# Prints the same PDFs with `stipple print` (to a File printer, end to end) and with
# Ghostscript's error-diffusion BJC device at 360 dpi, side by side: letter pages of text and
# of colour photos (JPEG at 300 dpi), 1, 10 and 50 pages, on all cores and on one core.
# Then the cost of each further page (from the 10- and 50-page runs); printing a spool file
# made by `stipple spool`, and the PDF piped on standard input, against printing the PDF from
# its file, with the time a page and the peak memory of each; and the driver's page path
# alone. Fifty pages of photos spool to about 2.2 GB in the temporary folder.
#     bench/raster/compare_gs.sh [BUILD_DIR]
# Environment: PAGES (default "1 10 50"), KINDS ("text photo"), RUNS (best of, default 3).
set -euo pipefail

build=${1:-build/test}
pages_list=${PAGES:-1 10 50}
kinds=${KINDS:-text photo}
runs=${RUNS:-3}
stipple=$build/bin/stipple
maker=$build/bin/bench_document
page_path=$build/bin/stipple_page_path
for tool in "$stipple" "$maker" "$page_path"; do
    [[ -x $tool ]] || { echo "compare_gs: build $tool first" >&2; exit 1; }
done
command -v gs >/dev/null || { echo "compare_gs: gs (Debian ghostscript) is not installed" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "compare_gs: /usr/bin/time (Debian time) is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export STIPPLE_HOME=$work/home STIPPLE_DISPLAY=headless
"$stipple" add-printer bench --model BJC-600 --transport File --address "$work/out.bj" >/dev/null

for kind in $kinds; do
    for pages in $pages_list; do
        "$maker" "$kind" "$pages" "$work/$kind-$pages.pdf"
    done
done

# "milliseconds peak-KB" of the command, the fastest of $runs runs (and that run's memory).
measure() {
    local best="" best_kb=""
    for ((run = 0; run < runs; run++)); do
        local start end ms kb
        start=$(date +%s%N)
        /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null 2>"$work/err" ||
            { echo "compare_gs: failed: $* ($(tail -1 "$work/err"))" >&2; exit 1; }
        end=$(date +%s%N)
        ms=$(((end - start) / 1000000))
        kb=$(tail -1 "$work/rss")
        if [[ -z $best || $ms -lt $best ]]; then
            best=$ms
            best_kb=$kb
        fi
    done
    echo "$best $best_kb"
}

gs_print() {
    gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=bjcgray -r360 -sOutputFile=/dev/null "$1"
}

declare -A ours gs_ms
cores=$(nproc)
printf "%-6s %-6s %6s %10s %10s %8s %10s\n" cores kind pages "gs ms" "ours ms" "gs/ours" "ours MB"
for cpus in "0-$((cores - 1))" 0; do
    n=$([[ $cpus == 0 ]] && echo 1 || echo "$cores")
    for kind in $kinds; do
        for pages in $pages_list; do
            pdf=$work/$kind-$pages.pdf
            read -r g _ < <(measure taskset -c "$cpus" bash -c "$(declare -f gs_print); gs_print $pdf")
            read -r o kb < <(measure taskset -c "$cpus" "$stipple" print bench "$pdf")
            ours[$n,$kind,$pages]=$o
            gs_ms[$n,$kind,$pages]=$g
            awk -v n="$n" -v k="$kind" -v p="$pages" -v g="$g" -v o="$o" -v kb="$kb" \
                'BEGIN { printf "%-6d %-6s %6d %10d %10d %8.2f %10.1f\n", n, k, p, g, o, g / o, kb / 1024 }'
        done
    done
done

if [[ " $pages_list " == *" 10 "* && " $pages_list " == *" 50 "* ]]; then
    echo
    printf "%-6s %-6s %22s %22s\n" cores kind "gs ms a further page" "ours ms a further page"
    for n in "$cores" 1; do
        for kind in $kinds; do
            awk -v n="$n" -v k="$kind" -v g10="${gs_ms[$n,$kind,10]}" -v g50="${gs_ms[$n,$kind,50]}" \
                -v o10="${ours[$n,$kind,10]}" -v o50="${ours[$n,$kind,50]}" \
                'BEGIN { printf "%-6d %-6s %22.1f %22.1f\n", n, k, (g50 - g10) / 40, (o50 - o10) / 40 }'
        done
    done
fi

# Printing a spool file made by `stipple spool`, and the PDF piped on standard input, against
# printing the PDF from its file, on all cores: the time a page and the peak memory of each.
echo
printf "%-6s %6s %10s %10s %12s %10s %12s %10s\n" kind pages "PDF ms/pg" "PDF MB" "spool ms/pg" \
    "spool MB" "stdin ms/pg" "stdin MB"
declare -A spool_ms
for kind in $kinds; do
    for pages in $pages_list; do
        pdf=$work/$kind-$pages.pdf
        "$stipple" spool "$pdf" -o "$work/$kind.spool"
        read -r p pkb < <(measure "$stipple" print bench "$pdf")
        read -r s skb < <(measure "$stipple" print bench "$work/$kind.spool")
        rm -f "$work/$kind.spool"
        read -r i ikb < <(measure bash -c 'cat "$1" | "$0" print bench -' "$stipple" "$pdf")
        spool_ms[$kind,$pages]=$s
        awk -v k="$kind" -v n="$pages" -v p="$p" -v pkb="$pkb" -v s="$s" -v skb="$skb" \
            -v i="$i" -v ikb="$ikb" 'BEGIN { printf "%-6s %6d %10.1f %10.1f %12.1f %10.1f %12.1f %10.1f\n",
                k, n, p / n, pkb / 1024, s / n, skb / 1024, i / n, ikb / 1024 }'
    done
    if [[ -n ${spool_ms[$kind,10]:-} && -n ${spool_ms[$kind,50]:-} ]]; then
        awk -v k="$kind" -v s10="${spool_ms[$kind,10]}" -v s50="${spool_ms[$kind,50]}" \
            'BEGIN { printf "%-6s a further page of the spool file: %.1f ms\n", k, (s50 - s10) / 40 }'
    fi
done

# The driver's page path alone: the same page of text spooled in memory, printed to a
# transport that drops the bytes.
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
echo
read -r p _ < <(measure "$page_path" 10 "$work/lines.txt")
echo "page path alone, 10 pages of text, all cores: $((p / 10)) ms a page"
