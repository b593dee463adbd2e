#!/usr/bin/env bash
# The Verilog front end beside the reference reader `sta` on the same files:
# gcd_sky130hd of the shared data and the generated block.
#   bench/side_by_side_sta.sh [build dir, default build/release] [block size, default 100000] [runs, default 5]
# For `sta` it times read_verilog and link_design (after read_liberty, which is
# not counted) inside the program, best of the runs, and reports the rise of
# its peak resident memory over those two steps; for the front end it runs
# bench_vfx (peak_rise_MB: the rise of its peak resident memory over the first
# call, as for the one read_verilog of `sta`).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
size="${2:-100000}"
runs="${3:-5}"
data="${DD_SHARED_DATA_DIR:-../shared/data}"
[ -d "$data" ] || data="../../shared/data"
bench="$build/bench/bench_vfx"
[ -x "$bench" ] || { echo "no $bench: build the bench_vfx target first" >&2; exit 1; }
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

"$bench" --size="$size" --write_block="$tmp"
echo "== front end (bench_vfx --size=$size)"
"$bench" --size="$size" --benchmark_filter='BM_vfx_(gcd|block)(_tokenise)?$'

if ! command -v sta > /dev/null 2>&1; then
  echo "== sta is not installed: no side-by-side figures"
  exit 0
fi
[ -d "$data" ] || { echo "no shared data at $data" >&2; exit 1; }
gzip -dc "$data/liberty/sky130hd_tt.lib.gz" > "$tmp/lib.lib"
gzip -dc "$data/designs/gcd_sky130hd.v.gz" > "$tmp/gcd.v"

run_sta() {  # verilog top
  cat > "$tmp/run.tcl" <<TCL
proc hwm {} { set f [open /proc/self/status]; set s [read \$f]; close \$f; regexp {VmHWM:\s+(\d+)} \$s -> kb; return \$kb }
proc cpu {} { set f [open /proc/self/stat]; set s [read \$f]; close \$f; set s [lrange [string range \$s [expr {[string last ")" \$s] + 2}] end] 0 end]; return [expr {([lindex \$s 11] + [lindex \$s 12]) * 10}] }
read_liberty $tmp/lib.lib
set m0 [hwm]
set c0 [cpu]
set t0 [clock microseconds]
read_verilog $1
set t1 [clock microseconds]
link_design $2
set t2 [clock microseconds]
puts "STA [expr {(\$t1 - \$t0) / 1000.0}] [expr {(\$t2 - \$t1) / 1000.0}] [expr {([hwm] - \$m0) / 1024.0}] [expr {[cpu] - \$c0}]"
TCL
  sta -no_init -no_splash -exit "$tmp/run.tcl" 2>/dev/null | grep '^STA '
}

for design in "gcd:$tmp/gcd.v" "block:$tmp/block.v"; do
  top="${design%%:*}"
  file="${design#*:}"
  best=""
  for _ in $(seq "$runs"); do
    line="$(run_sta "$file" "$top")"
    total="$(echo "$line" | awk '{print $2 + $3}')"
    if [ -z "$best" ] || awk "BEGIN{exit !($total < ${best%% *})}"; then best="$total $line"; fi
  done
  echo "$best" | awk -v top="$top" -v bytes="$(stat -c %s "$file")" \
    '{printf "== sta %s (%d bytes): read_verilog %.3f ms + link_design %.3f ms = %.3f ms wall (%d ms CPU, 10 ms ticks), peak memory rise %.1f MB\n", top, bytes, $3, $4, $1, $6, $5}'
done
