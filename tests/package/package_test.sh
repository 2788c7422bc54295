#!/usr/bin/env bash
# The Debian packages, tested for real: a fresh Debian root made with debootstrap from the
# mirror apt is configured with, in a folder of the test's own; the packages' dependencies
# installed there, then the packages. In the root, a cupsd of its own on a free 127.0.0.1
# port takes a queue made with the PPD name `lpinfo -m` prints and prints a PDF sent with
# `lp`; the installed printer application, allowed file devices in /tmp/out as an
# administrator allows them, prints a PDF sent with ipptool; both outputs are
# decoded by the installed stipple. Then the packages are purged, and no file they listed
# (`dpkg -L`), nor any other they made, may be left. Services are stopped, the root unmounted
# and removed however the test ends. Needs root.
#
#     tests/package/package_test.sh DEB_DIR
set -euo pipefail
debs=$(realpath "${1:?usage: package_test.sh DEB_DIR}")
# shellcheck source=../cups/private-cupsd.sh
source "$(dirname "$0")/../cups/private-cupsd.sh"
packages=(stipple printer-driver-stipple stipple-printer-app)
failures=0

pass() { echo "ok: $*"; }
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

if [[ $(id -u) -ne 0 ]]; then
    echo "skipped: the package test needs root (debootstrap, chroot)" >&2
    exit 0
fi

# The suite and mirror of this machine's Debian sources, unless given.
. /etc/os-release
suite=${STIPPLE_DEBIAN_SUITE:-$VERSION_CODENAME}
sources=/etc/apt/sources.list.d/debian.sources
mirror=${STIPPLE_DEBIAN_MIRROR:-}
if [[ -z $mirror && -f $sources ]]; then
    mirror=$(awk '/^URIs:/ { print $2; exit }' "$sources")
fi
if [[ -z $mirror ]]; then
    mirror=$(awk '$1 == "deb" && $2 !~ /security/ { print $2; exit }' /etc/apt/sources.list 2>/dev/null || true)
fi
[[ -n $mirror ]] || { echo "package test: no Debian mirror is configured" >&2; exit 1; }

work=$(mktemp -d /tmp/stipple-package-XXXXXX)
root=$work/root
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    if mountpoint -q "$root/proc"; then
        umount "$root/proc"
    fi
    if mountpoint -q "$root/proc"; then
        echo "package test: $root/proc is still mounted; $work is left" >&2
        return
    fi
    rm -rf --one-file-system "$work"
}
trap cleanup EXIT

in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive CUPS_SERVER="${CUPS_SERVER:-}" "$@"; }
# The tree's files, outside the folders the kernel and the test itself fill.
tree() {
    (cd "$root" && find . -xdev \( -path ./proc -o -path ./sys -o -path ./dev -o -path ./tmp \
        -o -path ./run \) -prune -o -print | sed 's/^\.//; s/^$/\//' | sort)
}
wait_for() {
    local what=$1
    shift
    for _ in $(seq 100); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    fail "$what"
    return 1
}

echo "== a fresh $suite root from $mirror"
if ! debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$work/debootstrap.log" 2>&1; then
    tail -n 20 "$work/debootstrap.log" >&2
    echo "package test: debootstrap failed" >&2
    exit 1
fi
[[ -f $sources ]] && cp "$sources" "$root/etc/apt/sources.list.d/" && : >"$root/etc/apt/sources.list"
# Nothing the packages install starts a service of the root's own accord.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 0755 "$root/usr/sbin/policy-rc.d"
mount -t proc proc "$root/proc"
mkdir -p "$root/tmp/debs" "$root/tmp/out"
for package in "${packages[@]}"; do
    cp "$debs/${package}"_*.deb "$root/tmp/debs/"
done

