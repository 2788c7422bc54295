#!/usr/bin/env bash
# Builds the Debian packages from the tree with dpkg-buildpackage (debian/), and checks them
# with lintian, which must report no error and no warning; its notes are shown. The packages
# land in build/package/ (or OUT_DIR): stipple, printer-driver-stipple and
# stipple-printer-app, with their debug symbols.
#
#     scripts/package.sh [OUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build/package}")
scripts/install-deps.sh

# One version, CMake's: the changelog must carry the same.
version=$(sed -n 's/^project(Stipple VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
changelog=$(dpkg-parsechangelog -S Version)
if [[ $changelog != "$version" ]]; then
    echo "package: debian/changelog is at $changelog, CMakeLists.txt at $version" >&2
    exit 1
fi

# dpkg-buildpackage works in the source tree and writes the packages beside it: it is given
# a copy of the tree's files, in a folder of its own.
source=$out/stipple-$version
rm -rf "$out"
mkdir -p "$source"
git ls-files -co --exclude-standard -z | tar -c --null -T - | tar -x -C "$source"
echo "package: building the packages in $out" >&2
(cd "$source" && DEB_BUILD_OPTIONS="parallel=$(nproc) ${DEB_BUILD_OPTIONS:-}" \
    dpkg-buildpackage -b -us -uc) >"$out/build.log" 2>&1 || {
    tail -n 40 "$out/build.log" >&2
    echo "package: dpkg-buildpackage failed; the whole log is $out/build.log" >&2
    exit 1
}
rm -rf "$source"

changes=$out/stipple_${version}_$(dpkg-architecture -q DEB_HOST_ARCH).changes
report=$(lintian --display-info --pedantic "$changes" 2>&1) ||
    true
[[ -n $report ]] && echo "$report" >&2
if grep -q '^[EW]:' <<<"$report"; then
    echo "package: lintian reports errors or warnings" >&2
    exit 1
fi
ls "$out"/*.deb
