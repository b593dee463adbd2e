# Advice of the delay-calculation tool that a user follows, in one
# interpreter: a builder that refuses to read or build again names
# remove_model and a new builder of the name, or one of another name, and
# both build; a read_verilog refused before read_lib (another timer's order)
# leaves the builder taking read_lib; without the example's two environment
# lines the commands that install or look for installed models name the
# folders and DD_DDB_DATA_DIR and DD_DEBUG_DDB_DATA_DIR. After each row the
# same interpreter runs the README's worked timing flow to its end. A refusal
# that types the commands to give instead is followed as printed: over the
# two-cell design, and in the README's flow given a step out of order, which
# must then print the README's arcs.
#   tclsh8.6 dcalc_tool_advice_tclsh.tcl <build dir> <data dir>
# It loads the packages itself: by `package require` where the interpreter
# has them (a program's script mode), else from the build folder. The run
# works in a temporary folder of its own.

source [file join [file dirname [file normalize [info script]]] dcalc_tclsh_rows.tcl]
dcalc_rows_start dcalc_tool_advice_tclsh

# The builder `b` of manager `m` after link_design of the two-cell model two.
proc linked {} {
    builder verilog
    dcalc_tool $::b-read_parasitics $::spef
    dcalc_tool $::b-link_design top
}

# A new builder of model `name` on manager `m` that builds the two-cell
# design in the README's order; its link_design's result.
proc build_anew {name} {
    set b [dcalc_tool $::m-create_netlist_builder $name ${name}_common top]
    dcalc_tool $b-set_top_module top
    dcalc_tool $b-set_operating_condition tt
    dcalc_tool $b-read_lib $::lib
    dcalc_tool $b-read_verilog $::verilog
    dcalc_tool $b-read_parasitics $::spef
    dcalc_tool $b-link_design top
}

