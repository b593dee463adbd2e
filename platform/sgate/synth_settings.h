// Suite-wide settings of synthesis that the atom netlist consults.
//
// synth_ignore_preserve_is_on(): whether synthesis ignores the user's
// preserve assignments (the setting "synth_ignore_preserve", default off).
// Read at each call, so a test or a tool may change it at any time:
//
//     cfg_set_value("synth_ignore_preserve", "on");
//     assert(synth_ignore_preserve_is_on());
#pragma once

bool synth_ignore_preserve_is_on();
