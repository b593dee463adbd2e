# Script-mode check of the database_manager package inside design_db_tool:
#     design_db_tool -t katm_dbm_script.tcl <scratch directory>
# Loads the program's static package, then checks read_message_file's counts
# and filters, its error texts and results, and the argument translation
# (unique prefixes, ambiguity, the empty word). Any mismatch is a Tcl error,
# which makes the program fail.
load {} Dbm

set dir [lindex $::argv 0]
if {$dir eq ""} { error "usage: design_db_tool -t katm_dbm_script.tcl <scratch directory>" }
file mkdir $dir
set kmsg [file join $dir katm_dbm_script.kmsg]
set f [open $kmsg w]
fconfigure $f -translation lf
puts $f "KMSG 1"
puts $f "1\t20030\tIKEXE_START_BANNER_PRODUCT\tRunning design_db_tool"
puts $f "1\t39024\tIKATM_MIFS_PROCESSED\tProcessed the following Memory Initialization File(s)"
puts $f "1\t39025\tIKATM_PROCESSED_MIF_CONTENT\tProcessed Memory Initialization File a.mif"
puts $f "2\t39023\tWKATM_MIF_NOT_FOUND\tCan't find Memory Initialization File b.mif -- skipped updates for this file"
close $f

proc expect {what got want} {
    if {$got ne $want} { error "$what: got \"$got\", expected \"$want\"" }
}
proc expect_error {what script want} {
    set code [catch {uplevel 1 $script} text]
    expect "$what (result)" $code 1
    expect "$what (text)" $text $want
}

# Counts and filters.
expect "all" [read_message_file $kmsg] {3 0 1 0 0}
expect "count only" [read_message_file -get_message_count $kmsg] {3 0 1 0 0}
expect "warnings" [read_message_file -get_message_count -types warning $kmsg] {0 0 1 0 0}
expect "INFO" [read_message_file -get_message_count -types INFO $kmsg] {3 0 0 0 0}
expect "banners" [read_message_file -get_message_count -disable_all_banners $kmsg] {2 0 1 0 0}
expect "help ids" [read_message_file -get_message_count -help_ids {wkatm_mif_not_found} $kmsg] {0 0 1 0 0}
expect "empty help ids" [read_message_file -get_message_count -help_ids {} $kmsg] {3 0 1 0 0}
expect "full name" [::velmora::database_manager::read_message_file -get_message_count $kmsg] {3 0 1 0 0}

# Unique prefixes of the option names; "he" is ambiguous (help, help_ids).
expect "prefixes" [read_message_file -g -t warning $kmsg] {0 0 1 0 0}
expect "prefix t" [read_message_file -get_message_c -t Warning $kmsg] {0 0 1 0 0}
expect "prefix help_" [read_message_file -get_message_count -help_ IKATM_MIFS_PROCESSED $kmsg] {1 0 0 0 0}
set code [catch {read_message_file -he x $kmsg} text]
expect "ambiguous (result)" $code 1
if {[string first {Ambiguous option "-he"} $text] < 0} { error "ambiguous: $text" }
set code [catch {read_message_file -revision r $kmsg} text]
expect "other command's option (result)" $code 1

# Illegal type words and a missing file.
set illegal {ERROR: Illegal message type: %s. Specify "info", "extra_info", "warning", "critical_warning", or "error".}
expect_error "illegal type" {read_message_file -types {info bogus} $kmsg} [format $illegal bogus]
set missing [file join $dir missing.kmsg]
expect_error "missing file" {read_message_file $missing} \
    "ERROR: The .kmsg file doesn't exist, isn't readable, or contains an incompatible format: $missing. Specify a legal .kmsg file."
expect_error "empty word" {read_message_file {}} \
    "ERROR: The .kmsg file doesn't exist, isn't readable, or contains an incompatible format: . Specify a legal .kmsg file."

file delete $kmsg
puts "katm_dbm_script: all checks passed"
