#!/usr/bin/env bash
# Runs PROGRAM... inside a private D-Bus session with a throwaway, unlocked
# gnome-keyring, so credential-store tests never touch the user's keyring.
if [ -z "${IN_PRIVATE_BUS:-}" ]; then exec env IN_PRIVATE_BUS=1 dbus-run-session -- "$0" "$@"; fi
export HOME="$(mktemp -d)"
export XDG_RUNTIME_DIR="$HOME/run"; mkdir -p -m 700 "$XDG_RUNTIME_DIR"
printf 'test-only-password' | gnome-keyring-daemon --unlock --components=secrets >/dev/null
"$@"; rc=$?
rm -rf "$HOME"
exit $rc
