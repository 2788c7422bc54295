#!/usr/bin/env bash
# The CUPS driver, tested for real: every PPD through cupstestppd, then a private cupsd of
# its own (its own server root, spool, cache, state and log folders, a free 127.0.0.1 port,
# no browsing, no web interface) with a Stipple queue on a file: device, printing as a user
# would with lp. What CUPS prints is decoded and compared with what `stipple print` prints
# for the same document. cupsd is stopped and the tree removed however the test ends.
#
#     scripts/test-cups.sh BUILD_DIR
set -euo pipefail
build=$(realpath "${1:?usage: scripts/test-cups.sh BUILD_DIR}")
source_dir=$(realpath "$(dirname "$0")/..")
bin=$build/bin
ppds=$build/ppd/stipple
tests=$source_dir/tests/cups
model=BJC-600
failures=0

root=$(mktemp -d /tmp/stipple-cups-XXXXXX)
# shellcheck source=../tests/cups/private-cupsd.sh
source "$tests/private-cupsd.sh"
# The folders where the system's CUPS finds PPDs, as they were before the test.
system_ppds() { find /usr/share/cups/model /usr/share/ppd 2>/dev/null | sort; }
system_before=$(system_ppds)
cleanup() {
    private_cupsd_stop
    rm -rf "$root"
}
trap cleanup EXIT

pass() { echo "ok: $*"; }
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

private_cupsd_tree "$root" "$bin/rastertostipple" "$ppds"

echo "== cupstestppd"
# The filter is looked for under the root given with -R, as CUPS would find it once installed.
mkdir -p "$root/ppdroot/usr/lib/cups/filter"
install -m 0755 "$bin/rastertostipple" "$root/ppdroot/usr/lib/cups/filter/"
ppd_count=0
for ppd in "$ppds"/*.ppd; do
    ppd_count=$((ppd_count + 1))
    if ! out=$(cupstestppd -W all -R "$root/ppdroot" "$ppd" 2>&1) || grep -q WARN <<<"$out"; then
        fail "cupstestppd $(basename "$ppd"): $out"
    fi
done
[[ $ppd_count -gt 0 ]] && pass "cupstestppd passes on the $ppd_count PPDs, without a warning" ||
    fail "no PPD was generated in $ppds"

private_cupsd_start "$root"
echo "== private cupsd on $CUPS_SERVER"

job_state() { private_cupsd_job_state desk "$1"; }
wait_for_job() { private_cupsd_wait_for_job desk "$1"; }
# lp FILE OPTIONS...: prints the job id.
submit() {
    lp -d desk "$@" | sed -n 's/^request id is desk-\([0-9]*\).*/\1/p'
}
decode_summary() {
    "$bin/stipple" decode "$1" -o "$root/decoded.png" 2>&1 | sed 's/, written to .*//'
}

if lpinfo -m | grep -q "^stipple/$model.ppd "; then pass "lpinfo -m lists stipple/$model.ppd"; else
    fail "lpinfo -m does not list stipple/$model.ppd"
fi
lpadmin -p desk -E -v "file:$root/out/desk.bj" -m "stipple/$model.ppd" \
    -o printer-error-policy=abort-job
lpadmin -p desk -o printer-is-shared=false
private_cupsd_wait_for_format desk application/pdf || fail "the queue desk never took PDF"
pass "lpadmin made the queue desk from stipple/$model.ppd"

# The documents, made here. The PDFs are letter-sized, as the queue's default sheet.
cat >"$root/docs/pages.ps" <<'EOF'
%!PS
/Helvetica findfont 28 scalefont setfont
72 700 moveto (Stipple on CUPS, page 1) show
newpath 100 120 moveto 320 120 lineto 320 420 lineto closepath fill
2 setlinewidth 380 200 moveto 540 560 lineto stroke
showpage
/Helvetica findfont 28 scalefont setfont
120 600 moveto (Page 2 is lower and smaller) show
0.5 setgray 150 150 200 100 rectfill
showpage
EOF
gs -q -dSAFER -sDEVICE=pdfwrite -sPAPERSIZE=letter -o "$root/docs/two-pages.pdf" "$root/docs/pages.ps"
gs -q -dSAFER -sDEVICE=pdfwrite -sPAPERSIZE=letter -dFirstPage=2 -dLastPage=2 \
    -o "$root/docs/page-two.pdf" "$root/docs/two-pages.pdf"
