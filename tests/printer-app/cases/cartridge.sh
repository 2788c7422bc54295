# The cartridge through the printer application: the vendor attribute "cartridge" that a
# model with a choice offers, a job that names one printing what `stipple print --cartridge`
# sends, and a colour job on a black cartridge refused with a message naming it.

# cartridge_job PRINTER FILE CARTRIDGE COLOR_MODE: print_job with cartridge and
# print-color-mode.
cartridge_job() {
    local printer=$1 file=$2
    : >"$work/$printer.bj"
    : >"$work/job.txt"
    timeout 60 ipptool -tv -d cartridge="$3" -d print-color-mode="$4" -f "$file" \
        "$server/ipp/print/$printer" "$here/print-job-cartridge.test" \
        >"$work/submit.txt" 2>&1 || { cat "$work/submit.txt" >&2; fail "cannot submit $file"; }
    wait_until_job_ends 60 || fail "$file: the job did not end within a minute"
}

# cartridge_attribute PRINTER NAME: the printer's attribute NAME, one the cartridge test asks
# for by name.
cartridge_attribute() {
    ipptool -tv "$server/ipp/print/$1" "$here/get-cartridge.test" 2>/dev/null |
        sed -n "s/^ *$2 ([^)]*) = //p"
}

case_cartridge() {
    make_colour_documents
    start_app
    add_printer desk bjc-4300
    add_printer three bjc-210
    add_printer tanks
    [[ $(cartridge_attribute desk cartridge-supported) == color,black ]] ||
        fail "cartridge-supported: $(cartridge_attribute desk cartridge-supported)"
    [[ $(cartridge_attribute desk cartridge-default) == color ]] ||
        fail "cartridge-default: $(cartridge_attribute desk cartridge-default)"
    [[ ,$(cartridge_attribute desk job-creation-attributes-supported), == *,cartridge,* ]] ||
        fail "cartridge is not among the job creation attributes"
    [[ -z $(cartridge_attribute tanks cartridge-supported) ]] ||
        fail "the BJC-600, which takes no choice, offers cartridges"

    # A colour cartridge without black prints a monochrome job with its three inks, as
    # `stipple print --cartridge color` does; a black cartridge keeps the default job's bytes.
    local file
    for file in colour.pwg colour.pdf; do
        cartridge_job three "$work/$file" color monochrome
        expect_completed "$file on the BJC-210's colour cartridge"
        "$stipple" decode "$work/three.bj" | grep -q '0 raster lines of black, [1-9]' ||
            fail "$file on the BJC-210's colour cartridge: not printed with the colour inks alone"
    done
    reference_model=BJC-210 stipple_reference "$work/colour.pdf" "$work/ref.bj" --cartridge color
    expect_same_dots "colour.pdf on the BJC-210's colour cartridge" "$work/ref.bj" "$work/three.bj"
    print_job desk "$work/colour.pdf"
    cp "$work/desk.bj" "$work/default.bj"
    cartridge_job desk "$work/colour.pdf" black monochrome
    expect_completed "a monochrome job on the black cartridge"
    cmp -s "$work/default.bj" "$work/desk.bj" || fail "the black cartridge: not the default job's bytes"

    # A colour job on the black cartridge, as a PDF and as raster, is refused and prints
    # nothing.
    for file in colour.pdf colour.pwg; do
        cartridge_job desk "$work/$file" black color
        expect_aborted "$file in colour on the black cartridge" aborted-by-system
        grep -q "job-state-message (textWithoutLanguage) = The BJC-4300's black cartridge prints no colour" \
            "$work/job.txt" || { cat "$work/job.txt" >&2; fail "$file: the refusal does not name the cartridge"; }
        [[ ! -s $work/desk.bj ]] || fail "$file in colour on the black cartridge: something was printed"
    done
    stop_app
}
