// Suite-wide settings of synthesis.
#include "platform/sgate/synth_settings.h"

#include "platform/cfg/cfg.h"

bool synth_ignore_preserve_is_on() { return cfg_is_on("synth_ignore_preserve", false); }