# The picture, portrait so that CUPS does not turn it, drawn twice: as the PNG and JPEG that
# lp sends, and as the PDF page CUPS should make of it at 72 pixels an inch, centred in the
# PPD's printable area (10 to 602 by 20 to 783 points on letter).
picture='1 setgray 0 0 160 240 rectfill 0 setgray 20 20 60 200 rectfill
0.6 setgray 100 40 40 160 rectfill 0 setgray 100 210 50 20 rectfill'
printf '%%!PS\n<< /PageSize [160 240] >> setpagedevice\n%s\nshowpage\n' "$picture" \
    >"$root/docs/picture.ps"
printf '%%!PS\n226 281.5 translate\n%s\nshowpage\n' "$picture" >"$root/docs/picture-placed.ps"
gs -q -dSAFER -sDEVICE=png16m -r72 -o "$root/docs/picture.png" "$root/docs/picture.ps"
gs -q -dSAFER -sDEVICE=jpeg -r72 -dJPEGQ=95 -o "$root/docs/picture.jpg" "$root/docs/picture.ps"
gs -q -dSAFER -sDEVICE=pdfwrite -sPAPERSIZE=letter -o "$root/docs/picture-placed.pdf" \
    "$root/docs/picture-placed.ps"
printf 'Stipple prints text through CUPS.\n\n\tA tab, then more words on the third line.\n' \
    >"$root/docs/note.txt"
chmod -R a+rX "$root/docs"

# The stipple side: a printer on the File transport in a user root of the test's own.
export STIPPLE_HOME=$root/home STIPPLE_DISPLAY=headless
"$bin/stipple" add-printer direct --model "$model" --transport File \
    --address "$root/out/direct.bj" >/dev/null
stipple_print() {
    "$bin/stipple" print direct "$1" >/dev/null
    cp "$root/out/direct.bj" "$2"
}

# cups_print NAME FILE [LP OPTIONS...]: prints FILE through the queue into out/NAME.bj and
# checks that the job completes.
cups_print() {
    local name=$1 file=$2
    shift 2
    lpadmin -p desk -v "file:$root/out/$name.bj"
    local job state
    job=$(submit "$@" "$file")
    state=$(wait_for_job "$job")
    if [[ ${state%%,*} != completed && ${state%%,*} != 9 ]]; then
        fail "$name: job $job ended as $state"
        return 1
    fi
    return 0
}

