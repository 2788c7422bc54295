# Colour and the finer resolution through the printer application: print-color-mode and
# printer-resolution in a job, each checked against what `stipple print` sends for the same
# document with the same choices.

# print_mode_job PRINTER FILE COLOR_MODE [RESOLUTION]: print_job with print-color-mode and
# printer-resolution (360x360dpi unless given).
print_mode_job() {
    local printer=$1 file=$2
    : >"$work/$printer.bj"
    : >"$work/job.txt"
    timeout 60 ipptool -tv -d print-color-mode="$3" -d printer-resolution="${4:-360x360dpi}" \
        -f "$file" "$server/ipp/print/$printer" "$here/print-job-mode.test" \
        >"$work/submit.txt" 2>&1 || { cat "$work/submit.txt" >&2; fail "cannot submit $file"; }
    wait_until_job_ends 60 || fail "$file: the job did not end within a minute"
}

# expect_same_dots WHAT REFERENCE PRINTED: both streams decode to the same pages, plane by
# plane.
expect_same_dots() {
    local stream
    for stream in ref out; do
        rm -f "$work/$stream"-*.png
    done
    "$stipple" decode -o "$work/ref-%d.png" "$2" | sed 's/, written to .*//' >"$work/ref-summary.txt" ||
        fail "$1: the reference cannot be decoded"
    "$stipple" decode -o "$work/out-%d.png" "$3" | sed 's/, written to .*//' >"$work/out-summary.txt" ||
        fail "$1: the printed stream cannot be decoded"
    diff "$work/ref-summary.txt" "$work/out-summary.txt" >&2 || fail "$1: not the planes stipple print sends"
    local png
    for png in "$work"/ref-*.png; do
        cmp -s "$png" "${png/ref-/out-}" || fail "$1: page ${png##*ref-} differs from stipple print's"
    done
}

# A colour sheet: red, green and blue, gray, yellow and black squares and blue text.
make_colour_documents() {
    local gs=(gs -q -dSAFER -dBATCH -dNOPAUSE)
    "${gs[@]}" -sDEVICE=pdfwrite -sOutputFile="$work/colour.pdf" -c '<< /PageSize [612 792] >>
        setpagedevice 1 0 0 setrgbcolor 72 600 144 144 rectfill 0 1 0 setrgbcolor 240 600 144
        144 rectfill 0 0 1 setrgbcolor 408 600 144 144 rectfill 0.5 setgray 72 400 144 144
        rectfill 1 1 0 setrgbcolor 240 400 144 144 rectfill 0 setgray 408 400 144 144 rectfill
        /Helvetica findfont 28 scalefont setfont 0 0.5 1 setrgbcolor 72 300 moveto
        (Stipple in colour) show showpage'
    "${gs[@]}" -sDEVICE=png16m -r100 -sOutputFile="$work/colour.png" "$work/colour.pdf"
    "${gs[@]}" -sDEVICE=pwgraster -r360 -dcupsColorSpace=19 -dcupsBitsPerColor=8 \
        -sOutputFile="$work/colour.pwg" "$work/colour.pdf" >/dev/null 2>&1
    "${gs[@]}" -sDEVICE=urf -r360 -dcupsColorSpace=19 -dcupsBitsPerColor=8 \
        -sOutputFile="$work/colour.urf" "$work/colour.pdf" >/dev/null 2>&1
}

case_colour() {
    make_colour_documents
    make_documents
    start_app
    add_printer desk
    add_printer three bjc-210
    [[ $(printer_attribute desk print-color-mode-default) == monochrome ]] ||
        fail "the default colour mode is not monochrome"
    [[ $(printer_attribute desk print-color-mode-supported) == *color*monochrome* ]] ||
        fail "print-color-mode-supported: $(printer_attribute desk print-color-mode-supported)"
    [[ $(printer_attribute desk pwg-raster-document-type-supported) == *srgb_8* ]] ||
        fail "no srgb_8 among the PWG raster types"
    [[ ,$(printer_attribute desk urf-supported), == *,SRGB24,* ]] ||
        fail "no SRGB24 in urf-supported: $(printer_attribute desk urf-supported)"

    # A colour job prints the planes `stipple print --color-mode color` sends, on a four-ink
    # and on a three-ink model.
    local printer model file
    while read -r printer model file; do
        print_mode_job "$printer" "$work/$file" color
        expect_completed "$file in colour on $model"
        reference_model=$model stipple_reference "$work/$file" "$work/ref.bj" --color-mode color
        expect_same_dots "$file in colour on $model" "$work/ref.bj" "$work/$printer.bj"
    done <<'CASES'
desk BJC-600 colour.png
desk BJC-600 colour.pdf
three BJC-210 colour.pdf
CASES

    # sRGB raster prints in colour on a colour job, every plane where `stipple print` puts
    # it for the PDF (to a few dots, as Ghostscript's raster agrees with poppler's drawing),
    # and in black as the driver prints a colour page on any other.
    stipple_reference "$work/colour.pdf" "$work/ref-colour.bj" --color-mode color
    stipple_reference "$work/colour.pdf" "$work/ref-black.bj"
    local planes plane
    while read -r file mode reference planes; do
        print_mode_job desk "$work/$file" "$mode"
        expect_completed "$file, $mode"
        for plane in $planes; do
            "$compare" match "$work/$reference" "$work/desk.bj" 0 0 3 "$plane" >"$work/match.txt" ||
                { cat "$work/match.txt" >&2; fail "$file, $mode: plane $plane not where stipple print puts it"; }
        done
    done <<'CASES'
colour.pwg color ref-colour.bj K C M Y
colour.urf color ref-colour.bj K C M Y
colour.pwg monochrome ref-black.bj K
CASES
    "$stipple" decode "$work/desk.bj" | grep -q ' of C' && fail "colour.pwg, monochrome: colour planes sent"

    # monochrome, named or not, and auto, which PAPPL takes as the default, send the bytes a
    # job has always sent.
    local mode
    for file in colour.pdf doc.pwg; do
        print_job desk "$work/$file"
        cp "$work/desk.bj" "$work/default.bj"
        for mode in monochrome auto; do
            print_mode_job desk "$work/$file" "$mode"
            cmp -s "$work/default.bj" "$work/desk.bj" || fail "$file, $mode: not the default job's bytes"
        done
    done
    stop_app
}

