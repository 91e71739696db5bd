#!/usr/bin/env bash
# Builds the Debian packages of a build folder, unpacks them into a throw-away root
# and runs the server from there: a broken package fails here.
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log" >&2
    exit 1
}
shopt -s nullglob
client=("$work"/out/kobu_*.deb)
server=("$work"/out/kobu-sync-server_*.deb)
[ ${#client[@]} -eq 1 ] && [ ${#server[@]} -eq 1 ] || {
    echo "expected one kobu and one kobu-sync-server package:" >&2
    ls "$work/out" >&2
    exit 1
}

fail() { echo "$*" >&2; exit 1; }
root="$work/root"
for deb in "${client[0]}" "${server[0]}"; do
    dpkg-deb -x "$deb" "$root"
done

for f in usr/bin/kobu usr/share/applications/kobu.desktop \
    usr/share/icons/hicolor/scalable/apps/kobu.svg usr/bin/kobu-sync-server \
    usr/lib/systemd/system/kobu-sync-server.service etc/default/kobu-sync-server \
    "usr/share/kobu/demo/users.json" "usr/share/kobu/demo/downloads/KOBU Client Update.INF"; do
    [ -e "$root/$f" ] || fail "missing in the packages: /$f"
done
[ ! -e "$root/usr/share/kobu/demo/update-key" ] || fail "the demo's private key is packaged"
grep -q '^Exec=kobu$' "$root/usr/share/applications/kobu.desktop" || fail "desktop entry"
grep -q '^User=kobu-sync-server$' "$root/usr/lib/systemd/system/kobu-sync-server.service" ||
    fail "the service does not run as its own user"
grep -q -- '--listen 127.0.0.1' "$root/etc/default/kobu-sync-server" || fail "not on loopback"
dpkg-deb -f "${client[0]}" Depends | grep -q 'libqt6widgets6' || fail "client dependencies"
dpkg-deb -f "${server[0]}" Depends | grep -q 'libqt6httpserver6' || fail "server dependencies"
dpkg-deb -I "${server[0]}" postinst >/dev/null || fail "no postinst"

help="$("$root/usr/bin/kobu-sync-server" --help)"
grep -q 'publish-update' <<<"$help" || fail "kobu-sync-server --help: $help"
echo "packages ok: $(basename "${client[0]}") $(basename "${server[0]}")"
