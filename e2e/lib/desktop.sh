# shellcheck shell=bash
# The desktop of an end-to-end run: a window manager on the X display that
# DISPLAY names, and the built kalvero-simport copied into a directory of its
# own and started from another one. The operator's side only ever sends X
# input events (XTest, through xdotool); what the program does is read from
# the screen (window list and geometry) and from the files beside it.
#
# Source this file from bash; it sets "set -u" and traps the end of the run.

set -u

E2E_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
E2E_DIR=$(dirname "$E2E_LIB_DIR")

# Layout of the main window, in pixels from the top left corner of its client
# area (below the title bar): the menu bar is 27 high; the group box sits at
# (40, 16) below it, its frame and caption put its client area 2 to the right
# and 17 down, where the station list starts. In the list, the frame is 2
# wide, the column headings 27 high and each row 25 high; the check box sits
# 12 from the list's left edge, the station number is drawn from 23 to 31
# after the frame, and the "TV" column is blank from there to its end at 45.
# The two entry fields lie in the panel at (6, 335) of the group box's client
# area; the panel's client area is the whole panel. In the menu bar "Archivo"
# spans 3 to 70 and "Acerca de" 70 to 154.
readonly LIST_LEFT=$((40 + 2))
readonly LIST_TOP=$((27 + 16 + 17))
readonly LIST_FIRST_ROW=$((LIST_TOP + 2 + 27))
readonly ROW_HEIGHT=25
readonly CHECK_BOX_X=$((LIST_LEFT + 12))
readonly NUMBER_X=$((LIST_LEFT + 2 + 27))
readonly BESIDE_NUMBER_X=$((LIST_LEFT + 2 + 40))
readonly ROW_BLANK_X=$((LIST_LEFT + 2 + 45 + 95))
readonly CLIENT_CELL_X=$((LIST_LEFT + 45 + 40))
readonly EDIT1_X=$((LIST_LEFT + 6 + 48 + 52)) EDIT1_Y=$((LIST_TOP + 335 + 8 + 12))
readonly EDIT2_X=$((LIST_LEFT + 6 + 248 + 40)) EDIT2_Y=$((LIST_TOP + 335 + 9 + 12))
readonly PANEL_X=$((LIST_LEFT + 6)) PANEL_Y=$((LIST_TOP + 335)) PANEL_W=560 PANEL_H=40
readonly ARCHIVO_X=36 ARCHIVO_Y=13
readonly ACERCA_DE_X=112 ACERCA_DE_Y=13

RUN_DIR=""       # scratch directory of this run
PROG_DIR=""      # the directory that holds the copied program
START_DIR=""     # the directory the program is started from
PROGRAM_PID=""
WM_PID=""
MAIN_WINDOW=""
CLIENT_X=0 CLIENT_Y=0 CLIENT_W=0 CLIENT_H=0
FRAME_LEFT=0 FRAME_RIGHT=0 FRAME_TOP=0 FRAME_BOTTOM=0

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

note() { echo "-- $(date +%T.%N | cut -c1-12) $*"; }

# wait_until SECONDS WHAT COMMAND...: runs COMMAND every 50 ms until it
# succeeds; fails the run with WHAT when SECONDS have passed.
wait_until() {
  local seconds=$1 what=$2
  shift 2
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    ((SECONDS < deadline)) || fail "timed out after ${seconds}s waiting for $what"
    sleep 0.05
  done
}

e2e_cleanup() {
  local status=$?
  if [ -n "$PROGRAM_PID" ] && kill -0 "$PROGRAM_PID" 2>/dev/null; then
    kill "$PROGRAM_PID" 2>/dev/null
    local _
    for _ in $(seq 1 100); do [ -e "$RUN_DIR/status" ] && break; sleep 0.05; done
  fi
  if [ -n "$WM_PID" ]; then kill "$WM_PID" 2>/dev/null; fi
  if [ -n "$RUN_DIR" ]; then
    if [ "$status" -ne 0 ]; then
      echo "== run directory kept: $RUN_DIR" >&2
      for f in "$RUN_DIR"/stdout "$RUN_DIR"/stderr; do
        [ -s "$f" ] && { echo "== $(basename "$f"):" >&2; tail -n 20 "$f" >&2; }
      done
      [ -s "$PROG_DIR/simport.trace" ] && { echo "== end of simport.trace:" >&2; tail -n 30 "$PROG_DIR/simport.trace" >&2; }
    else
      rm -rf "$RUN_DIR"
    fi
  fi
  exit "$status"
}
trap e2e_cleanup EXIT
trap 'exit 143' TERM INT

