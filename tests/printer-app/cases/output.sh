# What a job leaves on its device and what it reports of it: a device that fills up, copies
# counted, an upload that breaks off, jobs of one name in a folder, the subcommands' printer,
# an unreachable device.

# job_attribute NAME: the value of NAME in the job's attributes of the last print_job.
job_attribute() {
    sed -n "s/^ *$1 ([^)]*) = //p" "$work/job.txt" | tail -1
}

# A device on a tmpfs of the test's own that is full: whatever the job's last bytes, the job
# must not say it completed. The tmpfs lives in a mount namespace of the case's own, so it
# goes with the case however the case ends.
case_output_full() {
    if ! command -v unshare >/dev/null || ! unshare --mount true 2>/dev/null; then
        echo "SKIP: mount namespaces are not allowed here"
        exit 77
    fi
    unshare --mount "$0" output_full_inside "$bin"
}

case_output_full_inside() {
    mount --make-rprivate /
    mkdir "$work/full"
    mount -t tmpfs -o size=64k tmpfs "$work/full" || { echo "SKIP: cannot mount a tmpfs"; exit 77; }
    trap 'umount -l "$work/full"; cleanup' EXIT
    printf 'A page of text that will not fit.\n' >"$work/doc.txt"
    : >"$work/full/desk.bj"
    start_app
    "$app" add -u "$server" -d desk -m bjc-600 -v "file://$work/full/desk.bj" >/dev/null ||
        fail "cannot add the file printer"
    "$app" add -u "$server" -d folder -m bjc-600 -v "file://$work/full" >/dev/null ||
        fail "cannot add the folder printer"
    # Every block taken: the job's few kilobytes wait in PAPPL's buffer until the job's end.
    cat /dev/zero >"$work/full/filler" 2>/dev/null || true
    local printer
    for printer in desk folder; do
        print_job "$printer" "$work/doc.txt"
        expect_aborted "$printer on a full device" aborted-by-system
        [[ $(job_attribute job-state-message) == *"could not be sent"* ]] ||
            { cat "$work/job.txt" >&2; fail "$printer on a full device: the message does not say why"; }
    done
    # Room again: the next job prints whole.
    rm "$work/full/filler"
    print_job desk "$work/doc.txt"
    expect_completed "desk with room again"
    stop_app
}

# job-impressions-completed counts every copy, whoever makes the copies: the application for
# PDF, text and raster, PAPPL for pictures.
case_output_copies() {
    make_documents
    start_app
    add_printer desk
    local file copies expected
    while read -r file copies expected; do
        print_job desk "$work/$file" copies="$copies"
        expect_completed "$file, $copies copies"
        [[ $(job_attribute job-impressions-completed) == "$expected" ]] ||
            { cat "$work/job.txt" >&2; fail "$file, $copies copies: not $expected impressions completed"; }
        [[ $(page_count "$work/desk.bj") == "$expected" ]] ||
            fail "$file, $copies copies: not $expected pages printed"
    done <<'CASES'
doc.pdf 3 6
doc.txt 2 4
doc.pwg 3 6
page.png 3 3
CASES
    stop_app
}

