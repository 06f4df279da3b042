#!/bin/sh
# varnex --screenshot as reviewers run it: every window of a fresh start as
# a PNG (and no page the gate keeps closed), a project that cannot be
# opened ends non-zero with a message, wrong arguments end with the usage.
# Usage: screenshot_cli_test.sh VARNEX
set -u
varnex=$1
dir=$(mktemp -d)
fail() {
    echo "FAIL: $*" >&2
    for f in out err; do [ -f "$dir/$f" ] && sed "s/^/  $f: /" "$dir/$f" | tail -n 15 >&2; done
    rm -rf "$dir"
    exit 1
}

"$varnex" --screenshot "$dir/shots" >"$dir/out" 2>"$dir/err" || fail "screenshot run ended with $?"
for shot in main_settings main_locked menu_file menu_communication menu_help port_settings version_info \
            dialog_save_project dialog_open_project message_3000_save_changes message_3003_second_instance \
            message_3004_open_failed message_3005_save_failed message_3006_replace \
            settings_from_controller settings_message_13002_ask_read settings_message_13005_refused \
            progress_read_settings progress_model_run \
            logging_log_file logging_graph_settings logging_run_at logging_run_end; do
    [ -s "$dir/shots/$shot.png" ] || fail "no $shot.png"
    head -c 8 "$dir/shots/$shot.png" | od -An -c | grep -q 'P   N   G' || fail "$shot.png is not a PNG"
    grep -q "/$shot.png\$" "$dir/out" || fail "$shot.png not listed"
done
[ -e "$dir/shots/main_logging.png" ] && fail "the closed logging page was rendered"

# An opened project that reaches the model page: the page with its charts
# and its dialogs.
fixture=$(dirname "$0")/../data/ui/ModelFixture.tcs
"$varnex" --screenshot "$dir/project" "$fixture" >"$dir/out" 2>"$dir/err" || fail "project screenshot run ended with $?"
for shot in main_model model_graph_settings model_condition_settings; do
    [ -s "$dir/project/$shot.png" ] || fail "no $shot.png for the project"
done

# An opened project that reaches the simulation page: the page with its three
# runs, its zoom window and its dialogs.
project=$(dirname "$0")/../data/ui/SimFixture.tcs
"$varnex" --screenshot "$dir/sim" "$project" >"$dir/out" 2>"$dir/err" || fail "simulation screenshot run ended with $?"
for shot in main_simulation simulation_three_runs simulation_expansion simulation_condition_settings \
            simulation_graph_settings; do
    [ -s "$dir/sim/$shot.png" ] || fail "no $shot.png for the simulation project"
    grep -q "/$shot.png\$" "$dir/out" || fail "$shot.png not listed for the simulation project"
done
grep -q "^varnex:" "$dir/err" && fail "messages during the simulation screenshot run"

echo "not a project" >"$dir/Bad.tcs"
"$varnex" --screenshot "$dir/bad" "$dir/Bad.tcs" >"$dir/out" 2>"$dir/err"
rc=$?
[ $rc -eq 3 ] || fail "unreadable project: exit $rc, expected 3"
grep -q "cannot be opened" "$dir/err" || fail "no message for the unreadable project"
[ -e "$dir/bad/main_settings.png" ] && fail "shots written for an unreadable project"

"$varnex" --screenshot >"$dir/out" 2>"$dir/err"
rc=$?
[ $rc -eq 2 ] || fail "no folder: exit $rc, expected 2"
grep -q "usage" "$dir/err" || fail "no usage line"

rm -rf "$dir"
echo "screenshot run: 1 passed, 0 failed"
