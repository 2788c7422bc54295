#!/usr/bin/env bash
# Installs the Debian 12 packages Stipple needs to build, test and run, skipping the ones
# already there. Runs apt-get as root, or through sudo.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    clang clang-format libclang-rt-14-dev
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    libcairo2-dev libfontconfig-dev libfreetype-dev fonts-dejavu-core
    libpoppler-glib-dev libjpeg-dev zlib1g-dev libzstd-dev libcli11-dev
    libx11-dev xvfb xauth
    cups cups-daemon cups-client cups-server-common cups-filters cups-ipp-utils
    libcups2-dev libcupsimage2-dev ghostscript bc time
    libpappl-dev libpam0g-dev avahi-daemon dbus iproute2
    debhelper lintian debootstrap
)

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ $status == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "install-deps: run as root or install sudo" >&2; exit 1; }
    sudo=sudo
fi
echo "install-deps: installing ${missing[*]}" >&2
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
