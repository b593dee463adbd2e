// Placeholders for build steps that are being written in their own units.
// Each owner removes its functions here when it defines them; the file
// goes once every step stands in its own unit.
#include "ddb/dcalc/dcalc_bcm_timing_builder.h"

#include "platform/msg/msg_internal_error.h"

namespace {

[[noreturn]] void not_built(const char* what) {
    MSG_INTERNAL_ERROR::report(std::string(what) + " is not built yet", "DCALC", "ddb/dcalc/dcalc_bcm_timing_builder",
                               __LINE__);
}

}  // namespace

