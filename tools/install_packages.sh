#!/bin/sh
# Installs those of the named Debian packages that are missing, through
# sudo unless run as root:
#
#   install_packages.sh PACKAGE...
#
# gpsd comes in for the tests (gpsfake runs a gpsd of its own). A gpsd that
# this install brings is never started: its service, its socket and the
# service through which udev hands it every USB receiver plugged in are
# masked before the package arrives, so its scripts cannot start them and
# upgrades keep them off, and they are disabled once it is in. A gpsd that
# was here before is left as it was. ROVAN_SYSTEMD_ETC names the folder of
# the masks (the tests' own; /etc/systemd/system otherwise).
set -eu

units=${ROVAN_SYSTEMD_ETC:-/etc/systemd/system}
sudo=
[ "$(id -u)" = 0 ] || sudo=sudo

missing=
for package in "$@"; do
    dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing="$missing $package"
done
[ -n "$missing" ] || exit 0
echo "Installing:$missing"

new_gpsd=0
case "$missing " in *" gpsd "*) new_gpsd=1 ;; esac
if [ $new_gpsd = 1 ]; then
    $sudo mkdir -p "$units"
    # A unit of the user's own, or a mask already there, stays.
    for unit in gpsd.service gpsd.socket gpsdctl@.service; do
        [ -e "$units/$unit" ] || [ -L "$units/$unit" ] || $sudo ln -s /dev/null "$units/$unit"
    done
fi

$sudo apt-get update -qq
# Through env: sudo passes no environment of the caller's on.
# shellcheck disable=SC2086
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing

if [ $new_gpsd = 1 ]; then
    $sudo deb-systemd-helper disable gpsd.service gpsd.socket
    echo "gpsd was installed for the tests' gpsfake and left off: its service, its socket and its USB"
    echo "hot-plugging (gpsdctl@.service) are masked. To run it: sudo systemctl unmask gpsd.service"
    echo "gpsd.socket gpsdctl@.service && sudo systemctl enable --now gpsd.socket"
fi
