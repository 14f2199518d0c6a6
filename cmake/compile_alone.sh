#!/usr/bin/env bash
# The launcher of CI's one-unit check (zorvi_check_units_alone): the compiler
# reads the unit alone and checks it (-fsyntax-only: no code), then a small
# marker stands for the object, so the build takes the unit as checked until
# it or a header it reads changes (its dependency file is written).
#
# ccache keeps no check (a check writes no output to keep), so a CI run paid
# every check again, warm cache or not. With a cache launcher given
# (--cache=<launcher>, the build's own), the check goes through it as an
# ordinary compile whose compiler is this script: ccache knows the unit as it
# knows any compile (its text and every header it reads, the options, the
# precompiled header's sum) and, when it has not seen it, runs this script,
# which checks the unit and writes the marker ccache keeps. A failed check
# is never kept.
#   compile_alone.sh [--cache=<launcher>] <compiler> <arguments>
set -u

write_marker() {
  local out="" args=("$@")
  for ((i = 0; i < ${#args[@]}; i++)); do
    if [ "${args[i]}" = "-o" ]; then out="${args[i + 1]:-}"; fi
  done
  if [ -n "$out" ]; then printf 'checked alone\n' >"$out"; fi
}

# Run by ccache as the compiler: its preprocessing goes to the compiler as
# it is, the compile becomes the check.
if [ -n "${ZORVI_ALONE_COMPILER:-}" ]; then
  for arg in "$@"; do
    if [ "$arg" = "-E" ]; then exec "$ZORVI_ALONE_COMPILER" "$@"; fi
  done
  "$ZORVI_ALONE_COMPILER" "$@" -fsyntax-only || exit $?
  write_marker "$@"
  exit 0
fi

cache=""
case "${1:-}" in --cache=*) cache="${1#--cache=}"; shift ;; esac
compiler="$1"
shift
if [ -z "$cache" ]; then
  "$compiler" "$@" -fsyntax-only || exit $?
  write_marker "$@"
  exit 0
fi
# ccache knows a compiler by its modification time by default, which is
# this script's checkout time; it knows this one by the real compiler's file
# and this script's text instead, the same in every checkout.
real="$(readlink -f "$(command -v "$compiler")")"
export ZORVI_ALONE_COMPILER="$compiler" CCACHE_COMPILERTYPE=clang
CCACHE_COMPILERCHECK="string:$(stat -c '%s-%Y' "$real")-$(sha1sum <"$0" | cut -c1-16)"
export CCACHE_COMPILERCHECK
case "$(basename "$compiler")" in *clang*) ;; *) export CCACHE_COMPILERTYPE=gcc ;; esac
exec "$cache" "$0" "$@"
