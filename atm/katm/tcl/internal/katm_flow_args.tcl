# The words design_db_tool's option handlers give its scripts:
#   --project <project>  -c <revision>  --block_name <partition>
# (and --name_obfuscation, --exclude_pr_subblocks in front of an export).
# katm_flow_args answers them as a dict (project, revision, block_name); a
# word the script does not take is an error naming it.
proc katm_flow_args {words takes} {
    set args [dict create project "" revision "" block_name ""]
    set names [dict create --project project -c revision --block_name block_name]
    for {set i 0} {$i < [llength $words]} {incr i} {
        set word [lindex $words $i]
        if {$word eq "--name_obfuscation" || $word eq "--exclude_pr_subblocks"} {
            error "$word is not supported: this design database exports netlists with their names, whole"
        }
        if {![dict exists $names $word] || [dict get $names $word] ni $takes} {
            error "unexpected word \"$word\" (this script takes: [join $takes {, }])"
        }
        if {$i + 1 >= [llength $words]} {
            error "$word needs a value"
        }
        dict set args [dict get $names $word] [lindex $words [incr i]]
    }
    if {"block_name" in $takes && [dict get $args block_name] eq ""} {
        error "no partition named: give it as --export_partition=<partition> or --import_partition=<partition>\
               (the top partition is root_partition)"
    }
    return $args
}

load {} Dbm