# The window manager is ready once it has run its start-up command: a window
# mapped while it is still starting may be left unmanaged and unmapped.
start_window_manager() {
  [ -n "${DISPLAY:-}" ] || fail "no X display (run under scripts/with-xvfb.sh)"
  openbox --sm-disable --config-file "$E2E_DIR/openbox-rc.xml" --startup "touch $RUN_DIR/wm.ready" \
    >"$RUN_DIR/wm.log" 2>&1 &
  WM_PID=$!
  wait_until 20 "the window manager" test -e "$RUN_DIR/wm.ready"
}

# setup_run PROGRAM: makes the scratch directories, copies the program and
# starts the window manager.
setup_run() {
  local program=$1
  [ -x "$program" ] || fail "no program at $program"
  RUN_DIR=$(mktemp -d "${TMPDIR:-/tmp}/kalvero-e2e.XXXXXX")
  PROG_DIR="$RUN_DIR/program"
  START_DIR="$RUN_DIR/elsewhere"
  mkdir -p "$PROG_DIR" "$START_DIR"
  cp "$program" "$PROG_DIR/kalvero-simport"
  start_window_manager
}

# The name of the rental log for the local date now, e.g. 5-3-09_est.csv.
log_name_today() { date '+%-d-%-m-%y_est.csv'; }

# shellcheck disable=SC2034  # LOG_NAME is for the runs that source this file
# start_program: starts the copy from the other directory and waits until its
# main window is managed by the window manager and placed.
start_program() {
  LOG_NAME=$(log_name_today)
  (
    cd "$START_DIR" || exit 1
    "$PROG_DIR/kalvero-simport" >"$RUN_DIR/stdout" 2>"$RUN_DIR/stderr" &
    echo $! >"$RUN_DIR/pid"
    wait $!
    echo $? >"$RUN_DIR/status.tmp"
    mv "$RUN_DIR/status.tmp" "$RUN_DIR/status"
  ) &
  wait_until 10 "the program to start" test -s "$RUN_DIR/pid"
  PROGRAM_PID=$(cat "$RUN_DIR/pid")
  wait_until 15 "the main window" find_main_window
  wait_until 10 "the main window to be framed and shown" main_window_placed
  read_main_geometry
  note "main window $MAIN_WINDOW at ${CLIENT_X},${CLIENT_Y} ${CLIENT_W}x${CLIENT_H}," \
    "frame $FRAME_LEFT $FRAME_RIGHT $FRAME_TOP $FRAME_BOTTOM"
}

find_main_window() {
  MAIN_WINDOW=$(xdotool search --onlyvisible --name '^Kalvero$' 2>/dev/null | head -n 1)
  [ -n "$MAIN_WINDOW" ]
}

main_window_placed() {
  xprop -id "$MAIN_WINDOW" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '=' &&
    xwininfo -id "$MAIN_WINDOW" 2>/dev/null | grep -q 'Map State: IsViewable'
}

