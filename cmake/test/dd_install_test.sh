#!/usr/bin/env bash
# Installs a built tree into a temporary prefix, moves the prefix, and uses
# it from outside the tree as a user would: the README's program example as
# printed in its Installing section, the Tcl packages in a plain tclsh8.6,
# the Python module with only PYTHONPATH set, and small CMake (find_package)
# and pkg-config consumers: of the core, which link no Qt although the prefix
# holds the dialogs, and of the dialogs (the component gui). Then the core
# alone installed. Nothing that the build made for the tests, benchmarks or
# fuzz harnesses may be in the prefix or its packages.
#   dd_install_test.sh <build dir> <consumer source dir> <python3> <tclsh8.6> <source dir>
# Builds nothing of the tree: the build must hold what is installed.
set -euo pipefail
build="$1"
consumer="$2"
python="$3"
tclsh="$4"
source="$5"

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
# The prefix is moved as a whole: nothing in it may name where it was
# installed. It ends up where the README's examples put it, ~/fpga_design_db
# of the clean environment's HOME.
mv "$work/installed" "$work/fpga_design_db"
P="$work/fpga_design_db"

# Nothing built for the tests, benchmarks or harnesses: no library or program
# that the build makes only in test/, bench/ or fuzz/ folders (some tests
# copy the product's libraries into a folder of their own) in the prefix,
# named by the CMake package or linked by the pkg-config file. A library is
# known by its name without the version (libx.so.1.0.0: libx). The folders
# are matched below the build folder, whatever folders hold the build.
built_stems() {
  (cd "$build" && find . -not -path '*/CMakeFiles/*' "$@" \( -type f -o -type l \) \( -name 'lib*.so*' -o -perm -u+x \) \
    -not -name '*.sh' -not -name '*.py' -not -name '*.tcl' -printf '%f\n') | sed 's/\.so.*//' | sort -u
}
test_folders=(\( -path '*/test/*' -o -path '*/bench/*' -o -path '*/fuzz/*' \))
mapfile -t test_built < <(comm -23 <(built_stems "${test_folders[@]}") <(built_stems -not "${test_folders[@]}"))
declare -A is_test_built=()
for stem in "${test_built[@]}"; do
  is_test_built["$stem"]=1
