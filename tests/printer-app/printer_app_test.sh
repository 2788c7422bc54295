#!/usr/bin/env bash
# The printer application tested as clients use it: stipple-printer-app on a free 127.0.0.1
# port with a state directory of its own, printers on file: devices, and ipptool, CUPS and
# ippfind as the clients. What a job printed is read back from the device file and compared
# with what `stipple print` sends for the same document.
#
#   printer_app_test.sh CASE BUILD_BIN
#
# CASE is printing, errors, everywhere, cups, discovery or a case of a file in cases/. Everything the test starts is
# stopped when it ends, however it ends.
set -euo pipefail

case_name=$1
bin=$2
here=$(cd "$(dirname "$0")" && pwd)
app=$bin/stipple-printer-app
stipple=$bin/stipple
compare=$bin/bj_compare
cups_tests=/usr/share/cups/ipptool

work=$(mktemp -d)
chmod 755 "$work"
# A subcommand given no -o state-directory reaches the server through the socket of the
# instance whose state is $STATE_DIRECTORY, and PAPPL's take that socket for some
# subcommands even when -u names the server: it is the test's own instance.
export STATE_DIRECTORY=$work/state
# Under AddressSanitizer, what the libraries keep until exit is theirs, not a leak of ours.
export LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan.supp
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    if [[ -f $work/app.log ]]; then
        echo "--- the end of the application's log:" >&2
        grep -v '^D' "$work/app.log" | tail -30 >&2
    fi
    exit 1
}

# The bjc class's printable area on a letter sheet, in dots at 360 dpi from the sheet's
# corner: 10 points in from the sides, 9 from the top and 20 from the bottom.
printable_box="50 45 3009 3859"

# Starts the application on a free port of listen_host (127.0.0.1 unless set), reached at
# server_address (the same unless set), with file_devices (the test's folder unless set; set
# and empty for none) the folder its file: devices may be in; sets server and app_pid.
start_app() {
    local attempt port
    local folder=(-o file-device-folder="${file_devices-$work}")
    [[ -n ${file_devices-$work} ]] || folder=()
    for attempt in 1 2 3 4 5 6 7 8; do
        port=$((20000 + RANDOM % 30000))
        "$app" server -o server-hostname="${listen_host:-127.0.0.1}" -o server-port="$port" \
            -o state-directory="$work/state" -o log-file="$work/app.log" -o log-level=info \
            "${folder[@]}" "$@" </dev/null >"$work/app.out" 2>&1 &
        app_pid=$!
        pids+=("$app_pid")
        server=ipp://${server_address:-127.0.0.1}:$port
        local tries
        for tries in $(seq 50); do
            if ! kill -0 "$app_pid" 2>/dev/null; then
                break
            fi
            if ipptool -q -T 2 "$server/ipp/system" "$cups_tests/get-system-attributes.test" \
                2>/dev/null || "$app" status -u "$server" >/dev/null 2>&1; then
                return 0
            fi
            sleep 0.1
        done
        kill "$app_pid" 2>/dev/null || true
        wait "$app_pid" 2>/dev/null || true
    done
    cat "$work/app.out" >&2
    fail "the application did not start"
}

# Shuts the application down and fails when a sanitizer found fault with it. It is sent
# SIGTERM rather than the shutdown subcommand: PAPPL 1.3.1 shuts down while the client
# thread that asked for it may still run, which AddressSanitizer catches reading freed
# memory, and an idle server notices the request only when its loop next wakes, half a
# minute later.
stop_app() {
    kill -TERM "$app_pid" 2>/dev/null || true
    # Under AddressSanitizer the leak check at exit takes a while.
    local tries
    for tries in $(seq 600); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$app_pid" 2>/dev/null; then
        kill -9 "$app_pid" 2>/dev/null || true
        fail "the application did not shut down"
    fi
    if grep -q 'Sanitizer\|runtime error:' "$work/app.out"; then
        cat "$work/app.out" >&2
        fail "the sanitizers found fault with the application"
    fi
}

# printer_list: the names of the server's printers, one a line, asked for over IPP (the
# `printers` subcommand asks through the local socket, which a read-only state folder lacks).
printer_list() {
    ipptool -tv "$server/ipp/system" "$here/get-printers.test" 2>/dev/null |
        sed -n 's/^ *printer-name (nameWithoutLanguage) = //p'
}

