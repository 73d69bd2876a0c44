#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# A bad duration while another station runs: the error box, answered with
# Cancel from the keyboard, ends the program at once with status 0, without
# the close handler: the running rental is not logged, and its line stays on.
# Usage: error_box_cancel.sh PATH/TO/kalvero-simport
# shellcheck source=lib/desktop.sh
source "$(dirname "$0")/lib/desktop.sh"

setup_run "$1"
start_program

rent 2 "Luis" "01:00:00" "out 0x378 0x04"
# Two ticks on: its consumed time is no longer "00:00:00".
wait_for_tick $((ON_TICK + 2))

enter_rental 4 "Ana" "1:30x"
wait_until 10 "the error box" error_box_active
note "error box $ERROR_BOX $(window_size "$ERROR_BOX")"
# The focus starts on OK, the default button; Tab moves it to Cancel.
xdotool key Tab Return
wait_for_exit 10
expect_exit_status 0
grep -q 'Invalid Time format' "$RUN_DIR/stdout" || fail "the error's message is not on standard output"
expect_file_bytes "$PROG_DIR/$LOG_NAME" 'TV,Cliente,Consumido\n'
expect_file_bytes "$PROG_DIR/simport.regs" '04 00 0b\n'
expect_start_dir_untouched
note "ok"
