#!/bin/sh
# varnex-cli tune --virtual as the user runs it: the virtual controller
# in-process on a pseudo-terminal, a scaled clock, a quick oven (T 400 s,
# dead time 15 s) so that the job takes seconds. A whole job with --write and
# --json; a job stopped by SIGINT during the AT (exit status 3, controller
# stopped, AT off, write enable off, the AT log kept in a saved project);
# a job interrupted during its write (the write finished); a job whose reader
# left (stopped safely); options and ovens refused before anything starts.
# Usage: tune_cli_test.sh VARNEX_CLI
set -u
cli=$1
dir=$(mktemp -d)
job=
fail() {
    echo "FAIL: $*" >&2
    [ -n "$job" ] && kill -TERM "$job" 2>/dev/null
    for f in out.json err.txt; do
        [ -f "$dir/$f" ] && sed "s/^/  $f: /" "$dir/$f" | tail -n 20 >&2
    done
    rm -rf "$dir"
    exit 1
}
# The member of a flat part of the JSON text: "key":value up to the next , or }.
member() { sed -n "s/.*\"$1\":\([^,}]*\).*/\1/p" "$dir/out.json" | head -n 1; }

oven="--virtual --process 300,400,15,25 --sp-at 100 --sp-start 100 --sp-rising 150 --time-scale 100"

# A whole job.
# shellcheck disable=SC2086
"$cli" tune $oven --dir "$dir/job" --prefix Oven --write --json >"$dir/out.json" 2>"$dir/err.txt"
rc=$?
[ $rc -eq 0 ] || fail "tune ended with $rc"
grep -q '^{"status":"completed","error":null,"step":"[a-z]*","controller":"Q7VR-P12000-000",' "$dir/out.json" ||
    fail "not a completed job"
grep -q '"model":{"result":true,' "$dir/out.json" || fail "no model"
grep -q '"codes":\["[W]*[A-Za-z]*",' "$dir/out.json" || fail "no model codes"
grep -q '"codes":\["E' "$dir/out.json" && fail "the model has an error code"
grep -q '"base":{"ok":true,' "$dir/out.json" || fail "no base run"
grep -q '"current":{"ok":true,' "$dir/out.json" || fail "no current run"
grep -q '"proposed":{"p":[0-9.]*,"i":[0-9]*,"d":[0-9]*}' "$dir/out.json" || fail "no proposed PID"
grep -q "\"project\":\"$dir/job/Oven.tcs\",\"chart\":\"$dir/job/Oven_chart.svg\"" "$dir/out.json" ||
    fail "project and chart paths"
grep -q '"virtual_controller":{"running":false,"at_running":false,"write_enabled":false,' "$dir/out.json" ||
    fail "the virtual controller was not left stopped with write enable off"
p=$(sed -n 's/.*"proposed":{"p":\([0-9.]*\),.*/\1/p' "$dir/out.json")
vp=$(sed -n 's/.*"virtual_controller":{.*"p":\([0-9.]*\),.*/\1/p' "$dir/out.json")
if [ "$(member written)" = "true" ]; then
    [ "$p" = "$vp" ] || fail "written P $p but the controller holds $vp"
else
    grep -q '"write_refusal":"[a-z]' "$dir/out.json" || fail "not written and no reason"
fi
[ -s "$dir/job/Oven_chart.svg" ] || fail "no chart"
head -n 2 "$dir/job/Oven_chart.svg" | grep -q '<svg ' || fail "the chart is not an SVG document"
"$cli" project-info "$dir/job/Oven.tcs" --json >"$dir/info.json" 2>/dev/null || fail "project-info failed"
grep -q '"highest_page":3}' "$dir/info.json" || fail "the project does not reopen on the simulation page"
for f in Set Log_condition Log_AT Log_data Model Data1 Data2 Data3 Sim_condition Sim_data Else; do
    grep -q "\"$f.csv\"" "$dir/info.json" || fail "the project lacks $f.csv"
done
grep -q '^\[3/8\] model$' "$dir/err.txt" || fail "no progress line of the model step"

# A second job into the same folder and prefix is refused; the project stays.
before=$(cksum <"$dir/job/Oven.tcs")
# shellcheck disable=SC2086
"$cli" tune $oven --dir "$dir/job" --prefix Oven >/dev/null 2>&1
[ $? -eq 1 ] || fail "a job into a folder holding the project was not refused"
[ "$(cksum <"$dir/job/Oven.tcs")" = "$before" ] || fail "the refused job changed the project"

# Stopped by SIGINT during the AT. (err.txt is emptied first: the background
# job truncates it only when it starts.)
: >"$dir/err.txt"
# shellcheck disable=SC2086
"$cli" tune $oven --dir "$dir/stop" --prefix Oven --json >"$dir/out.json" 2>"$dir/err.txt" &
job=$!
i=0
while ! grep -q 'logging phase: AT' "$dir/err.txt"; do
    i=$((i + 1))
    [ $i -gt 200 ] && fail "the job did not reach the AT in 20 s"
    sleep 0.1
