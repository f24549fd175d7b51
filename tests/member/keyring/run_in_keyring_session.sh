#!/bin/sh
# Runs a test program inside its own D-Bus session with its own Secret
# Service: a gnome-keyring daemon whose login keyring lives in a fresh
# temporary home and is unlocked with a test password. Every run is alone
# in its session, so any number of them can run at once (ctest -j).
set -eu
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT INT TERM
mkdir -m 700 "$scratch/run"
export HOME="$scratch" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
       XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/run"
# The keychain library picks its backend by desktop; ours is the Secret Service.
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION
dbus-run-session -- sh -c '
  printf %s "quiblet-test-password" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  exec "$@"' keyring-session "$@"