done
for file in "$P"/lib/* "$P"/bin/*; do
  stem="$(basename "$file")"
  stem="${stem%%.so*}"
  [ -z "${is_test_built[$stem]:-}" ] || fail "$(basename "$file"), built for the tests, is installed"
done
for stem in "${test_built[@]}"; do
  if grep -qw -- "${stem#lib}" "$P"/lib/cmake/fpga_design_db/*.cmake; then
    fail "the CMake package names $stem, built for the tests"
  fi
  if [[ "$stem" == lib* ]] && grep -Eq -- "-l${stem#lib}( |\$)" "$P"/lib/pkgconfig/*.pc; then
    fail "a pkg-config file links ${stem#lib}, built for the tests"
  fi
done
[ "${#test_built[@]}" -gt 0 ] || fail "found nothing the build made for the tests in $build"
for file in share/doc/fpga_design_db/README.md share/doc/fpga_design_db/LAYOUT.md \
            share/doc/fpga_design_db/data/README.md share/doc/fpga_design_db/data/LICENSES/Apache-2.0 \
            share/fpga_design_db/kdbg/dump.tcl; do
  [ -f "$P/$file" ] || fail "$file not installed"
done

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

# The README's program example, as its Installing section prints it, from a
# folder outside the tree: it prints what the README shows for the same
# example in the build folder.
readme_block() {
  awk -v mark="$1" '
    $0 == "<!-- " mark ": end -->" { inside = 0 }
    inside && !/^```/ { print }
    $0 == "<!-- " mark ": begin -->" { inside = 1 }' "$source/README.md"
}
example="$(readme_block "installed program")"
expected="$(readme_block "example program output")"
if [ -z "$example" ] || [ -z "$expected" ]; then
  fail "README.md holds no block \"installed program\" or \"example program output\""
else
  printed="$(cd "$work" && "${clean_env[@]}" bash -e -o pipefail -c "$example" 2>&1)" || fail "the program example failed"
  [ "$printed" = "$expected" ] || fail "the program example printed:
$printed
expected:
$expected"
fi

# kdbg's example on such a project: dump.tcl writes the pins beside it.
project="$work/kdbg_project"
if "${clean_env[@]}" "$P/bin/katm_make_sample" "$P/share/fpga_design_db/sample/sample_design.txt" "$project" \
     >"$work/kdbg.txt" 2>&1 &&
   (cd "$work" && "${clean_env[@]}" "$P/bin/kdbg" "$project/top" -t "$P/share/fpga_design_db/kdbg/dump.tcl" \
     >>"$work/kdbg.txt" 2>&1); then
  [ -s "$project/top.fit" ] && [ -s "$project/top.ffit" ] || fail "kdbg -t dump.tcl wrote no top.fit and top.ffit"
else
  fail "kdbg -t dump.tcl: $(cat "$work/kdbg.txt")"
fi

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

# Run from a folder whose lib/x/pkgIndex.tcl offers a higher version of a
# system package, the moved prefix's programs load their own.
planted="$source/platform/kexe/test"
for program in design_db_tool kdbg; do
  printed="$(cd "$planted/planted" && "${clean_env[@]}" "$P/bin/$program" -t "$planted/kexe_planted_script.tcl" 2>&1)" || true
  expected="$(printf 'program %s/bin/%s\n::velmora::dcalc 1.0' "$(realpath "$P")" "$program")"
  [ "$printed" = "$expected" ] || fail "$program -t from a folder with lib/x/pkgIndex.tcl: $printed"
done

# The Python module, named with the interpreter's suffix, with only PYTHONPATH set.
suffix="$("$python" -c "import sysconfig; print(sysconfig.get_config_var('EXT_SUFFIX'))")"
[ -f "$P/lib/python3/dist-packages/report_db_py$suffix" ] || fail "no report_db_py$suffix in lib/python3/dist-packages"
printed="$("${clean_env[@]}" "PYTHONPATH=$P/lib/python3/dist-packages" "$python" -c \
  "import report_db_py, report_db; print(report_db_py.load_report('top', 'final'), list(report_db.IntVector([1, 2])))" 2>&1)" ||
  true
[ "$printed" = "True [1, 2]" ] || fail "import report_db_py: $printed"

# What a consumer program links, directly (NEEDED) and in all (what ldd
# resolves in the clean environment): one of the core no Qt library and none
# of the dialogs'; one of the component gui the dialogs' library, and Qt. The
# consumers link with --no-as-needed, so that NEEDED names every library the
# package gives them (as a linker that keeps them all would).
gui_linked='^lib(Qt5[A-Za-z]*|project_ui|platform_shell)\.so'
check_links() { # <program> core|gui <what it is>
  local needed loaded
  needed="$(readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')"
  loaded="$("${clean_env[@]}" ldd "$1" | awk '{ print $1 }')"
  if [ "$2" = core ]; then
    if grep -Eq "$gui_linked" <<<"$needed"$'\n'"$loaded"; then
      fail "$3 links $(grep -E "$gui_linked" <<<"$needed"$'\n'"$loaded" | sort -u | tr '\n' ' ')"
    fi
  else
    grep -Eqx 'libproject_ui\.so\.[0-9]+' <<<"$needed" ||
      fail "$3 does not link libproject_ui: NEEDED $(tr '\n' ' ' <<<"$needed")"
    grep -Eq '^libQt5Core\.so' <<<"$loaded" || fail "$3 loads no Qt"
  fi
}

# CMake consumers outside the tree: find_package of the core, which must not
# look for Qt (hidden from it), and of the component gui; one imported target each.
cmake_consumer() { # <build folder> <program> core|gui <expected output> <cmake options...>
  local folder="$1" program="$2" kind="$3" expected="$4"
  shift 4
  if cmake -S "$consumer" -B "$folder" -G Ninja -DCMAKE_PREFIX_PATH="$P" -DCMAKE_CXX_COMPILER=g++ \
       -DCMAKE_EXE_LINKER_FLAGS=-Wl,--no-as-needed "$@" >"$folder.log" 2>&1 &&
     cmake --build "$folder" --target "$program" >>"$folder.log" 2>&1; then
    printed="$("${clean_env[@]}" "$folder/$program" 2>&1)" || true
    [ "$printed" = "$expected" ] || fail "CMake consumer $program printed: $printed"
    check_links "$folder/$program" "$kind" "the CMake consumer $program"
  else
    fail "CMake consumer $program: $(cat "$folder.log")"
  fi
}
cmake_consumer "$work/consumer" dd_consumer core "atoms: 0" -DCMAKE_DISABLE_FIND_PACKAGE_Qt5=ON
cmake_consumer "$work/consumer_gui" dd_consumer_gui gui "listed: 1" -DDD_CONSUMER_GUI=ON

# The same programs through pkg-config: fpga_design_db, fpga_design_db_gui.
pc_consumer() { # <package> <source> core|gui <expected output>
  local flags program="$work/${2%.cpp}_pc"
  if ! flags="$(PKG_CONFIG_PATH="$P/lib/pkgconfig" pkg-config --cflags --libs "$1")"; then
    fail "pkg-config --cflags --libs $1"
    return
  fi
  # shellcheck disable=SC2086
  if g++ -Wall -Wextra -Werror "$consumer/$2" -Wl,--no-as-needed $flags -o "$program" 2>"$program.log"; then
    printed="$("${clean_env[@]}" "$program" 2>&1)" || true
    [ "$printed" = "$4" ] || fail "pkg-config consumer of $1 printed: $printed"
    check_links "$program" "$3" "the pkg-config consumer of $1"
  else
    fail "pkg-config consumer of $1: $(cat "$program.log")"
  fi
}
pc_consumer fpga_design_db dd_consumer.cpp core "atoms: 0"
pc_consumer fpga_design_db_gui dd_consumer_gui.cpp gui "listed: 1"

# Each header of a list compiled on its own (cmake/test/headers: a unit per
# header), against the prefix's package, with -Wall -Wextra as errors (a
# consumer's usual warnings), the units in parallel: scripts/job-count's
# jobs, but no more than DD_INSTALL_TEST_JOBS (the processors the test's
# CTest entry reserves).
header_consumer="$source/cmake/test/headers"
header_jobs="$("$source/scripts/job-count")"
if [[ "${DD_INSTALL_TEST_JOBS:-}" =~ ^[1-9][0-9]*$ ]] && [ "$DD_INSTALL_TEST_JOBS" -lt "$header_jobs" ]; then
  header_jobs="$DD_INSTALL_TEST_JOBS"
fi
compile_headers() { # <header list> <pass name> <what the list holds> <cmake options...>
  local list="$1" kind="$3" folder="$work/headers_$2" count
  shift 3
  count="$(wc -l <"$list")"
  # A list far shorter than the tree's would pass without checking much.
  [ "$count" -ge 50 ] || fail "only $count headers of $kind installed"
  if ! cmake -S "$header_consumer" -B "$folder" -G Ninja -DCMAKE_PREFIX_PATH="$P" -DCMAKE_CXX_COMPILER=g++ \
         -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror" -DDD_HEADER_LIST="$list" "$@" >"$folder.log" 2>&1; then
    fail "the header consumer of $kind: $(cat "$folder.log")"
    return
  fi
  if ! cmake --build "$folder" -j "$header_jobs" -- -k 0 >>"$folder.log" 2>&1; then
    # Each header that failed, with the first error its unit reported.
    local failed
    failed="$(awk -v root="$P/include/fpga_design_db/" '
      /^FAILED: / { if (header != "") print header; header = $0; sub(/.*\/units\//, "", header); sub(/\.cpp\.o.*/, "", header); next }
      header != "" && /error:/ {
        line = $0
        while ((at = index(line, root)) > 0) line = substr(line, 1, at - 1) substr(line, at + length(root))
        print header ": " line
        header = ""
      }
      END { if (header != "") print header }' "$folder.log")"
    if [ -z "$failed" ]; then
      fail "the header consumer of $kind: $(cat "$folder.log")"
    else
      fail "$(wc -l <<<"$failed") of the $count headers of $kind do not compile on their own:
