#!/usr/bin/env bash
# Backup benchmark: creates and extracts an archive of a ~200 MB data folder with
# quillory-archive (TZLBArchive's AddFiles / ExtractFiles), zip -6 / unzip and tar + gzip -6,
# side by side, and prints median wall times, peak memory and the ratios against the others.
#   bench/backup/compare.sh [path/to/quillory-archive] [runs]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tool=$(realpath "${1:-$here/../../build/tools/quillory-archive}")
runs=${2:-3}
work=${QUILLORY_BENCH_DIR:-/tmp/quillory-bench}
data=$work/data

[ -d "$data" ] || python3 "$here/make_data.py" "$data"
cat $(find "$data" -type f) > /dev/null # warm the page cache for every contender

# measure NAME PREP -- COMMAND...: runs PREP then COMMAND $runs times, records wall time, CPU time
# (user + system, steadier than wall time on a busy machine) and peak RSS.
measure() {
  local name=$1 prep=$2
  shift 3
  local times=() cpus=() rss=()
  for _ in $(seq "$runs"); do
    eval "$prep"
    /usr/bin/time -f '%e %U %S %M' -o "$work/time.txt" "$@" > /dev/null
    read -r t u s m < "$work/time.txt"
    times+=("$t")
    cpus+=("$(echo "$u + $s" | bc)")
    rss+=("$m")
  done
  local mt mc mr
  mt=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
  mc=$(printf '%s\n' "${cpus[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
  mr=$(printf '%s\n' "${rss[@]}" | sort -n | tail -1)
  echo "$name $mt $mc $mr" >> "$work/results.txt"
  printf '%-18s median wall %6.2f s  cpu %6.2f s  peak %6.1f MB  (wall: %s)\n' "$name" "$mt" "$mc" \
    "$(echo "$mr / 1024" | bc -l)" "${times[*]}"
}

cd "$work"
: > results.txt
measure quillory-create 'rm -f q.qlb' -- "$tool" create -r -p q.qlb "$data"
measure zip-create 'rm -f z.zip' -- zip -q -r -6 z.zip data
measure tar-gzip-create 'rm -f t.tgz' -- sh -c 'tar -cf - data | gzip -6 > t.tgz'
measure quillory-extract 'rm -rf qout' -- "$tool" extract -p q.qlb qout
measure unzip-extract 'rm -rf zout' -- unzip -q z.zip -d zout
measure tar-gzip-extract 'rm -rf tout; mkdir tout' -- tar -xzf t.tgz -C tout

"$tool" verify q.qlb > /dev/null
diff -r "$data" "qout$data" > /dev/null && echo "extracted tree identical to the data folder"
printf 'sizes: quillory %s MB, zip %s MB, tar.gz %s MB, data %s MB\n' \
  "$(($(stat -c %s q.qlb) / 1048576))" "$(($(stat -c %s z.zip) / 1048576))" \
  "$(($(stat -c %s t.tgz) / 1048576))" "$(($(du -sb data | cut -f1) / 1048576))"
awk '{ t[$1] = $2; c[$1] = $3 } END {
  printf "create  wall: quillory/zip %.2f  quillory/tar+gzip %.2f   cpu: %.2f  %.2f\n",
    t["quillory-create"] / t["zip-create"], t["quillory-create"] / t["tar-gzip-create"],
    c["quillory-create"] / c["zip-create"], c["quillory-create"] / c["tar-gzip-create"]
  printf "extract wall: quillory/unzip %.2f  quillory/tar+gzip %.2f   cpu: %.2f  %.2f\n",
    t["quillory-extract"] / t["unzip-extract"], t["quillory-extract"] / t["tar-gzip-extract"],
    c["quillory-extract"] / c["unzip-extract"], c["quillory-extract"] / c["tar-gzip-extract"]
}' results.txt
