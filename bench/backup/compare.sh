#!/usr/bin/env bash
# Backup benchmark: creates and extracts archives with quillory-archive (TZLBArchive's AddFiles
# and ExtractFiles), zip -r -6 / unzip, and tar + pigz -6, side by side in one run, on two
# data sets: a 200 MiB tree of 11,664 files and one 500 MiB file. Prints median wall time,
# CPU time and peak memory of each, and the ratios against zip/unzip and tar + pigz.
#   bench/backup/compare.sh [path/to/quillory-archive] [runs]
# The data is generated once in $QUILLORY_BENCH_DIR (default /tmp/quillory-bench).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tool=$(realpath "${1:-$here/../../build/tools/quillory-archive}")
runs=${2:-3}
work=${QUILLORY_BENCH_DIR:-/tmp/quillory-bench}
mkdir -p "$work"
cd "$work"
for set in tree big; do
  [ -d "$set" ] || python3 "$here/make_data.py" "$set" "$set"
done

# measure NAME PREP -- COMMAND...: runs PREP then COMMAND $runs times; records the median wall
# time, the median CPU time (user + system, steadier on a busy machine) and the peak RSS.
measure() {
  local name=$1 prep=$2
  shift 3
  local times=() cpus=() rss=()
  for _ in $(seq "$runs"); do
    eval "$prep"
    sync
    /usr/bin/time -f '%e %U %S %M' -o time.txt "$@" > /dev/null
    read -r t u s m < time.txt
    times+=("$t")
    cpus+=("$(echo "$u + $s" | bc)")
    rss+=("$m")
  done
  local mt mc mr
  mt=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
  mc=$(printf '%s\n' "${cpus[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
  mr=$(printf '%s\n' "${rss[@]}" | sort -n | tail -1)
  echo "$name $mt $mc $mr" >> results.txt
  printf '%-22s wall %7.2f s  cpu %7.2f s  peak %7.1f MB  (wall: %s)\n' "$name" "$mt" "$mc" \
    "$(echo "$mr / 1024" | bc -l)" "${times[*]}"
}

: > results.txt
for set in tree big; do
  echo "== $set ($(du -sh --apparent-size "$set" | cut -f1), $(find "$set" -type f | wc -l) files)"
  cat $(find "$set" -type f) > /dev/null # every contender starts from a warm page cache
  measure "$set-quillory-create" "rm -f q.qlb" -- "$tool" create -r -p q.qlb "$set"
  measure "$set-zip-create" "rm -f z.zip" -- zip -q -r -6 z.zip "$set"
  measure "$set-tarpigz-create" "rm -f t.tgz" -- sh -c "tar -cf - '$set' | pigz -6 > t.tgz"
  measure "$set-quillory-extract" "rm -rf qout" -- "$tool" extract -p q.qlb qout
  measure "$set-unzip-extract" "rm -rf zout" -- unzip -q z.zip -d zout
  measure "$set-tarpigz-extract" "rm -rf tout; mkdir tout" -- sh -c "pigz -dc t.tgz | tar -xf - -C tout"
  "$tool" verify q.qlb > /dev/null
  diff -r "$set" "qout$work/$set" > /dev/null && echo "extracted tree identical to the data"
  printf 'sizes: quillory %s MB, zip %s MB, tar.gz %s MB\n' "$(($(stat -c %s q.qlb) / 1048576))" \
    "$(($(stat -c %s z.zip) / 1048576))" "$(($(stat -c %s t.tgz) / 1048576))"
  awk -v s="$set" '{ t[$1] = $2; c[$1] = $3 } END {
    printf "%s create  wall: quillory/zip %.2f  quillory/tar+pigz %.2f   cpu: %.2f  %.2f\n", s,
      t[s "-quillory-create"] / t[s "-zip-create"], t[s "-quillory-create"] / t[s "-tarpigz-create"],
      c[s "-quillory-create"] / c[s "-zip-create"], c[s "-quillory-create"] / c[s "-tarpigz-create"]
    printf "%s extract wall: quillory/unzip %.2f  quillory/tar+pigz %.2f   cpu: %.2f  %.2f\n", s,
      t[s "-quillory-extract"] / t[s "-unzip-extract"], t[s "-quillory-extract"] / t[s "-tarpigz-extract"],
      c[s "-quillory-extract"] / c[s "-unzip-extract"], c[s "-quillory-extract"] / c[s "-tarpigz-extract"]
  }' results.txt
  rm -rf qout zout tout q.qlb z.zip t.tgz
done
