#!/bin/sh
# The desktop on a real X server (Xvfb), not only on Qt's offscreen
# platform: the demo's main window must be mapped, painted and readable back
# from the screen. Guards against a program that only works offscreen (a
# missing xcb plugin or library, a window that never appears or stays blank).
# Usage: xvfb_smoke_test.sh VARNEX
set -u
varnex=$1
dir=$(mktemp -d)
fail() {
    echo "FAIL: $*" >&2
    for f in out err; do [ -f "$dir/$f" ] && sed "s/^/  $f: /" "$dir/$f" | tail -n 15 >&2; done
    rm -rf "$dir"
    exit 1
}
command -v xvfb-run >/dev/null 2>&1 || fail "xvfb-run is missing (scripts/install-deps installs xvfb and xauth)"
command -v xauth >/dev/null 2>&1 || fail "xauth is missing (scripts/install-deps installs it)"

# The platform is chosen by Qt from DISPLAY, as on a user's desktop.
env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY xvfb-run -a -s '-screen 0 1280x800x24' \
    "$varnex" --smoke-test "$dir/window.png" >"$dir/out" 2>"$dir/err" || fail "smoke run ended with $?"
grep -qx 'platform xcb' "$dir/out" || fail "not on the X server's platform"
grep -q '^picture 1024x730,' "$dir/out" || fail "the picture is not the whole window"
[ -s "$dir/window.png" ] || fail "no picture written"
head -c 8 "$dir/window.png" | od -An -c | grep -q 'P   N   G' || fail "the picture is not a PNG"

rm -rf "$dir"
echo "window on a real X server: 1 passed, 0 failed"
