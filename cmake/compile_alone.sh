#!/usr/bin/env bash
# The launcher of CI's one-unit check (zorvi_batch_units): the compiler
# reads the unit alone and checks it (-fsyntax-only: no code, no object),
# then the object's name is touched, so the build takes the unit as checked
# until it or a header it reads changes (its dependency file is written).
set -u
out=""
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  if [ "${args[i]}" = "-o" ]; then out="${args[i + 1]:-}"; fi
done
"$@" || exit $?
if [ -n "$out" ]; then touch "$out"; fi