read_main_geometry() {
  local info extents
  info=$(xwininfo -id "$MAIN_WINDOW")
  CLIENT_X=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$info")
  CLIENT_Y=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$info")
  CLIENT_W=$(awk '/^ *Width:/ {print $2}' <<<"$info")
  CLIENT_H=$(awk '/^ *Height:/ {print $2}' <<<"$info")
  extents=$(xprop -id "$MAIN_WINDOW" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  read -r FRAME_LEFT FRAME_RIGHT FRAME_TOP FRAME_BOTTOM <<<"$extents"
}

program_running() { [ ! -e "$RUN_DIR/status" ]; }

# wait_for_exit SECONDS: waits for the program to end; sets EXIT_STATUS.
wait_for_exit() {
  wait_until "$1" "the program to end" test -e "$RUN_DIR/status"
  EXIT_STATUS=$(cat "$RUN_DIR/status")
  PROGRAM_PID=""
}

expect_exit_status() {
  [ "$EXIT_STATUS" = "$1" ] || fail "exit status $EXIT_STATUS, expected $1"
}

# --- input: real pointer and keyboard events -------------------------------

# click_at X Y: moves the pointer to X, Y of the root window and clicks.
# (XTest events are handled in the order sent, so the click lands where the
# pointer went; "mousemove --sync" would wait in vain when the pointer is
# there already.)
click_at() { xdotool mousemove "$1" "$2" click 1; }

# click_in_window X Y: clicks at X, Y of the main window's client area.
click_in_window() { click_at $((CLIENT_X + $1)) $((CLIENT_Y + $2)); }

row_y() { echo $((LIST_FIRST_ROW + $1 * ROW_HEIGHT + ROW_HEIGHT / 2)); }

# check_box_ticked N: whether station N's check box shows a tick. Inside its
# frame an empty box is one plain colour (white, or the selection's colour);
# the tick brings in the shades of the mark.
check_box_ticked() {
  local colours
  colours=$(import -window "$MAIN_WINDOW" -crop "9x9+$((CHECK_BOX_X - 4))+$(($(row_y "$1") - 4))" +repage txt:- \
    2>/dev/null | awk 'NR > 1 {print $3}' | sort -u | wc -l)
  ((colours > 1))
}
check_box_empty() { ! check_box_ticked "$1"; }

# wait_check_box N ticked|empty: waits until station N's box shows that on
# screen; SEEN_TICK holds the ticks begun by then.
wait_check_box() {
  wait_until 10 "the check box of station $1 to be $2" "check_box_$2" "$1"
  SEEN_TICK=$(ticks_begun)
}

# expect_switch_at_next_tick WHAT BEFORE AT: a line that was switched at tick
# AT by an input given during tick BEFORE and seen on screen by tick
# SEEN_TICK: the first tick that begins after the input has been handled
# switches it, so AT lies after BEFORE and no later than SEEN_TICK + 1.
expect_switch_at_next_tick() {
  note "$1: input during tick $2, seen by tick $SEEN_TICK, switched at tick $3"
  (($3 > $2 && $3 <= SEEN_TICK + 1)) || fail "$1 switched at tick $3, not at the tick after the input"
}

# rent STATION CLIENT DURATION LINE: enters the rental and waits for its box
# to show the tick and for LINE, the write that switches the station on, which
# must come at the next tick; ON_TICK holds that tick.
rent() {
  enter_rental "$1" "$2" "$3"
  wait_check_box "$1" ticked
  wait_trace "$4"
  ON_TICK=$(tick_at "$FOUND_AT")
  expect_switch_at_next_tick "station $1 on" "$PRESS_TICK" "$ON_TICK"
}

# toggle_check_box STATION ticked|empty LINE: clicks the station's box, waits
# for it to show the new state and for LINE, which must come at the next
# tick; SWITCH_TICK holds that tick.
toggle_check_box() {
  local before
  mark_trace
  before=$(tick_at "$TRACE_MARK")
  click_check_box "$1"
  wait_check_box "$1" "$2"
  wait_trace "$3"
  SWITCH_TICK=$(tick_at "$FOUND_AT")
  expect_switch_at_next_tick "station $1 $2" "$before" "$SWITCH_TICK"
}

# select_station N: clicks the client cell of station N's row.
select_station() { click_in_window "$CLIENT_CELL_X" "$(row_y "$1")"; }

# click_check_box N: clicks the check box of station N's row.
click_check_box() { click_in_window "$CHECK_BOX_X" "$(row_y "$1")"; }

# click_number N, click_beside_number N: clicks station N's number, or the
# blank of the "TV" cell right of it.
click_number() { click_in_window "$NUMBER_X" "$(row_y "$1")"; }
click_beside_number() { click_in_window "$BESIDE_NUMBER_X" "$(row_y "$1")"; }

# pixel_colour X Y: the colour shown at X, Y of the main window's client area.
pixel_colour() {
  import -window "$MAIN_WINDOW" -crop "1x1+$1+$2" +repage txt:- 2>/dev/null | awk 'NR == 2 {print $3}'
}

# row_selected N: whether station N's row shows the selection: the blank end
# of its client cell differs from that of every other row on screen.
row_selected() {
  local own other n
  own=$(pixel_colour "$ROW_BLANK_X" "$(row_y "$1")")
  [ -n "$own" ] || return 1
  for n in 0 1 2 3; do
    [ "$n" = "$1" ] && continue
    other=$(pixel_colour "$ROW_BLANK_X" "$(row_y "$n")")
    [ "$other" != "$own" ] || return 1
  done
}

# expect_quiet_ticks WHAT: from the trace mark, two more ticks begin and
# nothing is written to the port.
expect_quiet_ticks() {
  local from
  from=$(ticks_begun)
  wait_for_tick $((from + 2))
  if awk -v from="$TRACE_MARK" 'NR > from && /^out /' "$(trace_file)" | grep -q .; then
    fail "$1: the port was written: $(awk -v from="$TRACE_MARK" 'NR > from && /^out /' "$(trace_file)" | tr '\n' ' ')"
  fi
}

# click_acerca_de: one click on "Acerca de" in the menu bar.
click_acerca_de() { click_in_window "$ACERCA_DE_X" "$ACERCA_DE_Y"; }

# double_click_acerca_de: a double click there.
double_click_acerca_de() { double_click_in_window "$ACERCA_DE_X" "$ACERCA_DE_Y"; }

# panel_edge_raised: the panel shows a raised edge one pixel wide: its top
# and left edge lines in one light colour, its bottom and right edge lines in
# one dark colour, and the lines just inside them in the face's colour, which
# lies between the two. Corners are left out. PANEL_EDGE tells what was seen.
# shellcheck disable=SC2034  # PANEL_EDGE is for the runs that source this file
panel_edge_raised() {
  PANEL_EDGE=$(import -window "$MAIN_WINDOW" -crop "${PANEL_W}x${PANEL_H}+${PANEL_X}+${PANEL_Y}" +repage txt:- \
    2>/dev/null | awk -v w="$PANEL_W" -v h="$PANEL_H" '
      function hex(s,   i, n) { n = 0; for (i = 1; i <= length(s); i++) n = n * 16 + index("0123456789ABCDEF", toupper(substr(s, i, 1))) - 1; return n }
      function brightness(c) { return hex(substr(c, 2, 2)) + hex(substr(c, 4, 2)) + hex(substr(c, 6, 2)) }
      function see(part, c) { if (!(part in colour)) colour[part] = c; else if (colour[part] != c) mixed[part] = 1 }
      NR > 1 {
        split($1, at, "[,:]"); x = at[1]; y = at[2]; c = substr($3, 1, 7)
        corner = (x == 0 || x == w - 1) && (y == 0 || y == h - 1)
        if (corner) next
        if (y == 0 || x == 0) see("light", c)
        else if (y == h - 1 || x == w - 1) see("dark", c)
        else if (y == 1 || y == h - 2 || x == 1 || x == w - 2) see("face", c)
      }
      END {
        printf "light %s, face %s, dark %s", colour["light"], colour["face"], colour["dark"]
        for (p in mixed) { printf " (%s edge not of one colour)", p; bad = 1 }
        if (bad || !("face" in colour)) exit 1
        exit !(brightness(colour["light"]) > brightness(colour["face"]) && brightness(colour["face"]) > brightness(colour["dark"]))
      }')
}

main_window_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$MAIN_WINDOW" ]; }

# The About box, by its caption.
about_box_shown() {
  ABOUT_BOX=$(xdotool search --onlyvisible --name '^Acerca de Kalvero$' 2>/dev/null | head -n 1)
  [ -n "$ABOUT_BOX" ]
}

# close_about_box: "Cerrar", at (112, 152) of the box, 75 x 30.
close_about_box() {
  local info x y
  info=$(xwininfo -id "$ABOUT_BOX")
  x=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$info")
  y=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$info")
  click_at $((x + 112 + 37)) $((y + 152 + 15))
  wait_until 5 "the About box to close" eval '! about_box_shown'
}

# replace_field X Y TEXT: clicks an entry field, selects what it holds and
# types TEXT over it.
replace_field() {
  click_in_window "$1" "$2"
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 15 -- "$3"
}

# enter_rental STATION CLIENT DURATION: what the operator does for a rental:
# select the row, type the client and the duration, press Enter. The trace is
# marked just before the key press, and PRESS_TICK holds the ticks begun then.
enter_rental() {
  select_station "$1"
  replace_field "$EDIT1_X" "$EDIT1_Y" "$2"
  replace_field "$EDIT2_X" "$EDIT2_Y" "$3"
  mark_trace
  PRESS_TICK=$(tick_at "$TRACE_MARK")
  xdotool key Return
}

# program_windows: ids of the program's visible windows, one a line.
program_windows() { xdotool search --onlyvisible --class '^kalvero-simport$' 2>/dev/null | sort; }

window_size() { xdotool getwindowgeometry "$1" 2>/dev/null | awk '/Geometry:/ {print $2}'; }

# program_window_sized WxH: prints the id of a visible window of the program
# of that size.
program_window_sized() {
  local w
  for w in $(program_windows); do
    [ "$(window_size "$w")" = "$1" ] && { echo "$w"; return 0; }
  done
  return 1
}

# The time-up notice: a window of 325 x 110 pixels.
notice_shown() { NOTICE_WINDOW=$(program_window_sized 325x110) && [ -n "$NOTICE_WINDOW" ]; }

# The error box: captioned with the program file's name, and the active
# window, so that the keys go to it.
error_box_shown() {
  ERROR_BOX=$(xdotool search --onlyvisible --name '^kalvero-simport$' 2>/dev/null | head -n 1)
  [ -n "$ERROR_BOX" ]
}
error_box_active() { error_box_shown && [ "$(xdotool getactivewindow 2>/dev/null)" = "$ERROR_BOX" ]; }

# new_window_since LIST: sets NEW_WINDOW to a visible window of the program
# that LIST (ids, one a line) does not hold.
new_window_since() {
  NEW_WINDOW=$(comm -13 <(echo "$1") <(program_windows) | head -n 1)
  [ -n "$NEW_WINDOW" ]
}

# window_center ID: prints the root coordinates of the window's centre.
window_center() {
  xwininfo -id "$1" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4}
    /^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print int(x + w / 2), int(y + h / 2)}'
}

