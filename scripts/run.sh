#!/usr/bin/env bash
# What `make run` runs after the build: the local dev server (when it was built: the game protocol
# on port 7000 and HTTP on 8765, the build settings' service address, serving
# tools/devserver/files and the demo's resource update at /update/) and the client on the bundled
# game — in a window when a display exists, otherwise played headless through its scenes with a
# screenshot of each (build/screenshots/).
# Exits with the client's status.
set -uo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${BRIGHTMOOR_BUILD_DIR:-$ROOT/build}"
CLIENT="$BUILD/bin/brightmoor"
DEVSERVER="$BUILD/bin/brightmoor-devserver"

if [ ! -x "$CLIENT" ]; then
  echo "run.sh: $CLIENT is missing; build first (make build)" >&2
  exit 1
fi

server_pid=""
stop_server() {
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
    kill "$server_pid" 2>/dev/null
    wait "$server_pid" 2>/dev/null
  fi
  server_pid=""
}
trap stop_server EXIT
trap 'stop_server; exit 130' INT TERM

if [ -x "$DEVSERVER" ]; then
  "$DEVSERVER" --host 127.0.0.1 --port 7000 --http-port 8765 --demo-updates &
  server_pid=$!
  echo "run.sh: dev server started (pid $server_pid): game on 7000, HTTP and updates on 8765"
  sleep 0.3
  if ! kill -0 "$server_pid" 2>/dev/null; then
    echo "run.sh: the dev server stopped at once; running the client without it" >&2
    server_pid=""
  fi
fi

# The game as it ships: the bundle the build lays out with the scripts encrypted.
BUNDLE="$BUILD/game-encrypted"
[ -f "$BUNDLE/main.lua" ] || BUNDLE="$ROOT/game"
echo "run.sh: running the bundle $BUNDLE"

if [ -n "${DISPLAY:-}" ]; then
  "$CLIENT" --bundle "$BUNDLE" "$@"
  status=$?
else
  # No display: the game is played through its scenes headless and each one is written down.
  SHOTS="$BUILD/screenshots"
  mkdir -p "$SHOTS"
  SCREENSHOT_DIR="$SHOTS" "$CLIENT" --bundle "$BUNDLE" --headless \
    --test "$ROOT/tools/art/screenshots.lua" "$@"
  status=$?
  echo "run.sh: no display; the scenes played are in $SHOTS/"
fi

stop_server
exit $status