# add_printer NAME [MODEL]: a printer whose device is the file NAME.bj.
add_printer() {
    : >"$work/$1.bj"
    "$app" add -u "$server" -d "$1" -m "${2:-bjc-600}" -v "file://$work/$1.bj" >/dev/null ||
        fail "cannot add printer $1"
}

# print_job PRINTER FILE [NAME=VALUE...]: prints with CUPS's print-job test, or with the
# options test when options are given, then asks for the job's attributes with CUPS's
# get-job-attributes test until the job has ended, and leaves them in $work/job.txt. The
# device file is emptied first, so it holds this job alone.
print_job() {
    local printer=$1 file=$2
    shift 2
    : >"$work/$printer.bj"
    local test=$cups_tests/print-job.test
    local defines=()
    if [[ $# -gt 0 ]]; then
        test=$here/print-job-options.test
        defines=(-d copies=1 -d page-ranges=1-2147483647 -d print-scaling=auto)
        local option
        for option in "$@"; do
            defines+=(-d "$option")
        done
    fi
    : >"$work/job.txt"
    timeout 60 ipptool -tv "${defines[@]}" -f "$file" "$server/ipp/print/$printer" "$test" \
        >"$work/submit.txt" 2>&1 || { cat "$work/submit.txt" >&2; fail "cannot submit $file"; }
    wait_until_job_ends 60 || fail "$file: the job did not end within a minute"
}

# wait_until_job_ends SECONDS [JOB_URI]: waits that long at most for the job (by default the
# one $work/submit.txt names) to end, its attributes in $work/job.txt; false when it did not.
wait_until_job_ends() {
    local job_uri=${2:-} tries
    [[ -n $job_uri ]] || job_uri=$(sed -n 's/.*job-uri (uri) = //p' "$work/submit.txt" | tail -1)
    for tries in $(seq $(($1 * 10))); do
        timeout 10 ipptool -tv "$job_uri" "$cups_tests/get-job-attributes.test" >"$work/job.txt" 2>&1 || true
        case $(job_state) in
        completed | aborted | canceled) return 0 ;;
        esac
        sleep 0.1
    done
    return 1
}

job_state() {
    sed -n 's/.*job-state (enum) = //p' "$work/job.txt" | tail -1
}

expect_completed() {
    [[ $(job_state) == completed ]] || { cat "$work/job.txt" >&2; fail "$1: the job did not complete"; }
}

# stipple_reference FILE OUT [ARGS...]: what `stipple print` sends for FILE, into OUT, on a
# BJC-600 or the model reference_model names.
stipple_reference() {
    local file=$1 out=$2 model=${reference_model:-BJC-600}
    local printer=reference
    [[ $model == BJC-600 ]] || printer=reference-$model
    shift 2
    export STIPPLE_HOME=$work/home STIPPLE_DISPLAY=headless
    if [[ ! -d $STIPPLE_HOME/settings/printers/$printer ]]; then
        "$stipple" add-printer "$printer" --model "$model" --transport File \
            --address "$work/$printer.bj" >/dev/null 2>&1 || fail "cannot add the reference printer"
    fi
    "$stipple" print "$printer" "$file" "$@" >/dev/null 2>&1 || fail "stipple print $file"
    cp "$work/$printer.bj" "$out"
}

# expect_match WHAT REFERENCE PRINTED TOLERANCE: the printed pages are the reference's, to
# within TOLERANCE dots.
expect_match() {
    "$compare" match "$2" "$3" 0 0 "$4" >"$work/match.txt" ||
        { cat "$work/match.txt" >&2; fail "$1: the printed dots are not where stipple print puts them"; }
}

page_count() {
    "$compare" info "$1" | sed -n 's/^pages //p'
}

# Documents made here: two letter pages of text and shapes as PostScript, and from it a PDF,
# PWG raster at 360 and 300 dpi, Apple raster, a page-sized PNG and JPEG, and plain text.
make_documents() {
    cat >"$work/doc.ps" <<'PS'
%!PS
<< /PageSize [612 792] >> setpagedevice
/Helvetica findfont 28 scalefont setfont
72 690 moveto (Stipple, page one) show
newpath 72 100 moveto 540 100 lineto 540 320 lineto 72 320 lineto closepath 6 setlinewidth stroke
newpath 306 480 90 0 360 arc fill
showpage
/Helvetica findfont 28 scalefont setfont
100 600 moveto (Page two) show
newpath 150 150 moveto 450 450 lineto 10 setlinewidth stroke
showpage
PS
    local gs=(gs -q -dSAFER -dBATCH -dNOPAUSE)
    "${gs[@]}" -sDEVICE=pdfwrite -sOutputFile="$work/doc.pdf" "$work/doc.ps"
    "${gs[@]}" -sDEVICE=pwgraster -r360 -dcupsColorSpace=18 -dcupsBitsPerColor=8 \
        -sOutputFile="$work/doc.pwg" "$work/doc.pdf" >/dev/null 2>&1
    "${gs[@]}" -sDEVICE=pwgraster -r300 -dcupsColorSpace=18 -dcupsBitsPerColor=8 \
        -sOutputFile="$work/doc300.pwg" "$work/doc.pdf" >/dev/null 2>&1
    "${gs[@]}" -sDEVICE=urf -r360 -dcupsColorSpace=18 -dcupsBitsPerColor=8 \
        -sOutputFile="$work/doc.urf" "$work/doc.pdf" >/dev/null 2>&1
    "${gs[@]}" -sDEVICE=pnggray -r100 -dLastPage=1 -sOutputFile="$work/page.png" "$work/doc.pdf"
    "${gs[@]}" -sDEVICE=jpeggray -r100 -dLastPage=1 -sOutputFile="$work/page.jpg" "$work/doc.pdf"
    printf 'Stipple prints plain text\n\tin DejaVu Sans Mono, tabs every eight columns.\n\f%s\n' \
        "A form feed starts the second page." >"$work/doc.txt"
}

case_printing() {
    make_documents
    start_app
    add_printer desk
    # The web interface shows the printer.
    local page
    page=$(web_page /)
    [[ $page == "HTTP/1."?" 200"* && $page == *"Canon BJC-600"* ]] ||
        fail "the web interface does not show the printer"
    stipple_reference "$work/doc.pdf" "$work/ref-pdf.bj"
    stipple_reference "$work/page.png" "$work/ref-png.bj"
    stipple_reference "$work/page.jpg" "$work/ref-jpg.bj"
    stipple_reference "$work/doc.txt" "$work/ref-txt.bj"

    # Each format, with the tolerance its rasterizer needs against poppler's and the kit's:
    # Stipple's own renderers agree to the dot (its picture readers exactly), Ghostscript's
    # raster to a few dots.
    local format file reference tolerance
    while read -r format file reference tolerance; do
        print_job desk "$work/$file"
        expect_completed "$file"
        expect_match "$file" "$work/$reference" "$work/desk.bj" "$tolerance"
    done <<'CASES'
pdf doc.pdf ref-pdf.bj 1
text doc.txt ref-txt.bj 1
raster doc.pwg ref-pdf.bj 3
raster doc300.pwg ref-pdf.bj 4
raster doc.urf ref-pdf.bj 3
image page.png ref-png.bj 0
image page.jpg ref-jpg.bj 0
CASES

    # The tolerance is tight enough that a page moved by the margins does not pass.
    print_job desk "$work/doc.pwg"
    if "$compare" match "$work/ref-pdf.bj" "$work/desk.bj" -50 -45 3 >/dev/null; then
        fail "a page moved by the margins passes the comparison"
    fi

    # A page black all over prints black up to the edges of the printable area, and not
    # beyond, whichever way it comes.
    gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -sOutputFile="$work/black.pdf" \
        -c '<< /PageSize [612 792] >> setpagedevice 0 0 612 792 rectfill showpage'
    gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pwgraster -r360 -dcupsColorSpace=18 \
        -dcupsBitsPerColor=8 -sOutputFile="$work/black.pwg" "$work/black.pdf" >/dev/null 2>&1
    for file in black.pdf black.pwg; do
        print_job desk "$work/$file"
        expect_completed "$file"
        "$compare" info "$work/desk.bj" | grep -q "box $printable_box\$" ||
            { "$compare" info "$work/desk.bj" >&2; fail "$file: not black to the printable area's edges"; }
    done

    # Copies are the driver's, whatever the format.
    stipple_reference "$work/doc.pdf" "$work/ref-pdf-2.bj" --copies 2
    print_job desk "$work/doc.pdf" copies=2
    expect_completed "PDF, two copies"
    expect_match "PDF, two copies" "$work/ref-pdf-2.bj" "$work/desk.bj" 1
    print_job desk "$work/doc.pwg" copies=2
    expect_completed "PWG raster, two copies"
    expect_match "PWG raster, two copies" "$work/ref-pdf-2.bj" "$work/desk.bj" 3
    print_job desk "$work/page.png" copies=3
    expect_completed "PNG, three copies"
    [[ $(page_count "$work/desk.bj") == 3 ]] || fail "three copies of a PNG: $(page_count "$work/desk.bj") pages"

    # Page ranges: the second page alone, as it prints in the whole document.
    local format_file
    for format_file in doc.pdf doc.pwg doc.txt; do
        print_job desk "$work/$format_file"
        "$compare" info "$work/desk.bj" | sed -n 's/^page 2: //p' >"$work/whole-page-2.txt"
        print_job desk "$work/$format_file" page-ranges=2-2
        expect_completed "$format_file, page-ranges 2-2"
        [[ $(page_count "$work/desk.bj") == 1 ]] || fail "$format_file, page-ranges 2-2: not one page"
        "$compare" info "$work/desk.bj" | sed -n 's/^page 1: //p' | diff - "$work/whole-page-2.txt" ||
            fail "$format_file, page-ranges 2-2: not the second page"
    done
    stop_app

    # The printer outlives the server in the state directory.
    start_app
    "$app" printers -o state-directory="$work/state" | grep -qx desk || fail "the printer did not outlive a restart"
    stop_app
}

# web_page PATH: the application's answer to an HTTP GET, headers and all.
web_page() {
    local port=${server##*:}
    exec 3<>"/dev/tcp/127.0.0.1/$port"
    printf 'GET %s HTTP/1.0\r\nHost: 127.0.0.1:%s\r\nConnection: close\r\n\r\n' "$1" "$port" >&3
    timeout 10 cat <&3 || true
    exec 3<&-
}

# expect_aborted WHAT REASON: the job failed with REASON among its job-state-reasons.
expect_aborted() {
    [[ $(job_state) == aborted ]] || { cat "$work/job.txt" >&2; fail "$1: the job did not abort"; }
    grep -q "job-state-reasons (.*) = .*$2" "$work/job.txt" ||
        { cat "$work/job.txt" >&2; fail "$1: no $2 among the job's reasons"; }
}

printer_attribute() {
    ipptool -tv "$server/ipp/print/$1" "$cups_tests/get-printer-attributes.test" 2>/dev/null |
        sed -n "s/^ *$2 ([^)]*) = //p"
}

case_errors() {
    make_documents
    start_app
    add_printer desk

    # A damaged document fails its job with a reason and prints nothing. (PAPPL reads raster
    # from the request as it arrives, and a raster stream cut short leaves the request
    # waiting out PAPPL's one-minute timeout, so that case is the unit tests'.)
    head -c 2000 "$work/doc.pdf" >"$work/cut.pdf"
    print_job desk "$work/cut.pdf"
    expect_aborted "PDF cut short" document-format-error
    grep -q "damaged" "$work/job.txt" || fail "PDF cut short: the message does not say why"
    [[ ! -s $work/desk.bj ]] || fail "PDF cut short: bytes were sent"

    # Raster of another type than the printer offers fails the job and prints nothing:
    # PAPPL refuses 16-bit colour, the application 1-bit black, whose lines PAPPL hands over
    # under a gray header.
    gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pwgraster -r360 -dcupsColorSpace=19 \
        -dcupsBitsPerColor=16 -sOutputFile="$work/rgb-16.pwg" "$work/doc.pdf" >/dev/null 2>&1
    gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pwgraster -r360 -dcupsColorSpace=3 \
        -dcupsBitsPerColor=1 -sOutputFile="$work/black-1.pwg" "$work/doc.pdf" >/dev/null 2>&1
    local raster
    for raster in rgb-16 black-1; do
        print_job desk "$work/$raster.pwg"
        [[ $(job_state) == aborted ]] || fail "$raster raster: the job did not abort"
        [[ ! -s $work/desk.bj ]] || fail "$raster raster: bytes were sent"
    done

    # A device that cannot be reached stops the printer with a reason; when it is back, the
    # printer resumes and the job prints.
    mkdir "$work/port"
    : >"$work/port/out.bj"
    "$app" add -u "$server" -d away -m bjc-600 -v "file://$work/port/out.bj" >/dev/null
    rm -r "$work/port"
    timeout 60 ipptool -tv -f "$work/doc.txt" "$server/ipp/print/away" \
        "$cups_tests/print-job.test" >"$work/submit.txt" 2>&1 || fail "cannot submit to away"
    local tries
    for tries in $(seq 100); do
        [[ $(printer_attribute away printer-state) == stopped ]] && break
        sleep 0.1
    done
    [[ $(printer_attribute away printer-state) == stopped ]] || fail "away: the printer did not stop"
    [[ -n $(printer_attribute away printer-state-reasons | grep -v '^none$') ]] ||
        fail "away: the printer stopped with no reason"
    mkdir "$work/port"
    : >"$work/port/out.bj"
    for tries in $(seq 300); do
        [[ -s $work/port/out.bj && $(printer_attribute away printer-state) == idle ]] && break
        sleep 0.1
    done
    [[ $(printer_attribute away printer-state) == idle ]] || fail "away: the printer did not resume"
    [[ $(page_count "$work/port/out.bj") == 2 ]] || fail "away: the job did not print once back"
    stop_app
}

# ipp-everywhere.test's sample documents, which CUPS does not ship: every raster sample at the
# printer's 360 dpi in its two types, PDFs and a JPEG for the IPP/1.1 tests it includes. The
# samples for resolutions and types the printer does not offer are skipped by the tests, but
# ipptool reads every file named before it skips, so those names point at a 360 dpi sample.
make_everywhere_samples() {
    local dir=$1
    mkdir -p "$dir/pwg-raster-samples-360dpi/sgray-8" "$dir/pwg-raster-samples-360dpi/srgb-8"
    cp "$cups_tests"/ipp-everywhere.test "$cups_tests"/ipp-2.0.test "$cups_tests"/ipp-1.1.test "$dir"
    local name width height pages
    while read -r name width height pages; do
        {
            echo '%!PS'
            local page
            for page in $(seq "$pages"); do
                echo "<< /PageSize [$width $height] >> setpagedevice"
                echo "/Helvetica findfont 20 scalefont setfont 36 $((height - 60)) moveto"
                echo "($name, page $page) show newpath 36 36 moveto"
                echo "$((width - 36)) $((height - 100)) lineto 4 setlinewidth stroke showpage"
            done
        } >"$dir/$name.ps"
        gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -sOutputFile="$dir/$name.pdf" "$dir/$name.ps"
        gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pwgraster -r360 -dcupsColorSpace=18 \
            -dcupsBitsPerColor=8 -sOutputFile="$dir/pwg-raster-samples-360dpi/sgray-8/$name-sgray-8-360dpi.pwg" \
            "$dir/$name.pdf" >/dev/null 2>&1
        gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pwgraster -r360 -dcupsColorSpace=19 \
            -dcupsBitsPerColor=8 -sOutputFile="$dir/pwg-raster-samples-360dpi/srgb-8/$name-srgb-8-360dpi.pwg" \
            "$dir/$name.pdf" >/dev/null 2>&1
    done <<'SAMPLES'
color.jpg-4x6 288 432 1
gray.jpg-4x6 288 432 1
document-a4 595 842 3
document-letter 612 792 3
onepage-a4 595 842 1
onepage-letter 612 792 1
SAMPLES
    gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=jpeggray -r50 -sOutputFile="$dir/color.jpg" \
        "$dir/onepage-letter.pdf"
    local file
    for file in $(cd "$dir" && grep -h '^[[:space:]]*FILE [^$]' ipp-everywhere.test ipp-1.1.test |
        awk '{print $2}' | sort -u); do
        if [[ ! -e $dir/$file ]]; then
            mkdir -p "$(dirname "$dir/$file")"
            ln -s "$dir/pwg-raster-samples-360dpi/sgray-8/onepage-letter-sgray-8-360dpi.pwg" "$dir/$file"
        fi
    done
}

# What PAPPL 1.3.1 itself does not give, as ipptool words the expectation it misses, per
# test: a failed test passes here only when every expectation it missed is listed for it.
pappl_lacks() {
    cat <<'LACKS'
RFC 8011 section 4.2.5: Get-Printer-Attributes Operation (default)|printer-uri-supported (1 values) SAME-COUNT-AS uri-security-supported (2 values)
RFC 8011 section 4.2.5: Get-Printer-Attributes Operation (default)|uri-security-supported (2 values) SAME-COUNT-AS uri-authentication-supported (1 values)
Print-Job with job-hold-until|job-state-reasons
PWG 5100.14 section 5.1/5.2 - Required Operations and Attributes|overrides-supported
PWG 5100.14 section 5.1/5.2 - Required Operations and Attributes|preferred-attributes-supported
PWG 5100.14 section 5.1/5.2 - Required Operations and Attributes|print-rendering-intent-default
PWG 5100.14 section 5.1/5.2 - Required Operations and Attributes|print-rendering-intent-supported
PWG 5100.14 section 5.1/5.2 - Required Operations and Attributes|pwg-raster-document-sheet-back
LACKS
}

case_everywhere() {
    local dir=$work/everywhere
    make_everywhere_samples "$dir"
    start_app
    add_printer desk
    # printer-up-time must be above 0: a second of it.
    sleep 1.1
    (cd "$dir" && timeout 300 ipptool -I -t -T 30 -f document-letter.pdf "$server/ipp/print/desk" \
        ipp-everywhere.test) >"$work/everywhere.txt" 2>&1 || true
    # Each failed test with the expectations it missed, one line each: "test|expectation". A
    # test that failed without missing an expectation (a bad status, a request that broke)
    # is "test|" alone, which is never PAPPL's lack.
    awk '
        / \[(PASS|FAIL|SKIP)\]$/ { current = "" }
        / \[FAIL\]$/ { current = $0; sub(/^ +/, "", current); sub(/ +\[FAIL\]$/, "", current)
                       failed[current] = 1 }
        current != "" && /^ +EXPECTED: / {
            line = $0; sub(/^ +EXPECTED: /, "", line); print current "|" line; missed[current] = 1
        }
        END { for (name in failed) if (!(name in missed)) print name "|" }
    ' "$work/everywhere.txt" | sort -u >"$work/failed.txt"
    local unexpected
    unexpected=$(grep -v -x -F -f <(pappl_lacks) "$work/failed.txt" || true)
    local passed
    passed=$(grep -c '\[PASS\]$' "$work/everywhere.txt" || true)
    if [[ -n $unexpected || $passed -lt 40 ]] ||
        ! grep -q 'Print document-letter @ 360dpi, sgray-8 .*PASS' "$work/everywhere.txt" ||
        ! grep -q 'Print document-letter @ 360dpi, srgb-8 .*PASS' "$work/everywhere.txt"; then
        cat "$work/everywhere.txt" >&2
        echo "--- not what PAPPL 1.3.1 lacks:" >&2
        echo "$unexpected" >&2
        fail "ipp-everywhere.test"
    fi
    stop_app
}

# CUPS as the application's client: a private cupsd (tests/cups/private-cupsd.sh) with a
# driverless queue that lpadmin makes from what the application says of itself.
case_cups() {
    make_documents
    start_app
    add_printer desk
    stipple_reference "$work/doc.pdf" "$work/ref-pdf.bj"
    local build root
    build=$(dirname "$bin")
    root=$work/cupsd
    mkdir "$root"
    # shellcheck source=../cups/private-cupsd.sh
    source "$here/../cups/private-cupsd.sh"
    trap 'private_cupsd_stop; cleanup' EXIT
    private_cupsd_tree "$root" "$bin/rastertostipple" "$build/ppd/stipple"
    private_cupsd_start "$root" || fail "the private cupsd did not start"
    # A failed job fails alone instead of stopping the queue.
    timeout 60 lpadmin -p app -E -v "$server/ipp/print/desk" -m everywhere \
        -o printer-error-policy=abort-job 2>"$work/lpadmin.txt" ||
        { cat "$work/lpadmin.txt" "$root/log/error_log" >&2; fail "lpadmin -m everywhere"; }
    private_cupsd_wait_for_format app application/pdf || fail "the queue app never took PDF"
    local job state
    job=$(lp -d app "$work/doc.pdf" | sed -n 's/^request id is app-\([0-9]*\).*/\1/p')
    [[ -n $job ]] || fail "lp did not take the PDF"
    state=$(private_cupsd_wait_for_job app "$job")
    [[ ${state%%,*} == completed ]] ||
        { grep -F "[Job $job]" "$root/log/error_log" | tail -60 >&2; fail "the CUPS job did not complete: $state"; }
    # CUPS's job is done once the application has the document; the application's when
    # the bytes are on the device.
    local tries
    for tries in $(seq 300); do
        [[ $(page_count "$work/desk.bj" 2>/dev/null) == 2 ]] && break
        sleep 0.1
    done
    expect_match "PDF through CUPS" "$work/ref-pdf.bj" "$work/desk.bj" 4
    private_cupsd_stop
    stop_app
}

# Discovery with no network: in a network, mount and host name namespace of the test's own,
# with loopback up for multicast, a private /run, a system bus and avahi on loopback, ippfind
# finds the printer and prints to it. Where namespaces are not allowed the case is skipped.
case_discovery() {
    local tool
    for tool in unshare dbus-daemon avahi-daemon ippfind ip mount; do
        command -v "$tool" >/dev/null || { echo "SKIP: no $tool"; exit 77; }
    done
    if ! unshare --net --mount --uts true 2>/dev/null; then
        echo "SKIP: network namespaces are not allowed here"
        exit 77
    fi
    unshare --net --mount --uts "$0" discovery_inside "$bin"
}

case_discovery_inside() {
    local host=stipple-test
    mount --make-rprivate /
    mount -t tmpfs tmpfs /run
    hostname "$host"
    # ipptool finds the host ippfind names in the hosts file, as nss-mdns would find it.
    printf '127.0.0.1 localhost %s.local %s\n' "$host" "$host" >"$work/hosts"
    mount --bind "$work/hosts" /etc/hosts
    ip link set lo up
    ip link set lo multicast on
    mkdir -p /run/dbus /run/avahi-daemon
    dbus-daemon --system --nofork --nopidfile 2>/dev/null &
    pids+=($!)
    local tries
    for tries in $(seq 50); do
        [[ -S /run/dbus/system_bus_socket ]] && break
        sleep 0.1
    done
    cat >"$work/avahi-daemon.conf" <<AVAHI
[server]
host-name=$host
use-ipv4=yes
use-ipv6=no
allow-interfaces=lo
enable-dbus=yes
[publish]
publish-addresses=yes
AVAHI
    avahi-daemon --no-chroot --no-drop-root --no-rlimits -f "$work/avahi-daemon.conf" \
        >"$work/avahi.log" 2>&1 &
    pids+=($!)
    for tries in $(seq 50); do
        [[ -S /run/avahi-daemon/socket ]] && break
        sleep 0.1
    done
    printf 'Found on the network, printed through it.\n\fSecond page.\n' >"$work/doc.txt"
    # A printer added while the application runs is advertised at once: ippfind finds it
    # within a few of its two-second rounds.
    listen_host=$host.local start_app
    add_printer desk
    local found=""
    for tries in $(seq 5); do
        found=$(timeout 10 ippfind -T 2 _ipp._tcp 2>/dev/null | grep '/ipp/print/desk$' | head -1) || true
        [[ -n $found ]] && break
    done
    [[ -n $found ]] || { cat "$work/avahi.log" >&2; fail "ippfind did not find the printer"; }
    timeout 60 ippfind -T 5 _ipp._tcp --exec ipptool -t -f "$work/doc.txt" '{}' \
        "$cups_tests/print-job.test" \; >"$work/ippfind.txt" 2>&1 ||
        { cat "$work/ippfind.txt" >&2; fail "ippfind could not print to $found"; }
    for tries in $(seq 300); do
        [[ $(page_count "$work/desk.bj" 2>/dev/null) == 2 ]] && break
        sleep 0.1
    done
    [[ $(page_count "$work/desk.bj") == 2 ]] || fail "the job found through DNS-SD did not print"
    stop_app
}

# Further cases, one file a topic, share the helpers above.
for cases in "$here"/cases/*.sh; do
    [[ -f $cases ]] || continue
    # shellcheck source=/dev/null
    source "$cases"
done

"case_$case_name"
echo "printer application: $case_name passed"
