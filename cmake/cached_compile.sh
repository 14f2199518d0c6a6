#!/usr/bin/env bash
# The compiler launcher (scripts/build): every compile goes through ccache.
#
# A precompiled header holds the folder of the checkout it was made in, so
# its bytes differ from one checkout folder to the next, and ccache, which
# hashes the header into every unit that reads it, missed all of those units
# in a clone in a new folder (CI's case): 194 of 206 compiles. So after a
# precompiled header is made, a "<header>.sum" beside it names what went
# into it without the folder: the hash of its preprocessed text with every
# macro definition, and of its command line with the checkout's folder
# replaced. ccache hashes that file instead of the header (CCACHE_PCH_EXTSUM,
# set by scripts/build). The .sum is removed before the header is made and
# written only once it is, so it never names an older header.
#
# The header itself is cached under its full paths (no base folder): one
# made in another folder names that folder's files, and the compiler
# refuses it once that folder is gone.
#
# The header a unit reads first is named to the compiler through -Xclang,
# where ccache leaves its absolute path as it is, in the hash; it is named
# from the build folder instead (the compile runs there), which the compiler
# reads the same way.
set -u
args=("$@")
out=""
emits_pch=0
for ((i = 0; i < ${#args[@]}; i++)); do
  case "${args[i]}" in
    -o) out="${args[i + 1]:-}" ;;
    -emit-pch) emits_pch=1 ;;
    -include)
      if [ "${args[i - 1]:-}" = "-Xclang" ] && [ "${args[i + 1]:-}" = "-Xclang" ] && [[ "${args[i + 2]:-}" == "$PWD/"* ]]; then
        args[i + 2]="${args[i + 2]#"$PWD/"}"
      fi ;;
  esac
done
if [ "$emits_pch" -eq 0 ] || [ -z "$out" ]; then exec ccache "${args[@]}"; fi

rm -f "$out.sum"
CCACHE_BASEDIR= ccache "${args[@]}" || exit $?
# The same command, preprocessing only: no output file, no dependency file,
# no precompiled header made.
pre=()
for ((i = 0; i < ${#args[@]}; i++)); do
  case "${args[i]}" in
    -o | -MF | -MT | -MQ) i=$((i + 1)) ;;
    -MD | -MMD | -c) ;;
    -Xclang)
      if [ "${args[i + 1]:-}" = "-emit-pch" ]; then i=$((i + 1)); else pre+=("${args[i]}"); fi ;;
    *) pre+=("${args[i]}") ;;
  esac
done
folder="${CCACHE_BASEDIR:-$PWD}"
{
  printf '%s\n' "${pre[@]}" | sed "s|$folder|.|g"
  "${pre[@]}" -E -dD -P
} 2>/dev/null | sha256sum | cut -d' ' -f1 >"$out.sum.new" && [ "${PIPESTATUS[0]}" -eq 0 ] && mv "$out.sum.new" "$out.sum"
rm -f "$out.sum.new"
exit 0
