# Hostile jobs: documents that are not what they say, damaged, or made to cost the server.
# Each ends within a bounded time, aborted with a reason (or printed, where the bytes are a
# document after all), prints nothing when it aborts, and leaves the server answering and
# the next good job printing.

# submit_hostile FILE [FORMAT]: Print-Job with FILE as FORMAT, or with no document-format
# when FORMAT is empty; waits up to half a minute for the job to end.
submit_hostile() {
    local file=$1 format=${2:-}
    local defines=()
    [[ -z $format ]] || defines=(-d "format=$format")
    : >"$work/desk.bj"
    : >"$work/job.txt"
    timeout 60 ipptool -tv "${defines[@]}" -f "$file" "$server/ipp/print/desk" \
        "$here/print-job-format.test" >"$work/submit.txt" 2>&1 ||
        { cat "$work/submit.txt" >&2; fail "cannot submit $file as ${format:-nothing}"; }
    wait_until_job_ends 30 || fail "$file as ${format:-nothing}: the job did not end within half a minute"
}

# pwg_raster XRES YRES WIDTH HEIGHT BYTES_PER_LINE: a PWG raster page of 8-bit gray, black,
# with the header's resolution and sizes as given, its lines PackBits-coded, on stdout.
pwg_raster() {
    perl -e '
        my ($xres, $yres, $width, $height, $bytes) = @ARGV;
        my $header = pack("a64", "PwgRaster") . ("\0" x (1796 - 64));
        my %fields = (276 => $xres, 280 => $yres, 352 => int($width * 72 / $xres),
                      356 => int($height * 72 / $yres), 372 => $width, 376 => $height,
                      384 => 8, 388 => 8, 392 => $bytes, 400 => 18, 420 => 1);
        substr($header, $_, 4) = pack("N", $fields{$_}) for keys %fields;
        print "RaS2", $header;
        my $line = (pack("CC", 127, 0) x int($width / 128)) .
                   ($width % 128 ? pack("CC", $width % 128 - 1, 0) : "");
        for (my $left = $height; $left > 0; $left -= 256) {
            print pack("C", ($left > 256 ? 256 : $left) - 1), $line;
        }' "$@"
}

case_hostile() {
    make_documents
    head -c 1048576 /dev/urandom >"$work/random.bin"
    # A PNG damaged in the middle of its image data, and a JPEG cut short.
    cp "$work/page.png" "$work/damaged.png"
    local size
    size=$(stat -c %s "$work/page.png")
    head -c 64 /dev/urandom | dd of="$work/damaged.png" bs=1 seek=$((size / 2)) conv=notrunc status=none
    head -c $(($(stat -c %s "$work/page.jpg") / 2)) "$work/page.jpg" >"$work/cut.jpg"
    # Raster pages of a few kilobytes whose headers ask for a gigapixel to be read, for a
    # sheet of 90 by 22 inches, or for lines of 4 GB.
    pwg_raster 100000 100000 30000 30000 30000 >"$work/fine.pwg"
    pwg_raster 72 72 6500 1600 6500 >"$work/coarse.pwg"
    pwg_raster 360 360 1 1 4000000000 >"$work/long-lines.pwg"
    start_app
    add_printer desk

    local name file format outcome
    while read -r name file format outcome; do
        [[ $format == - ]] && format=""
        submit_hostile "$work/$file" "$format"
        if [[ $outcome == printed ]]; then
            expect_completed "$name"
            [[ -s $work/desk.bj ]] || fail "$name: nothing was printed"
        else
            expect_aborted "$name" "$outcome"
            grep -q 'job-state-message (textWithoutLanguage) = .*[a-z]' "$work/job.txt" ||
                { cat "$work/job.txt" >&2; fail "$name: no message says why"; }
            ! grep -q 'job-state-message (textWithoutLanguage) = Job aborted.$' "$work/job.txt" ||
                { cat "$work/job.txt" >&2; fail "$name: the message does not say why"; }
            [[ ! -s $work/desk.bj ]] || fail "$name: bytes were sent"
        fi
        kill -0 "$app_pid" 2>/dev/null || fail "$name: the server is gone"
    done <<'CASES'
text-with-no-format doc.txt - printed
binary-with-no-format random.bin - document-format-error
text-as-octet-stream doc.txt application/octet-stream printed
binary-as-octet-stream random.bin application/octet-stream document-format-error
binary-as-text random.bin text/plain document-format-error
pdf-as-text doc.pdf text/plain document-format-error
damaged-png damaged.png image/png document-format-error
jpeg-as-png page.jpg image/png document-format-error
cut-jpeg cut.jpg image/jpeg document-format-error
png-as-octet-stream page.png application/octet-stream printed
raster-at-100000-dpi fine.pwg image/pwg-raster document-format-error
raster-of-a-huge-sheet coarse.pwg image/pwg-raster document-format-error
raster-of-4-gb-lines long-lines.pwg image/pwg-raster document-format-error
CASES

    # Such bytes in a job that waited in the state when the server was killed fail that job
    # with its reason once the server is back, as they did before.
    "$app" pause -u "$server" -d desk >/dev/null || fail "cannot pause the printer"
    timeout 60 ipptool -tv -d format=application/octet-stream -f "$work/random.bin" \
        "$server/ipp/print/desk" "$here/print-job-format.test" >"$work/submit.txt" 2>&1 ||
        { cat "$work/submit.txt" >&2; fail "cannot submit the job to be restored"; }
    local id
    id=$(sed -n 's/.*job-id (integer) = //p' "$work/submit.txt" | tail -1)
    kill -9 "$app_pid"
    wait "$app_pid" 2>/dev/null || true
    start_app
    wait_until_job_ends 30 "$server/ipp/print/desk/$id" ||
        fail "the restored job did not end within half a minute"
    expect_aborted "the restored job" document-format-error

    # The server still answers, and the next job prints.
    print_job desk "$work/doc.pdf"
    expect_completed "a PDF after the hostile jobs"
    [[ $(page_count "$work/desk.bj") == 2 ]] || fail "the PDF after the hostile jobs did not print whole"
    stop_app
}