# quit_through_menu: "Archivo", then the middle of the menu that opens, which
# holds its one entry "Salir".
quit_through_menu() {
  local before
  before=$(program_windows)
  click_in_window "$ARCHIVO_X" "$ARCHIVO_Y"
  wait_until 5 "the Archivo menu" new_window_since "$before"
  note "menu $NEW_WINDOW $(window_size "$NEW_WINDOW") at $(window_center "$NEW_WINDOW")"
  # shellcheck disable=SC2046
  click_at $(window_center "$NEW_WINDOW")
}

# close_button: the title bar's close button, the last of the title bar's
# buttons at its right end.
close_button_x() { echo $((CLIENT_X + CLIENT_W + FRAME_RIGHT - 11)); }
close_button_y() { echo $((CLIENT_Y - FRAME_TOP / 2)); }

# --- the simulated port's trace --------------------------------------------

TRACE_MARK=0

trace_file() { echo "$PROG_DIR/simport.trace"; }

trace_length() { if [ -e "$(trace_file)" ]; then wc -l <"$(trace_file)"; else echo 0; fi; }

# mark_trace: later waits look only at the lines that come after this point.
mark_trace() { TRACE_MARK=$(trace_length); }

# first_trace_line_after FROM LINE: number of the first line after line FROM
# that reads exactly LINE.
first_trace_line_after() {
  [ -e "$(trace_file)" ] || return 1
  awk -v from="$1" -v want="$2" 'NR > from && $0 == want {print NR; found = 1; exit} END {exit !found}' "$(trace_file)"
}