# What the printer says of itself: its model's inks, or its black and colour cartridges, at
# levels nobody knows, which are unknown to IPP clients and not drawn as bars in the web
# interface; a device that cannot be reached is "offline", and the waiting job says why,
# until the device is back.
case_output_status() {
    printf 'Waiting for the printer.\n' >"$work/doc.txt"
    start_app
    local model supplies colors levels
    while IFS='|' read -r model supplies colors levels; do
        add_printer "$model" "$model"
        [[ $(printer_attribute "$model" printer-supply-description) == "$supplies" ]] ||
            fail "$model: the supplies are not $supplies"
        [[ $(printer_attribute "$model" printer-supply | grep -o 'colorantname=[^;]*' |
            cut -d= -f2 | paste -sd,) == "$colors" ]] ||
            fail "$model: the supplies' colours are not $colors"
        [[ $(printer_attribute "$model" marker-levels) == "$levels" ]] ||
            fail "$model: the ink levels are not unknown"
        [[ $(web_page "/$model/supplies") != "HTTP/1."?" 200"* ]] ||
            fail "$model: the web interface draws the ink levels nobody knows"
    done <<'CASES'
bjc-600|Black Ink Cartridge,Cyan Ink Cartridge,Magenta Ink Cartridge,Yellow Ink Cartridge|black,cyan,magenta,yellow|-1,-1,-1,-1
bjc-4300|Black Ink Cartridge,Colour Ink Cartridge|black,multi-color|-1,-1
bjc-210|Black Ink Cartridge,Colour Ink Cartridge|black,multi-color|-1,-1
CASES
    add_printer desk
    mkdir "$work/port"
    : >"$work/port/out.bj"
    "$app" add -u "$server" -d away -m bjc-600 -v "file://$work/port/out.bj" >/dev/null
    "$app" add -u "$server" -d net -m bjc-600 -v socket://127.0.0.1:1 >/dev/null
    rm -r "$work/port"
    local printer cause job_uri tries
    while read -r printer cause; do
        timeout 60 ipptool -tv -f "$work/doc.txt" "$server/ipp/print/$printer" \
            "$cups_tests/print-job.test" >"$work/submit.txt" 2>&1 || fail "cannot submit to $printer"
        job_uri=$(sed -n 's/.*job-uri (uri) = //p' "$work/submit.txt" | tail -1)
        for tries in $(seq 150); do
            [[ $(printer_attribute "$printer" printer-state-reasons) == *offline* ]] && break
            sleep 0.1
        done
        [[ $(printer_attribute "$printer" printer-state-reasons) == *offline* ]] ||
            fail "$printer: the unreachable printer is not offline"
        ipptool -tv "$job_uri" "$cups_tests/get-job-attributes.test" >"$work/job.txt" 2>&1
        [[ $(job_attribute job-state-message) == *"cannot be reached"*"$cause"* ]] ||
            { cat "$work/job.txt" >&2; fail "$printer: the waiting job does not say why"; }
    done <<CASES
away $work/port/out.bj: No such file or directory
net 127.0.0.1:1: Connection refused
CASES
    mkdir "$work/port"
    : >"$work/port/out.bj"
    for tries in $(seq 300); do
        [[ -s $work/port/out.bj && $(printer_attribute away printer-state-reasons) != *offline* ]] && break
        sleep 0.1
    done
    [[ $(printer_attribute away printer-state-reasons) != *offline* ]] ||
        fail "away: the printer is still offline once its device is back"
    [[ $(page_count "$work/port/out.bj") == 1 ]] || fail "away: the job did not print once back"
    # PAPPL keeps trying to connect to a network printer until its job is canceled.
    "$app" cancel -u "$server" -d net -a >/dev/null || fail "cannot cancel the job of net"
    stop_app
}

# wait_idle PRINTER: until none of the printer's jobs is pending or processing.
wait_idle() {
    local tries
    for tries in $(seq 600); do
        "$app" jobs -u "$server" -d "$1" 2>/dev/null | grep -q ' pending \| processing ' || return 0
        sleep 0.1
    done
    fail "$1: the jobs did not end within a minute"
}

