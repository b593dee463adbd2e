# A user's mistakes in one interpreter: commands of the delay-calculation
# tool given before the commands they need, wrong arguments, side files
# that cannot be read and libraries whose groups stand outside their library
# or cell each fail their dcalc_tool call (catch sees TCL_ERROR with the
# reason and what it names), and the same interpreter then runs the
# README's worked timing flow to its end and prints the README's arcs.
#   tclsh8.6 dcalc_tool_order_tclsh.tcl <build dir> <data dir>
# It loads the packages itself: by `package require` where the interpreter
# has them (a program's script mode), else from the build folder. The run
# works in a temporary folder of its own.

source [file join [file dirname [file normalize [info script]]] dcalc_tclsh_rows.tcl]
dcalc_rows_start dcalc_tool_order_tclsh

# The two-cell model built, installed and mapped to a corner by manager $m
# (once: later rows get the same manager).
proc installed {} {
    if {[info exists ::building_manager]} {
        set ::m $::building_manager
        return
    }
    builder verilog
    set ::building_manager $::m
    dcalc_tool $::b-read_parasitics $::spef
    dcalc_tool $::b-link_design top
    dcalc_tool $::m-install_model two
    write corners.txt "SYN_J300 C6 1000MV 85 top default A two\n"
    dcalc_tool $::m-create_timing_db
    dcalc_tool -create_corner corners.txt
    dcalc_tool $::m-install_timing_db
}

file mkdir folder
set folder [file join $dir folder]
set no_library [write no_library.lib "library { cell (C) { pin (A) { direction : input ; } } }\n"]
set outside [write outside.lib "pin(){direction}"]
# The two-cell library's header (its units and thresholds, up to its first cell) and one pin.
set lines [split [slurp $lib] \n]
set header [join [lrange $lines 0 [lsearch -glob $lines "*cell (*"]-1] \n]
set pin_outside_cell [write pin_outside_cell.lib "$header\n  pin (A) { direction : input ; }\n}\n"]
set no_direction [write no_direction.lib "library (L) { cell (C) { pin (A) { } } }\n"]
set no_bus_type [write no_bus_type.lib \
    "library (L) { cell (C) { bus (D) { bus_type : nope ; direction : input ; pin (\"D\[0\]\") { } } } }\n"]
set derate_word [write derate_word.tcl \
    "set_timing_derate -aocvm_guardband -data 1.05 -cell_delay \[ get_cells inv \] -early\n"]
set derate_cut [write derate_cut.tcl "set_timing_derate -aocvm_guardband"]
set traits [write traits.txt "allow_missing_liberty_pins\nbogus_trait\n"]
set logical [write logical.txt "a,b\n"]

