// The network-on-chip module's symbol table (u2b2_noc_ksym_auto.def),
// interned while the library is loaded, after the library's memory-service
// initializer; the constant is private to this unit.
#include "platform/ksym/ksym.h"
#include "platform/mem/mem_initializer.h"

namespace {
MEM_INITIALIZER s_mem_initializer("U2B2_NOC");
}  // namespace

#define U2B2_NOC_KSYM_NAMED(GROUP, IDENTIFIER, NAMESPACE_NAME, TEXT)                                      \
    namespace U2B2_NOC_SYMBOLS::GROUP {                                                                   \
    [[maybe_unused]] static const KSYM IDENTIFIER = KSYM::use(KSYM::use_namespace(NAMESPACE_NAME), TEXT); \
    }
#include "db/u2b2_noc/u2b2_noc_ksym_auto.def"
#undef U2B2_NOC_KSYM_NAMED
