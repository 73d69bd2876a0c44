#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# An operator's rental from start to time-up: station 4 selected with the
# mouse, a client and five seconds typed, Enter; data bit 4 goes on at the
# next tick and off five ticks later, when the time-up notice appears (a
# click hides it). "Archivo" > "Salir" then ends the program, which logs the
# rental.
# Usage: rental_then_salir.sh PATH/TO/kalvero-simport
# shellcheck source=lib/desktop.sh
source "$(dirname "$0")/lib/desktop.sh"

setup_run "$1"
start_program

# The start asked for the port and switched every line off.
head -n 3 "$(trace_file)" | diff - <(printf 'ioperm 0x378 3 1 = 0\nout 0x37a 0x0b\nout 0x378 0x00\n') >&2 ||
  fail "the trace does not begin with the grant and the all-off writes"
expect_file_bytes "$PROG_DIR/$LOG_NAME" 'TV,Cliente,Consumido\n'

rent 4 "Ana, Eva" "00:00:05" "out 0x378 0x10"
notice_shown && fail "the time-up notice is shown while station 4 runs"

wait_trace "out 0x378 0x00"
off_tick=$(tick_at "$FOUND_AT")
((off_tick == ON_TICK + 5)) || fail "station 4 was on for $((off_tick - ON_TICK)) ticks, not 5"
wait_until 5 "the time-up notice (325x110)" notice_shown
wait_check_box 4 empty
# shellcheck disable=SC2046
click_at $(window_center "$NOTICE_WINDOW")
wait_until 5 "the notice to hide when clicked" eval '! notice_shown'

# Nothing but station 4 was switched: after the start, the data register saw
# these two writes only, and the control register kept its all-off value
# (each data write first makes the data lines outputs again).
data_writes=$(awk 'NR > 3 && /^out 0x378 /' "$(trace_file)")
[ "$data_writes" = $'out 0x378 0x10\nout 0x378 0x00' ] || fail "unexpected data writes: $data_writes"
control_writes=$(awk 'NR > 3 && /^out 0x37a / && $3 != "0x0b"' "$(trace_file)")
[ -z "$control_writes" ] || fail "unexpected control writes: $control_writes"

quit_through_menu
wait_for_exit 10
expect_exit_status 0
expect_file_bytes "$PROG_DIR/$LOG_NAME" 'TV,Cliente,Consumido\n4,Ana, Eva,00:00:05\n'
expect_file_bytes "$PROG_DIR/simport.regs" '00 00 0b\n'
expect_start_dir_untouched
note "ok"