done
sleep 0.5
kill -INT $job
wait $job
rc=$?
job=
[ $rc -eq 3 ] || fail "a job stopped by SIGINT ended with $rc"
grep -q '^{"status":"stopped",' "$dir/out.json" || fail "not reported as stopped"
grep -q '"step":"logging"' "$dir/out.json" || fail "not stopped in the logging step"
grep -q '"virtual_controller":{"running":false,"at_running":false,"write_enabled":false,' "$dir/out.json" ||
    fail "the controller was not left stopped, AT cancelled, write enable off"
grep -q 'signal 2: stopping the logging run safely' "$dir/err.txt" || fail "the signal was not reported"
grep -q '^controller left safe: STOP acknowledged, AT off, write enable as found$' "$dir/err.txt" ||
    fail "the end did not tell how the controller was left"
[ "$(wc -l <"$dir/stop/Oven_Log_AT.csv")" -gt 2 ] || fail "the AT log was not kept"
"$cli" project-info "$dir/stop/Oven.tcs" --json >"$dir/info.json" 2>/dev/null || fail "no project of the stopped job"
grep -q '"Log_AT.csv"' "$dir/info.json" || fail "the stopped job's project lacks the AT log"

# Ctrl-C during the write step: the write is finished, the job ends complete
# and says so (the stop used to be answered with "controller to STOP, AT
# cancelled" while the write went on).
: >"$dir/err.txt"
# shellcheck disable=SC2086
"$cli" tune $oven --dir "$dir/write" --prefix Oven --write --json >"$dir/out.json" 2>"$dir/err.txt" &
job=$!
i=0
while ! grep -q '^\[7/8\] write$' "$dir/err.txt"; do
    i=$((i + 1))
    [ $i -gt 1500 ] && fail "the job did not reach its write step in 30 s"
    sleep 0.02
done
kill -INT $job
wait $job
rc=$?
job=
[ $rc -eq 0 ] || fail "a job whose stop came during the write ended with $rc"
if [ "$(member written)" = "true" ]; then
    grep -q 'signal 2: the write to the controller under way is finished first' "$dir/err.txt" ||
        fail "the signal during the write was not answered"
    grep -q "the stop came during the job's last steps, which were finished: the proposed PID was written" \
        "$dir/err.txt" || fail "the end did not say that the write was made"
else
    # A proposal that does not settle is refused at once, so the signal came
    # during the save or after the job: nothing may claim a write.
    if grep -q "PID was written" "$dir/err.txt"; then fail "a write was claimed that was not made"; fi
fi
grep -q '"virtual_controller":{"running":false,"at_running":false,"write_enabled":false,' "$dir/out.json" ||
    fail "write enable was left on after the interrupted write"

# A reader of the output that leaves stops the job the safe way; the program
# used to die of SIGPIPE.
{
    # shellcheck disable=SC2086
    "$cli" tune $oven --dir "$dir/pipe" --prefix Oven --json 2>"$dir/err.txt"
    echo $? >"$dir/rc"
} | true
rc=$(cat "$dir/rc")
[ "$rc" -eq 3 ] || fail "a job whose reader left ended with $rc"
grep -q 'the reader of the output left (a closed pipe): ' "$dir/err.txt" || fail "the reader's leaving was not reported"
grep -q '^virtual controller left stopped, AT not running, write enable off$' "$dir/err.txt" ||
    fail "the controller was not left safe when the reader left"

# Refused before anything starts.
for bad in "--virtual --port /dev/null" "--sp-start 100 --sp-rising 150" "--virtual --prefix a/b" \
    "--virtual --sp-rising 0" "--virtual --time-scale 0" "--virtual --no-at --sp-at 100" \
    "--port /dev/null --sp-start 100" "--virtual --process 1,2" "--port /dev/null --sp-start 1 --sp-rising 2 --no-at --process 1,1,1,1"; do
    # shellcheck disable=SC2086
    "$cli" tune $bad --dir "$dir/bad" >/dev/null 2>&1
    [ $? -eq 2 ] || fail "'$bad' was not refused as bad usage"
done
[ ! -e "$dir/bad" ] || fail "a refused command created its folder"

# An oven on which the experiment cannot end is refused before anything starts
# (a negative gain used to leave the job waiting for ever for its AT).
for oven_bad in "-300,400,15,25:the gain K -300.0 must be above 0" \
    "300,400,15,140:--sp-at 100.0 lies outside 155.0..425.0 degC" \
    "100,400,15,25:--sp-rising 150.0 lies outside 30.0..120.0 degC"; do
    # shellcheck disable=SC2086
    "$cli" tune --virtual --process "${oven_bad%%:*}" --sp-at 100 --sp-start 100 --sp-rising 150 \
        --dir "$dir/bad" >/dev/null 2>"$dir/err.txt"
    [ $? -eq 2 ] || fail "the oven ${oven_bad%%:*} was not refused as bad usage"
    grep -qF -- "${oven_bad#*:}" "$dir/err.txt" || fail "the oven ${oven_bad%%:*} was refused without its reason"
done
[ ! -e "$dir/bad" ] || fail "a refused oven created its folder"

rm -rf "$dir"
echo "tune_cli_test: ok"