$failed"
    fi
  fi
}

# The core alone (`cmake --install --component core`, all that a build without
# the dialogs installs): nothing of the component gui, no library or program
# that links Qt, and a consumer asking for gui is refused, saying why.
core="$work/core_only"
if cmake --install "$build" --component core --prefix "$core" >"$work/core_install.log" 2>&1 &&
   [ -d "$core/lib" ] && [ -d "$core/bin" ]; then
  for file in lib/libproject_ui.so lib/libplatform_shell.so lib/libweb_page_service.so lib/libip_param_editor.so \
              lib/pkgconfig/fpga_design_db_gui.pc lib/cmake/fpga_design_db/fpga_design_dbGuiTargets.cmake \
              include/fpga_design_db/sys/mdb/mdb_listed_names.h include/fpga_design_db/platform/shell/afcq_dialog.h; do
    [ -e "$P/$file" ] || fail "$file (component gui) not installed"
    [ ! -e "$core/$file" ] || fail "the component core installs $file"
  done
  while IFS= read -r -d '' file; do
    if readelf -d "$file" 2>/dev/null | grep -Eq '\(NEEDED\).*\[libQt5'; then
      fail "${file#"$core"/}, of the component core, links Qt"
    fi
  done < <(find "$core/bin" "$core/lib" -type f \( -name 'lib*.so*' -o -perm -u+x \) -not -name '*.tcl' -print0)
  if ! cmake -S "$consumer" -B "$work/core_consumer" -G Ninja -DCMAKE_PREFIX_PATH="$core" -DCMAKE_CXX_COMPILER=g++ \
         -DCMAKE_DISABLE_FIND_PACKAGE_Qt5=ON >"$work/core_consumer.log" 2>&1; then
    fail "find_package on the component core: $(cat "$work/core_consumer.log")"
  fi
  if cmake -S "$consumer" -B "$work/core_consumer_gui" -G Ninja -DCMAKE_PREFIX_PATH="$core" -DCMAKE_CXX_COMPILER=g++ \
       -DDD_CONSUMER_GUI=ON >"$work/core_consumer_gui.log" 2>&1; then
    fail "find_package(... COMPONENTS gui) on the component core succeeded"
  elif ! grep -q "the component gui is not installed in" "$work/core_consumer_gui.log"; then
    fail "find_package(... COMPONENTS gui) on the component core: $(cat "$work/core_consumer_gui.log")"
  fi
  # Every installed header compiles on its own in a consumer of its
  # component: those the core installs in a consumer of the core (no Qt), the
  # others, the component gui's, in a consumer of the gui that builds with
  # QT_NO_KEYWORDS (the dialogs' headers say Q_SIGNALS, Q_SLOTS, Q_EMIT).
  # Every header also compiles after <QObject>, Qt's keyword macros defined,
  # as in a Qt program: none uses signals, slots, emit or foreach as a name.
  headers_in() { (cd "$1/include/fpga_design_db" && find . -name '*.h' -printf '%P\n' | LC_ALL=C sort); }
  headers_in "$core" >"$work/core_headers.txt"
  headers_in "$P" | LC_ALL=C comm -23 - "$work/core_headers.txt" >"$work/gui_headers.txt"
  headers_in "$P" >"$work/all_headers.txt"
  compile_headers "$work/core_headers.txt" core "the component core" -DCMAKE_DISABLE_FIND_PACKAGE_Qt5=ON
  compile_headers "$work/gui_headers.txt" gui "the component gui" -DDD_CONSUMER_GUI=ON -DDD_QT_NO_KEYWORDS=ON
  compile_headers "$work/all_headers.txt" qobject "both components after <QObject>" -DDD_CONSUMER_GUI=ON \
    -DDD_AFTER_QOBJECT=ON
else
  fail "cmake --install --component core: $(cat "$work/core_install.log")"
fi
rm -rf "$core"

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "install test passed ($lib_count libraries)"
