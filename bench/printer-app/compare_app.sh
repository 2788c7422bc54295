#!/usr/bin/env bash
# The printer application's speed, side by side with the CUPS driver:
#
# 1. A 10-page PDF sent with ipptool to stipple-printer-app, until its job has completed
#    (the device file then holds every page), against the same PDF sent with lp to a
#    Stipple queue on a private cupsd (tests/cups/private-cupsd.sh), until that job has
#    completed; five jobs to each, in turns, and the medians.
# 2. What a page of PWG raster costs: the same ten pages as 8-bit gray 360 dpi PWG raster
#    sent with ipptool, per page; and bench_app_page's split of a page into the page
#    pipeline's own time and what the application adds to it.
#
#     bench/printer-app/compare_app.sh BUILD_DIR
set -euo pipefail
build=$(realpath "${1:?usage: bench/printer-app/compare_app.sh BUILD_DIR}")
source_dir=$(realpath "$(dirname "$0")/../..")
bin=$build/bin
cups_tests=/usr/share/cups/ipptool

root=$(mktemp -d /tmp/stipple-bench-app-XXXXXX)
export SNAP_COMMON=$root
app_pid=""
# shellcheck source=../../tests/cups/private-cupsd.sh
source "$source_dir/tests/cups/private-cupsd.sh"
cleanup() {
    private_cupsd_stop
    if [[ -n $app_pid ]]; then
        kill "$app_pid" 2>/dev/null || true
        wait "$app_pid" 2>/dev/null || true
    fi
    rm -rf "$root"
}
trap cleanup EXIT
private_cupsd_tree "$root" "$bin/rastertostipple" "$build/ppd/stipple"

# Ten letter pages of text with a gray ramp and a disc.
{
    echo '%!PS'
    for page in $(seq 10); do
        echo "/Times-Roman findfont 12 scalefont setfont"
        echo "0 1 54 { /i exch def 72 730 i 12 mul sub moveto"
        echo "(Page $page: a line of text as a report prints it on a Canon BJC.) show } for"
        echo "0 1 49 { /i exch def i 50 div setgray 330 i 4 mul add 80 4 200 rectfill } for"
        echo "0 setgray newpath 200 180 70 0 360 arc fill showpage"
    done
} >"$root/docs/ten.ps"
gs -q -dSAFER -sDEVICE=pdfwrite -sPAPERSIZE=letter -o "$root/docs/ten.pdf" "$root/docs/ten.ps"
gs -q -dSAFER -sDEVICE=pwgraster -r360 -dcupsColorSpace=18 -dcupsBitsPerColor=8 \
    -o "$root/docs/ten.pwg" "$root/docs/ten.pdf" >/dev/null 2>&1
chmod -R a+rX "$root/docs"

port=$(private_cupsd_free_port)
server=ipp://127.0.0.1:$port
"$bin/stipple-printer-app" server -o server-hostname=127.0.0.1 -o server-port="$port" \
    -o state-directory="$root/state" -o log-file="$root/app.log" -o log-level=warn \
    </dev/null >/dev/null 2>&1 &
app_pid=$!
for _ in $(seq 100); do
    "$bin/stipple-printer-app" status -u "$server" >/dev/null 2>&1 && break
    sleep 0.1
done
: >"$root/out/app.bj"
"$bin/stipple-printer-app" add -u "$server" -d desk -m bjc-600 -v "file://$root/out/app.bj"

export PRIVATE_CUPSD_POLL=0.01
PRIVATE_CUPSD_LOG_LEVEL=warn private_cupsd_start "$root"
lpadmin -p stipple -E -v "file:$root/out/cups.bj" -m stipple/BJC-600.ppd 2>/dev/null

# app_ms FILE: the time from ipptool's Print-Job until the application's job has completed.
app_ms() {
    local start job_uri state end
    : >"$root/out/app.bj"
    start=$(date +%s%N)
    job_uri=$(ipptool -tv -f "$1" "$server/ipp/print/desk" "$cups_tests/print-job.test" |
        sed -n 's/.*job-uri (uri) = //p' | tail -1)
    for _ in $(seq 6000); do
        state=$(ipptool -tv "$job_uri" "$cups_tests/get-job-attributes.test" |
            sed -n 's/.*job-state (enum) = //p' | tail -1)
        [[ $state == completed || $state == aborted ]] && break
        sleep 0.01
    done
    end=$(date +%s%N)
    [[ $state == completed ]] || { echo "the job for $1 ended as $state" >&2; exit 1; }
    echo $(((end - start) / 1000000))
}
# cups_ms: the time from lp until the CUPS job has completed.
cups_ms() {
    local start job state end
    start=$(date +%s%N)
    job=$(lp -d stipple "$root/docs/ten.pdf" | sed -n 's/^request id is stipple-\([0-9]*\).*/\1/p')
    state=$(private_cupsd_wait_for_job stipple "$job")
    end=$(date +%s%N)
    [[ ${state%%,*} == completed ]] || { echo "CUPS job $job ended as $state" >&2; exit 1; }
    echo $(((end - start) / 1000000))
}
median() { printf '%s\n' "$@" | sort -n | sed -n 3p; }

echo "== a 10-page PDF, median of 5 jobs"
app_times=()
cups_times=()
for _ in 1 2 3 4 5; do
    app_times+=("$(app_ms "$root/docs/ten.pdf")")
    cups_times+=("$(cups_ms)")
done
app_job=$(median "${app_times[@]}")
cups_job=$(median "${cups_times[@]}")
printf '%-44s %6s ms   (%s)\n' "ipptool to stipple-printer-app" "$app_job" "${app_times[*]}"
printf '%-44s %6s ms   (%s)\n' "lp to a Stipple queue on a private cupsd" "$cups_job" \
    "${cups_times[*]}"

echo "== 10 pages of PWG raster, median of 5 jobs"
raster_times=()
for _ in 1 2 3 4 5; do
    raster_times+=("$(app_ms "$root/docs/ten.pwg")")
done
raster_job=$(median "${raster_times[@]}")
printf '%-44s %6s ms   (%s), %s ms a page\n' "ipptool to stipple-printer-app" "$raster_job" \
    "${raster_times[*]}" "$((raster_job / 10))"
echo "== a page of that raster in the application's process, mean of 10 runs"
"$bin/bench_app_page" "$root/docs/ten.pwg" 10
