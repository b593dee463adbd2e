# Fails two procedures deep, from line 10 of this file: script mode
# reports the error with its call chain and this file's line, and exits 1.
proc inner {what} {
    error "deliberate failure: $what"
}
proc outer {} {
    inner "from outer"
}
puts "kexe_failing_script: started"
outer
puts "kexe_failing_script: not reached"
