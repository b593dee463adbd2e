// The clock translators' process-wide symbols (table u2b2_clk_ksym_auto.def).
//
// Every entry is a KSYM in the namespace U2B2_CLK_SYMBOLS::<group>, named by
// its key and holding the key's text interned in the group's namespace:
//
//     ATOM_TYPE         atom types (predefined namespace 10)
//     BCM               configuration-block names, settings and values ("BCM")
//     CLK               four BCM names again; each equals the BCM entry of its name
//     ITERM, OTERM      input and output port types, made from their enumerators
//     LOCATION_ELEMENT  placement location elements (predefined namespace 12)
//     REGISTER          register port names of port maps ("REGISTER")
//     U2B               U2B::UID, the configuration property of a block's unique name
//
// The entries are interned once while the library is loaded and only read
// afterwards, from any thread. A module that needs a block name as a
// KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> converts the BCM entry with that type's
// checking constructor:
//
//     KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> type(U2B2_CLK_SYMBOLS::BCM::SPINE_TAP);
#pragma once

#include "platform/dev/dev_fwd.h"
#include "platform/ksym/ksym.h"

#define U2B2_CLK_KSYM_NUMBERED(GROUP, IDENTIFIER, NAMESPACE_NUMBER, TEXT) \
    namespace U2B2_CLK_SYMBOLS::GROUP {                                   \
    extern const KSYM IDENTIFIER;                                         \
    }
#define U2B2_CLK_KSYM_NAMED(GROUP, IDENTIFIER, NAMESPACE_NAME, TEXT) U2B2_CLK_KSYM_NUMBERED(GROUP, IDENTIFIER, 0, TEXT)
#define U2B2_CLK_KSYM_IPORT(GROUP, IDENTIFIER, VALUE) U2B2_CLK_KSYM_NUMBERED(GROUP, IDENTIFIER, 0, "")
#define U2B2_CLK_KSYM_OPORT(GROUP, IDENTIFIER, VALUE) U2B2_CLK_KSYM_NUMBERED(GROUP, IDENTIFIER, 0, "")
#include "db/u2b2_clk/u2b2_clk_ksym_auto.def"
#undef U2B2_CLK_KSYM_NUMBERED
#undef U2B2_CLK_KSYM_NAMED
#undef U2B2_CLK_KSYM_IPORT
#undef U2B2_CLK_KSYM_OPORT

class DBS_TRANSLATOR;
namespace U2B2_CLK_SYMBOLS {
// The symbol service's enumeration translator, made before the entries.
extern DBS_TRANSLATOR translator;
// Every entry of the table, in interning order (for checks over the whole table).
struct ENTRY {
    const char* m_group;
    const char* m_key;
    const KSYM* m_symbol;
};
const ENTRY* get_entries(std::size_t* count);
}  // namespace U2B2_CLK_SYMBOLS
