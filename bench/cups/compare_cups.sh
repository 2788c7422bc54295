#!/usr/bin/env bash
# The CUPS driver's speed, side by side with its peers:
#
# 1. The filter's own time on a letter page: rastertostipple and, when Debian's
#    printer-driver-gutenprint is installed, Gutenprint's rastertogutenprint for a Canon
#    BJC-4300, each on the same CUPS raster (8-bit gray, 360 dpi, from pdftoraster), on all
#    cores and on one: a job of one page, whose process starts for it, and the time per page
#    of a 10-page job, as CUPS runs a filter once per job.
# 2. A 10-page PDF through lp on a private cupsd: a Stipple queue, the same queue made to
#    stop at CUPS's own rasterizer chain (its raster handed to file:/dev/null, so that writing
#    a hundred megabytes of raster is not counted against it), and the same queue with a
#    filter that only reads the raster and drops it: what any filter after the rasterizer
#    costs before it does anything, the rasterizer writing every row into a pipe.
#
#     bench/cups/compare_cups.sh BUILD_DIR [RUNS]
set -euo pipefail
build=$(realpath "${1:?usage: bench/cups/compare_cups.sh BUILD_DIR [RUNS]}")
runs=${2:-10}
source_dir=$(realpath "$(dirname "$0")/../..")
bin=$build/bin
model=BJC-4300
ppd=$build/ppd/stipple/$model.ppd

root=$(mktemp -d /tmp/stipple-bench-cups-XXXXXX)
# shellcheck source=../../tests/cups/private-cupsd.sh
source "$source_dir/tests/cups/private-cupsd.sh"
cleanup() {
    private_cupsd_stop
    rm -rf "$root"
}
trap cleanup EXIT
private_cupsd_tree "$root" "$bin/rastertostipple" "$build/ppd/stipple"

# A letter page of text over a photo-like gray ramp and shapes, ten times for the lp run.
page='/Helvetica findfont 11 scalefont setfont
0 1 59 { /i exch def 72 740 i 11 mul sub moveto
  (The quick brown fox jumps over the lazy dog; a line of text on a BJC page.) show } for
0 1 99 { /i exch def i 100 div setgray 320 i 3 mul add 120 3 300 rectfill } for
0 setgray newpath 150 200 80 0 360 arc fill showpage'
printf '%%!PS\n%s\n' "$page" >"$root/docs/page.ps"
{
    echo '%!PS'
    for _ in $(seq 10); do echo "$page"; done
} >"$root/docs/ten.ps"
gs -q -dSAFER -sDEVICE=pdfwrite -sPAPERSIZE=letter -o "$root/docs/page.pdf" "$root/docs/page.ps"
gs -q -dSAFER -sDEVICE=pdfwrite -sPAPERSIZE=letter -o "$root/docs/ten.pdf" "$root/docs/ten.ps"
chmod -R a+rX "$root/docs"
for doc in page ten; do
    PPD=$ppd /usr/lib/cups/filter/pdftoraster 1 bench page 1 "" "$root/docs/$doc.pdf" \
        >"$root/$doc.ras" 2>/dev/null
done

# ms_per_page PAGES COMMAND...: the mean wall time of a run over its pages, in milliseconds.
ms_per_page() {
    local pages=$1 start end
    shift
    start=$(date +%s%N)
    for _ in $(seq "$runs"); do "$@" >/dev/null 2>&1; done
    end=$(date +%s%N)
    echo $(((end - start) / runs / pages / 1000000))
}
# filter_times NAME COMMAND...: the command on the one-page and the 10-page raster, on all
# cores and on one.
filter_times() {
    local name=$1
    shift
    printf '%-36s %4s ms %4s ms   %4s ms %4s ms\n' "$name" \
        "$(ms_per_page 1 "$@" "$root/page.ras")" "$(ms_per_page 1 taskset -c 0 "$@" "$root/page.ras")" \
        "$(ms_per_page 10 "$@" "$root/ten.ras")" "$(ms_per_page 10 taskset -c 0 "$@" "$root/ten.ras")"
}

