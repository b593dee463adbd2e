# Legal line one.
# Legal line two.
# Velmora Sarnet: Generate Tcl File for Project
# File: hostile.tcl
# Generated on: Tue Dec 29 12:00:00 2026

# Load Velmora Sarnet Tcl Project package
package require ::velmora::project

set need_to_close_project 0
set make_assignments 1

# Check that the right project is open
if {[is_project_open]} {
	if {[string compare $velmora(project) "we\[ird\] \$p \"q\" \{x\} a\\b"]} {
		puts "Project we\[ird\] \$p \"q\" \{x\} a\\b is not open"
		set make_assignments 0
	}
} else {
	# Only open if not already open
	if {[project_exists we\[ird\]\ \$p\ \"q\"\ \{x\}\ a\\b]} {
		project_open -revision we\[ird\]\ \$p\ \"q\"\ \{x\}\ a\\b we\[ird\]\ \$p\ \"q\"\ \{x\}\ a\\b
	} else {
		project_new -revision we\[ird\]\ \$p\ \"q\"\ \{x\}\ a\\b we\[ird\]\ \$p\ \"q\"\ \{x\}\ a\\b
	}
	set need_to_close_project 1
}

# Make assignments
if {$make_assignments} {
	# two lines
	# \}; puts EVIL \\
	set_assignment -name FAMILY Jadeon

	# Commit assignments
	export_assignments

	# Close project
	if {$need_to_close_project} {
		project_close
	}
}
