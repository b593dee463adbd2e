// The empty debug flow (all inline in its header); this unit makes the
// library's load-time registrations for it.
#include "comp/asmdbg/asmdbg_custom_debug_flow.h"

#include "comp/asmdbg/asmdbg_sys.h"

namespace {
ASMDBG_UNIT_REGISTRATION const s_registration("ASMDBG");
}  // namespace
