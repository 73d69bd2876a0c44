#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# Two rentals: one paused and resumed by clicking its check box, which runs
# out; the other paused by hand. The title bar's close button then ends the
# program, which logs both in station order.
# Usage: pause_then_close_button.sh PATH/TO/kalvero-simport
# shellcheck source=lib/desktop.sh
source "$(dirname "$0")/lib/desktop.sh"

setup_run "$1"
start_program

# Station 2 is data bit 2. Station 9 is control bit 1, which the port
# inverts: on clears it (0x0b -> 0x09).
rent 2 "Luis" "01:00:00" "out 0x378 0x04"
luis_on=$ON_TICK
rent 9 "Eva" "00:00:06" "out 0x37a 0x09"
eva_on=$ON_TICK

# Unticked by hand, the line goes off at the next tick and the countdown
# stops; ticked again, the line goes on and it counts down from where it
# stopped, so the station is on for its six ticks in all.
toggle_check_box 9 empty "out 0x37a 0x0b"
eva_paused=$SWITCH_TICK
wait_for_tick $((eva_paused + 1))
toggle_check_box 9 ticked "out 0x37a 0x09"
eva_resumed=$SWITCH_TICK
wait_trace "out 0x37a 0x0b"
eva_up=$(tick_at "$FOUND_AT")
note "station 9 on at $eva_on, paused at $eva_paused, resumed at $eva_resumed, time-up at $eva_up"
(((eva_paused - eva_on) + (eva_up - eva_resumed) == 6)) ||
  fail "station 9 ran for $(((eva_paused - eva_on) + (eva_up - eva_resumed))) ticks, not its 6 seconds"
wait_until 5 "the time-up notice (325x110)" notice_shown

# Station 2 paused by hand has consumed one second less than the ticks it
# ran (its first tick lowers the remaining time by 1 ms only).
toggle_check_box 2 empty "out 0x378 0x00"
luis_consumed=$(printf '00:%02d:%02d' $(((SWITCH_TICK - luis_on - 1) / 60)) $(((SWITCH_TICK - luis_on - 1) % 60)))
note "station 2 on at $luis_on, paused at $SWITCH_TICK: consumed $luis_consumed"

# shellcheck disable=SC2046
click_at $(close_button_x) $(close_button_y)
wait_for_exit 10
expect_exit_status 0
expect_file_bytes "$PROG_DIR/$LOG_NAME" "TV,Cliente,Consumido\n2,Luis,$luis_consumed\n9,Eva,00:00:06\n"
expect_file_bytes "$PROG_DIR/simport.regs" '00 00 0b\n'
expect_start_dir_untouched
note "ok"