# wait_trace LINE: waits for LINE after the mark, moves the mark onto it and
# sets FOUND_AT to its number.
wait_trace() {
  local seconds=${2:-10}
  wait_until "$seconds" "trace line '$1'" trace_has_after_mark "$1"
  TRACE_MARK=$FOUND_AT
}

trace_has_after_mark() { FOUND_AT=$(first_trace_line_after "$TRACE_MARK" "$1"); }

# tick_at LINE: the number of ticks that had begun by trace line LINE. Each
# tick reads the data register once for each of stations 0 to 7.
tick_at() { awk -v upto="$1" 'NR <= upto && /^in 0x378 / {n++} END {print int((n + 7) / 8)}' "$(trace_file)"; }

ticks_begun() { tick_at "$(trace_length)"; }
ticks_begun_at_least() { (($(ticks_begun) >= $1)); }

# wait_for_tick N: waits until tick N has begun.
wait_for_tick() { wait_until $(($1 - $(ticks_begun) + 5)) "tick $1" ticks_begun_at_least "$1"; }

# expect_file_bytes FILE EXPECTED: the file holds exactly the bytes given
# (printf format).
expect_file_bytes() {
  local file=$1 expected
  expected=$(mktemp)
  # shellcheck disable=SC2059
  printf "$2" >"$expected"
  if ! cmp -s "$expected" "$file"; then
    echo "expected:" >&2
    od -c "$expected" >&2
    echo "found:" >&2
    if [ -e "$file" ]; then od -c "$file" >&2; else echo "(no file $file)" >&2; fi
    rm -f "$expected"
    fail "$(basename "$file") differs"
  fi
  rm -f "$expected"
}