echo "== documents through lp"
# Each document with the lp options that ask CUPS for the layout stipple print makes, and
# the document stipple prints for comparison. stipple fits a picture to the whole sheet
# while CUPS keeps it in the printable area, so the pictures are compared with a PDF of the
# picture where CUPS should put it.
documents=(
    "two-pages.pdf|two-pages.pdf|"
    "picture.png|picture-placed.pdf|-o ppi=72"
    "picture.jpg|picture-placed.pdf|-o ppi=72"
    "note.txt|note.txt|-o page-left=36 -o page-right=36 -o page-top=36 -o page-bottom=36 -o cpi=12 -o lpi=6"
)
for entry in "${documents[@]}"; do
    IFS='|' read -r doc reference options <<<"$entry"
    name=${doc//./-}
    # shellcheck disable=SC2086
    cups_print "$name" "$root/docs/$doc" $options || continue
    stipple_print "$root/docs/$reference" "$root/out/$name-expected.bj"
    if result=$("$bin/compare_dots" "$root/out/$name-expected.bj" "$root/out/$name.bj"); then
        pass "$doc: $(decode_summary "$root/out/$name.bj" | tr '\n' ' ')"
    else
        fail "$doc: the dots differ from stipple print's: $result"
    fi
done
# The tolerance catches a page moved by half a millimetre.
if "$bin/compare_dots" "$root/out/two-pages-pdf-expected.bj" "$root/out/two-pages-pdf.bj" \
    --shift 7,0 >/dev/null; then
    fail "compare_dots takes a page shifted by 7 dots for the same page"
else
    pass "compare_dots tells a page shifted by 7 dots apart"
fi

echo "== options"
page_heights() { decode_summary "$1" | sed -n 's/^page [0-9]*: [0-9]* x \([0-9]*\) dots at 360 x 360 dpi.*/\1/p' | tr '\n' ' '; }
if cups_print copies "$root/docs/two-pages.pdf" -n 2 -o collate=true; then
    summary=$(decode_summary "$root/out/copies.bj")
    count=$(grep -c '^page ' <<<"$summary" || true)
    [[ $count -eq 4 ]] && pass "-n 2 prints the 2 pages twice" || fail "-n 2 gave $count pages: $summary"
    cat "$root/out/two-pages-pdf-expected.bj" "$root/out/two-pages-pdf-expected.bj" >"$root/out/copies-expected.bj"
    "$bin/compare_dots" "$root/out/copies-expected.bj" "$root/out/copies.bj" >/dev/null &&
        pass "-n 2 -o collate=true: pages 1, 2, 1, 2" || fail "-n 2 collated: not pages 1, 2, 1, 2"
fi
if cups_print a4 "$root/docs/two-pages.pdf" -o media=A4; then
    heights=$(page_heights "$root/out/a4.bj")
    # A4 is 841.89 points, 4210 rows at 360 dpi, of which the last is never printed; letter 3959.
    [[ $heights == "4209 4209 " ]] && pass "-o media=A4 makes A4 pages (4209 rows)" ||
        fail "-o media=A4 gave pages of $heights rows"
fi
if cups_print range "$root/docs/two-pages.pdf" -o page-ranges=2; then
    stipple_print "$root/docs/page-two.pdf" "$root/out/range-expected.bj"
    result=$("$bin/compare_dots" "$root/out/range-expected.bj" "$root/out/range.bj") &&
        pass "-o page-ranges=2 prints page 2 alone" || fail "-o page-ranges=2: $result"
fi
# A selection of no page of the document: a job that prints nothing and completes.
if cups_print no-range "$root/docs/two-pages.pdf" -o page-ranges=3-9; then
    [[ ! -s $root/out/no-range.bj ]] && grep -q 'Nothing to print: the job selects no pages' \
        "$root/log/error_log" && pass "-o page-ranges=3-9 of two pages completes with nothing printed" ||
        fail "-o page-ranges=3-9: the job printed, or the filter did not say why nothing"
fi

echo "== colour"
# Patches of the primaries, the secondaries, black and a gray on a letter page.
cat >"$root/docs/colours.ps" <<'EOF'
%!PS
/patch { setrgbcolor 100 mul 72 add 500 80 80 rectfill } def
0 1 0 0 patch 1 0 1 0 patch 2 0 0 1 patch 3 0 1 1 patch
0 0 0 setrgbcolor 72 300 160 100 rectfill 0.5 setgray 300 300 160 100 rectfill
1 0 1 setrgbcolor 72 120 80 80 rectfill 1 1 0 setrgbcolor 200 120 80 80 rectfill
showpage
EOF
gs -q -dSAFER -sDEVICE=pdfwrite -sPAPERSIZE=letter -o "$root/docs/colours.pdf" "$root/docs/colours.ps"
chmod a+r "$root/docs/colours.pdf"
# The same planes as stipple print --color-mode color prints.
if cups_print colours "$root/docs/colours.pdf" -o print-color-mode=color; then
    "$bin/stipple" print direct "$root/docs/colours.pdf" --color-mode color >/dev/null
    cp "$root/out/direct.bj" "$root/out/colours-expected.bj"
    if result=$("$bin/compare_dots" "$root/out/colours-expected.bj" "$root/out/colours.bj"); then
        pass "print-color-mode=color prints stipple print's planes: $(tr '\n' ' ' <<<"$result")"
    else
        fail "print-color-mode=color: the planes differ from stipple print --color-mode color's: $result"
    fi
fi
# A job that asks for no colour prints black dots only, as it always has.
if cups_print colours-mono "$root/docs/colours.pdf"; then
    stipple_print "$root/docs/colours.pdf" "$root/out/colours-mono-expected.bj"
    if result=$("$bin/compare_dots" "$root/out/colours-mono-expected.bj" "$root/out/colours-mono.bj") &&
        ! "$bin/stipple" decode "$root/out/colours-mono.bj" --list | grep 'plane [CMY]\|ESC ( c' >/dev/null; then
        pass "a job without print-color-mode prints black dots only, as stipple print does"
    else
        fail "a job without print-color-mode: $result"
    fi
fi

echo "== 720 x 360 dpi"
# A queue of a model whose model file lists 720 x 360 dpi, and its stipple printer.
lpadmin -p wide -E -v "file:$root/out/wide.bj" -m "stipple/BJC-4300.ppd" \
    -o printer-error-policy=abort-job 2>/dev/null
lpadmin -p wide -o printer-is-shared=false
private_cupsd_wait_for_format wide application/pdf || fail "the queue wide never took PDF"
"$bin/stipple" add-printer wide-direct --model BJC-4300 --transport File \
    --address "$root/out/wide-direct.bj" >/dev/null
# Each document with its lp options and the stipple print options that make the same job.
wide_jobs=(
    "two-pages.pdf|-o Resolution=720x360dpi|--resolution 720x360"
    "colours.pdf|-o Resolution=720x360dpi -o print-color-mode=color|--resolution 720x360 --color-mode color"
)
for entry in "${wide_jobs[@]}"; do
    IFS='|' read -r doc lp_options stipple_options <<<"$entry"
    lpadmin -p wide -v "file:$root/out/wide-$doc.bj"
    # shellcheck disable=SC2086
    job=$(lp -d wide $lp_options "$root/docs/$doc" | sed -n 's/^request id is wide-\([0-9]*\).*/\1/p')
    state=$(private_cupsd_wait_for_job wide "$job")
    if [[ ${state%%,*} != completed && ${state%%,*} != 9 ]]; then
        fail "$doc at 720 x 360 dpi: job $job ended as $state"
        continue
    fi
    # shellcheck disable=SC2086
    "$bin/stipple" print wide-direct "$root/docs/$doc" $stipple_options >/dev/null
    if result=$("$bin/compare_dots" "$root/out/wide-direct.bj" "$root/out/wide-$doc.bj") &&
        decode_summary "$root/out/wide-$doc.bj" | grep '720 x 360 dpi' >/dev/null; then
        pass "$doc with $lp_options: stipple print $stipple_options's dots at 720 x 360 dpi"
    else
        fail "$doc with $lp_options: not stipple print $stipple_options's dots: $result"
    fi
done

echo "== cartridge"
# A queue of a model that takes a choice of cartridge, beside a stipple printer of the same.
lpadmin -p cart -E -v "file:$root/out/cart.bj" -m stipple/BJC-210.ppd -o printer-error-policy=abort-job
lpadmin -p cart -o printer-is-shared=false
private_cupsd_wait_for_format cart application/pdf || fail "the queue cart never took PDF"
"$bin/stipple" add-printer cartridge --model BJC-210 --transport File \
    --address "$root/out/cartridge.bj" >/dev/null
# cart_print NAME LP OPTIONS...: prints colours.pdf through the queue into out/NAME.bj and
# gives the job's state once it has ended or stopped, within 30 seconds.
cart_print() {
    local name=$1 job state=""
    shift
    lpadmin -p cart -v "file:$root/out/$name.bj"
    job=$(lp -d cart "$@" "$root/docs/colours.pdf" | sed -n 's/^request id is cart-\([0-9]*\).*/\1/p')
    for _ in $(seq 300); do
        state=$(private_cupsd_job_state cart "$job")
        case ${state%%,*} in
        completed | aborted | canceled | processing-stopped) break ;;
        esac
        sleep 0.1
    done
    echo "$state"
}
# A job that names no cartridge prints as it always has, and one on the colour cartridge
# prints the planes stipple print --cartridge color does: its grays in the three inks.
for options in "" "-o Cartridge=color"; do
    name=cart${options:+-${options##*=}}
    # shellcheck disable=SC2086
    state=$(cart_print "$name" $options)
    # shellcheck disable=SC2086
    "$bin/stipple" print cartridge "$root/docs/colours.pdf" ${options:+--cartridge ${options##*=}} >/dev/null
    if [[ ${state%%,*} == completed || ${state%%,*} == 9 ]] &&
        result=$("$bin/compare_dots" "$root/out/cartridge.bj" "$root/out/$name.bj"); then
        pass "lp ${options:-without a cartridge} on the BJC-210 prints stipple print's planes: $(tr '\n' ' ' <<<"$result")"
    else
        fail "lp ${options:-without a cartridge} on the BJC-210: job $state, $result"
    fi
done
"$bin/stipple" decode "$root/out/cart-color.bj" | grep -q '0 raster lines of black, [1-9][0-9]* of C' ||
    fail "-o Cartridge=color: a monochrome job not printed with the three colour inks"
# A colour job on the black cartridge is refused, with the reason in the log, and prints
# nothing: the scheduler stops the job, as it does for a device it cannot write.
state=$(cart_print cart-refused -o Cartridge=black -o print-color-mode=color)
if [[ ${state%%,*} == processing-stopped || ${state%%,*} == aborted ]] &&
    [[ ! -s $root/out/cart-refused.bj ]] &&
    grep -q 'The black cartridge prints no colour' "$root/log/error_log"; then
    pass "a colour job on the black cartridge is refused ($state) and prints nothing"
else
    fail "a colour job on the black cartridge: job $state, $(wc -c <"$root/out/cart-refused.bj") bytes"
fi
cancel -a cart 2>/dev/null || true
cupsenable cart

echo "== media"
# Each queue offers its model's media: the BJC-1000's glossy film goes to the printer with
# its own ESC ( l code, and the BJC-600, which has no glossy media, refuses it and prints
# nothing.
lpadmin -p photo -E -v "file:$root/out/photo.bj" -m stipple/BJC-1000.ppd -o printer-error-policy=abort-job
lpadmin -p photo -o printer-is-shared=false
private_cupsd_wait_for_format photo application/pdf || fail "the queue photo never took PDF"
if lpoptions -p photo -l | grep -q '^MediaType/.*glossy-film' &&
    ! lpoptions -p desk -l | grep '^MediaType/' | grep -q glossy; then
    pass "the BJC-1000 queue offers glossy-film, the BJC-600 queue does not"
else
    fail "the queues' MediaType: $(lpoptions -p photo -l | grep '^MediaType/'); $(lpoptions -p desk -l | grep '^MediaType/')"
fi
job=$(lp -d photo -o MediaType=glossy-film "$root/docs/colours.pdf" | sed -n 's/^request id is photo-\([0-9]*\).*/\1/p')
private_cupsd_wait_for_job photo "$job" >/dev/null
listed=$("$bin/stipple" decode --list "$root/out/photo.bj" 2>&1 || true)
if grep -q 'ESC ( l       2  data 14 70$' <<<"$listed" && grep -q 'ESC ( c       3  data 14 60 00' <<<"$listed"; then
    pass "lp -o MediaType=glossy-film on the BJC-1000 sends ESC ( l 14 70, ESC ( c 14 60 00"
else
    fail "lp -o MediaType=glossy-film on the BJC-1000: $(head -6 <<<"$listed")"
fi
lpadmin -p desk -v "file:$root/out/no-film.bj"
job=$(submit -o MediaType=glossy-film "$root/docs/colours.pdf")
for _ in $(seq 300); do
    state=$(job_state "$job")
    case ${state%%,*} in
    completed | aborted | canceled | processing-stopped) break ;;
    esac
    sleep 0.1
done
if [[ ${state%%,*} == processing-stopped || ${state%%,*} == aborted ]] && [[ ! -s $root/out/no-film.bj ]] &&
    grep -q 'This printer takes no media type "glossy-film"; its media types are: plain, coated, transparency, envelope, card, other' "$root/log/error_log"; then
    pass "lp -o MediaType=glossy-film on the BJC-600 is refused ($state) and prints nothing"
else
    fail "lp -o MediaType=glossy-film on the BJC-600: job $state"
fi
cancel -a desk 2>/dev/null || true
cupsenable desk

echo "== faults"
# A device that cannot be written: the scheduler stops the job; it tells why in its log
# only, not in the job's attributes.
lpadmin -p desk -v "file:$root/out/missing/folder/desk.bj"
job=$(submit "$root/docs/note.txt")
state=$(wait_for_job "$job")
for _ in $(seq 50); do
    [[ ${state%%,*} == processing-stopped || ${state%%,*} == aborted ]] && break
    sleep 0.1
    state=$(job_state "$job")
done
why=$(grep -o "\[Job $job\] Stopping job because the scheduler could not open the output file" \
    "$root/log/error_log" || true)
if [[ ${state%%,*} == processing-stopped || ${state%%,*} == aborted ]] && [[ -n $why ]]; then
    pass "an unwritable file: device stops the job ($state): \"${why#*] }\""
else
    fail "an unwritable file: device left the job $state, with no reason in the log"
fi
[[ ! -e $root/out/missing ]] || fail "the unwritable device was created"
cancel "$job" 2>/dev/null || true
cupsenable desk

# A cancelled job ends cancelled, with whole pages or none on the device.
lpadmin -p desk -v "file:$root/out/cancel.bj"
for _ in $(seq 40); do cat "$root/docs/pages.ps"; done | sed '2,$s/^%!PS$//' >"$root/docs/long.ps"
gs -q -dSAFER -sDEVICE=pdfwrite -sPAPERSIZE=letter -o "$root/docs/long.pdf" "$root/docs/long.ps"
chmod a+r "$root/docs/long.pdf"
job=$(submit "$root/docs/long.pdf")
for _ in $(seq 300); do
    [[ -s $root/out/cancel.bj ]] && break
    sleep 0.1
done
cancel "$job"
state=$(wait_for_job "$job")
if [[ ${state%%,*} == canceled ]]; then
    pass "a cancelled job ends as $state"
else
    fail "a cancelled job ended as $state"
fi
if [[ -s $root/out/cancel.bj ]] && ! "$bin/stipple" decode "$root/out/cancel.bj" >/dev/null 2>&1; then
    fail "the cancelled job left a page cut short: $(decode_summary "$root/out/cancel.bj" | tail -1)"
else
    pass "the cancelled job left whole pages: $(decode_summary "$root/out/cancel.bj" | grep -c '^page ' || true) of 80"
fi

echo "== the filter on damaged raster"
PPD=$root/data/model/stipple/$model.ppd /usr/lib/cups/filter/pdftoraster 1 root t 1 "" \
    "$root/docs/two-pages.pdf" >"$root/out/two.ras" 2>/dev/null
size=$(stat -c %s "$root/out/two.ras")
# Cut inside page 2, a header damaged after page 1, and garbage from the start.
head -c $((size - 1000)) "$root/out/two.ras" >"$root/out/cut.ras"
first_page=$(((size - 4) / 2 + 4))
{ head -c "$first_page" "$root/out/two.ras"; head -c 2000 /dev/zero; } >"$root/out/bad-header.ras"
head -c 5000 /dev/urandom >"$root/out/garbage.ras"
for raster in cut bad-header garbage; do
    status=0
    "$bin/rastertostipple" 1 root t 1 "" "$root/out/$raster.ras" >"$root/out/$raster.bj" \
        2>"$root/out/$raster.log" || status=$?
    message=$(grep '^ERROR:' "$root/out/$raster.log" || true)
    pages=$(decode_summary "$root/out/$raster.bj" | grep -c '^page ' || true)
    if [[ $status -ne 0 && -n $message ]] && "$bin/stipple" decode "$root/out/$raster.bj" >/dev/null 2>&1; then
        pass "$raster raster: exit $status, $message, $pages whole pages sent"
    else
        fail "$raster raster: exit $status, '$message', output: $(decode_summary "$root/out/$raster.bj")"
    fi
done

# RGB raster: printed in colour with the PPD's inks, refused without them, and refused
# cleanly when cut short.
ppd=$root/data/model/stipple/$model.ppd
PPD=$ppd /usr/lib/cups/filter/pdftoraster 1 root t 1 "ColorModel=RGB" "$root/docs/colours.pdf" \
    >"$root/out/rgb.ras" 2>/dev/null
head -c $(($(stat -c %s "$root/out/rgb.ras") - 1000)) "$root/out/rgb.ras" >"$root/out/rgb-cut.ras"
status=0
PPD=$ppd "$bin/rastertostipple" 1 root t 1 "" "$root/out/rgb.ras" >"$root/out/rgb.bj" 2>/dev/null || status=$?
if [[ $status -eq 0 ]] && "$bin/stipple" decode "$root/out/rgb.bj" --list | grep 'plane C' >/dev/null; then
    pass "RGB raster with the PPD's inks prints in colour"
else
    fail "RGB raster with the PPD's inks: exit $status, $(decode_summary "$root/out/rgb.bj")"
fi
for raster in rgb rgb-cut; do
    status=0
    env_ppd=$ppd
    [[ $raster == rgb ]] && env_ppd=/nonexistent.ppd
    PPD=$env_ppd "$bin/rastertostipple" 1 root t 1 "" "$root/out/$raster.ras" >"$root/out/$raster-refused.bj" \
        2>"$root/out/$raster.log" || status=$?
    message=$(grep '^ERROR:' "$root/out/$raster.log" || true)
    if [[ $status -ne 0 && -n $message ]] && "$bin/stipple" decode "$root/out/$raster-refused.bj" >/dev/null 2>&1; then
        pass "$raster raster (PPD $env_ppd): exit $status, $message"
    else
        fail "$raster raster (PPD $env_ppd): exit $status, '$message'"
    fi
done

# A backend that goes away: the job fails with the reason, not with SIGPIPE.
status=0
"$bin/rastertostipple" 1 root t 1 "" "$root/out/two.ras" 2>"$root/out/gone.log" | head -c 10 >/dev/null ||
    status=${PIPESTATUS[0]}
message=$(grep '^ERROR:' "$root/out/gone.log" || true)
if [[ $status -eq 1 && $message == *"cannot be written"* ]]; then
    pass "a backend that goes away: exit 1, $message"
else
    fail "a backend that goes away: exit $status, log: $(cat "$root/out/gone.log")"
fi

# SIGTERM while the filter waits for its next page: it stops there, the page before it whole.
mkfifo "$root/out/feed"
"$bin/rastertostipple" 1 root t 1 "" <"$root/out/feed" >"$root/out/term.bj" 2>"$root/out/term.log" &
filter_pid=$!
exec 4>"$root/out/feed"
head -c "$first_page" "$root/out/two.ras" >&4
for _ in $(seq 100); do
    [[ -s $root/out/term.bj ]] && break
    sleep 0.05
done
kill -TERM "$filter_pid"
status=0
wait "$filter_pid" || status=$?
exec 4>&-
pages=$(decode_summary "$root/out/term.bj" | grep -c '^page ' || true)
if [[ $status -eq 0 && $pages -eq 1 ]] && grep -q '^INFO: Job cancelled after 1 pages' "$root/out/term.log"; then
    pass "SIGTERM between pages: exit 0, $(grep '^INFO: Job' "$root/out/term.log"), 1 whole page sent"
else
    fail "SIGTERM between pages: exit $status, $pages pages, log: $(cat "$root/out/term.log")"
fi

if [[ $(system_ppds) == "$system_before" ]]; then
    pass "the system's PPD folders are as they were"
else
    fail "the test changed the system's PPD folders: $(diff <(echo "$system_before") <(system_ppds) | tail -n +2)"
fi

if [[ $failures -ne 0 ]]; then
    echo "== $failures CUPS tests failed; cupsd's log:" >&2
    tail -n 60 "$root/log/error_log" >&2 || true
    exit 1
fi
echo "== the CUPS driver passed"
