# Sourced by the benchmarks. drop empties the page cache before a cold run,
# where the machine allows it (as root), and $cache says which it was; median
# gives the middle of a name's RUNS samples, passed as words in one or more
# arguments.
if [ -w /proc/sys/vm/drop_caches ] && sync && echo 3 > /proc/sys/vm/drop_caches 2>/dev/null; then
  cache="dropped before every cold run"
  drop() { sync; echo 3 > /proc/sys/vm/drop_caches; }
else
  cache="NOT dropped (no permission): reads come from the page cache after the first run"
  drop() { sync; }
fi
median() { printf '%s\n' $* | sort -g | sed -n "$(( (runs + 1) / 2 ))p"; }