# The start directory gets nothing: the program works beside its own file.
expect_start_dir_untouched() {
  [ -z "$(ls -A "$START_DIR")" ] || fail "the program wrote into the directory it was started from: $(ls -A "$START_DIR")"
}

# --- the check boxes as drawn -------------------------------------------------

# The list's scroll bar, 16 wide, at the right end inside the list's frame of
# 2; the list is 572 x 327.
readonly SCROLL_BAR_X=$((LIST_LEFT + 572 - 2 - 8)) SCROLL_BAR_Y=$((LIST_TOP + 327 / 2))

# click_scroll_bar: one click in the middle of the list's scroll bar.
click_scroll_bar() { click_in_window "$SCROLL_BAR_X" "$SCROLL_BAR_Y"; }

# double_click_in_window X Y: two clicks there 80 ms apart, within the
# toolkit's double-click time, so that it takes them as one double click.
double_click_in_window() { xdotool mousemove $((CLIENT_X + $1)) $((CLIENT_Y + $2)) click --repeat 2 --delay 80 1; }

# shot_colours SHOT WxH+X+Y: the colours of a rectangle of a picture of the
# main window, one pixel a line.
shot_colours() { convert "$1" -crop "$2" +repage txt:- 2>/dev/null | awk 'NR > 1 {print $3}'; }

# expect_boxes_drawn_active WHAT: on one picture of the main window, the
# inside of every station's check box is mostly white, as a box that takes
# clicks is drawn (a ticked box adds its mark), on the selected row too. A
# disabled box would be filled grey.
expect_boxes_drawn_active() {
  local shot="$RUN_DIR/boxes.png" n fill
  import -window "$MAIN_WINDOW" "$shot" 2>/dev/null || fail "$1: no picture of the main window"
  for n in $(seq 0 11); do
    fill=$(shot_colours "$shot" "9x9+$((CHECK_BOX_X - 4))+$(($(row_y "$n") - 4))" | sort | uniq -c | sort -rn |
      awk 'NR == 1 {print $2}')
    [ "$fill" = "#FFFFFF" ] || fail "$1: the box of station $n is filled $fill, not #FFFFFF"
  done
}
