// The configuration database's symbol table (u2b2_cfg_ksym_auto.def),
// interned while the library is loaded, after the library's memory-service
// initializer. The constants are private to this unit: other code reaches
// the symbols through the symbol service by namespace and text.
#include "platform/ksym/ksym.h"
#include "platform/mem/mem_initializer.h"

namespace {
// Before the first row.
MEM_INITIALIZER s_mem_initializer("U2B2_CFG");
}  // namespace

#define U2B2_CFG_KSYM(GROUP, IDENTIFIER, NAMESPACE, TEXT)                                      \
    namespace U2B2_CFG_SYMBOLS::GROUP {                                                        \
    [[maybe_unused]] static const KSYM IDENTIFIER = KSYM::use(KSYM::from_id(NAMESPACE), TEXT); \
    }
#define U2B2_CFG_KSYM_NAMED(GROUP, IDENTIFIER, NAMESPACE_NAME, TEXT)                                      \
    namespace U2B2_CFG_SYMBOLS::GROUP {                                                                   \
    [[maybe_unused]] static const KSYM IDENTIFIER = KSYM::use(KSYM::use_namespace(NAMESPACE_NAME), TEXT); \
    }
#include "db/u2b2/u2b2_cfg_ksym_auto.def"
#undef U2B2_CFG_KSYM_NAMED
#undef U2B2_CFG_KSYM
