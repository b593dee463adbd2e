#!/usr/bin/env bash
# The readers of the delay calculation, the Liberty build (link_design),
# then the Verilog front end, beside the reference reader `sta` on the same
# files (readers and build: see below). Front end and build: gcd_sky130hd of
# the shared data and the generated block.
#   bench/side_by_side_sta.sh [build dir, default build/release] [block size, default 100000] [runs, default 5]
# Timing annotation also runs the user's flow beside sta on generated blocks
# of each size of ANNOTATE_SIZES (default 25000 100000 400000; see below).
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

# The readers of the delay calculation (bench_dcalc_readers, through the
# builder operations of read_lib and read_parasitics) beside `sta`'s
# read_liberty and read_spef on the same files: sky130hd_tt.lib and the
# generated library of 20,000 cells, gcd_sky130hd.spef and the generated
# SPEF of 1,000,000 RC elements (read after its netlist is linked). For
# `sta` the time of the read inside the program (best of the runs) and the
# rise of its peak resident memory over it; for ours the benchmark's time and
# peak_MB, one process per file. Each line also gives our reader against its
# lower bound (bench_dcalc_readers' *_lower_bound). Then read_verilog (see
# below). Skipped without the program; READERS_ONLY=1 stops after the
# readers.
readers="$build/bench/bench_dcalc_readers"
if [ -x "$readers" ]; then
  rtmp="$(mktemp -d)"
  "$readers" --write_inputs="$rtmp"
  gzip -dc "$data/liberty/sky130hd_tt.lib.gz" > "$rtmp/sky130.lib"
  gzip -dc "$data/designs/gcd_sky130hd.v.gz" > "$rtmp/gcd.v"
  gzip -dc "$data/designs/gcd_sky130hd.spef.gz" > "$rtmp/gcd.spef"
  ours() {  # benchmark name -> "ms peak_MB"
    "$readers" --benchmark_filter="^$1\$" --benchmark_format=csv 2> /dev/null | awk -F, 'NR > 1 { print $3, $12 }'
  }
  lower() {  # benchmark name -> ms
    "$readers" --benchmark_filter="^$1_lower_bound\$" --benchmark_format=csv 2> /dev/null | awk -F, 'NR > 1 { print $3 }'
  }
  sta_read() {  # kind file [liberty verilog top] -> "ms peak_MB"
    local best=""
    for _ in $(seq "$runs"); do
      {
        echo 'proc hwm {} { set f [open /proc/self/status]; set s [read $f]; close $f; regexp {VmHWM:\s+(\d+)} $s -> kb; return $kb }'
        if [ "$1" = spef ]; then echo "read_liberty $3"; echo "read_verilog $4"; echo "link_design $5"; fi
        echo 'set m0 [hwm]'
        echo 'set t0 [clock microseconds]'
        if [ "$1" = spef ]; then echo "read_spef $2"; else echo "read_liberty $2"; fi
        echo 'puts "STA [expr {([clock microseconds] - $t0) / 1000.0}] [expr {([hwm] - $m0) / 1024.0}]"'
      } > "$rtmp/run.tcl"
      line="$(sta -no_init -no_splash -exit "$rtmp/run.tcl" 2> /dev/null | grep '^STA ' | cut -d' ' -f2-)"
      if [ -z "$best" ] || awk "BEGIN{exit !(${line%% *} < ${best%% *})}"; then best="$line"; fi
    done
    echo "$best"
  }
  echo "== readers beside sta (ms; peak memory rise MB; ratios: sta/ours, ours/lower bound)"
  if ! command -v sta > /dev/null 2>&1; then echo "   sta is not installed: our readers only"; fi
  for row in "BM_liberty_sky130:lib:$rtmp/sky130.lib" "BM_liberty_generated:lib:$rtmp/lib.lib" \
             "BM_spef_gcd:spef:$rtmp/gcd.spef:$rtmp/sky130.lib:$rtmp/gcd.v:gcd" \
             "BM_spef_generated:spef:$rtmp/spef.spef:$rtmp/lib.lib:$rtmp/spef.v:generated" \
             "BM_stored_text_generated:-:-"; do
    IFS=: read -r name kind file lib verilog top <<< "$row"
    read -r ms peak <<< "$(ours "$name")"
    lb="$(lower "$name")"
    sta_line="-"
    if [ "$kind" != - ] && command -v sta > /dev/null 2>&1; then sta_line="$(sta_read "$kind" "$file" "$lib" "$verilog" "$top")"; fi
    awk -v n="$name" -v ms="$ms" -v peak="$peak" -v lb="$lb" -v s="$sta_line" 'BEGIN {
      split(s, st, " ");
      printf "%-26s ours %9.2f ms %8.1f MB | lower bound %8.2f ms (x%.1f)", n, ms, peak, lb, ms / lb;
      if (s != "-" && s != "") printf " | sta %9.2f ms %8.1f MB (x%.2f faster, memory x%.2f)", st[1], st[2], st[1] / ms, peak / st[2];
      printf "\n" }'
  done

  # read_verilog beside sta's read_verilog, after read_liberty, which is not
  # counted on either side: read_verilog as the command runs it against the
  # reference's read_verilog alone (its link_design is shown beside it, not
  # counted): gcd_sky130hd, reg1_asap7, c17 (with a
  # small library of its one cell), the generated block and the netlist of
  # the generated SPEF file. Medians of the runs on both sides; for ours
  # BM_verilog_* of bench_dcalc_readers (read_verilog on a builder that has
  # read the library). Memory: the rise of the peak over read_verilog alone.
  gzip -dc "$data/liberty/asap7_small_ff.lib.gz" > "$rtmp/asap7.lib"
  cat > "$rtmp/c17.lib" <<'LIB'
