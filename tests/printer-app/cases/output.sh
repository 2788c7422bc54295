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

# What the printer says of itself: an ink level nobody knows is unknown to IPP clients and
# not drawn as a bar in the web interface.
case_output_status() {
    start_app
    add_printer desk
    [[ $(printer_attribute desk marker-levels) == -1 ]] || fail "the ink level is not unknown"
    [[ $(web_page /desk/supplies) != "HTTP/1."?" 200"* ]] ||
        fail "the web interface draws the ink level nobody knows"
    stop_app
}
