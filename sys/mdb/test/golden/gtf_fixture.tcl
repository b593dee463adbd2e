# Legal line one.
# Legal line two.
# Velmora Sarnet: Generate Tcl File for Project
# File: top.tcl
# Generated on: Tue Dec 29 12:00:00 2026

# Load Velmora Sarnet Tcl Project package
package require ::velmora::project

set need_to_close_project 0
set make_assignments 1

# Check that the right project is open
if {[is_project_open]} {
	if {[string compare $velmora(project) "top"]} {
		puts "Project top is not open"
		set make_assignments 0
	}
} else {
	# Only open if not already open
	if {[project_exists top]} {
		project_open -revision rev1 top
	} else {
		project_new -revision rev1 top
	}
	set need_to_close_project 1
}

# Make assignments
if {$make_assignments} {
	set_assignment -name FAMILY Jadeon
	set_assignment -name DEVICE SYN_J300_P1
	set_assignment -name PROJECT_OUTPUT_DIRECTORY out
	set_assignment -name SYNTHESIS_SEED 3
	set_assignment -name LIBRARY_SEARCH_PATH /lib
	set_assignment -name USER_LIBRARIES /ulib
	set_assignment -name ROUTING_BACKANNOTATION_MODE NORMAL
	set_assignment -name ROUTING_BACKANNOTATION_FILE top.rba
	set_assignment -name LOCATION -to pin_a PIN_1
	set_assignment -name LOCATION -to pin_b PIN_2
	set_assignment -name SYNTHESIS_SEED -to top|u1 5
	set_assignment -name USER_LIBRARIES -to top|u2 /u2
	set_assignment -name MY_OWN_VARIABLE 1

	# Commit assignments
	export_assignments

	# Close project
	if {$need_to_close_project} {
		project_close
	}
}