# What the packages need, first, so that the tree can be compared without it afterwards.
needs=$(for deb in "$root"/tmp/debs/*.deb; do dpkg-deb -f "$deb" Depends; done |
    tr ',' '\n' | sed 's/([^)]*)//; s/|.*//; s/ //g' | sort -u |
    grep -vxF -e '' "${packages[@]/#/-e}" | tr '\n' ' ')
in_root apt-get update -q >"$work/apt.log" 2>&1
# shellcheck disable=SC2086
in_root apt-get install -y -q --no-install-recommends $needs >>"$work/apt.log" 2>&1 || {
    tail -n 20 "$work/apt.log" >&2
    echo "package test: the dependencies did not install" >&2
    exit 1
}
port=$(private_cupsd_free_port)
private_cupsd_conf "$port" info >"$root/etc/cups/cupsd.conf"
echo "FileDevice Yes" >>"$root/etc/cups/cups-files.conf"
tree >"$work/before"

echo "== installing ${packages[*]}"
deb_files=()
for deb in "$root"/tmp/debs/*.deb; do
    deb_files+=("/tmp/debs/$(basename "$deb")")
done
in_root apt-get install -y -q --no-install-recommends "${deb_files[@]}" \
    >"$work/install.log" 2>&1 || { tail -n 20 "$work/install.log" >&2; fail "the packages did not install"; exit 1; }
for package in "${packages[@]}"; do
    in_root dpkg -L "$package"
done | sort -u >"$work/listed"
missing=$(while read -r path; do
    if [[ ! -e $root$path ]]; then echo "$path"; fi
done <"$work/listed")
[[ -z $missing ]] && pass "every file the packages list is installed" || fail "not installed: $missing"
version=$(in_root stipple --version)
[[ $version == "stipple $(dpkg-deb -f "$debs"/stipple_*.deb Version)" ]] &&
    pass "stipple --version: $version" || fail "stipple --version says '$version'"

gs -q -dSAFER -sDEVICE=pdfwrite -sPAPERSIZE=letter -o "$root/tmp/page.pdf" \
    -c '/Helvetica findfont 28 scalefont setfont 72 700 moveto (Stipple, packaged) show
        newpath 100 120 moveto 320 120 lineto 320 420 lineto closepath fill showpage'
gs -q -dSAFER -sDEVICE=pdfwrite -sPAPERSIZE=letter -o "$root/tmp/red.pdf" \
    -c '1 0 0 setrgbcolor newpath 100 120 moveto 320 120 lineto 320 420 lineto closepath fill
        showpage'
chmod a+r "$root/tmp/page.pdf" "$root/tmp/red.pdf"
chmod 1777 "$root/tmp/out"
decoded() { in_root stipple decode "$1" 2>&1 | grep -c '^page ' || true; }

echo "== CUPS in the root, on 127.0.0.1:$port"
chroot "$root" cupsd -f &
pids+=($!)
export CUPS_SERVER=127.0.0.1:$port
wait_for "cupsd did not start" in_root lpstat -r
ppd=$(in_root lpinfo -m | awk '$1 ~ /stipple\/BJC-600\.ppd$/ { print $1 }')
[[ $ppd == lsb/usr/stipple/BJC-600.ppd ]] && pass "lpinfo -m names the BJC-600's PPD $ppd" ||
    fail "lpinfo -m names the BJC-600's PPD '$ppd', not lsb/usr/stipple/BJC-600.ppd"
if in_root lpadmin -p desk -E -v file:/tmp/out/desk.bj -m "$ppd" 2>"$work/lpadmin.log"; then
    pass "lpadmin -m $ppd made the queue desk"
    job=$(in_root lp -d desk /tmp/page.pdf | sed -n 's/^request id is \(desk-[0-9]*\).*/\1/p')
    for _ in $(seq 300); do
        in_root lpstat -W completed -o desk 2>/dev/null | grep -q "^$job " && break
        sleep 0.1
    done
    pages=$(decoded /tmp/out/desk.bj)
    [[ $pages == 1 ]] && pass "lp printed the PDF through rastertostipple: $pages page" ||
        fail "lp's job $job gave $pages decoded pages; cupsd's log: $(tail -n 5 "$root/var/log/cups/error_log" 2>/dev/null)"
    # A red triangle in colour prints with magenta and yellow alone.
    in_root lpadmin -p desk -v file:/tmp/out/red.bj
    job=$(in_root lp -d desk -o print-color-mode=color /tmp/red.pdf |
        sed -n 's/^request id is \(desk-[0-9]*\).*/\1/p')
    for _ in $(seq 300); do
        in_root lpstat -W completed -o desk 2>/dev/null | grep -q "^$job " && break
        sleep 0.1
    done
    planes=$(in_root stipple decode /tmp/out/red.bj 2>&1 | grep '^page ' || true)
    [[ $planes =~ " 0 raster lines of black, 0 of C, "[1-9][0-9]*" of M, "[1-9][0-9]*" of Y" ]] &&
        pass "lp -o print-color-mode=color printed the red page in magenta and yellow" ||
        fail "lp's colour job $job decoded as '$planes'"
    in_root lpadmin -x desk