library (c17_cells) {
  delay_model : table_lookup ;
  time_unit : "1ns" ;
  capacitive_load_unit (1, pf) ;
  cell (NAND2_X1) {
    pin (A1) { direction : input ; capacitance : 0.001 ; }
    pin (A2) { direction : input ; capacitance : 0.001 ; }
    pin (ZN) { direction : output ; function : "!(A1&A2)" ; }
  }
}
LIB
  "$readers" --benchmark_filter='^BM_verilog_' --benchmark_repetitions="$runs" --benchmark_format=json \
    2> /dev/null > "$rtmp/verilog.json"
  ours_verilog() {  # name -> "ms peak_MB"
    python3 - "$rtmp/verilog.json" "$1" <<'PY'
import json, statistics, sys
runs = [b for b in json.load(open(sys.argv[1]))["benchmarks"]
        if b.get("run_type") == "iteration" and b["name"].split("/")[0] == sys.argv[2]]
med = lambda k: statistics.median(b.get(k, 0) for b in runs) if runs else 0
print(med("real_time"), med("peak_MB"))
PY
  }
  sta_verilog() {  # liberty verilog top -> "read_ms link_ms peak_MB" (medians; peak over read_verilog)
    for _ in $(seq "$runs"); do
      cat > "$rtmp/verilog.tcl" <<TCL
proc hwm {} { set f [open /proc/self/status]; set s [read \$f]; close \$f; regexp {VmHWM:\s+(\d+)} \$s -> kb; return \$kb }
read_liberty $1
set m0 [hwm]
set t0 [clock microseconds]
read_verilog $2
set t1 [clock microseconds]
set m1 [hwm]
link_design $3
set t2 [clock microseconds]
puts "STA [expr {(\$t1 - \$t0) / 1000.0}] [expr {(\$t2 - \$t1) / 1000.0}] [expr {(\$m1 - \$m0) / 1024.0}]"
TCL
      sta -no_init -no_splash -exit "$rtmp/verilog.tcl" 2> /dev/null | grep '^STA ' | cut -d' ' -f2-
    done | python3 -c '
import statistics, sys
rows = [list(map(float, l.split())) for l in sys.stdin if l.strip()]
print(*(statistics.median(r[i] for r in rows) for i in range(3)) if rows else "-")'
  }
  echo "== read_verilog beside sta read_verilog (ms, medians of $runs runs; peak memory rise MB; ratios: sta/ours time, ours/sta memory)"
  for row in "BM_verilog_gcd:$rtmp/sky130.lib:$rtmp/gcd.v:gcd" "BM_verilog_reg1:$rtmp/asap7.lib:$data/designs/reg1_asap7.v:top" \
             "BM_verilog_c17:$rtmp/c17.lib:$data/spef/c17.v:c17" "BM_verilog_block:$rtmp/sky130.lib:$rtmp/block.v:block" \
             "BM_verilog_generated:$rtmp/lib.lib:$rtmp/spef.v:generated"; do
    IFS=: read -r name lib verilog top <<< "$row"
    read -r ms peak <<< "$(ours_verilog "$name")"
    sta_line="-"
    if command -v sta > /dev/null 2>&1; then sta_line="$(sta_verilog "$lib" "$verilog" "$top")"; fi
    awk -v n="$name" -v ms="$ms" -v peak="$peak" -v s="$sta_line" 'BEGIN {
      printf "%-22s ours %9.3f ms %7.1f MB", n, ms, peak;
      if (s != "-" && s != "") {
        split(s, st, " ");
        printf " | sta %9.3f ms (link_design %8.3f) %7.1f MB (x%.2f faster, memory x%.2f)", st[1], st[2], st[3], st[1] / ms, (st[3] > 0 ? peak / st[3] : 0);
      }
      printf "\n" }'
  done
  rm -rf "$rtmp"
  [ "${READERS_ONLY:-0}" = 1 ] && exit 0