echo "== the filter's time per letter page, mean of $runs runs"
printf '%-36s %17s   %17s\n' "" "one-page job" "10-page job"
printf '%-36s %7s %9s   %7s %9s\n' "" "all" "one core" "all" "one core"
filter_times rastertostipple "$bin/rastertostipple" 1 bench page 1 ""
gutenprint=$(ls /usr/lib/cups/filter/rastertogutenprint.* 2>/dev/null | head -1 || true)
driver=$(ls /usr/lib/cups/driver/gutenprint.* 2>/dev/null | head -1 || true)
if [[ -n $gutenprint && -n $driver ]]; then
    "$driver" cat "$(basename "$driver")://bjc-4300/expert" >"$root/gutenprint.ppd"
    PPD=$root/gutenprint.ppd filter_times "$(basename "$gutenprint") (BJC-4300)" \
        "$gutenprint" 1 bench page 1 "ColorModel=Gray Resolution=361x360dpi"
else
    echo "rastertogutenprint: not installed (Debian printer-driver-gutenprint)"
fi

echo "== a 10-page PDF through lp, median of 9 jobs"
export PRIVATE_CUPSD_POLL=0.01
PRIVATE_CUPSD_LOG_LEVEL=warn private_cupsd_start "$root"
sed 's|^\*cupsFilter2: .*|*cupsFilter2: "application/vnd.cups-raster application/vnd.cups-raster 0 -"|' \
    "$ppd" >"$root/raster-only.ppd"
lpadmin -p stipple -E -v "file:$root/out/stipple.bj" -m "stipple/$model.ppd" 2>/dev/null
lpadmin -p rasterizer -E -v "file:/dev/null" -P "$root/raster-only.ppd" 2>/dev/null
printf '#!/bin/sh\nexec cat >/dev/null\n' >"$root/bin/filter/rasterdrop"
chmod 0755 "$root/bin/filter/rasterdrop"
sed 's|^\(\*cupsFilter2: .*\) rastertostipple"|\1 rasterdrop"|' "$ppd" >"$root/raster-dropped.ppd"
lpadmin -p dropped -E -v "file:/dev/null" -P "$root/raster-dropped.ppd" 2>/dev/null
# job_ms QUEUE: the time from lp until the job has completed.
job_ms() {
    local start job state end
    start=$(date +%s%N)
    job=$(lp -d "$1" "$root/docs/ten.pdf" | sed -n "s/^request id is $1-\([0-9]*\).*/\1/p")
    state=$(private_cupsd_wait_for_job "$1" "$job")
    end=$(date +%s%N)
    [[ ${state%%,*} == completed ]] || { echo "job $job on $1 ended as $state" >&2; exit 1; }
    echo $(((end - start) / 1000000))
}
# Nine jobs to each queue, taken in turns so that all see the same load; the medians.
stipple_times=()
rasterizer_times=()
dropped_times=()
for _ in $(seq 9); do
    stipple_times+=("$(job_ms stipple)")
    rasterizer_times+=("$(job_ms rasterizer)")
    dropped_times+=("$(job_ms dropped)")
done
median() { printf '%s\n' "$@" | sort -n | sed -n 5p; }
stipple_job=$(median "${stipple_times[@]}")
rasterizer_job=$(median "${rasterizer_times[@]}")
dropped_job=$(median "${dropped_times[@]}")
printf '%-40s %6s ms   (%s)\n' "lp to a Stipple queue" "$stipple_job" "${stipple_times[*]}"
printf '%-40s %6s ms   (%s)\n' "lp to CUPS's rasterizer chain alone" "$rasterizer_job" \
    "${rasterizer_times[*]}"
printf '%-40s %6s ms   (%s)\n' "lp to a filter that drops the raster" "$dropped_job" \
    "${dropped_times[*]}"
# than_chain NAME MS: how much longer than the rasterizer chain alone a queue takes.
than_chain() {
    local difference=$((($2 - rasterizer_job) * 100 / rasterizer_job))
    if ((difference >= 0)); then
        echo "$1 takes $difference% longer than the rasterizer chain alone"
    else
        echo "$1 takes $((-difference))% less time than the rasterizer chain alone"
    fi
}
than_chain "Stipple's queue" "$stipple_job"
than_chain "A filter that drops the raster" "$dropped_job"
