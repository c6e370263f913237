#!/usr/bin/env bash
# Drives the installer on an X display (normally a private Xvfb) the way a
# person would: presses Install, waits for the finish page, presses Start,
# and saves a screenshot of each stage.
#
#   autopilot.sh --installer PATH --output DIR [--screenshot PATH] [--record FILE] [-- ARGS...]
#
# --screenshot names the screenshot program (build/tools/demo-autopilot/copperleaf-screenshot);
# without it no pictures are taken.
# The installer runs with the caller's environment (DISPLAY, TMPDIR, ...) and
# ARGS. Progress is followed in its run log, found in "$TMPDIR/<product>/"
# (the working folder), and by window titles. --record names the file the
# demo product appends its process id to when it starts
# (COPPERLEAF_DEMO_PRODUCT_RECORD); the product is ended once photographed.
#
# Prints one "autopilot: ..." line per stage, and at the end "page: <name>"
# for each page reached and "screenshot: <file>" for each picture.
# Exit status: 0 the product was started; 3 the installer opened no window;
# 4 a stage did not come in time (the screen is then saved as failure.png and
# the other open windows, such as a message box, are named); 2 bad arguments.
set -euo pipefail

title="Copperleaf Salvage Setup"
product_title="Copperleaf Phone Salvage"
product_folder="Copperleaf Phone Salvage"
# The Install and Start buttons share one place in the 650 x 360 window: centred
# (x 325), and 232 + 48/2 = 256 from the top (skin/InstallMainWnd.xml,
# InstallSetting.xml and InstallFinished.xml).
button_x=325
button_y=256

installer="" output="" screenshot="" record=""
while [ $# -gt 0 ]; do
  case "$1" in
    --installer) installer=$2; shift 2 ;;
    --output) output=$2; shift 2 ;;
    --screenshot) screenshot=$2; shift 2 ;;
    --record) record=$2; shift 2 ;;
    --) shift; break ;;
    *) echo "autopilot: unknown argument $1" >&2; exit 2 ;;
  esac
done
[ -x "$installer" ] && [ -n "$output" ] || {
  echo "usage: autopilot.sh --installer PATH --output DIR [--screenshot PATH] [--record FILE] [-- ARGS...]" >&2
  exit 2
}
: "${DISPLAY:?autopilot: DISPLAY is not set}"
: "${TMPDIR:?autopilot: TMPDIR is not set (the run log is found through it)}"
mkdir -p "$output"
work_folder="$TMPDIR/$product_folder"

say() { echo "autopilot: $*"; }
pages=()
shots=()
installer_pid=""
product_pid=""

finish() {
  # Nothing the autopilot started outlives it.
  [ -n "$product_pid" ] && kill "$product_pid" 2>/dev/null || true
  [ -n "$installer_pid" ] && kill "$installer_pid" 2>/dev/null || true
  for page in "${pages[@]}"; do echo "page: $page"; done
  for shot in "${shots[@]}"; do echo "screenshot: $shot"; done
}
trap finish EXIT

shoot() {  # shoot NAME: the whole screen into $output/NAME.png
  [ -n "$screenshot" ] || return 0
  if "$screenshot" "$output/$1.png"; then shots+=("$output/$1.png"); fi
}

installer_alive() { kill -0 "$installer_pid" 2>/dev/null; }

visible_window() {  # visible_window TITLE: prints the first window id with exactly that title
  xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1
}

run_log() { ls -t "$work_folder"/*.log 2>/dev/null | head -n 1; }

# wait_for SECONDS DESCRIPTION COMMAND...: polls COMMAND every 0.2 s.
wait_for() {
  local seconds=$1 what=$2
  shift 2
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      say "no $what within $seconds s"
      return 1
    fi
    sleep 0.2
  done
}

log_has() { local log; log=$(run_log); [ -n "$log" ] && grep -qF -- "$1" "$log"; }

give_up() {  # give_up STATUS MESSAGE
  say "$2"
  local box
  for box in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    local name
    name=$(xdotool getwindowname "$box" 2>/dev/null || true)
    if [ "$name" != "$title" ]; then
      say "open window: \"$name\""
    fi
  done
  shoot failure
  exit "$1"
}

click_button() {  # click_button WINDOW_ID
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove --sync $((X + button_x)) $((Y + button_y)) click 1
}

"$installer" "$@" &
installer_pid=$!
say "installer started (pid $installer_pid)"

window_up() { [ -n "$(visible_window "$title")" ] || ! installer_alive; }
wait_for 30 "installer window" window_up || true
window=$(visible_window "$title")
if [ -z "$window" ]; then
  installer_alive && give_up 4 "the installer window did not appear"
  wait "$installer_pid" || true
  installer_pid=""
  say "the installer ended without opening a window"
  exit 3
fi
sleep 1  # the first frame
pages+=("start")
shoot 1-start

say "pressing Install"
click_button "$window"
sleep 2
pages+=("progress")
shoot 2-progress

still_running_or() { log_has "$1" || ! installer_alive; }
# The source trial takes about 8 s per address; the download of the demo
# product a few seconds more.
wait_for 90 "source choice in the run log" still_running_or " Speed-Test Totally Take " ||
  give_up 4 "no download source was chosen in time"
wait_for 300 "installer command line in the run log" still_running_or " [Start Install CmdLine]: " ||
  give_up 4 "the download did not end in time"
log_has " [Start Install CmdLine]: " || give_up 4 "the installer ended before the product installer ran"
say "product installer started: $(grep -F " [Start Install CmdLine]: " "$(run_log)" | tail -n 1 | sed 's/.*\[Start Install CmdLine\]: //')"
shoot 3-installing

wait_for 150 "end of installation in the run log" still_running_or " Install Totally Take " ||
  give_up 4 "the installation did not end in time"
log_has " Install Totally Take " || give_up 4 "the installer ended before the finish page"
sleep 1.5  # the window switches to the finish page and repaints
window=$(visible_window "$title")
[ -n "$window" ] || give_up 4 "the finish page is not shown"
pages+=("finish")
shoot 4-finish

say "pressing Start"
click_button "$window"
sleep 0.6
pages+=("splash")
shoot 5-splash

product_started() { [ -n "$record" ] && [ -s "$record" ] && grep -q '^pid=' "$record"; }
if [ -n "$record" ]; then
  wait_for 20 "product start" product_started || give_up 4 "the product was not started"
  product_pid=$(grep '^pid=' "$record" | tail -n 1 | cut -d= -f2)
  say "product started (pid $product_pid)"
  product_shown() { [ -n "$(visible_window "$product_title")" ]; }
  if wait_for 15 "product window" product_shown; then
    sleep 1
    pages+=("product")
    shoot 6-product
  fi
fi

installer_gone() { ! installer_alive; }
wait_for 15 "installer exit" installer_gone || give_up 4 "the installer did not end after starting the product"
status=0
wait "$installer_pid" || status=$?
installer_pid=""
say "installer ended with status $status"
exit 0
