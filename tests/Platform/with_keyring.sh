#!/bin/sh
# Runs a command with a fresh, unlocked login keyring: gnome-keyring's Secret Service on the
# session bus this runs on (start it inside dbus-run-session, a private bus), its files in a
# temporary folder removed afterwards.
set -eu
keyring_home=$(mktemp -d /tmp/bm-keyring-XXXXXX)
trap 'rm -rf "$keyring_home"' EXIT
export XDG_DATA_HOME="$keyring_home/data" XDG_RUNTIME_DIR="$keyring_home/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
eval "$(printf 'brightmoor-test' | gnome-keyring-daemon --unlock --components=secrets)"
export GNOME_KEYRING_CONTROL 2>/dev/null || true
"$@"
