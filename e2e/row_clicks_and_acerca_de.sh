#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# Ordinary clicks (press and release at once) on a row and on the menu bar:
# on an idle and on a running row, a click on the station's number or on the
# blank beside it only selects the row, and the next ticks leave the port as
# it was; only a click on the box ticks or unticks it. One click on "Acerca de"
# opens the About box at once, and the next click in the main window does
# what it always does; so does a double click, after which the next click on
# a running station's box pauses it and a click on "Cerrar" hides the box. A
# press dragged from "Archivo" to "Acerca de", and F10, Right, Return, open the
# box too. The panel under the list shows its raised edge.
# Usage: row_clicks_and_acerca_de.sh PATH/TO/kalvero-simport
# shellcheck source=lib/desktop.sh
source "$(dirname "$0")/lib/desktop.sh"

setup_run "$1"
start_program

# Station 7 idle, with nothing left: a tick of its box would bring a time-up
# notice at the next tick.
for spot in number beside_number; do
  select_station 0
  wait_until 5 "row 0 to be selected" row_selected 0
  mark_trace
  "click_$spot" 7
  wait_until 5 "row 7 to be selected by a click on its $spot" row_selected 7
  expect_quiet_ticks "a click on the $spot of idle row 7"
  check_box_empty 7 || fail "a click on the $spot of idle row 7 ticked its box"
  notice_shown && fail "a click on the $spot of idle row 7 brought a time-up notice"
done

# Station 2 running (data bit 2): clicks beside the box leave it running.
rent 2 "Luis" "01:00:00" "out 0x378 0x04"
for spot in number beside_number; do
  select_station 0
  wait_until 5 "row 0 to be selected" row_selected 0
  mark_trace
  "click_$spot" 2
  wait_until 5 "row 2 to be selected by a click on its $spot" row_selected 2
  expect_quiet_ticks "a click on the $spot of running row 2"
  check_box_ticked 2 || fail "a click on the $spot of running row 2 unticked its box"
done

# On the box itself: paused at the next tick, then resumed.
toggle_check_box 2 empty "out 0x378 0x00"
toggle_check_box 2 ticked "out 0x378 0x04"

# The box of idle station 7: ticked with nothing left, the next tick unticks
# it with the notice, and its line never goes on.
mark_trace
click_check_box 7
wait_until 5 "the time-up notice (325x110)" notice_shown
wait_check_box 7 empty
if awk -v from="$TRACE_MARK" 'NR > from && /^out /' "$(trace_file)" | grep -q .; then
  fail "station 7's line was switched"
fi
# shellcheck disable=SC2046
click_at $(window_center "$NOTICE_WINDOW")
wait_until 5 "the notice to hide when clicked" eval '! notice_shown'

# One ordinary click on "Acerca de": the box opens at once, and the very next
# click, on a row, selects it (the rental goes to that row).
click_acerca_de
wait_until 2 "the About box after one click on Acerca de" about_box_shown
rent 5 "Eva" "00:10:00" "out 0x378 0x24"
close_about_box

# A double click on "Acerca de": the box opens, the menu bar lets go, and the
# very next click, on running station 5's box, pauses it at the next tick
# (station 2 keeps running). A click on "Cerrar" hides the box.
double_click_acerca_de
wait_until 2 "the About box after a double click on Acerca de" about_box_shown
toggle_check_box 5 empty "out 0x378 0x04"
close_about_box

panel_edge_raised || fail "the panel shows no raised edge: $PANEL_EDGE"
note "panel edge: $PANEL_EDGE"

# A press on "Archivo" dragged onto "Acerca de" and let go there, at the pace
# of a hand crossing the menu bar. (A press let go within half a second on
# another entry than the one pressed is the toolkit's click-to-open: the menu
# stays open for the next click. The quick click on one entry is the case
# above.)
before=$(program_windows)
xdotool mousemove $((CLIENT_X + ARCHIVO_X)) $((CLIENT_Y + ARCHIVO_Y)) mousedown 1
wait_until 5 "the Archivo menu" new_window_since "$before"
xdotool mousemove $((CLIENT_X + ACERCA_DE_X)) $((CLIENT_Y + ACERCA_DE_Y))
sleep 0.6
xdotool mouseup 1
wait_until 5 "the About box after a drag onto Acerca de" about_box_shown
close_about_box

# The keyboard: F10, Right, Return in the main window.
click_in_window 320 442  # the status bar, to give the main window the keyboard
wait_until 5 "the main window to be active" main_window_active
xdotool key F10 Right Return
wait_until 5 "the About box after F10, Right, Return" about_box_shown

# shellcheck disable=SC2046
click_at $(close_button_x) $(close_button_y)
wait_for_exit 10
expect_exit_status 0
note "ok"