# An upload that breaks off is no whole job: refused, or aborted when PAPPL has printed
# raster pages from it as they came; the whole upload then prints.
case_output_upload() {
    make_documents
    gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pwgraster -r360 -dcupsColorSpace=18 \
        -dcupsBitsPerColor=8 -dLastPage=1 -sOutputFile="$work/page1.pwg" "$work/doc.pdf" >/dev/null 2>&1
    cmp -s -n "$(stat -c %s "$work/page1.pwg")" "$work/page1.pwg" "$work/doc.pwg" ||
        fail "the first page's raster is not the start of the document's"
    start_app
    add_printer desk
    local upload=$here/upload.py port=${server##*:}
    local format file bytes ending
    while read -r format file bytes ending; do
        [[ $bytes == page1 ]] && bytes=$(stat -c %s "$work/page1.pwg")
        python3 "$upload" "$port" desk "$format" "$work/$file" "$bytes" "$ending" >/dev/null ||
            fail "$file, $ending: the upload script failed"
        wait_idle desk
    done <<'CASES'
text/plain doc.txt 40 no-last
text/plain doc.txt 40 mid-chunk
text/plain doc.txt 40 short
application/pdf doc.pdf 3000 no-last
image/pwg-raster doc.pwg page1 no-last
CASES
    "$app" jobs -u "$server" -d desk >"$work/jobs.txt"
    ! grep -q completed "$work/jobs.txt" || { cat "$work/jobs.txt" >&2; fail "a broken-off upload completed"; }
    [[ $(page_count "$work/desk.bj") == 1 ]] || fail "more than the raster's first page printed"
    : >"$work/desk.bj"
    [[ $(python3 "$upload" "$port" desk text/plain "$work/doc.txt" all chunked) == 0000 ]] ||
        fail "a whole chunked upload was refused"
    wait_idle desk
    [[ $(page_count "$work/desk.bj") == 2 ]] || fail "a whole chunked upload did not print"
    stop_app
}

# The subcommands act on the printer -d names, with the server given by -u as the README
# writes it, never on the default printer in its place.
case_output_commands() {
    make_documents
    start_app
    add_printer first
    add_printer second
    "$app" submit -u "$server" -d second "$work/doc.pdf" >/dev/null || fail "submit -d second"
    # The device file fills as the pages are sent: it is read once the job has ended.
    wait_idle second
    [[ $(page_count "$work/second.bj") == 2 && ! -s $work/first.bj ]] ||
        fail "submit -u SERVER -d second did not print on second alone"
    [[ $("$app" jobs -u "$server" -d second | wc -l) == 1 && -z $("$app" jobs -u "$server" -d first) ]] ||
        fail "jobs -u SERVER -d NAME does not list that printer's jobs"
    "$app" pause -u "$server" -d second >/dev/null || fail "pause -d second"
    [[ $(printer_attribute second printer-state) == stopped && $(printer_attribute first printer-state) == idle ]] ||
        fail "pause -u SERVER -d second did not pause second alone"
    "$app" resume -u "$server" -d second >/dev/null || fail "resume -d second"
    if "$app" status -u "$server" -d third >/dev/null 2>&1; then
        fail "status of a printer the server does not have succeeds"
    fi
    # PAPPL 1.3.1 gives a printer added while it runs the printer-id 0 until it starts again,
    # and its delete subcommand finds a printer by its id.
    stop_app
    start_app
    "$app" delete -u "$server" -d second >/dev/null || fail "delete -u SERVER -d second"
    [[ -z $(printer_attribute second printer-name) && $(printer_attribute first printer-name) == first ]] ||
        fail "delete -u SERVER -d second did not delete second alone"
    stop_app
}

# A folder device keeps every job in a file of its own: a second job of the same name adds
# a file beside the first, which stays whole.
case_output_folder() {
    make_documents
    start_app
    mkdir "$work/folder"
    "$app" add -u "$server" -d folder -m bjc-600 -v "file://$work/folder" >/dev/null ||
        fail "cannot add the folder printer"
    # upload.py names each job after how its upload ends: both are "chunked".
    local upload=$here/upload.py port=${server##*:} format file
    while read -r format file; do
        [[ $(python3 "$upload" "$port" folder "$format" "$work/$file" all chunked) == 0000 ]] ||
            fail "$file was refused"
        wait_idle folder
    done <<'CASES'
text/plain doc.txt
application/pdf doc.pdf
CASES
    local outputs=("$work"/folder/*)
    [[ ${#outputs[@]} == 2 ]] || { ls -l "$work/folder" >&2; fail "two jobs of one name left ${#outputs[@]} files"; }
    for file in "${outputs[@]}"; do
        [[ $(page_count "$file") == 2 ]] || fail "$file: not the job's two pages"
    done
    cmp -s "${outputs[@]}" && fail "the two jobs' files are the same"
    stop_app
}

# print-quality draft and high send the printer's draft and high modes (ESC ( c), normal the
# stream as it always was; a media-type other than stationery sends its medium. Each stream
# differs from the others. printer-resolution 180dpi prints at 180 dpi.
case_output_quality() {
    make_documents
    start_app
    add_printer desk
    local quality media method
    while read -r quality media method; do
        : >"$work/desk.bj"
        "$app" submit -u "$server" -d desk -o print-quality="$quality" -o media-type="$media" \
            "$work/doc.pdf" >/dev/null || fail "submit print-quality=$quality media-type=$media"
        wait_idle desk
        [[ $(page_count "$work/desk.bj") == 2 ]] ||
            fail "print-quality=$quality media-type=$media did not print"
        "$stipple" decode --list "$work/desk.bj" >"$work/list.txt"
        if [[ $method == none ]]; then
            ! grep -q 'ESC ( c' "$work/list.txt" || fail "print-quality=$quality sent a print method"
        else
            grep -q "ESC ( c .*data $method" "$work/list.txt" ||
                { head -8 "$work/list.txt" >&2; fail "print-quality=$quality media-type=$media: not $method"; }
        fi
        md5sum <"$work/desk.bj" >>"$work/sums.txt"
    done <<'CASES'
normal stationery none
draft stationery 14 02 00
high stationery 14 01 10
normal transparency 14 20 00
normal cardstock 14 90 01
CASES
    [[ $(sort -u "$work/sums.txt" | wc -l) == 5 ]] || fail "two qualities gave the same stream"
    # printer-resolution 180dpi prints the document at 180 dpi, the PDF and its raster alike.
    local file
    for file in doc.pdf doc.pwg; do
        : >"$work/desk.bj"
        "$app" submit -u "$server" -d desk -o printer-resolution=180dpi "$work/$file" >/dev/null ||
            fail "submit printer-resolution=180dpi $file"
        wait_idle desk
        "$stipple" decode --list "$work/desk.bj" >"$work/list.txt"
        grep -q 'resolution 180 dpi' "$work/list.txt" ||
            { head -8 "$work/list.txt" >&2; fail "printer-resolution=180dpi: $file not at 180 dpi"; }
    done
    stop_app
}
