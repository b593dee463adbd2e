// The routing translators' generated symbol table: U2B2_ROUTING_SYMBOLS::HIPI_SYM
// holds one interned symbol per row of u2b2_routing_ksym_auto.def, created
// while the library is loaded, in table order.
#pragma once

#include "platform/ksym/ksym.h"

namespace U2B2_ROUTING_SYMBOLS::HIPI_SYM {
#define U2B2_ROUTING_KSYM(IDENTIFIER, NAMESPACE_NUMBER, TEXT) extern const KSYM IDENTIFIER;
#include "db/u2b2_routing/u2b2_routing_ksym_auto.def"
#undef U2B2_ROUTING_KSYM
}  // namespace U2B2_ROUTING_SYMBOLS::HIPI_SYM
