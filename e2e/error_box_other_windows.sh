#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# While the error box is open it holds the main window's input only: a click
# on a row selects nothing, a click on a box ticks nothing and one on the
# menu bar opens nothing, while the About box closes on its Cerrar and a
# time-up notice that comes meanwhile hides on a click; the tick goes on.
# After OK the main window takes input again.
# Usage: error_box_other_windows.sh PATH/TO/kalvero-simport
# shellcheck source=lib/desktop.sh
source "$(dirname "$0")/lib/desktop.sh"

setup_run "$1"
start_program

# The About box, moved aside as an operator would, so that the error box
# (centred over the main window) leaves its Cerrar in sight.
click_acerca_de
wait_until 5 "the About box" about_box_shown
about_box_moved() { (($(xdotool getwindowgeometry "$ABOUT_BOX" | awk '/Position:/ {print $2}' | cut -d, -f1) >= 700)); }
xdotool windowmove "$ABOUT_BOX" 700 540
wait_until 5 "the About box to move" about_box_moved

# Station 3 runs out while the box is open.
rent 3 "Zoe" "00:00:04" "out 0x378 0x08"
enter_rental 4 "Ana" "1:30x"
wait_until 10 "the error box" error_box_shown
note "error box $ERROR_BOX $(window_size "$ERROR_BOX")"

# The main window takes no input.
mark_trace
click_check_box 0
select_station 1
wait_for_tick $(($(ticks_begun) + 2))
check_box_empty 0 || fail "a click on station 0's box ticked it while the error box was open"
row_selected 1 && fail "a click on row 1 selected it while the error box was open"

# The tick goes on: station 3's time runs out and its notice comes.
wait_trace "out 0x378 0x00"
wait_until 10 "the time-up notice" notice_shown
geometry=$(xdotool getwindowgeometry "$NOTICE_WINDOW")
notice_x=$(awk '/Position:/ {print $2}' <<<"$geometry" | cut -d, -f1)
notice_y=$(awk '/Position:/ {print $2}' <<<"$geometry" | cut -d, -f2)
click_at $((notice_x + 160)) $((notice_y + 70))
wait_until 5 "the notice to hide on a click" eval '! notice_shown'
close_about_box
error_box_shown || fail "the error box went away"
# The main window's menu bar takes no click either.
click_acerca_de
wait_for_tick $(($(ticks_begun) + 1))
about_box_shown && fail "a click on Acerca de opened the About box while the error box was open"

# OK, the box's default button, from the keyboard of the box.
xdotool windowactivate --sync "$ERROR_BOX" key Return
wait_until 5 "the error box to close" eval '! error_box_shown'
program_running || fail "the program ended after OK"
select_station 1
wait_until 5 "row 1 to be selected after OK" row_selected 1

quit_through_menu
wait_for_exit 10
expect_exit_status 0
expect_file_bytes "$PROG_DIR/$LOG_NAME" 'TV,Cliente,Consumido\n3,Zoe,00:00:04\n'
expect_start_dir_untouched
note "ok"
