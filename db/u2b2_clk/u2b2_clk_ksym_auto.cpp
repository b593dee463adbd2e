// The clock translators' symbol table (u2b2_clk_ksym_auto.def), interned while
// the library is loaded, in table order, after the library's memory-service
// initializer and the enumeration translator.
#include "db/u2b2_clk/u2b2_clk_ksym_auto.h"

#include <cstddef>
#include <iterator>

#include "platform/dev/dbs_translator.h"
#include "platform/dev/dsym.h"
#include "platform/mem/mem_initializer.h"

namespace {
// Objects of one source file are constructed in the order of their definitions, so the place of
// this line, above the translator and the table, is what makes the order hold.
MEM_INITIALIZER s_mem_initializer("U2B2_CLK");
}  // namespace

DBS_TRANSLATOR U2B2_CLK_SYMBOLS::translator;

// Named namespaces are looked up by name right before each entry is interned.
#define U2B2_CLK_KSYM_NUMBERED(GROUP, IDENTIFIER, NAMESPACE_NUMBER, TEXT)     \
    namespace U2B2_CLK_SYMBOLS::GROUP {                                       \
    const KSYM IDENTIFIER = KSYM::use(KSYM::from_id(NAMESPACE_NUMBER), TEXT); \
    }
#define U2B2_CLK_KSYM_NAMED(GROUP, IDENTIFIER, NAMESPACE_NAME, TEXT)              \
    namespace U2B2_CLK_SYMBOLS::GROUP {                                           \
    const KSYM IDENTIFIER = KSYM::use(KSYM::use_namespace(NAMESPACE_NAME), TEXT); \
    }
// The text comes from the symbol service for the enumerator VALUE, not from the table, so a port
// type's row carries no text of its own.
#define U2B2_CLK_KSYM_IPORT(GROUP, IDENTIFIER, VALUE)                \
    namespace U2B2_CLK_SYMBOLS::GROUP {                              \
    const KSYM IDENTIFIER = dsym_enum_to_symbol(VALUE).get_symbol(); \
    }
#define U2B2_CLK_KSYM_OPORT(GROUP, IDENTIFIER, VALUE) U2B2_CLK_KSYM_IPORT(GROUP, IDENTIFIER, VALUE)
#include "db/u2b2_clk/u2b2_clk_ksym_auto.def"
#undef U2B2_CLK_KSYM_NUMBERED
#undef U2B2_CLK_KSYM_NAMED
#undef U2B2_CLK_KSYM_IPORT
#undef U2B2_CLK_KSYM_OPORT

namespace {
// The table is read a second time, now giving one row per entry with the group and key as strings.
// The rows hold only literals and addresses, so the array needs no run-time construction, but a
// symbol it points to can be used only once that symbol is interned.
#define U2B2_CLK_KSYM_NUMBERED(GROUP, IDENTIFIER, NAMESPACE_NUMBER, TEXT) \
    {#GROUP, #IDENTIFIER, &U2B2_CLK_SYMBOLS::GROUP::IDENTIFIER},
#define U2B2_CLK_KSYM_NAMED(GROUP, IDENTIFIER, NAMESPACE_NAME, TEXT) U2B2_CLK_KSYM_NUMBERED(GROUP, IDENTIFIER, 0, TEXT)
#define U2B2_CLK_KSYM_IPORT(GROUP, IDENTIFIER, VALUE) U2B2_CLK_KSYM_NUMBERED(GROUP, IDENTIFIER, 0, "")
#define U2B2_CLK_KSYM_OPORT(GROUP, IDENTIFIER, VALUE) U2B2_CLK_KSYM_NUMBERED(GROUP, IDENTIFIER, 0, "")
const U2B2_CLK_SYMBOLS::ENTRY s_entries[] = {
#include "db/u2b2_clk/u2b2_clk_ksym_auto.def"
};
#undef U2B2_CLK_KSYM_NUMBERED
#undef U2B2_CLK_KSYM_NAMED
#undef U2B2_CLK_KSYM_IPORT
#undef U2B2_CLK_KSYM_OPORT
}  // namespace

// Writes the count unconditionally, so count must point to a variable. The array is static and
// stays owned by this file.
const U2B2_CLK_SYMBOLS::ENTRY* U2B2_CLK_SYMBOLS::get_entries(std::size_t* count) {
    *count = std::size(s_entries);
    return s_entries;
}
