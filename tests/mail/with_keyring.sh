#!/bin/sh
# Runs a test program in a private D-Bus session with an unlocked gnome-keyring, in a home of
# its own; the keyring daemon ends with the session.
set -eu
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"
export HOME="$home" XDG_DATA_HOME="$home/share" XDG_RUNTIME_DIR="$home/run" QUILLORY_EXPECT_KEYRING=1
dbus-run-session -- sh -c 'printf testpw | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null && "$@"' sh "$@"
