# The utility object's directory and system commands from a plain tclsh:
#   tclsh8.6 dcalc_tool_util_tclsh.tcl <libplatform_tcl.so> <libdelay_calc.so>
# The run works in a temporary folder of its own.

source [file join [file dirname [file normalize [info script]]] dcalc_tclsh_test.tcl]
dcalc_tclsh_start dcalc_tool_util_tclsh {layer dcalc}
proc refused {command directory} {
    return [list 1 "command: $command had 1 errors\nError 1: $directory : Unable to delete directory\n"]
}


file mkdir outside
close [open outside/kept.txt w]
check "mkdir" [dcalc_tool -mkdir tree] ""
check "mcd" [dcalc_tool -mcd tree/sub] ""
check "pwd" [dcalc_tool -pwd] [file join $dir tree sub]
check "cd" [dcalc_tool -cd ../..] ""
file link -symbolic tree/link [file join $dir outside]
check "ls" [dcalc_tool -ls tree/*] "link\nsub"

# rmdir removes the tree, not what a link in it points to, and refuses the
# current directory and the ones above it.
foreach refused {. .. ./ /} {
    check "rmdir $refused" [list [catch {dcalc_tool -rmdir $refused} m] $m] [refused rmdir $refused]
}
check "rmdir" [dcalc_tool -rmdir tree] ""
check "tree gone" [file exists tree] 0
check "outside kept" [file exists outside/kept.txt] 1

check "system" [dcalc_tool -system exit 3] 768

dcalc_tclsh_finish "dcalc_tool utility: ok"