# Rows: what, the objects to start from (a script), the call that must fail,
# the pattern of its error, and the texts the error must name.
set rows {
    {"read_verilog before set_top_module" {builder none; dcalc_tool -read_lib $lib}
     {dcalc_tool -read_verilog $verilog}
     "*top module name needs to be provided*" {set_top_module}}
    {"read_verilog without files" {builder lib} {dcalc_tool $b-read_verilog}
     "*verilog file name needs to be provided*" {}}
    {"read_lib after read_verilog" {builder verilog} {dcalc_tool $b-read_lib $lib}
     "*Liberty files must be loaded before verilog*" {read_lib read_verilog}}
    {"a second read_verilog" {builder verilog} {dcalc_tool $b-read_verilog $verilog}
     "*read_verilog has read this builder's netlist already*" {}}
    {"link_design before set_operating_condition" {builder none; dcalc_tool -set_top_module top}
     {dcalc_tool -link_design top} "*!m_op_cond.empty()*" {set_operating_condition}}
    {"link_design before any read" {builder settings} {dcalc_tool $b-link_design top}
     "*module 'top' does not exist*" {read_verilog}}
    {"link_design of a module the design lacks" {builder verilog} {dcalc_tool $b-link_design nope}
     "*module 'nope' does not exist*" {}}
    {"a second link_design" {builder verilog; dcalc_tool $b-link_design top} {dcalc_tool $b-link_design top}
     "*link_design has built this builder's model already*" {create_netlist_builder}}
    {"dump_dot_file before link_design" {builder verilog} {dcalc_tool $b-dump_dot_file top.dot}
     "*dump_dot_file needs a built model*" {link_design}}
    {"a library without a library name" {builder settings; dcalc_tool $b-read_lib $no_library}
     {dcalc_tool $b-read_verilog $verilog} "*library name does not exist*" {}}
    {"read_lib of groups outside any library" {builder settings} {dcalc_tool $b-read_lib $outside}
     "*Cannot read $outside: the group pin stands outside any library group*" {library}}
    {"link_design after read_lib and read_verilog refused the library"
     {builder settings; catch {dcalc_tool $b-read_lib $outside}; catch {dcalc_tool $b-read_verilog $verilog};
      dcalc_tool $b-read_parasitics $spef}
     {dcalc_tool $b-link_design top} "*module 'top' does not exist*" {}}
    {"link_design over a pin outside any cell that read_verilog refused"
     {builder settings; dcalc_tool $b-read_lib $pin_outside_cell; catch {dcalc_tool $b-read_verilog $verilog}}
     {dcalc_tool $b-link_design top}
     "*Cannot read $pin_outside_cell: a pin stands outside any cell group*" {{library (two) / pin (A)}}}
    {"a pin without direction" {builder settings; dcalc_tool $b-read_lib $no_direction}
     {dcalc_tool $b-read_verilog $verilog} "*direction specifier is missing in the pin A in the cell C*" {}}
    {"a bus of an unknown bus type" {builder settings; dcalc_tool $b-read_lib $no_bus_type}
     {dcalc_tool $b-read_verilog $verilog}
     "*couldn't find a bus_type of nope in library L*" {{Pin D[0] in bus D in cell C}}}
    {"a missing Liberty file" {builder settings} {dcalc_tool $b-read_lib nope.lib}
     "*Cannot read nope.lib: can't open file: nope.lib*returned NULL*" {}}
    {"a missing SPEF file" {builder verilog} {dcalc_tool $b-read_parasitics nope.spef}
     "*Cannot read nope.spef:*returned NULL*" {}}
    {"a missing derate report" {builder settings} {dcalc_tool $b-load_derate_report nope.tcl}
     "*Derate report file nope.tcl cannot be found or read properly*" {}}
    {"a derate report folder" {builder settings} {dcalc_tool $b-load_derate_report $folder}
     "*Cannot read $folder:*directory*" {}}
    {"a derate report's wrong word" {builder settings} {dcalc_tool $b-load_derate_report $derate_word}
     "*Cannot read $derate_word at line 1: tmp == \"-late\"*" {}}
    {"a cut derate report" {builder settings} {dcalc_tool $b-load_derate_report $derate_cut}
     "*Cannot read $derate_cut at line 1: *" {}}
    {"an unknown trait" {builder settings} {dcalc_tool $b-add_bcm_traits $traits}
     "*Cannot read $traits at line 2: Unrecognized trait bogus_trait*" {}}
    {"a logical-ports line of two names" {builder settings} {dcalc_tool $b-load_logical_ports $logical}
     "*Cannot read $logical at line 1: s.size() == 1*" {}}
    {"a spef hierarchy line of one part" {builder settings} {dcalc_tool $b-load_spef_hierarchy top}
     "*line_parts.size() >= 3*" {top}}
    {"save_timing_db before a timing database" {builder none} {dcalc_tool $m-save_timing_db tdb.ddb}
     "*No Timing Databse Loaded*" {create_timing_db}}
    {"a missing model archive" {builder none} {dcalc_tool $m-load_model nope}
     "*nope.ddb*returned NULL*" {}}
    {"load_corner in the manager that built the model" {installed}
     {dcalc_tool $m-load_corner SYN_J300 C6 1000MV 85 A}
     "*ddb_jadeon_two_model: model two is already loaded in this manager*" {create_timing_manager}}
    {"link_design over a loaded common model without its libraries"
     {installed; set m3 [dcalc_tool -create_timing_manager Jadeon];
      set b3 [dcalc_tool $m3-create_netlist_builder two2 two_common top UNKNOWN load_common_model];
      dcalc_tool $b3-set_operating_condition tt}
     {dcalc_tool $b3-link_design top} "*Multicorner check failed - module * missing in corner*" {read_lib}}
    {"an edge query of an unknown block"
     {installed; set m2 [dcalc_tool -create_timing_manager Jadeon];
      dcalc_tool $m2-load_corner SYN_J300 C6 1000MV 85 A; set n [dcalc_tool $m2-create_netlist top]}
     {dcalc_tool $n-get_edge_unateness nope a b c} "*Block nope was not found*" {}}
}
# Every side file given as a folder fails its command naming it.
foreach command {add_observable_ports add_bcm_traits load_logical_ports load_check_waiver_file
                 load_decoupling_factor_file load_spef_droplist} {
    lappend rows [list "$command of a folder" {builder settings} "dcalc_tool \$b-$command \$folder" \
                      "*Cannot read $folder:*directory*" {}]
}

dcalc_rows_run $rows

# A refused Liberty file leaves nothing in the builder: the library read
# before it builds the design.
if {[catch {
    builder lib
    catch {dcalc_tool $b-read_lib $outside}
    dcalc_tool $b-read_verilog $verilog
    dcalc_tool $b-read_parasitics $spef
    dcalc_tool $b-link_design top
} message]} {
    failed "the flow after a refused read_lib" $message
} else {
    incr passed
}

dcalc_rows_readme_flow

dcalc_rows_finish "dcalc_tool order and side files"
