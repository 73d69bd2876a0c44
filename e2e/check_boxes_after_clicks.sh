#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# Ordinary clicks off the check boxes (on a station's number, beside it, on
# a client cell, a double click on a cell, on the scroll bar), on idle and
# on running rows: every box is still drawn as one that takes clicks, white
# inside, and no line is switched. Space after a click on a running row's
# client cell pauses it (its line goes off at the next tick), and Space again
# resumes it.
# Usage: check_boxes_after_clicks.sh PATH/TO/kalvero-simport
# shellcheck source=lib/desktop.sh
source "$(dirname "$0")/lib/desktop.sh"

setup_run "$1"
start_program

rent 2 "Luis" "01:00:00" "out 0x378 0x04"
rent 5 "Eva" "01:00:00" "out 0x378 0x24"
expect_boxes_drawn_active "after two rentals"

# click_off SPOT STATION: one of the clicks off the box, on row STATION.
click_off() {
  case $1 in
    number) click_number "$2" ;;
    beside_number) click_beside_number "$2" ;;
    client_cell) select_station "$2" ;;
    double_click_on_client_cell) double_click_in_window "$CLIENT_CELL_X" "$(row_y "$2")" ;;
  esac
}

for station in 7 2; do
  for spot in number beside_number client_cell double_click_on_client_cell; do
    select_station 0
    wait_until 5 "row 0 to be selected" row_selected 0
    mark_trace
    click_off "$spot" "$station"
    wait_until 5 "row $station to be selected by a click on its $spot" row_selected "$station"
    expect_quiet_ticks "a click on the $spot of row $station"
    expect_boxes_drawn_active "after a click on the $spot of row $station"
  done
done
check_box_empty 7 || fail "the clicks off idle row 7's box ticked it"
check_box_ticked 2 || fail "the clicks off running row 2's box unticked it"

mark_trace
click_scroll_bar
expect_quiet_ticks "a click on the scroll bar"
expect_boxes_drawn_active "after a click on the scroll bar"

# Space after a click on the client cell of running station 2: paused at the
# next tick, once; Space again resumes it.
select_station 2
wait_until 5 "row 2 to be selected" row_selected 2
for step in "empty out 0x378 0x20" "ticked out 0x378 0x24"; do
  read -r state line <<<"$step"
  mark_trace
  before=$(tick_at "$TRACE_MARK")
  xdotool key space
  wait_check_box 2 "$state"
  wait_trace "$line"
  expect_switch_at_next_tick "station 2 $state by Space" "$before" "$(tick_at "$FOUND_AT")"
  mark_trace
  expect_quiet_ticks "station 2 $state by Space"
  "check_box_$state" 2 || fail "one Space on row 2 toggled its box more than once"
done
expect_boxes_drawn_active "after Space"

# shellcheck disable=SC2046
click_at $(close_button_x) $(close_button_y)
wait_for_exit 10
expect_exit_status 0
note "ok"
