// The routing translators' symbol table (u2b2_routing_ksym_auto.def), interned
// while the library is loaded, in table order, after the library's
// memory-service initializer.
#include "db/u2b2_routing/u2b2_routing_ksym_auto.h"

#include "platform/mem/mem_initializer.h"

namespace {
MEM_INITIALIZER s_mem_initializer("U2B2_ROUTING");
}  // namespace

namespace U2B2_ROUTING_SYMBOLS::HIPI_SYM {
#define U2B2_ROUTING_KSYM(IDENTIFIER, NAMESPACE_NUMBER, TEXT) \
    const KSYM IDENTIFIER = KSYM::use(KSYM::from_id(NAMESPACE_NUMBER), TEXT);
#include "db/u2b2_routing/u2b2_routing_ksym_auto.def"
#undef U2B2_ROUTING_KSYM
}  // namespace U2B2_ROUTING_SYMBOLS::HIPI_SYM