# 720 x 360 dpi on a model that has it: offered, and a job at it sends what
# `stipple print --resolution 720x360` sends, documents and raster alike.
case_resolution_720() {
    make_documents
    make_colour_documents
    gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pwgraster -r720x360 -dcupsColorSpace=18 \
        -dcupsBitsPerColor=8 -sOutputFile="$work/doc-720.pwg" "$work/doc.pdf" >/dev/null 2>&1
    start_app
    add_printer wide bjc-4300
    [[ $(printer_attribute wide printer-resolution-supported) == *720x360dpi* ]] ||
        fail "printer-resolution-supported: $(printer_attribute wide printer-resolution-supported)"
    local file mode
    while read -r file mode; do
        print_mode_job wide "$work/$file" "$mode" 720x360dpi
        expect_completed "$file, $mode, 720x360dpi"
        "$stipple" decode "$work/wide.bj" | grep -q '^page 1: .* at 720 x 360 dpi' ||
            fail "$file, $mode: not at 720 x 360 dpi"
        reference_model=BJC-4300 stipple_reference "$work/$file" "$work/ref.bj" \
            --resolution 720x360 --color-mode "$mode"
        expect_same_dots "$file, $mode, 720x360dpi" "$work/ref.bj" "$work/wide.bj"
    done <<'CASES'
doc.pdf monochrome
doc.txt monochrome
colour.pdf color
CASES
    # Raster at 720 x 360 dpi keeps its columns, to within Ghostscript's few dots.
    reference_model=BJC-4300 stipple_reference "$work/doc.pdf" "$work/ref.bj" --resolution 720x360
    print_mode_job wide "$work/doc-720.pwg" monochrome 720x360dpi
    expect_completed "doc-720.pwg"
    "$compare" match "$work/ref.bj" "$work/wide.bj" 0 0 3 >"$work/match.txt" ||
        { cat "$work/match.txt" >&2; fail "doc-720.pwg: not where stipple print puts it"; }
    # print-quality high is 720 x 360 dpi where the model has it, and draft 180 dpi, as
    # stipple print --quality makes them, unless the job names its resolution. (At 180 dpi
    # the application's drawing of doc.pdf's diagonal line and the driver's differ by an edge
    # dot or so.)
    add_printer desk bjc-600
    local printer model quality value asked resolution dpi options
    while read -r printer model quality value asked resolution dpi; do
        options=(-d print-quality="$value")
        [[ $asked == - ]] || options+=(-d printer-resolution="$asked")
        : >"$work/$printer.bj"
        timeout 60 ipptool -tv "${options[@]}" -f "$work/doc.pdf" "$server/ipp/print/$printer" \
            "$here/print-job-quality.test" >"$work/submit.txt" 2>&1 ||
            { cat "$work/submit.txt" >&2; fail "cannot submit print-quality=$quality"; }
        wait_until_job_ends 60 || fail "print-quality=$quality: the job did not end within a minute"
        local what="$model print-quality=$quality $asked"
        expect_completed "$what"
        "$stipple" decode "$work/$printer.bj" | grep -q "^page 1: .* at $dpi dpi" ||
            fail "$what: not at $dpi dpi"
        options=(--quality "$quality")
        [[ $resolution == - ]] || options+=(--resolution "$resolution")
        reference_model=$model stipple_reference "$work/doc.pdf" "$work/ref.bj" "${options[@]}"
        diff <("$stipple" decode --list "$work/ref.bj" | grep 'ESC ( [cd]' | cut -c9-) \
            <("$stipple" decode --list "$work/$printer.bj" | grep 'ESC ( [cd]' | cut -c9-) >&2 ||
            fail "$what: not the modes of stipple print ${options[*]}"
        if [[ $quality == draft ]]; then
            "$compare" match "$work/ref.bj" "$work/$printer.bj" 0 0 1 >"$work/match.txt" ||
                { cat "$work/match.txt" >&2; fail "$what: not stipple print's page"; }
        else
            expect_same_dots "$what" "$work/ref.bj" "$work/$printer.bj"
        fi
    done <<'CASES'
wide BJC-4300 high 5 - - 720 x 360
wide BJC-4300 high 5 360x360dpi 360 360 x 360
wide BJC-4300 draft 3 - - 180 x 180
desk BJC-600 high 5 - - 360 x 360
CASES
    stop_app
}
