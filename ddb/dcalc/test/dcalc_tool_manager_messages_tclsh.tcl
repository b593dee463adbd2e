# The netlist manager's refusals say what is wrong and where, in one plain
# tclsh8.6 with `catch`: installing the timing database into a folder that
# cannot take it names the file, the folder and the system's reason; a
# command that needs the installed database names the file it looked for; a
# command sent to an object that lacks it names the object that has it; a
# huge top-module name is cut in read_verilog's refusal; and the corner that
# load_corner chose is named by the words typed. Each row's call must fail
# (TCL_ERROR) with its text, the interpreter answers the next call, and the
# same interpreter then runs the README's worked flow to its end.
#   tclsh8.6 dcalc_tool_manager_messages_tclsh.tcl <build dir> <data dir>
# It loads the packages itself: by `package require` where the interpreter
# has them (a program's script mode), else from the build folder. The run
# works in a temporary folder of its own.

source [file join [file dirname [file normalize [info script]]] dcalc_tclsh_rows.tcl]
dcalc_rows_start dcalc_tool_manager_messages_tclsh
set corners [write corners.txt "SYN_J300 C6 1000MV 85 top default A two\n"]
set installed_db [file join $dir ddb ddb_jadeon_timing_corner_db.ddb]

# Manager `m` with a timing database of the fixture's corner, not installed.
proc timing_db {} {
    set ::m [dcalc_tool -create_timing_manager Jadeon]
    dcalc_tool $::m-create_timing_db
    dcalc_tool -create_corner $::corners
}
# The model two and its corner installed (once), and a new manager `r` that
# has loaded the corner given.
proc reader {args} {
    if {![file exists $::installed_db]} {
        builder verilog
        dcalc_tool $::b-read_parasitics $::spef
        dcalc_tool $::b-link_design top
        dcalc_tool $::m-install_model two
        timing_db
        dcalc_tool $::m-install_timing_db
    }
    set ::r [dcalc_tool -create_timing_manager Jadeon]
    dcalc_tool $::r-load_corner {*}$args
}
# Runs `script` with the installed-model folder set to `folder`.
proc in_data_folder {folder script} {
    set kept $::env(DD_DDB_DATA_DIR)
    set ::env(DD_DDB_DATA_DIR) $folder
    set code [catch {uplevel #0 $script} message]
    set ::env(DD_DDB_DATA_DIR) $kept
    return -code $code $message
}

write not_a_folder ""
file mkdir read_only
set install "\tCould not install timing database. has timing db been created?\nCannot write the timing database"
set long [string repeat x 3000]
# Rows: what, the objects to start from (a script), the call that must fail,
# the pattern of its error, and the texts the error must name.
set rows {
    {"load_corner with nothing installed" {set m [dcalc_tool -create_timing_manager Jadeon]}
     {dcalc_tool $m-load_corner SYN_J300 C6 1000MV 85 A}
     "*before you can call load_corner: no installed timing database was read: it is looked for as the file\
 $installed_db in the folder $dir/ddb *; the file: No such file or directory*" {}}
    {"load_netlist with nothing installed" {set m [dcalc_tool -create_timing_manager Jadeon]}
     {dcalc_tool $m-load_netlist netlist.txt}
     "*before you can call load_netlist: no installed timing database was read: it is looked for as the file\
 $installed_db in the folder $dir/ddb *; the file: No such file or directory*" {}}
    {"load_corner with a file for the data folder" {set m [dcalc_tool -create_timing_manager Jadeon]}
     {in_data_folder $dir/not_a_folder {dcalc_tool $m-load_corner SYN_J300 C6 1000MV 85 A}}
     "*before you can call load_corner: no installed timing database was read: it is looked for as the file\
 $dir/not_a_folder/ddb_jadeon_timing_corner_db.ddb in the folder $dir/not_a_folder *; the folder: Not a directory*"
     {}}
    {"create_corner before create_timing_db" {set m [dcalc_tool -create_timing_manager Jadeon]}
     {dcalc_tool -create_corner $corners}
     "*had 1 errors\nError 1: create_corner is a command of a timing database, and this object (NETLIST_MANAGER)*"
     {"create_timing_db (or get_timing_db) of a netlist manager comes before create_corner"}}
    {"install_timing_db into an absent folder" timing_db
     {in_data_folder $dir/absent {dcalc_tool $m-install_timing_db}}
     "*$install $dir/absent/ddb_jadeon_timing_corner_db.ddb into the folder $dir/absent: No such file or directory*"
     {}}
    {"install_timing_db into a file" timing_db
     {in_data_folder $dir/not_a_folder {dcalc_tool $m-install_timing_db}}
     "*$install $dir/not_a_folder/ddb_jadeon_timing_corner_db.ddb into the folder $dir/not_a_folder: Not a directory*"
     {}}
    {"get_arcs of an annotation before register_all_pins"
     {reader SYN_J300 C6 1000MV 85 A; set n [dcalc_tool $r-create_netlist top]; set a [dcalc_tool $n-annotate_timing]}
     {dcalc_tool $a-get_arcs}
     "*get_arcs is a command of the timing arcs that annotate_timing returns*made no arc*"
     {"register_all_pins, or register_pin of each pin, comes before annotate_timing"}}
    {"read_verilog of a huge top-module name"
     {builder lib; dcalc_tool $b-set_top_module $long}
     {dcalc_tool $b-read_verilog $verilog}
     "*top module '[string repeat x 200]... (3000 bytes)' is not defined*" {}}
}
# As root a read-only folder takes files all the same.
if {[exec id -u] != 0} {
    lappend rows {"install_timing_db into a read-only folder" {timing_db; file attributes read_only -permissions 0555}
        {in_data_folder $dir/read_only {dcalc_tool $m-install_timing_db}}
        "*$install $dir/read_only/ddb_jadeon_timing_corner_db.ddb into the folder $dir/read_only: Permission denied*"
        {}}
} else {
    puts "skipped: install_timing_db into a read-only folder (run as root, for whom the folder is writable)"
}
dcalc_rows_run $rows
file attributes read_only -permissions 0755

# Models read from files into one manager: a second model of the same block
# type is refused (the manager's corners map the type to the first), and the
# first model read again after remove_model is taken.
foreach name {two three} {
    set m [dcalc_tool -create_timing_manager Jadeon]
    set b [dcalc_tool $m-create_netlist_builder $name ${name}_common top]
    dcalc_tool $b-set_top_module top
    dcalc_tool $b-set_operating_condition tt
    dcalc_tool $b-read_lib $lib
    dcalc_tool $b-read_verilog $verilog
    dcalc_tool $b-link_design top
    dcalc_tool $m-save_model $name
}
dcalc_rows_run {
    {"load_model of a second model of one block type"
     {set r [dcalc_tool -create_timing_manager Jadeon]; dcalc_tool $r-load_model two}
     {dcalc_tool $r-load_model three}
     "*Cannot read three*: model three is of the block type top, which this manager's corners map to the model two\
 already: load it in a new timing manager (create_timing_manager)*" {}}
}
if {[catch {
    dcalc_tool $r-remove_model two
    dcalc_tool $r-load_model two
    dcalc_tool $r-get_models
} models] || $models ne "two"} {
    failed "load_model after remove_model" $models
} else {
    incr passed
}

# The corner of load_corner's words, each named as typed in create_netlist's
# refusal, with the words the device database or the temperature table
# lack: words, then the note after them.
set held "the timing database holds SYN_J300 C6 1000MV 85 top 8 A"
set rows {}
foreach {words note} {
    {SYN_J300 C7 1000MV 85 A} " (C7 names no speed grade)"
    {SYN_J300 C6 1000MV 86 A} " (86 names no temperature of the table)"
    {SYN_J999 C6 1000MV 85 A} " (SYN_J999 names no device)"
    {SYN_J300 C6 1000MV n40 A} ""
    {X Y Z W Q} " (X names no device, Y names no speed grade, Z names no voltage, W names no temperature of the table, Q names no grade revision)"
    {SYN_J300 C6 1000MV 85C A} " (85C names no temperature of the table)"
    {SYN_J300 C6 1000MV 0x55 A} " (0x55 names no temperature of the table)"
    {SYN_J300 C6 1000MV 4294967381 A} " (4294967381 names no temperature of the table)"
} {
    lappend rows [list "load_corner $words" "reader $words" {dcalc_tool $r-create_netlist top} \
                      "*No BCM timing corners found for top (version: 8): load_corner chose $words$note; $held*" {}]
}
dcalc_rows_run $rows

dcalc_rows_readme_flow
dcalc_rows_finish "dcalc_tool manager messages"
