#!/bin/sh
# varnex-cli log against varnex-cli emulate with a data log that stops taking
# data part-way through the run (a file size limit makes every write past
# 3 KiB fail, as a full disk does): the failure is told while the run goes
# on, the run ends with a failure status that says where the samples went,
# and every sampled record is in the data log or, in order after it, in the
# file saved beside it, or counted as lost. No line is broken.
# Usage: log_write_fail_test.sh VARNEX_CLI
set -u
cli=$1
dir=$(mktemp -d)
pid=
fail() {
    echo "FAIL: $*" >&2
    [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null
    for f in log.all emu.err; do
        [ -f "$dir/$f" ] && sed "s/^/  $f: /" "$dir/$f" | grep -v '^  log.all: [0-9:]* [a-zA-Z]* *PV ' | tail -n 25 >&2
    done
    rm -rf "$dir"
    exit 1
}

link=$dir/vctl
# 20 x: the line keeps real time, so a faster experiment would sample less
# often than every second and log too few records to reach the limit.
"$cli" emulate --link "$link" --speed 20 --process 300,60,5,25 >"$dir/emu.out" 2>"$dir/emu.err" &
pid=$!
i=0
while [ ! -L "$link" ] || [ ! -s "$dir/emu.out" ]; do
    i=$((i + 1))
    [ $i -gt 100 ] && fail "no emulator device after 10 s"
    sleep 0.1
done

# Only the tool runs under the limit (6 blocks of 512 bytes); its output goes
# through a pipe, which the limit does not touch. SIGXFSZ is ignored so that
# a write past the limit fails with EFBIG instead of ending the process.
mkdir "$dir/tmp"
(
    ulimit -f 6
    trap '' XFSZ
    TMPDIR=$dir/tmp
    export TMPDIR
    "$cli" log --port "$link" --dir "$dir/out" --prefix PJ1 --sp-at 100 --sp-start 100 --sp-rising 150 \
        --time-scale 20
    echo $? >"$dir/rc"
) 2>&1 | cat >"$dir/log.all"
rc=$(cat "$dir/rc")
log=$dir/out/PJ1_Log_data.csv

[ "$rc" -eq 1 ] || fail "a run whose data log lacks records ended with $rc"
told=$(grep -n "cannot write the data log $log: File too large" "$dir/log.all" | cut -d: -f1)
[ -n "$told" ] || fail "the failed write was not told"
[ "$(echo "$told" | wc -l)" -eq 1 ] || fail "the failed write was told more than once"
ended=$(grep -n '^phase 5 end$' "$dir/log.all" | cut -d: -f1)
[ -n "$ended" ] || fail "the run did not end normally"
last=$(grep -n '^[0-9:]* rising ' "$dir/log.all" | tail -n 1 | cut -d: -f1)
[ "$told" -lt "$last" ] || fail "the failed write was told only after the last sample"

# Every line of the files is whole: five fields, CR LF ended.
saved=$(sed -n "s|^varnex-cli log: [0-9]* sample(s) that could not be written to the data log $log were saved in \(.*\)$|\1|p" \
    "$dir/log.all")
lost=$(sed -n "s|^varnex-cli log: \([0-9]*\) sample(s) of the data log $log could not be saved anywhere.*|\1|p" \
    "$dir/log.all")
[ -n "$saved" ] || [ -n "$lost" ] || fail "the records missing from the data log were not accounted for"
for f in "$log" $saved; do
    [ -f "$f" ] || fail "$f does not exist"
    head -n 1 "$f" | grep -q '^Date,Time,SP,PV,MV' || fail "$f has no header"
    [ "$(tr -d '\r' <"$f" | awk -F, 'NF != 5' | wc -l)" -eq 0 ] || fail "$f holds a broken line"
    [ "$(grep -c "$(printf '\r')\$" "$f")" -eq "$(wc -l <"$f")" ] || fail "$f has a line without CR LF"
    [ "$(tail -c 1 "$f" | od -An -c | tr -d ' ')" = '\n' ] || fail "$f ends inside a line"
done

# The samples of the files, in order, are the samples printed (seconds of the time).
grep '^[0-9:]* rising ' "$dir/log.all" | cut -c1-8 >"$dir/printed"
: >"$dir/stored"
for f in "$log" $saved; do tail -n +2 "$f" | cut -d, -f2 | cut -c1-8 >>"$dir/stored"; done
printed=$(wc -l <"$dir/printed")
stored=$(wc -l <"$dir/stored")
[ "$printed" -gt 10 ] || fail "only $printed rising samples"
[ "$stored" -lt "$printed" ] || [ -n "$saved" ] || fail "the data log was never refused: the limit is too high"
[ $((stored + ${lost:-0})) -eq "$printed" ] ||
    fail "$printed samples taken, $stored in the files, ${lost:-0} counted as lost"
head -n "$stored" "$dir/printed" | cmp -s - "$dir/stored" || fail "the stored samples are not the printed ones in order"
[ -z "$saved" ] || grep -q "^  [0-9]* record(s) that could not be written to $log (File too large) were saved in $saved$" \
    "$dir/log.all" || fail "the end of the run does not say where the records were saved"

kill -TERM "$pid"
wait "$pid"
pid=
rm -rf "$dir"
echo "log write failure test passed"
