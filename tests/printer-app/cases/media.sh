# The media types through the printer application: each model offers its own, a job on
# glossy film goes to a BJC-1000 with that model's ESC ( l code, and a BJC-600, which has no
# glossy media, prints no job on it.

case_media() {
    make_documents
    start_app
    add_printer old
    add_printer photo bjc-1000
    add_printer wide bjc-4300
    local six=stationery,stationery-coated,transparency,envelope,cardstock,other
    local eight=stationery,stationery-coated,transparency,photographic-film,photographic-glossy,envelope,cardstock,other
    [[ $(printer_attribute old media-type-supported) == "$six" ]] ||
        fail "the BJC-600's media-type-supported: $(printer_attribute old media-type-supported)"
    local printer
    for printer in photo wide; do
        [[ $(printer_attribute $printer media-type-supported) == "$eight" ]] ||
            fail "$printer's media-type-supported: $(printer_attribute $printer media-type-supported)"
    done

    # The BJC-1000 takes glossy film by ESC ( l 14 70, the BJC-4300 by 14 60; ESC ( c names
    # it alike on both.
    local code
    while read -r printer code; do
        : >"$work/$printer.bj"
        "$app" submit -u "$server" -d $printer -o media-type=photographic-film "$work/doc.pdf" \
            >/dev/null || fail "submit media-type=photographic-film to $printer"
        wait_idle $printer
        "$stipple" decode --list "$work/$printer.bj" >"$work/list.txt"
        grep -q "ESC ( l       2  data 14 $code\$" "$work/list.txt" &&
            grep -q 'ESC ( c       3  data 14 60 00' "$work/list.txt" ||
            { head -8 "$work/list.txt" >&2; fail "glossy film on $printer: not ESC ( l 14 $code"; }
    done <<'CASES'
photo 70
wide 60
CASES

    # The BJC-600 aborts a job on glossy film, saying which media it takes, and prints
    # nothing.
    : >"$work/old.bj"
    local job
    job=$("$app" submit -u "$server" -d old -o media-type=photographic-film "$work/doc.pdf") ||
        fail "submit media-type=photographic-film to old"
    wait_until_job_ends 60 "$server/ipp/print/old/$job" || fail "the BJC-600's job did not end"
    expect_aborted "glossy film on the BJC-600" aborted-by-system
    grep -q "job-state-message (textWithoutLanguage) = The BJC-600 takes no media-type photographic-film; it takes ${six//,/, }" \
        "$work/job.txt" || { cat "$work/job.txt" >&2; fail "the refusal does not name the media"; }
    [[ ! -s $work/old.bj ]] || fail "the BJC-600 printed a job on glossy film"
    stop_app
}
