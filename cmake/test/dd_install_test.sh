#!/usr/bin/env bash
# Installs a built tree into a temporary prefix, moves the prefix, and uses
# it from outside the tree as a user would: the program from P/bin, the Tcl
# packages in a plain tclsh8.6, the Python module with only PYTHONPATH set,
# and a small CMake consumer (find_package) and a pkg-config one.
#   dd_install_test.sh <build dir> <consumer source dir> <python3> <tclsh8.6>
# Builds nothing of the tree: the build must hold what is installed.
set -euo pipefail
build="$1"
consumer="$2"
python="$3"
tclsh="$4"

work="$(mktemp -d "${TMPDIR:-/tmp}/dd_install_test.XXXXXX")"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
# A clean environment: nothing but the system's folders on the paths.
clean_env=(env -i "PATH=/usr/bin:/bin" "HOME=$work" "TMPDIR=$work")

cmake --install "$build" --prefix "$work/installed" >"$work/install.log" || {
  cat "$work/install.log" >&2
  exit 1
}
# The prefix is moved as a whole: nothing in it may name where it was installed.
mv "$work/installed" "$work/prefix"
P="$work/prefix"

# Libraries: a versioned SONAME and a relative RUNPATH each.
lib_count=0
for lib in "$P"/lib/lib*.so.*.*.*; do
  lib_count=$((lib_count + 1))
  name="$(basename "$lib")"
  soname="$(readelf -d "$lib" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')"
  [[ "$soname" =~ ^lib[a-z0-9_]+\.so\.[0-9]+$ ]] || fail "$name: SONAME \"$soname\" carries no version"
  [ -e "$P/lib/$soname" ] || fail "$name: no $soname beside it"
  runpath="$(readelf -d "$lib" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')"
  [ "$runpath" = '$ORIGIN/../lib' ] || fail "$name: RUNPATH \"$runpath\""
done
[ "$lib_count" -ge 20 ] || fail "only $lib_count versioned libraries in $P/lib"
for header in db/cdb_atom/cdb_atom_netlist.h platform/tcl/atcl.h ddb/dcalc/dcalc.h; do
  [ -f "$P/include/fpga_design_db/$header" ] || fail "header $header not installed"
done

# The program, from P/bin with no library path.
if ! "${clean_env[@]}" "$P/bin/design_db_tool" --help >"$work/help.txt" 2>&1; then
  fail "design_db_tool --help: $(cat "$work/help.txt")"
fi
grep -q -- "--update_mif" "$work/help.txt" || fail "design_db_tool --help names no --update_mif"

# Every Tcl package through auto_path alone; the routing package's command answers.
cat >"$work/packages.tcl" <<'TCL'
lappend auto_path [lindex $argv 0]
foreach name {Atcl ::velmora::cdb_re_routing ::velmora::dcalc ::velmora::u2b2_core ::velmora::u2b2_generic
              ::velmora::asmdbg} {
    puts "$name [package require $name]"
}
puts [catch {get_routing_sources} message]:$message
TCL
if ! "${clean_env[@]}" "$tclsh" "$work/packages.tcl" "$P/lib/tcl" >"$work/packages.txt" 2>&1; then
  fail "package require: $(cat "$work/packages.txt")"
fi
expected_packages="Atcl 1.0
::velmora::cdb_re_routing 1.0
::velmora::dcalc 1.0
::velmora::u2b2_core 1.0
::velmora::u2b2_generic 1.0
::velmora::asmdbg 1.0
1:ERROR: initialize_routing_modifications has not been called yet or it has already been finalized"
[ "$(cat "$work/packages.txt")" = "$expected_packages" ] || fail "Tcl packages printed: $(cat "$work/packages.txt")"
# A system library's package alone loads the Tcl layer it needs.
printf 'lappend auto_path [lindex $argv 0]\nputs [package require ::velmora::dcalc]:[package present Atcl]\n' >"$work/one.tcl"
[ "$("${clean_env[@]}" "$tclsh" "$work/one.tcl" "$P/lib/tcl" 2>&1)" = "1.0:1.0" ] || fail "::velmora::dcalc alone"

# The programs' script mode finds the same packages by name, from the
# prefix's lib/tcl (the script sets no auto_path); design_db_tool's own package too.
cat >"$work/program_packages.tcl" <<'TCL'
puts "index [lindex $auto_path end]"
foreach name $argv {
    puts "$name [package require $name]"
}
TCL
packages=(Atcl ::velmora::cdb_re_routing ::velmora::dcalc ::velmora::u2b2_core ::velmora::u2b2_generic ::velmora::asmdbg)
for program in design_db_tool kdbg; do
  extra=()
  [ "$program" = design_db_tool ] && extra=(::velmora::database_manager)
  if ! "${clean_env[@]}" "$P/bin/$program" -t "$work/program_packages.tcl" "${packages[@]}" "${extra[@]}" \
       >"$work/$program.packages.txt" 2>&1; then
    fail "$program -t, package require: $(cat "$work/$program.packages.txt")"
  fi
  expected="$(printf 'index %s/lib/tcl\n' "$(realpath "$P")"; printf '%s 1.0\n' "${packages[@]}" "${extra[@]}")"
  [ "$(cat "$work/$program.packages.txt")" = "$expected" ] ||
    fail "$program -t, packages printed: $(cat "$work/$program.packages.txt")"
done

# The Python module, named with the interpreter's suffix, with only PYTHONPATH set.
suffix="$("$python" -c "import sysconfig; print(sysconfig.get_config_var('EXT_SUFFIX'))")"
[ -f "$P/lib/python3/dist-packages/report_db_py$suffix" ] || fail "no report_db_py$suffix in lib/python3/dist-packages"
printed="$("${clean_env[@]}" "PYTHONPATH=$P/lib/python3/dist-packages" "$python" -c \
  "import report_db_py, report_db; print(report_db_py.load_report('top', 'final'), list(report_db.IntVector([1, 2])))" 2>&1)" ||
  true
[ "$printed" = "True [1, 2]" ] || fail "import report_db_py: $printed"

# A CMake consumer outside the tree: find_package and one imported target.
if cmake -S "$consumer" -B "$work/consumer" -G Ninja -DCMAKE_PREFIX_PATH="$P" -DCMAKE_CXX_COMPILER=g++ \
     >"$work/consumer.log" 2>&1 &&
   cmake --build "$work/consumer" >>"$work/consumer.log" 2>&1; then
  printed="$("${clean_env[@]}" "$work/consumer/dd_consumer" 2>&1)" || true
  [ "$printed" = "atoms: 0" ] || fail "CMake consumer printed: $printed"
else
  fail "CMake consumer: $(cat "$work/consumer.log")"
fi

# The same program through pkg-config.
if flags="$(PKG_CONFIG_PATH="$P/lib/pkgconfig" pkg-config --cflags --libs fpga_design_db)"; then
  # shellcheck disable=SC2086
  if g++ "$consumer/dd_consumer.cpp" $flags -o "$work/dd_consumer_pc" 2>"$work/pc.log"; then
    printed="$("${clean_env[@]}" "$work/dd_consumer_pc" 2>&1)" || true
    [ "$printed" = "atoms: 0" ] || fail "pkg-config consumer printed: $printed"
  else
    fail "pkg-config consumer: $(cat "$work/pc.log")"
  fi
else
  fail "pkg-config --cflags --libs fpga_design_db"
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "install test passed ($lib_count libraries)"
