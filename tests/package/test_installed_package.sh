#!/usr/bin/env bash
# The Debian package as a technician gets it: built and checked (lintian, desktop-file-validate,
# appstreamcli), installed with apt, used by a normal user of the serial ports' group (the window
# offscreen, tarvo on a simulated module's serial port, a network upgrade of a simulated boot loader
# in a throw-away network), and removed again. Needs root; exits 77 (skipped) when it cannot run.
#   test_installed_package.sh BUILD_DIR WORK_DIR
set -euo pipefail
build=$(readlink -f "$1")
work=$2
package=velmar-tarvo-p
group=dialout
tech=tarvotech$$
ns_tool=tarvopkg-tool-$$
ns_mod=tarvopkg-mod-$$

skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
for tool in cpack lintian desktop-file-validate appstreamcli apt-get useradd runuser ip setcap; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (./run installs it)"
done
# A copy the machine's owner installed is never replaced or removed by a test.
if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
  skip "$package is installed on this machine already"
fi

rm -rf "$work"
mkdir -p "$work"
chmod 0755 "$work"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  # Whatever the throw-away user still runs was started here.
  if id "$tech" >/dev/null 2>&1; then
    for pid in $(pgrep -u "$tech"); do kill -KILL "$pid" 2>/dev/null || true; done
  fi
  ip netns del "$ns_tool" 2>/dev/null || true
  ip netns del "$ns_mod" 2>/dev/null || true
  userdel -r "$tech" 2>/dev/null || true
  DEBIAN_FRONTEND=noninteractive apt-get purge -y -q "$package" >/dev/null 2>&1 || true
}
trap cleanup EXIT

echo "== build and check the package"
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/package/${package}_*_amd64.deb)
lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian reports errors"
# Every program carries the distribution's hardening; lintian names each one that does not.
hardening=$(lintian --tags hardening-no-relro,hardening-no-bindnow,hardening-no-fortify-functions,hardening-no-pie \
  "$deb" 2>/dev/null) || fail "lintian cannot check the hardening"
[ -z "$hardening" ] || fail "programs built without hardening: $hardening"
mkdir "$work/contents"
dpkg-deb -x "$deb" "$work/contents"
desktop-file-validate "$work"/contents/usr/share/applications/*.desktop || fail "desktop entry invalid"
appstreamcli validate --no-net "$work"/contents/usr/share/metainfo/*.metainfo.xml || fail "metainfo invalid"

echo "== install"
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$deb" >/dev/null
helper=/usr/lib/$package/tarvo-bind-helper
[ "$(stat -c %G:%a "$helper")" = "$group:750" ] || fail "bind helper is $(stat -c %G:%a "$helper")"
getcap "$helper" | grep -q cap_net_bind_service || fail "bind helper lacks its capability"
/usr/bin/tarvo --version | grep -qx "tarvo [0-9.]*" || fail "tarvo --version"
[ "$(/usr/bin/velmar-tarvo-p --version | cut -d' ' -f2)" = "$(/usr/bin/tarvo --version | cut -d' ' -f2)" ] ||
  fail "the window and tarvo report different versions"
man -w tarvo >/dev/null && man -w velmar-tarvo-p >/dev/null || fail "manual pages missing"

useradd -m -G "$group" "$tech"
home=$(getent passwd "$tech" | cut -d: -f6)
as_tech() { runuser -u "$tech" -- env -i HOME="$home" USER="$tech" PATH=/usr/bin:/bin LANG=C.UTF-8 "$@"; }

echo "== the window, started as $tech"
as_tech QT_QPA_PLATFORM=offscreen velmar-tarvo-p >"$work/window.out" 2>&1 &
runner=$!
pids+=("$runner")
sleep 3
# The window itself, not runuser, gets the termination request a log-out sends.
window=$(pgrep -u "$tech" -x velmar-tarvo-p) || fail "the window is not running: $(cat "$work/window.out")"
kill -TERM "$window"
wait "$runner" || fail "the window did not end cleanly: $(cat "$work/window.out")"
for file in Cfg.ini Language.ini SoftCfg.ini; do
  [ -s "$home/.config/$package/$file" ] || fail "$file is not in $tech's config folder"
  [ "$(stat -c %U "$home/.config/$package/$file")" = "$tech" ] || fail "$file does not belong to $tech"
done
[ -z "$(find /usr/lib/$package -name '*.ini')" ] || fail "settings written into the program folder"

echo "== tarvo on a serial port of group $group"
"$build/bin/tarvo-modsim" --link "$work/ttyModule" --state "$work/module.state" >"$work/modsim.out" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -e "$work/ttyModule" ] && break; sleep 0.1; done
pty=$(readlink -f "$work/ttyModule")
chgrp "$group" "$pty"
chmod 0660 "$pty"
as_tech tarvo read --port "$work/ttyModule" >"$work/read.out" || fail "tarvo read: $(cat "$work/read.out")"
grep -q '^CH=20$' "$work/read.out" || fail "tarvo read printed: $(cat "$work/read.out")"

echo "== network upgrade as $tech, without root"
ip netns add "$ns_tool"
ip netns add "$ns_mod"
ip -n "$ns_tool" link add tl0 type veth peer name md0 netns "$ns_mod"
ip -n "$ns_tool" addr add 198.18.1.1/24 dev tl0
ip -n "$ns_mod" addr add 198.18.1.2/24 dev md0
for ns in "$ns_tool" "$ns_mod"; do ip -n "$ns" link set lo up; done
ip -n "$ns_tool" link set tl0 up
ip -n "$ns_mod" link set md0 up
head -c 3000 /dev/urandom >"$work/image.bin"
{ printf 'TRV1'; cat "$work/image.bin"; } >"$work/fw.bin"
chmod 0644 "$work/fw.bin"
coproc BOOT { ip netns exec "$ns_mod" "$build/bin/tarvo-bootsim" --interface md0 --ip 198.18.1.2 \
  --mac 0A1B2C3D4E5F --timeout 30 --out "$work/got.bin"; }
pids+=("$BOOT_PID")
read -r -t 5 ready <&"${BOOT[0]}" && [ "$ready" = READY ] || fail "the simulated boot loader did not start"
ip netns exec "$ns_tool" runuser -u "$tech" -- env -i HOME="$home" PATH=/usr/bin:/bin \
  tarvo upgrade --mac 0A1B2C3D4E5F --ip 198.18.1.2 --local-ip 198.18.1.1 --file "$work/fw.bin" \
  --timeout 10 >"$work/upgrade.out" 2>&1 || fail "tarvo upgrade: $(cat "$work/upgrade.out")"
cmp -s "$work/image.bin" "$work/got.bin" || fail "the boot loader received another image"

echo "== remove"
kill "${pids[@]}" 2>/dev/null || true
DEBIAN_FRONTEND=noninteractive apt-get purge -y -q "$package" >/dev/null
[ ! -e /usr/lib/$package ] || fail "/usr/lib/$package is left after removal"
[ ! -e /usr/bin/tarvo ] || fail "/usr/bin/tarvo is left after removal"
echo "package test passed"
