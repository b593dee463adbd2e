# Requires each package its arguments name by name alone (no auto_path of
# its own), prints each with its version, then a line the test looks for.
foreach name $argv {
    puts "$name [package require $name]"
}
puts "kexe_package_script: [llength $argv] packages found"
