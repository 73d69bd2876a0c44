#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# A bad duration: the error box, answered with OK from the keyboard, closes
# and the program runs on (the tick goes on while the box is open); the
# operator then enters a good duration, the rental runs out, and the window
# manager's keyboard close (Alt+F4) ends the program.
# Usage: error_box_ok.sh PATH/TO/kalvero-simport
# shellcheck source=lib/desktop.sh
source "$(dirname "$0")/lib/desktop.sh"

setup_run "$1"
start_program

enter_rental 4 "Ana" "1:30x"
wait_until 10 "the error box" error_box_active
note "error box $ERROR_BOX $(window_size "$ERROR_BOX")"
wait_for_tick $(($(ticks_begun) + 2))
# Return presses OK, the default button.
xdotool key Return
wait_until 5 "the error box to close" eval '! error_box_shown'
program_running || fail "the program ended after OK"
grep -q 'Invalid Time format' "$RUN_DIR/stdout" || fail "the error's message is not on standard output"

# The failed press left the row unticked: its line never went on.
check_box_empty 4 || fail "station 4 is ticked after the failed press"
wait_for_tick $(($(ticks_begun) + 2))
! first_trace_line_after 3 "out 0x378 0x10" >/dev/null || fail "station 4 went on after the failed press"

# The row still holds "Cliente", so "Ana" is a new client again.
rent 4 "Ana" "00:00:02" "out 0x378 0x10"
wait_trace "out 0x378 0x00"
off_tick=$(tick_at "$FOUND_AT")
((off_tick == ON_TICK + 2)) || fail "station 4 was on for $((off_tick - ON_TICK)) ticks, not 2"
wait_until 5 "the time-up notice (325x110)" notice_shown

xdotool key alt+F4
wait_for_exit 10
expect_exit_status 0
expect_file_bytes "$PROG_DIR/$LOG_NAME" 'TV,Cliente,Consumido\n4,Ana,00:00:02\n'
expect_file_bytes "$PROG_DIR/simport.regs" '00 00 0b\n'
expect_start_dir_untouched
note "ok"
