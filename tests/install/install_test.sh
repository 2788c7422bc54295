#!/usr/bin/env bash
# `cmake --install` into a staging root: every part lands where its users look for it (the
# command, the kit and the driver's system root under the prefix, the CUPS filter root-owned
# 0755 where CUPS runs filters, the PPDs where lpinfo finds them, the printer application's
# service naming the installed program, the manual pages), and the installed `stipple` prints
# the test page from there, finding its driver, transports and model files from where it
# lies. Then the uninstall target removes every file the install put there.
#
#     tests/install/install_test.sh BUILD_DIR
set -euo pipefail
build=$(realpath "${1:?usage: install_test.sh BUILD_DIR}")
stage=$(mktemp -d /tmp/stipple-install-XXXXXX)
trap 'rm -rf "$stage"' EXIT
prefix=/usr/local
failures=0
# In a build with the leak checker, what fontconfig keeps is its own (scripts/lsan.supp).
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(dirname "$(realpath "$0")")/../../scripts/lsan.supp}

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
expect_mode() {
    local path=$1 mode=$2
    if [[ ! -f $path ]]; then
        fail "$path is not installed"
    elif [[ $(stat -c %a "$path") != "$mode" ]]; then
        fail "$path has mode $(stat -c %a "$path"), not $mode"
    fi
}

DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >/dev/null
root=$stage$prefix

expect_mode "$root/bin/stipple" 755
expect_mode "$root/bin/stipple-printer-app" 755
expect_mode "$stage/usr/lib/cups/filter/rastertostipple" 755
if [[ $(id -u) == 0 && $(stat -c %U "$stage/usr/lib/cups/filter/rastertostipple") != root ]]; then
    fail "the filter is not owned by root"
fi

built_ppds=$(find "$build/ppd/stipple" -name '*.ppd' | wc -l)
installed_ppds=$(find "$stage/usr/share/ppd/stipple" -name '*.ppd' -perm 644 | wc -l)
[[ $built_ppds -gt 0 && $installed_ppds == "$built_ppds" ]] ||
    fail "$installed_ppds of $built_ppds PPDs installed with mode 644"

for page in man1/stipple.1 man1/stipple-printer-app.1 man8/rastertostipple.8; do
    expect_mode "$root/share/man/$page" 644
done
# One version, CMake's, in both programs and the pages.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[[ $("$root/bin/stipple" --version) == "stipple $version" ]] ||
    fail "stipple --version does not say $version"
[[ $("$root/bin/stipple-printer-app" --version) == "$version" ]] ||
    fail "stipple-printer-app --version does not say $version"
grep -q "^\.TH .*\"Stipple $version\"" "$root/share/man/man1/stipple.1" ||
    fail "stipple.1 does not carry the version $version"

unit=$root/lib/systemd/system/stipple-printer-app.service
grep -q "^ExecStart=$prefix/bin/stipple-printer-app " "$unit" ||
    fail "the service does not start $prefix/bin/stipple-printer-app"

# The installed command runs from the staging root as it would from the prefix: its kit
# beside it by its run path, its system root beside the kit.
export STIPPLE_HOME=$stage/home STIPPLE_DISPLAY=headless
unset STIPPLE_SYSTEM_ROOT
stipple=$root/bin/stipple
"$stipple" add-printer desk --model BJC-600 --transport File --address "$stage/desk.bj" >/dev/null
"$stipple" testpage desk
pages=$("$build/bin/stipple" decode --list "$stage/desk.bj" | grep -c "end of page" || true)
[[ $pages == 1 ]] || fail "the installed stipple printed $pages pages of the test page, not 1"
rm -rf "$stage/home" "$stage/desk.bj"

DESTDIR=$stage cmake --build "$build" --target uninstall >/dev/null
left=$(find "$stage" -mindepth 1 -not -type d)
[[ -z $left ]] || fail "uninstall left files: $left"
left=$(find "$stage" -mindepth 1 -type d -name 'stipple*')
[[ -z $left ]] || fail "uninstall left Stipple's folders: $left"

if ((failures > 0)); then
    echo "$failures failures" >&2
    exit 1
fi
echo "ok: cmake --install puts every part where it is used, and the installed stipple prints"
