#!/usr/bin/env bash
# Runs a command on a private virtual X server with the openbox window manager, as the window
# tests and benchmarks need a desktop: moves, resizes and maximize are the window manager's
# work, and xdotool's input goes through the server like a real mouse's.
#
#   scripts/with-openbox.sh [--screen WxH] COMMAND [ARGS...]
#
# Xvfb takes the first free display itself (-displayfd), so that several runs can share the
# machine; openbox says it is ready through its --startup command. The command runs with
# DISPLAY set, QT_QPA_PLATFORM=xcb and WITH_OPENBOX=1; its exit code is the script's. Xvfb and
# openbox end with it, also when the script is interrupted or killed with SIGTERM.
set -euo pipefail

screen=1600x900
if [ "${1:-}" = "--screen" ]; then
  screen=$2
  shift 2
fi
[ $# -gt 0 ] || { echo "usage: $0 [--screen WxH] COMMAND [ARGS...]" >&2; exit 2; }
for tool in Xvfb openbox xdotool; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is missing (run scripts/setup.sh)" >&2; exit 2; }
done

# How long the server and the window manager may take to come up.
readonly kStartSeconds=20

work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
command_pid=""
cleanup() {
  local pid
  for pid in "$command_pid" "$wm_pid" "$xvfb_pid"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  done
  for pid in "$command_pid" "$wm_pid" "$xvfb_pid"; do
    [ -n "$pid" ] && wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

# Waits until the file exists and is not empty; false after kStartSeconds or when the
# process named by the second argument has ended.
await_file() {
  local i
  for ((i = 0; i < kStartSeconds * 20; ++i)); do
    [ -s "$1" ] && return 0
    kill -0 "$2" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset 3>"$work/display" \
  2>"$work/xvfb.log" &
xvfb_pid=$!
if ! await_file "$work/display" "$xvfb_pid"; then
  echo "$0: Xvfb did not start" >&2
  cat "$work/xvfb.log" >&2
  exit 2
fi
display=":$(head -n 1 "$work/display")"

DISPLAY=$display openbox --sm-disable --startup "sh -c 'echo ready >$work/wm-ready'" \
  >"$work/openbox.log" 2>&1 &
wm_pid=$!
if ! await_file "$work/wm-ready" "$wm_pid"; then
  echo "$0: openbox did not start on $display" >&2
  cat "$work/openbox.log" >&2
  exit 2
fi

# The command runs in the background so that a signal to the script is handled at once.
DISPLAY=$display QT_QPA_PLATFORM=xcb WITH_OPENBOX=1 "$@" &
command_pid=$!
status=0
wait "$command_pid" || status=$?
command_pid=""
exit "$status"
