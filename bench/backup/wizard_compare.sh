#!/usr/bin/env bash
# The Backup & Restore wizard's work (backup with its verification, restore) against
# zip -r -6 and unzip, side by side, on growing parts of the 200 MiB tree of make_data.py:
# its first 1,000 and 10,000 files and the whole tree. Prints the median wall and CPU times
# and the ratio against zip/unzip (the target: at most 1.2), and the user-interface thread's
# longest stall over the runs while the work ran (the target: at most 20 ms) with that thread's
# own CPU time in it, beside the stall of an idle event loop over as long and the load average.
#   bench/backup/wizard_compare.sh [path/to/bench_wizard_work] [runs]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tool=$(realpath "${1:-$here/../../build/bench/backup/bench_wizard_work}")
runs=${2:-3}
work=${QUILLORY_BENCH_DIR:-/tmp/quillory-bench}
mkdir -p "$work"
cd "$work"
[ -d tree ] || python3 "$here/make_data.py" tree tree

# median PREP -- COMMAND...: prints "wall cpu" medians of $runs runs, PREP before each, and
# "stall own_cpu" of the longest stall the command reported (none: "- -").
median() {
  local prep=$1
  shift 2
  local times=() cpus=() stall="- -"
  for _ in $(seq "$runs"); do
    eval "$prep"
    sync
    /usr/bin/time -f '%e %U %S' -o time.txt "$@" > out.txt 2> /dev/null
    read -r t u s < time.txt
    times+=("$t")
    cpus+=("$(echo "$u + $s" | bc)")
    stall=$(printf '%s\n%s\n' "$stall" "$(sed -n 's/^stall //p' out.txt)" | grep -v '^- -$' |
            sort -g -k1,1 | tail -1)
    [ -n "$stall" ] || stall="- -"
  done
  echo "$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")" \
       "$(printf '%s\n' "${cpus[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")" "$stall"
}

row() { # NAME OURS(wall cpu stall own) THEIRS(wall cpu) IDLE(stall own)
  read -r ow oc os oo <<< "$2"
  read -r tw tc _ <<< "$3"
  read -r is io <<< "$4"
  printf '%-8s wizard %7.2f s (cpu %7.2f)   zip/unzip %7.2f s (cpu %7.2f)   ratio wall %.2f cpu %.2f\n' \
    "$1" "$ow" "$oc" "$tw" "$tc" "$(echo "$ow / $tw" | bc -l)" "$(echo "$oc / $tc" | bc -l)"
  printf '%-8s ui stall %6.1f ms (own cpu %5.1f ms)   idle loop %6.1f ms (own cpu %5.1f ms)   load %s\n' \
    "" "$os" "$oo" "$is" "$io" "$(cut -d' ' -f1-3 /proc/loadavg)"
}

for count in 1000 10000 all; do
  rm -rf "part-$count"
  mkdir "part-$count"
  (cd tree && find . -type f | sort | { if [ "$count" = all ]; then cat; else sed -n "1,${count}p"; fi; }) > list.txt
  tar -C tree -cf - -T list.txt | tar -C "part-$count" -xf -
  echo "== $count files, $(du -sh --apparent-size "part-$count" | cut -f1)"
  cat $(find "part-$count" -type f) > /dev/null # warm page cache for both
  ours=$(median "rm -f w.bak" -- "$tool" backup "part-$count" w.bak)
  idle=$(median ":" -- "$tool" idle "$(echo "${ours%% *} * 1000 / 1" | bc)" | cut -d' ' -f3-)
  theirs=$(median "rm -f z.zip" -- zip -q -r -6 z.zip "part-$count")
  row "backup" "$ours" "$theirs" "$idle"
  ours=$(median "rm -rf home" -- "$tool" restore w.bak home)
  idle=$(median ":" -- "$tool" idle "$(echo "${ours%% *} * 1000 / 1" | bc)" | cut -d' ' -f3-)
  theirs=$(median "rm -rf out" -- unzip -q -o z.zip -d out)
  row "restore" "$ours" "$theirs" "$idle"
  rm -rf "part-$count" home out w.bak z.zip list.txt out.txt
done
