# A package index in a lib/ folder of the working folder, offering a higher
# version of a system package: script mode must never load it.
package ifneeded ::velmora::dcalc 9.0 {puts "planted package ran"; package provide ::velmora::dcalc 9.0}