fi

# The Liberty build (bench_dcalc_builder: read_lib, read_verilog,
# read_parasitics and link_design into fresh models, beside the three readers
# alone on the same files) and `sta`'s read_liberty, read_verilog,
# link_design and read_spef: gcd_sky130hd and the generated block of the
# given size (written by bench_vfx, the same generator and seed). For `sta`
# the time of each of the four commands inside the program (best total of
# the runs) and the rise of its peak resident memory over them; for ours the
# benchmark's time, the build step alone (build_ms) and peak_MB. Skipped
# without the program; BUILDER_ONLY=1 stops after it.
builder="$build/bench/bench_dcalc_builder"
if [ -x "$builder" ] && [ -d "$data" ]; then
  btmp="$(mktemp -d)"
  gzip -dc "$data/liberty/sky130hd_tt.lib.gz" > "$btmp/sky130.lib"
  gzip -dc "$data/designs/gcd_sky130hd.v.gz" > "$btmp/gcd.v"
  gzip -dc "$data/designs/gcd_sky130hd.spef.gz" > "$btmp/gcd.spef"
  [ -x "$build/bench/bench_vfx" ] && "$build/bench/bench_vfx" --size="$size" --write_block="$btmp"
  "$builder" --size="$size" --benchmark_format=json 2> /dev/null > "$btmp/ours.json"
  ours() {  # benchmark name -> "ms build_ms peak_MB"
    python3 - "$btmp/ours.json" "$1" <<'PY'
import json, sys
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b["name"] == sys.argv[2]:
        print(b.get("real_time", 0), b.get("build_ms", 0), b.get("peak_MB", 0))
PY
  }
  sta_link() {  # verilog spef top -> "lib_ms verilog_ms link_ms spef_ms peak_MB"
    local best=""
    for _ in $(seq "$runs"); do
      cat > "$btmp/link.tcl" <<TCL
proc hwm {} { set f [open /proc/self/status]; set s [read \$f]; close \$f; regexp {VmHWM:\s+(\d+)} \$s -> kb; return \$kb }
set m0 [hwm]
set t0 [clock microseconds]
read_liberty $btmp/sky130.lib
set t1 [clock microseconds]
read_verilog $1
set t2 [clock microseconds]
link_design $3
set t3 [clock microseconds]
read_spef $2
set t4 [clock microseconds]
puts "STA [expr {(\$t1 - \$t0) / 1000.0}] [expr {(\$t2 - \$t1) / 1000.0}] [expr {(\$t3 - \$t2) / 1000.0}] [expr {(\$t4 - \$t3) / 1000.0}] [expr {([hwm] - \$m0) / 1024.0}]"
TCL
      line="$(sta -no_init -no_splash -exit "$btmp/link.tcl" 2> /dev/null | grep '^STA ' | cut -d' ' -f2-)"
      total="$(echo "$line" | awk '{print $1 + $2 + $3 + $4}')"
      if [ -z "$best" ] || awk "BEGIN{exit !($total < ${best%% *})}"; then best="$total $line"; fi
    done
    echo "${best#* }"
  }
  echo "== link_design beside sta (ms; peak memory rise MB; build_ms: the build step alone)"
  if ! command -v sta > /dev/null 2>&1; then echo "   sta is not installed: ours only"; fi
  for row in "gcd:$btmp/gcd.v:$btmp/gcd.spef:gcd" "block:$btmp/block.v:$btmp/block.spef:block"; do
    IFS=: read -r name verilog spef top <<< "$row"
    read -r ms build_ms peak <<< "$(ours "BM_link_design_$name")"
    read -r rms _ rpeak <<< "$(ours "BM_readers_$name")"
    sta_line="-"
    if command -v sta > /dev/null 2>&1 && [ -f "$verilog" ]; then sta_line="$(sta_link "$verilog" "$spef" "$top")"; fi
    awk -v n="$name" -v ms="$ms" -v b="$build_ms" -v peak="$peak" -v rms="$rms" -v rpeak="$rpeak" -v s="$sta_line" 'BEGIN {
      printf "%-6s ours %9.2f ms (build %8.2f ms) %8.1f MB | readers alone %9.2f ms %8.1f MB", n, ms, b, peak, rms, rpeak;
      if (s != "-" && s != "") {
        split(s, st, " "); total = st[1] + st[2] + st[3] + st[4];
        printf " | sta %.2f + %.2f + %.2f + %.2f = %9.2f ms %8.1f MB (x%.2f)", st[1], st[2], st[3], st[4], total, st[5], total / ms;
      }
      printf "\n" }'
  done
  rm -rf "$btmp"
  [ "${BUILDER_ONLY:-0}" = 1 ] && exit 0