else
    fail "lpadmin -m $ppd: $(cat "$work/lpadmin.log")"
fi

app_port=$(private_cupsd_free_port)
echo "== the printer application in the root, on 127.0.0.1:$app_port"
: >"$root/tmp/out/app.bj"
chroot "$root" stipple-printer-app server -o server-hostname=127.0.0.1 -o server-port="$app_port" \
    -o log-file=/tmp/app.log -o log-level=info -o file-device-folder=/tmp/out &
pids+=($!)
app=ipp://127.0.0.1:$app_port
wait_for "the printer application did not start" in_root stipple-printer-app status -u "$app"
if in_root stipple-printer-app add -u "$app" -d desk -m BJC-600 -v file:///tmp/out/app.bj; then
    ipptool -q -f "$root/tmp/page.pdf" -d filetype=application/pdf "$app/ipp/print/desk" \
        print-job.test || fail "ipptool's print-job.test failed"
    for _ in $(seq 300); do
        [[ $(decoded /tmp/out/app.bj) == 1 ]] && break
        sleep 0.1
    done
    pages=$(decoded /tmp/out/app.bj)
    [[ $pages == 1 ]] && pass "ipptool printed the PDF through the printer application: $pages page" ||
        fail "the printer application's job gave $pages decoded pages; its log: $(tail -n 5 "$root/tmp/app.log")"
else
    fail "stipple-printer-app add failed"
fi
in_root stipple-printer-app shutdown -u "$app" >/dev/null 2>&1 || true
for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
done
pids=()

echo "== purging the packages"
in_root apt-get purge -y -q "${packages[@]}" >"$work/purge.log" 2>&1 ||
    { tail -n 20 "$work/purge.log" >&2; fail "the packages did not purge"; }
tree >"$work/after"
# A path is looked up as it lies in the tree: /lib is a link to /usr/lib.
left=$(while read -r path; do
    [[ -e $root$path ]] || continue
    real=$(realpath "$root$path")
    real=${real#"$root"}
    if ! grep -qxF "${real:-/}" "$work/before"; then echo "$path"; fi
done <"$work/listed")
[[ -z $left ]] && pass "nothing the packages listed is left" || fail "left after purge: $left"
# What else is new is CUPS's and fontconfig's own state and the package manager's records.
made=$(comm -13 "$work/before" "$work/after" |
    grep -vE '^/var/(cache|log|lib/dpkg|lib/apt|spool/cups)(/|$)|^/etc/cups/(printers\.conf|subscriptions\.conf|ppd)(\.O)?(/|$)' || true)
[[ -z $made ]] && pass "the purge left no other file behind" || fail "left after purge: $made"

if ((failures > 0)); then
    echo "== $failures package tests failed" >&2
    exit 1
fi
echo "== the packages passed"
