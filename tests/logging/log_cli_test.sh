#!/bin/sh
# varnex-cli log against varnex-cli emulate: a whole experiment at 100 x
# speed with its phase and sample lines and both log files, runs stopped by
# SIGINT, SIGHUP, SIGQUIT and by a reader of the output that leaves
# (controller to STOP, AT cancelled, write enable restored, exit status 3),
# earlier logs kept unless --overwrite, and options refused before the
# controller is touched.
# Usage: log_cli_test.sh VARNEX_CLI
set -u
cli=$1
dir=$(mktemp -d)
pid=
fail() {
    echo "FAIL: $*" >&2
    [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null
    for f in log.out log.err emu.err; do
        [ -f "$dir/$f" ] && sed "s/^/  $f: /" "$dir/$f" | tail -n 15 >&2
    done
    rm -rf "$dir"
    exit 1
}

link=$dir/vctl
# A quick oven (T 60 s, dead time 5 s) so that the experiment lasts minutes, not hours.
"$cli" emulate --link "$link" --speed 100 --process 300,60,5,25 --verbose >"$dir/emu.out" 2>"$dir/emu.err" &
pid=$!
i=0
while [ ! -L "$link" ] || [ ! -s "$dir/emu.out" ]; do
    i=$((i + 1))
    [ $i -gt 100 ] && fail "no emulator device after 10 s"
    sleep 0.1
done

# A whole run.
"$cli" log --port "$link" --dir "$dir/out" --prefix PJ1 --sp-at 100 --sp-start 100 --sp-rising 150 \
    --time-scale 100 >"$dir/log.out" 2>"$dir/log.err"
rc=$?
[ $rc -eq 0 ] || fail "log ended with $rc"
[ "$(grep '^phase ' "$dir/log.out" | cut -d' ' -f2 | tr '\n' ' ')" = "0 1 2 3 5 " ] || fail "phases not 0 1 2 3 5"
grep -q '^[0-9:]* rising   PV [0-9]* SP 150 MV [0-9.]*% *\[watching [0-9]*/[0-9]* s\]$' "$dir/log.out" ||
    fail "no sample line of the watching part"
grep -q "^AT log: $dir/out/PJ1_Log_AT.csv ([0-9]* records)$" "$dir/log.out" || fail "AT log not reported"
grep -q "^data log: $dir/out/PJ1_Log_data.csv ([0-9]* records)$" "$dir/log.out" || fail "data log not reported"
records=$(sed -n 's/^data log: .* (\([0-9]*\) records)$/\1/p' "$dir/log.out")
lines=$(($(wc -l <"$dir/out/PJ1_Log_data.csv") - 1))
[ "$records" -gt 10 ] && [ "$records" -eq "$lines" ] || fail "data log holds $lines lines, $records reported"
rising=$(grep -c '^[0-9:]* rising ' "$dir/log.out")
[ "$rising" -eq "$records" ] || fail "$rising rising samples printed, $records written"
head -n 1 "$dir/out/PJ1_Log_data.csv" | grep -q '^Date,Time,SP,PV,MV' || fail "data log header"

# A second run into the same folder and prefix is refused before the
# controller is touched; the earlier logs stay as they were.
: >"$dir/emu.err"
before=$(cat "$dir/out/PJ1_Log_AT.csv" "$dir/out/PJ1_Log_data.csv" | cksum)
"$cli" log --port "$link" --dir "$dir/out" --prefix PJ1 --no-at --sp-start 100 --sp-rising 150 \
    --time-scale 100 >"$dir/log.out" 2>"$dir/log.err"
rc=$?
[ $rc -eq 1 ] || fail "a run over an earlier run's logs ended with $rc"
grep -q "already holds logs of the prefix PJ1 .*give --overwrite" "$dir/log.err" || fail "no message about the earlier logs"
[ "$(cat "$dir/out/PJ1_Log_AT.csv" "$dir/out/PJ1_Log_data.csv" | cksum)" = "$before" ] ||
    fail "the refused run changed the earlier logs"
[ ! -s "$dir/emu.err" ] || fail "the refused run talked to the controller"

# With --overwrite both earlier logs go when the run begins, so a run without
# AT, stopped before its rising phase, leaves no log of the earlier run.
# (log.out is emptied first: the background job truncates it only when it starts.)
: >"$dir/log.out"
"$cli" log --port "$link" --dir "$dir/out" --prefix PJ1 --no-at --sp-start 100 --sp-rising 150 \
    --time-scale 100 --overwrite >"$dir/log.out" 2>"$dir/log.err" &
run=$!
i=0
while ! grep -q '^phase 2' "$dir/log.out"; do
    i=$((i + 1))
    [ $i -gt 100 ] && fail "the overwriting run did not reach phase 2 in 10 s"
    sleep 0.1
done
kill -INT $run
wait $run
rc=$?
[ $rc -eq 3 ] || fail "the overwriting run stopped by SIGINT ended with $rc"
grep -q "^earlier log removed: $dir/out/PJ1_Log_AT.csv$" "$dir/log.out" || fail "the removal was not reported"
[ ! -e "$dir/out/PJ1_Log_AT.csv" ] && [ ! -e "$dir/out/PJ1_Log_data.csv" ] ||
    fail "an earlier log was left beside the overwriting run"

# Stopped by SIGINT while settling or earlier.
: >"$dir/emu.err"
: >"$dir/log.out"
"$cli" log --port "$link" --dir "$dir/out2" --prefix PJ2 --no-at --sp-start 100 --sp-rising 150 \
    --time-scale 100 >"$dir/log.out" 2>"$dir/log.err" &
run=$!
i=0
while ! grep -q '^phase 2' "$dir/log.out"; do
    i=$((i + 1))
    [ $i -gt 100 ] && fail "the run did not reach phase 2 in 10 s"
    sleep 0.1
done
kill -INT $run
wait $run
rc=$?
[ $rc -eq 3 ] || fail "a run stopped by SIGINT ended with $rc"
grep -q '^run stopped in phase 2 (settling)$' "$dir/log.out" || fail "no stop report"
grep -q 'signal 2: stopping the run' "$dir/log.err" || fail "the signal was not reported"
grep -q '] 30050101 -> ' "$dir/emu.err" || fail "the controller was not switched to STOP"
tail -n 1 "$dir/emu.err" | grep -q '] 30050000 -> ' || fail "write enable was not switched off last"
[ ! -e "$dir/out2/PJ2_Log_data.csv" ] || fail "a data log was written before the rising phase"

# SIGHUP (terminal closed) and SIGQUIT stop the run the same safe way.
for sig in HUP QUIT; do
    : >"$dir/emu.err"
    : >"$dir/log.out"
    "$cli" log --port "$link" --dir "$dir/out-$sig" --prefix PJ --no-at --sp-start 100 --sp-rising 150 \
        --time-scale 100 >"$dir/log.out" 2>"$dir/log.err" &
    run=$!
    i=0
    while ! grep -q '^phase 2' "$dir/log.out"; do
        i=$((i + 1))
        [ $i -gt 100 ] && fail "the run for SIG$sig did not reach phase 2 in 10 s"
        sleep 0.1
    done
    kill -"$sig" $run
    wait $run
    rc=$?
    [ $rc -eq 3 ] || fail "a run stopped by SIG$sig ended with $rc"
    grep -q '^controller left safe: STOP acknowledged, AT off, write enable as found$' "$dir/log.out" ||
        fail "SIG$sig: the end did not tell how the controller was left"
    grep -q '] 30050101 -> ' "$dir/emu.err" || fail "SIG$sig: the controller was not switched to STOP"
    tail -n 1 "$dir/emu.err" | grep -q '] 30050000 -> ' || fail "SIG$sig: write enable was not switched off last"
done

# A reader of the output that leaves (| head) stops the run the safe way; the
# program used to die of SIGPIPE with the controller running, AT on and write
# enable on.
: >"$dir/emu.err"
{
    "$cli" log --port "$link" --dir "$dir/out-pipe" --prefix PJ --sp-at 100 --sp-start 100 --sp-rising 150 \
        --time-scale 100 2>"$dir/log.err"
    echo $? >"$dir/rc"
} | head -n 4 >"$dir/log.out"
rc=$(cat "$dir/rc")
[ "$rc" -eq 3 ] || fail "a run whose reader left ended with $rc"
grep -q 'standard output was closed (its reader left): stopping the run safely' "$dir/log.err" ||
    fail "the reader's leaving was not reported"
grep -q '^controller left safe: STOP acknowledged, AT off, write enable as found$' "$dir/log.err" ||
    fail "the end was not told on standard error"
grep -q '] 30050101 -> ' "$dir/emu.err" || fail "the controller was not switched to STOP"
tail -n 1 "$dir/emu.err" | grep -q '] 30050000 -> ' || fail "write enable was not switched off last"

# Refused before the controller is touched.
: >"$dir/emu.err"
for bad in "--prefix a/b" "--prefix .." "--interval 0" "--time-scale 0" "--sp-rising 0" "--sp-rising x"; do
    # shellcheck disable=SC2086
    "$cli" log --port "$link" --dir "$dir/out3" --prefix P --no-at --sp-start 100 --sp-rising 150 $bad \
        >/dev/null 2>&1
    [ $? -eq 2 ] || fail "'$bad' was not refused as bad usage"
done
"$cli" log --port "$link" --dir "$dir/out3" --prefix P --sp-start 100 --sp-rising 150 >/dev/null 2>&1
[ $? -eq 2 ] || fail "a run with AT but no --sp-at was accepted"
[ ! -s "$dir/emu.err" ] || fail "a refused command talked to the controller"
# A set point outside the controller's range is refused after reading its input type, before any change.
"$cli" log --port "$link" --dir "$dir/out3" --prefix P --no-at --sp-start 100 --sp-rising 5000 \
    >/dev/null 2>"$dir/log.err"
[ $? -eq 2 ] || fail "SP_Rising 5000 was accepted"
grep -q 'lies outside -200..1300 degC' "$dir/log.err" || fail "the range was not named"
if grep -q '] 3005' "$dir/emu.err"; then fail "an operation was sent for a refused set point"; fi

kill -TERM "$pid"
wait "$pid"
pid=
rm -rf "$dir"
echo "log CLI test passed"
