# Run from a folder that holds lib/x/pkgIndex.tcl offering ::velmora::dcalc
# 9.0: the program knows its own file, names no relative folder on auto_path,
# and loads the system's package.
foreach dir $auto_path {
    if {[file pathtype $dir] ne "absolute"} {
        error "auto_path holds the relative folder $dir"
    }
}
puts "program [info nameofexecutable]"
puts "::velmora::dcalc [package require ::velmora::dcalc]"
