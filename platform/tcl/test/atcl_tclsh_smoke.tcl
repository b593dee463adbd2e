# A plain tclsh loads the Tcl layer as the package Atcl, then two package
# libraries by path, and uses their commands.
#   tclsh8.6 atcl_tclsh_smoke.tcl <libplatform_tcl.so> <libplatform_tcl_test_toy.so> <libplatform_tcl_test_toy_obj.so>

lassign $argv layer toy toy_obj
set failures 0
proc check {what got expected} {
    if {$got ne $expected} {
        puts stderr "FAILED: $what: got {$got}, expected {$expected}"
        incr ::failures
    }
}

load $layer Atcl
check "Atcl provided" [package present Atcl] 1.0

load $toy Toy
check "toy package" [package require ::velmora::toy] 1.0
check "qualified command" [::velmora::toy::toy_refresh] refreshed
check "imported command" [toy_refresh] refreshed

# Values reach the script procedure unchanged, whatever they contain.
proc toy_check_internal {revision project} { return [list $revision $project] }
set hostile {a" ; set ::hacked 1 ; "[set ::hacked 2]$::argv\}}
check "quoted values" [toy_check -rev $hostile proj] [list $hostile proj]
check "nothing ran" [info exists ::hacked] 0

# Argument errors are Tcl errors with the layer's text.
check "missing option" [catch {toy_check proj} message] 1
check "its text" [string match {ERROR: Command toy_check needs the option -revision*} $message] 1
check "ambiguous" [catch {toy_read -he f} message] 1
check "ambiguity text" [string match {*could be -help or -help_ids*} $message] 1

# The second library: object words and exceptions.
load $toy_obj Toy_obj
package require ::velmora::toy_obj
check "prefix option" [toy_sum -n {1 2 3}] 6
check "exception" [catch {toy_fail} message] 1
check "exception text" $message "ERROR: toy_fail failed on purpose"
check "rest of line" [toy_run fit_dump -fit -x] {fit_dump -fit -x}

# Output piped to a file reads in the order printed: a line a command writes
# through C stdio comes between the script's lines before and after it.
set f [file tempfile script atcl_tclsh_order.tcl]
set out $script.out
puts $f [list load $layer Atcl]
puts $f [list load $toy_obj Toy_obj]
puts $f {puts one; toy_run print_progress two; puts three; toy_run print_progress four; puts five}
close $f
exec [info nameofexecutable] $script > $out
set f [open $out]
check "output in order" [split [string trim [read $f]] \n] {one two three four five}
close $f
file delete $script $out

if {$failures > 0} { exit 1 }
puts "tclsh smoke test passed"
exit 0
