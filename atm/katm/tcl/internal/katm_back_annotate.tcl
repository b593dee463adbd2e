# design_db_tool --back_annotate without a demotion type.
source [file join [file dirname [info script]] katm_flow_args.tcl]
katm_flow_args $argv {project revision}
error "give a demotion type: --back_annotate=pin_device (or io, lc, routing)"
