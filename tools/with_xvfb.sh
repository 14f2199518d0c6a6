#!/usr/bin/env bash
# Runs PROGRAM... on a private Xvfb (1920 x 1080, 24 bits). The server
# chooses a free display itself and holds it by its own lock file
# (-displayfd), so tests started together never share one: `xvfb-run -a`
# looks for a free number first and starts the server later, and two runs
# that start at once can both choose the same display.
set -u
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
mkfifo "$dir/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1920x1080x24 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
# The server writes its number once it takes connections; a server that
# dies first closes the pipe, and the read ends empty.
read -r number <"$dir/display" || true
if [ -z "${number:-}" ]; then
  echo "Xvfb did not start:" >&2; cat "$dir/xvfb.log" >&2
  kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null
  exit 1
fi
DISPLAY=":$number" "$@"; rc=$?
kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null
exit $rc
