# A plain tclsh loads the configuration-core package and the clock library
# (through the test package beside it, which also makes a part's device
# current), then lists the clock modules of JD, BR and WV devices:
#   tclsh8.6 u2b2_clk_tclsh_modules.tcl <libplatform_tcl.so> <libconfig_core_tcl.so> <libclock_translate_tclsh_device.so>

if {[llength $argv] != 3} {
    puts stderr "usage: tclsh8.6 u2b2_clk_tclsh_modules.tcl <libplatform_tcl.so> <libconfig_core_tcl.so> <libclock_translate_tclsh_device.so>"
    exit 1
}
lassign $argv layer core clock
set failures 0
proc check {what got expected} {
    if {$got ne $expected} {
        puts stderr "FAILED: $what: got {$got}, expected {$expected}"
        incr ::failures
    }
}
foreach {file prefix} [list $layer Atcl $core U2b2_core $clock U2b2_clk_test] {
    if {[catch {load $file $prefix} message]} {
        puts stderr "FAILED: load $file $prefix: $message"
        exit 1
    }
}

check "u2b2_initialize" [u2b2_initialize] 1
check "no current device: no modules" [u2b2_get_modules_list] {}
foreach {part device modules} {
    SYN_J300_C1 SYN_J300 {HSSI_P2C IO_P2C SPINE_TAP}
    SYN_B200_C1 SYN_B200 {HSSI_P2C IO_P2C SCLKMUX SPINE_TAP}
} {
    check "device of $part" [u2b2_clk_test_create_device $part] $device
    check "modules of $device" [lsort [u2b2_get_modules_list]] $modules
}
check "a listed module is disabled by name" [u2b2_disable_module -name SCLKMUX] 1
u2b2_clk_test_create_device SYN_J300_C1
check "the JD list again" [lsort [u2b2_get_modules_list]] {HSSI_P2C IO_P2C SPINE_TAP}
check "a module the device does not have" [u2b2_disable_module -name SCLKMUX] 0
# A WV device made from its part has no routing data: listing its modules
# constructs them but reads no die, and the interpreter answers the next command.
check "device of SYN_W100_C1" [u2b2_clk_test_create_device SYN_W100_C1] SYN_W100
check "modules of SYN_W100" [lsort [u2b2_get_modules_list]] {dcm}
check "the next command" [expr {6 * 7}] 42
check "unknown part" [catch {u2b2_clk_test_create_device NO_SUCH_PART} message] 1
check "its text" $message "unknown part: NO_SUCH_PART"

if {$failures > 0} { exit 1 }
puts "clock modules tclsh test passed"
exit 0