# Runs `call`, which must fail, then each command its refusal types (the
# lines "    dcalc_tool ..."), as printed; the number of commands.
proc follow_steps {call} {
    if {![catch {uplevel #0 $call} message]} { error "the call succeeded: $message" }
    set steps [regexp -all -inline -line {^    dcalc_tool .*$} $message]
    if {$steps eq ""} { error "the refusal types no commands to give: $message" }
    foreach step $steps { uplevel #0 $step }
    return [llength $steps]
}

# The script with the two data-folder variables unset (the folders they
# default to exist neither in a build tree nor in an installed prefix), the
# variables set back however it ends.
proc without_data_folders {script} {
    set saved [list $::env(DD_DDB_DATA_DIR) $::env(DD_DEBUG_DDB_DATA_DIR)]
    unset ::env(DD_DDB_DATA_DIR) ::env(DD_DEBUG_DDB_DATA_DIR)
    try {
        uplevel #0 $script
    } finally {
        lassign $saved ::env(DD_DDB_DATA_DIR) ::env(DD_DEBUG_DDB_DATA_DIR)
    }
}

set advice "remove the model from its netlist manager (remove_model two) and create a new netlist builder of that\
    name (create_netlist_builder two ...), or create one of another model name"
set folders "*the folders of installed models are * and, for debug models, **missing: *set env(DD_DDB_DATA_DIR) and\
    env(DD_DEBUG_DDB_DATA_DIR) to folders that exist*"

# Rows: what, the objects to start from (a script), the call that must fail,
# the pattern of its error, and the texts the error must name.
set rows {
    {"read_parasitics after link_design" {linked} {dcalc_tool $b-read_parasitics $spef}
     "*read_parasitics comes before link_design*; $advice*" {}}
    {"read_parasitics after link_design: remove_model and a builder of the name"
     {linked; catch {dcalc_tool $b-read_parasitics $spef}}
     {succeeds {dcalc_tool $m-remove_model two; build_anew two}} "succeeded: *" {}}
    {"read_parasitics after link_design: a builder of another name"
     {linked; catch {dcalc_tool $b-read_parasitics $spef}} {succeeds {build_anew two_again}} "succeeded: *" {}}
    {"a second link_design" {linked} {dcalc_tool $b-link_design top}
     "*link_design has built this builder's model already*$advice*" {}}
    {"a second link_design: remove_model and a builder of the name"
     {linked; catch {dcalc_tool $b-link_design top}}
     {succeeds {dcalc_tool $m-remove_model two; build_anew two}} "succeeded: *" {}}
    {"read_parasitics after link_design: its commands typed as printed"
     {builder verilog; dcalc_tool $b-link_design top}
     {succeeds {follow_steps {dcalc_tool $b-read_parasitics $spef}}} "succeeded: 8" {}}
    {"a second link_design: its commands typed as printed" {linked}
     {succeeds {follow_steps {dcalc_tool $b-link_design top}}} "succeeded: 8" {}}
    {"read_lib after read_verilog: its commands typed as printed" {builder verilog}
     {succeeds {follow_steps {dcalc_tool $b-read_lib $lib}}} "succeeded: 8" {}}
    {"create_netlist_builder of a model filed already: its command typed as printed" {linked}
     {succeeds {follow_steps {dcalc_tool $m-create_netlist_builder two two_common top}; build_anew two}}
     "succeeded: *" {}}
    {"read_lib after read_verilog" {builder verilog} {dcalc_tool $b-read_lib $lib}
     "*read_lib comes before read_verilog; to read $lib as well, $advice*" {}}
    {"read_lib after read_verilog: remove_model and a builder of the name"
     {builder verilog; catch {dcalc_tool $b-read_lib $lib}}
     {succeeds {dcalc_tool $m-remove_model two; build_anew two}} "succeeded: *" {}}
    {"read_verilog before read_lib" {builder settings} {dcalc_tool $b-read_verilog $verilog}
     "*is neither a library cell nor defined in the Verilog files; no cell library has been read: read_lib of the\
 design's libraries comes before read_verilog\n" {}}
    {"read_lib after a read_verilog refused for its cells"
     {builder settings; catch {dcalc_tool $b-read_verilog $verilog}}
     {succeeds {dcalc_tool $b-read_lib $lib; dcalc_tool $b-read_verilog $verilog;
                dcalc_tool $b-read_parasitics $spef; dcalc_tool $b-link_design top}} "succeeded: *" {}}
    {"install_model without the data folders" {linked}
     {without_data_folders {dcalc_tool $m-install_model two}} "*EPDB_INVALID_PATH$folders" {}}
    {"install_timing_db without the data folders" {builder none; dcalc_tool $m-create_timing_db}
     {without_data_folders {dcalc_tool $m-install_timing_db}} "*Could not install timing database*$folders" {}}
    {"load_corner without the data folders" {}
     {without_data_folders {dcalc_tool [dcalc_tool -create_timing_manager Jadeon]-load_corner SYN_J300 C6 1000MV 85 A}}
     "*no installed timing database was read*$folders" {}}
}
dcalc_rows_run $rows 1

# The README's flow with read_parasitics after link_design, and with a second
# link_design, each refusal's commands typed as printed: the flow goes on to
# the README's arcs.
foreach {what edits} {
    "read_parasitics after link_design"
    {"dcalc_tool -read_parasitics block.spef\ndcalc_tool -link_design block\n"
     "dcalc_tool -link_design block\nfollow_steps {dcalc_tool -read_parasitics block.spef}\n"}
    "a second link_design"
    {"dcalc_tool -link_design block\n" "dcalc_tool -link_design block\nfollow_steps {dcalc_tool -link_design block}\n"}
} {
    set before $failures
    if {[catch {dcalc_tclsh_readme_flow [file join $here .. .. .. README.md] $edits} message]} {
        failed "the README's flow, $what" $message
    } elseif {$failures == $before} {
        incr passed
    }
}

dcalc_rows_finish "dcalc_tool advice"