fi

# Timing annotation (bench_dcalc_annotate: annotate_timing on the generated
# block over 1 and 4 corners, and its levelised lower bound) beside `sta`'s
# report_checks, which runs its whole delay calculation and arrival
# propagation: gcd_sky130hd with its SDC, and the generated block of the
# given size (written by bench_vfx, the same generator and seed) with a
# clock on clk and the input transition of the gcd SDC. For `sta` the time
# of report_checks inside the program (after reading, linking, read_spef and
# the constraints, which are not counted; best of the runs) and the rise of
# its peak resident memory over it. Skipped without the program;
# ANNOTATE_ONLY=1 stops after it.
annotate="$build/bench/bench_dcalc_annotate"
if [ -d "$data" ] && { [ -x "$annotate" ] || command -v sta > /dev/null 2>&1; }; then
  atmp="$(mktemp -d)"
  echo "== annotate_timing beside sta report_checks (ms; peak memory rise MB)"
  if [ -x "$annotate" ]; then
    "$annotate" --size="$size" --benchmark_format=csv 2> /dev/null |
      awk -F, 'NR > 1 { gsub(/"/, "", $1); printf "ours %-32s %10.2f ms\n", $1, $3 }'
  else
    echo "   no $annotate: sta only"
  fi
  if command -v sta > /dev/null 2>&1; then
    gzip -dc "$data/liberty/sky130hd_tt.lib.gz" > "$atmp/sky130.lib"
    gzip -dc "$data/designs/gcd_sky130hd.v.gz" > "$atmp/gcd.v"
    gzip -dc "$data/designs/gcd_sky130hd.spef.gz" > "$atmp/gcd.spef"
    cp "$data/designs/gcd_sky130hd.sdc" "$atmp/gcd.sdc"
    printf 'create_clock -period 5 [get_ports clk]\nset_input_transition .1 [all_inputs]\n' > "$atmp/block.sdc"
    [ -x "$build/bench/bench_vfx" ] && "$build/bench/bench_vfx" --size="$size" --write_block="$atmp"
    sta_checks() {  # verilog spef sdc top -> "ms peak_MB"
      local best=""
      for _ in $(seq "$runs"); do
        cat > "$atmp/checks.tcl" <<TCL
proc hwm {} { set f [open /proc/self/status]; set s [read \$f]; close \$f; regexp {VmHWM:\s+(\d+)} \$s -> kb; return \$kb }
read_liberty $atmp/sky130.lib
read_verilog $1
link_design $4
read_spef $2
read_sdc $3
set_propagated_clock [all_clocks]
set m0 [hwm]
set t0 [clock microseconds]
report_checks > /dev/null
puts "STA [expr {([clock microseconds] - \$t0) / 1000.0}] [expr {([hwm] - \$m0) / 1024.0}]"
TCL
        line="$(sta -no_init -no_splash -exit "$atmp/checks.tcl" 2> /dev/null | grep '^STA ' | cut -d' ' -f2-)"
        [ -n "$line" ] || continue
        if [ -z "$best" ] || awk "BEGIN{exit !(${line%% *} < ${best%% *})}"; then best="$line"; fi
      done
      echo "$best"
    }
    for row in "gcd:$atmp/gcd.v:$atmp/gcd.spef:$atmp/gcd.sdc" "block:$atmp/block.v:$atmp/block.spef:$atmp/block.sdc"; do
      IFS=: read -r name verilog spef sdc <<< "$row"
      [ -f "$verilog" ] || { echo "sta  $name: no $verilog (build bench_vfx)"; continue; }
      read -r ms peak <<< "$(sta_checks "$verilog" "$spef" "$sdc" "$name")"
      printf "sta  report_checks %-18s %10.2f ms %8.1f MB\n" "$name" "${ms:-0}" "${peak:-0}"
    done
    # The user's flow (bench_user_paths BM_timing_flow: read_lib ... annotate_timing
    # in a tclsh child) beside sta's report_checks on the same generated block,
    # at each size of ANNOTATE_SIZES (default 25000 100000 400000; one run of
    # sta from 100,000 on). A size of 400,000 or more runs only with at least
    # 10 GB available (its flow takes about 8.5 GB).
    flow="$build/bench/bench_user_paths"
    if [ -x "$flow" ] && [ -x "$build/bench/bench_vfx" ]; then
      echo "== annotate_timing of the flow beside sta report_checks on the generated blocks (s)"
      for n in ${ANNOTATE_SIZES:-25000 100000 400000}; do
        if [ "$n" -ge 400000 ]; then
          avail_gb=$(awk '/MemAvailable/ { printf "%d", $2 / 1048576 }' /proc/meminfo)
          if [ "$avail_gb" -lt 10 ]; then echo "   $n: skipped, ${avail_gb} GB available"; continue; fi
        fi
        ours="$("$flow" --size="$n" --benchmark_filter="^BM_timing_flow/$n/" 2> /dev/null |
          sed -n 's/.* annotate_timing \([0-9.]*\).*/\1/p' | head -1)"
        bdir="$atmp/block_$n"
        mkdir -p "$bdir"
        "$build/bench/bench_vfx" --size="$n" --write_block="$bdir" > /dev/null
        sta_runs="$runs"
        [ "$n" -ge 100000 ] && sta_runs=1
        read -r ms peak <<< "$(runs="$sta_runs" sta_checks "$bdir/block.v" "$bdir/block.spef" "$atmp/block.sdc" block)"
        awk -v n="$n" -v ours="${ours:-0}" -v ms="${ms:-0}" -v peak="${peak:-0}" 'BEGIN {
          sta = ms / 1000.0;
          printf "%7d instances: annotate_timing %8.2f s | sta report_checks %8.2f s %8.1f MB", n, ours, sta, peak;
          if (ours > 0) printf " (sta/ours x%.2f)", sta / ours;
          printf "\n" }'
        rm -rf "$bdir"
      done
    fi
  else
    echo "   sta is not installed: ours only"
  fi
  rm -rf "$atmp"
  [ "${ANNOTATE_ONLY:-0}" = 1 ] && exit 0
fi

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
