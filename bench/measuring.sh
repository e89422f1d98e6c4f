# Sourced by the benchmarks. drop empties the page cache before a cold run,
# where the machine allows it (as root), and $cache says which it was; timed
# runs a command once and adds its wall time, CPU time and peak memory to a
# name's samples; median gives the middle of a name's RUNS samples, passed as
# words in one or more arguments.
if [ -w /proc/sys/vm/drop_caches ] && sync && echo 3 > /proc/sys/vm/drop_caches 2>/dev/null; then
  cache="dropped before every cold run"
  drop() { sync; echo 3 > /proc/sys/vm/drop_caches; }
else
  cache="NOT dropped (no permission): reads come from the page cache after the first run"
  drop() { sync; }
fi

# timed NAME COMMAND...: wall[NAME] in ms, cpu[NAME] (user + system) in ms and
# rss[NAME] in MiB each get a sample; the command's errors go to
# $work/err.NAME, and a failing command ends the benchmark with them.
declare -A wall cpu rss
timed() {
  local name=$1 start end; shift
  start=$(date +%s%N)
  /usr/bin/time -f '%U %S %M' -o "$work/time" "$@" > /dev/null 2> "$work/err.$name" || { cat "$work/err.$name"; exit 1; }
  end=$(date +%s%N)
  wall[$name]+=" $(( (end - start) / 1000000 ))"
  cpu[$name]+=" $(awk '{ printf "%d", ($1 + $2) * 1000 }' "$work/time")"
  rss[$name]+=" $(awk '{ print int($3 / 1024) }' "$work/time")"
}

median() { printf '%s\n' $* | sort -g | sed -n "$(( (runs + 1) / 2 ))p"; }
