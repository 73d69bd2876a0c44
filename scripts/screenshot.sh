#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# Makes the picture of the main window for the README: starts kalvero-simport
# under a private X server with the window manager of the end-to-end tests,
# enters a few rentals with the mouse and the keyboard, lets them run for a
# couple of ticks and saves the window with its title bar as a PNG.
# Usage: scripts/screenshot.sh [PATH/TO/kalvero-simport [OUTPUT.png]]
#   defaults: build/kalvero-simport and docs/screenshot.png
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath -m "${1:-$root/build/kalvero-simport}")
output=$(realpath -m "${2:-$root/docs/screenshot.png}")

if [ -z "${KALVERO_SCREENSHOT_INNER:-}" ]; then
  exec env KALVERO_SCREENSHOT_INNER=1 "$root/scripts/with-xvfb.sh" timeout --kill-after=10 120 \
    bash "$0" "$program" "$output"
fi

# shellcheck source=../e2e/lib/desktop.sh
source "$root/e2e/lib/desktop.sh"

setup_run "$program"
start_program

enter_rental 1 "Marta" "01:30:00"
wait_trace "out 0x378 0x02"
enter_rental 4 "Ana" "00:45:00"
wait_trace "out 0x378 0x12"
enter_rental 6 "Jorge" "00:20:00"
wait_trace "out 0x378 0x52"
enter_rental 9 "Luis" "02:00:00"
wait_trace "out 0x37a 0x09"
wait_for_tick $(($(ticks_begun) + 3))

# The window manager's frame: the ancestor of the main window just below the
# root window.
frame=$MAIN_WINDOW
while :; do
  parent=$(xwininfo -children -id "$frame" | awk '/Parent window id:/ {print $4}')
  [ "$(xwininfo -children -id "$parent" | awk '/Parent window id:/ {print $4}')" = "0x0" ] && break
  frame=$parent
done
mkdir -p "$(dirname "$output")"
import -window "$frame" "$output" || fail "import could not take the picture"

quit_through_menu
wait_for_exit 10
expect_exit_status 0
note "saved $output"
