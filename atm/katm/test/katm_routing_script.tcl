# Script-mode check that design_db_tool carries the routing Tcl package:
#     design_db_tool -t katm_routing_script.tcl
# The program links the routing library, whose load declared the static
# package; a query before any routing modification gives the package's
# not-initialised text. Any mismatch is a Tcl error, which makes the program fail.
load {} Cdb_re_routing

if {[package present ::velmora::cdb_re_routing] ne "1.0"} {
    error "routing package version: [package present ::velmora::cdb_re_routing]"
}
set code [catch {::velmora::cdb_re_routing::get_routing_sources} message]
set expected "ERROR: initialize_routing_modifications has not been called yet or it has already been finalized"
if {$code != 1 || $message ne $expected} {
    error "query before initialisation: code $code, text {$message}"
}
puts "katm_routing_script: all checks passed"
