#!/bin/sh
# varnex-cli emulate against varnex-cli itself: the device path and link,
# read-settings and write-settings through the link, a write-settings that
# finishes its write when interrupted, the refusal to replace a file that is
# not a link, and a clean end on SIGTERM.
# Usage: emulate_cli_test.sh VARNEX_CLI DATA_DIR
set -u
cli=$1
data=$2
dir=$(mktemp -d)
pid=
fail() {
    echo "FAIL: $*" >&2
    [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null
    sed 's/^/  emulate: /' "$dir/err" >&2 2>/dev/null
    rm -rf "$dir"
    exit 1
}

link=$dir/vctl
"$cli" emulate --link "$link" --speed 50 >"$dir/out" 2>"$dir/err" &
pid=$!
i=0
while [ ! -L "$link" ] || [ ! -s "$dir/out" ]; do
    i=$((i + 1))
    [ $i -gt 100 ] && fail "no link or device path after 10 s"
    sleep 0.1
done
device=$(head -n 1 "$dir/out")
[ "$(readlink "$link")" = "$device" ] || fail "link does not point at $device"
[ -c "$device" ] || fail "$device is not a character device"

"$cli" read-settings --port "$link" >"$dir/before" || fail "read-settings failed"
grep -q '^model *Q7VR-P12000-000$' "$dir/before" || fail "model not reported"
grep -q '^P *8$' "$dir/before" || fail "factory P not reported"

"$cli" write-settings --from "$data" --prefix demo --port "$link" >/dev/null || fail "write-settings failed"
"$cli" read-settings --port "$link" >"$dir/after" || fail "read-settings after the write failed"
grep -q '^P *12.3$' "$dir/after" || fail "P not written"
grep -q '^I *88$' "$dir/after" || fail "I not written"
grep -q '^MV_Higher_Limit *80$' "$dir/after" || fail "MV limit not written"

# SIGTERM, then Ctrl-C, during write-settings (in the reset pause, write
# enable on): the write is finished, write enable goes off last, and the end
# says so (the first signal used to end the program with write enable left
# on). A background job of sh ignores SIGINT, so SIGTERM comes first.
link2=$dir/vctl2
"$cli" emulate --link "$link2" --verbose >"$dir/out2" 2>"$dir/err2" &
pid2=$!
i=0
while [ ! -L "$link2" ] || [ ! -s "$dir/out2" ]; do
    i=$((i + 1))
    [ $i -gt 100 ] && { kill -TERM $pid2; fail "no second emulator after 10 s"; }
    sleep 0.1
done
"$cli" write-settings --from "$data" --prefix demo --port "$link2" >"$dir/ws.out" 2>"$dir/ws.err" &
ws=$!
i=0
while ! grep -q '] 30050600 -> ' "$dir/err2"; do
    i=$((i + 1))
    [ $i -gt 100 ] && { kill -TERM $pid2 $ws; fail "write-settings did not reach its reset in 10 s"; }
    sleep 0.1
done
kill -TERM $ws
sleep 0.5
kill -INT $ws
wait $ws
rc=$?
kill -TERM $pid2
wait $pid2
[ $rc -eq 3 ] || fail "write-settings interrupted by signals ended with $rc"
grep -q '^settings written to controller Q7VR-P12000-000$' "$dir/ws.out" || fail "the interrupted write was not finished"
grep -q 'signal 2 came during the write; the write was finished' "$dir/ws.err" || fail "the end did not tell of the signal"
grep -q 'signal 15: the write under way is finished first' "$dir/ws.err" || fail "the first signal was not answered"
grep -q 'signal 2 again: the write under way is finished first' "$dir/ws.err" || fail "the second signal was not answered"
grep '] [0-9A-F]* -> ' "$dir/err2" | tail -n 1 | grep -q '] 30050000 -> ' || fail "write enable was not switched off last"

# A second emulator must not replace a plain file with its link.
echo keep >"$dir/plain"
if "$cli" emulate --link "$dir/plain" >/dev/null 2>"$dir/err2"; then fail "a plain file was accepted as --link"; fi
[ "$(cat "$dir/plain")" = keep ] || fail "the plain file was changed"

# Bad options are refused before anything starts.
if "$cli" emulate --faults drop=0 >/dev/null 2>&1; then fail "a bad --faults was accepted"; fi
if "$cli" emulate --process 1,2,3 >/dev/null 2>&1; then fail "a bad --process was accepted"; fi

kill -TERM "$pid"
wait "$pid"
rc=$?
pid=
[ $rc -eq 0 ] || fail "emulate ended with $rc on SIGTERM"
[ ! -e "$link" ] && [ ! -L "$link" ] || fail "the link was left behind"
grep -q 'stopped by signal' "$dir/err" || fail "no end report"
rm -rf "$dir"
echo "emulate CLI test passed"
