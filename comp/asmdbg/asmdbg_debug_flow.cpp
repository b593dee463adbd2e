// The flow interface and its factory's fallback.
#include "comp/asmdbg/asmdbg_debug_flow.h"

#include "comp/asmdbg/asmdbg_sys.h"

namespace {
// Holds the factory bodies that report an internal error instead of making a flow.
constexpr const char* s_unit = "comp/asmdbg/asmdbg_debug_flow";
ASMDBG_UNIT_REGISTRATION const s_registration("ASMDBG");
}  // namespace

ASMDBG_DEBUG_FLOW* ASMDBG_DEBUG_FLOW_FACTORY::make_obj() {
    MSG_INTERNAL_ERROR::report("Should not instanciate Abstract class ASMDBG_DEBUG_FLOW", "ASMDBG", s_unit, __LINE__);
}

// A factory that overrides only the form without arguments ends up here when a flow is asked for
// with arguments.
ASMDBG_DEBUG_FLOW* ASMDBG_DEBUG_FLOW_FACTORY::make_obj(std::list<std::string> const&) {
    MSG_INTERNAL_ERROR::report("Should not instanciate Abstract class ASMDBG_DEBUG_FLOW", "ASMDBG", s_unit, __LINE__);
}
