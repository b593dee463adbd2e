// Tests of the device database: fixed enumerator values, symbols both ways,
// per-atom-type port tables, atom definitions, debug names and type mappings,
// family names.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/dev/cdb_atom_db_view.h"
#include "platform/dev/cdb_atom_definitions.h"
#include "platform/dev/dbs_translator.h"
#include "platform/dev/dstr.h"
#include "platform/dev/dsym.h"

namespace {

// The values other code compares by number.
static_assert(DB_DATA_A == 12 && DB_DATA_D == 15 && DB_DATA_F == 17 && DB_DATA_H == 19);
// These checks run at compile time, so a renumbered enumerator stops the build before a test can
// run.
static_assert(DB_IPORT_DATAIN == 20 && DB_OPORT_DATAOUT == 3 && DB_OPORT_REGOUT == 10);
static_assert(DB_OPORT_COUT == 0 && DB_OPORT_SUMOUT == 8 && DB_OPORT_COMBOUT == 9);
static_assert(DB_OPORT_PADIO_BUS == 43 && DB_OPORT_PADOUT == 253 && DB_OPORT_PADOE == 255);
static_assert(CDB_ATOM_BLACKBOX_ENUM == 1 && CDB_ATOM_BOUNDARY_PORT_ENUM == 2 && CDB_ATOM_JADEON_LCELL_COMB_ENUM == 45);
// Atom types and basic types are numbered apart: BLACKBOX is 1 as an atom type and 2 as a basic
// type, BOUNDARY_PORT is 2 and 226. A number must not be cast from one enumeration to the other.
static_assert(CDB_ATOM_BASIC_BLACKBOX_ENUM == 2 && CDB_ATOM_BASIC_BOUNDARY_PORT_ENUM == 226 &&
              CDB_ATOM_BASIC_DYNAMIC_ENUM == 202);
static_assert(CDB_WYSIWYG_BLACKBOX_ENUM == 1 && CDB_WYSIWYG_BOUNDARY_PORT_ENUM == 2);
static_assert(CDB_ATOM_BITS_IS_INPUT == 4 && CDB_ATOM_BITS_IS_OUTPUT == 5 && CDB_ATOM_BITS_IS_BIDIR == 6 &&
              CDB_ATOM_BITS_SHARED_ARITH == 43 && CDB_ATOM_BITS_RESERVED_55 == 55);
static_assert(DEV_FAMILY_INVALID == 0 && DEV_FAMILY_JADEON == 48 && DEV_FAMILY_GENERIC == 73 && DEV_FAMILY_MAX == 74);
// Calling the function inside a static_assert also requires it to stay constexpr.
static_assert(DEV_ELEMENT_INVALID == 0 && dsym_get_generic_dev_element_enum() == DEV_ELEMENT_GENERIC);
static_assert(sizeof(CDB_ATOM_TYPE) == 2 && sizeof(DEV_ELEMENT_ENUM) == 2 && sizeof(DB_INPUT_PORT_TYPE) == 4);
static_assert(DB_MAX_DELAY_VALUE_TYPE == 6 && DB_DELAY_CHAIN_INPUT == 8);

// One table row cut down to its number and text. It names no enumeration, so the same checks can
// serve each table by casting the number to the type under test.
struct ROW {
    int value;
    const char* text;
};

// The .def file is expanded with a macro that keeps only the number and the text, so a row added
// there is tested without a change here. The macro has to be defined before the include.
const std::vector<ROW> s_inputs = {
#define DEV_INPUT_PORT_TYPE(name, value, text) {value, text},
#include "platform/dev/dev_input_port_types.def"
#undef DEV_INPUT_PORT_TYPE
};
const std::vector<ROW> s_outputs = {
#define DEV_OUTPUT_PORT_TYPE(name, value, text) {value, text},
#include "platform/dev/dev_output_port_types.def"
#undef DEV_OUTPUT_PORT_TYPE
};
// The macro must accept all seven columns of a row, although five of them are dropped here.
const std::vector<ROW> s_atom_types = {
#define DEV_ATOM_TYPE(name, value, text, basic, wysiwyg, peripheral, pure_dynamic) {value, text},
#include "platform/dev/dev_atom_types.def"
#undef DEV_ATOM_TYPE
};
const std::vector<ROW> s_basic_types = {
#define DEV_ATOM_BASIC_TYPE(name, value, text) {value, text},
#include "platform/dev/dev_atom_basic_types.def"
#undef DEV_ATOM_BASIC_TYPE
};
// These rows feed both the round-trip check and the check that no two elements share a number or a
// name.
const std::vector<ROW> s_elements = {
#define DEV_ELEMENT(name, value, text) {value, text},
#include "platform/dev/dev_elements.def"
#undef DEV_ELEMENT
};

// Every enumerator converts to a symbol of its namespace named by its text,
// and back; the "none" value is the largest of its table.
template <typename E>
void check_round_trips(const std::vector<ROW>& rows, int none_value) {
    using NS = typename DSYM_ENUM_TRAITS<E>::NAMESPACE;
    // Holds the symbol ids met so far. An insert that fails means that two rows led to the same
    // symbol.
    std::set<std::uint32_t> ids;
    // Starts below any table value, so an empty table fails the last check instead of passing
    // unnoticed, as long as the none value is not negative.
    int largest = -1;
    for (const ROW& row : rows) {
        const E value = static_cast<E>(row.value);
        const KSYM_SCOPED_SYMBOL<NS> sym = dsym_enum_to_symbol(value);
        // A failed ASSERT returns from this helper only; the calling test still goes on to the
        // next table.
        ASSERT_FALSE(sym.is_null()) << row.text;
        EXPECT_STREQ(sym.cname(), row.text);
        EXPECT_EQ(sym.get_symbol().get_namespace(), KSYM_SCOPED_SYMBOL<NS>::get_namespace_symbol());
        // A plain KSYM does not carry its enumeration in its type, so E is named here. The scoped
        // symbol further down lets the compiler deduce it.
        const boost::optional<E> back = dsym_symbol_to_enum<E>(sym.get_symbol());
        ASSERT_TRUE(back.is_initialized()) << row.text;
        EXPECT_EQ(*back, value);
        EXPECT_TRUE(dsym_symbol_to_enum(sym).is_initialized());
        EXPECT_TRUE(ids.insert(sym.get_id()).second) << "two enumerators share " << row.text;
        largest = row.value > largest ? row.value : largest;
    }
    EXPECT_EQ(largest, none_value);
}

TEST(Dsym, every_enumerator_round_trips_through_its_symbol) {
    check_round_trips<DB_INPUT_PORT_TYPE>(s_inputs, dsym_get_max_enum<DB_INPUT_PORT_TYPE>());
    check_round_trips<DB_OUTPUT_PORT_TYPE>(s_outputs, dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>());
    check_round_trips<CDB_ATOM_TYPE>(s_atom_types, dsym_get_max_cdb_atom_type());
    check_round_trips<CDB_ATOM_BASIC_TYPE>(s_basic_types, dsym_get_max_cdb_atom_basic_type());
    // For elements the generic kind takes the place of the none value, so it must be the largest
    // number in that table.
    check_round_trips<DEV_ELEMENT_ENUM>(s_elements, dsym_get_generic_dev_element_enum());
    // The symbol's text is not always the enumerator's spelling: DB_DATA_A reads "DB_IPORT_DATAA",
    // and the atom type loses its CDB_ATOM_ prefix and _ENUM suffix.
    EXPECT_STREQ(dsym_enum_to_symbol(DB_DATA_A).cname(), "DB_IPORT_DATAA");
    EXPECT_STREQ(dsym_enum_to_symbol(CDB_ATOM_JADEON_LCELL_COMB_ENUM).cname(), "JADEON_LCELL_COMB");
}

// One row per kind and one kind per name. The kinds that the translators and
// readers compare by number (the routing registers 1929 to 1931, whose 1929 is
// the P-mux with pulse generator, the routing-register and clock-mux ranges,
// the pass elements, ...) carry only their own name or the plain "RE_<n>": no
// named kind of another meaning, such as a DCM location element, sits on one.
TEST(Dsym, no_two_element_names_share_a_kind) {
    // Indexed both ways, by number and by name, since either can be duplicated without the other.
    // If the numbers are distinct, start at 0 and end at DEV_ELEMENT_GENERIC, a count of
    // DEV_ELEMENT_GENERIC + 1 leaves no gap.
    std::map<int, std::string> by_value;
    std::map<std::string, int> by_text;
    for (const ROW& row : s_elements) {
        // emplace keeps the entry that is already there, so on a clash by_value still holds the
        // first row's text and the message can name both rows.
        EXPECT_TRUE(by_value.emplace(row.value, row.text).second)
            << row.text << " and " << by_value[row.value] << " share kind " << row.value;
        EXPECT_TRUE(by_text.emplace(row.text, row.value).second) << row.text << " names two kinds";
    }
    // Dense from 0 to the generic kind.
    ASSERT_EQ(by_value.size(), static_cast<std::size_t>(DEV_ELEMENT_GENERIC) + 1);

    // A run of kinds with both ends included: 276 to 282 covers seven kinds. A name is given only
    // for runs of a single kind.
    struct FIXED {
        int first;
        int last;
        const char* name;  // nullptr: the plain "RE_<n>"
    };
    // Runs are split where a kind has a name of its own, as at 315 and 318 within 315 to 320.
    // Kinds 1903 and 1917 lie between the long runs and are not checked here.
    const std::vector<FIXED> fixed = {
        {43, 43, nullptr},
        {226, 226, nullptr},
        {266, 266, nullptr},
        {276, 282, nullptr},
        {300, 301, nullptr},
        {310, 311, nullptr},
        {315, 315, "CLOCK_SEGMENT_MUX"},
        {316, 317, nullptr},
        {318, 318, "SPINE_CLKIN"},
        {319, 320, nullptr},
        {607, 607, nullptr},
        {659, 659, nullptr},
        {677, 677, nullptr},
        {911, 911, nullptr},
        {1870, 1902, nullptr},
        {1904, 1916, nullptr},
        {1918, 1931, nullptr},
        {2466, 2470, nullptr},
        {2509, 2509, nullptr},
        {2792, 2795, nullptr},
        {2890, 2890, nullptr},
        {2909, 2909, nullptr},
        {3120, 3120, nullptr},
    };
    for (const FIXED& f : fixed) {
        for (int v = f.first; v <= f.last; ++v) {
            const std::string expected = f.name != nullptr ? f.name : "RE_" + std::to_string(v);
            // For a kind that is absent, operator[] would add an empty text and the comparison
            // would fail without throwing. The size check must therefore stay ahead of this loop.
            EXPECT_EQ(by_value[v], expected) << "kind " << v;
        }
    }
    // The DCM location elements have names and numbers of their own.
    for (const char* name : {"CC_DCM_IO_T", "CC_DCM_H_B_HIP_2", "CC_DCM_H_B_LPMUX"}) {
        // find leaves the map unchanged for a missing name, and the ASSERT after it protects the
        // later use of it->second.
        const auto it = by_text.find(name);
        ASSERT_NE(it, by_text.end()) << name;
        // Built from the text instead of an enumerator, so the check runs from name to kind and
        // then compares that kind with the number in the table.
        const KSYM_SCOPED_SYMBOL<DEV_LOCATION_ELEMENT_NAMESPACE> sym(name);
        const boost::optional<DEV_ELEMENT_ENUM> kind = dsym_symbol_to_enum(sym);
        ASSERT_TRUE(kind.is_initialized()) << name;
        EXPECT_EQ(static_cast<int>(*kind), it->second);
    }
    // Goes through the symbol lookup itself; the loop above looked only at the rows of the table.
    EXPECT_STREQ(dsym_enum_to_symbol(static_cast<DEV_ELEMENT_ENUM>(1929)).cname(), "RE_1929");
}

TEST(Dsym, symbols_that_name_no_enumerator_give_no_value) {
    // A name of the right namespace that is no port type.
    const KSYM_SCOPED_SYMBOL<DB_INPUT_PORT_TYPE_NAMESPACE> stranger("DB_IPORT_NOT_A_PORT");
    EXPECT_FALSE(dsym_symbol_to_enum(stranger).is_initialized());
    // An enumerator's symbol asked as another enumeration: "DB_IPORT_DATAIN" is no output port.
    EXPECT_FALSE(dsym_symbol_to_enum<DB_OUTPUT_PORT_TYPE>(dsym_enum_to_symbol(DB_IPORT_DATAIN)).is_initialized());
    // Same text, other namespace: "BLACKBOX" the basic type is not "BLACKBOX" the atom type.
    const KSYM basic_blackbox = dsym_enum_to_symbol(CDB_ATOM_BASIC_BLACKBOX_ENUM);
    // Both sides are converted to plain KSYM, so symbols of two namespaces can be compared at all.
    // They differ although their texts are equal.
    EXPECT_NE(basic_blackbox, KSYM(dsym_enum_to_symbol(CDB_ATOM_BLACKBOX_ENUM)));
    EXPECT_FALSE(dsym_symbol_to_enum<CDB_ATOM_TYPE>(basic_blackbox).is_initialized());
    EXPECT_FALSE(dsym_symbol_to_enum<DB_INPUT_PORT_TYPE>(KSYM::NULL_VALUE).is_initialized());
}

// Covers the ways in which a number can miss: a hole between enumerators, a negative value and one
// far past the end. Each must give a null symbol, not a failure.
TEST(Dsym, values_that_are_no_enumerator_give_the_null_symbol) {
    EXPECT_TRUE(dsym_enum_to_symbol(static_cast<DB_OUTPUT_PORT_TYPE>(5)).is_null());  // a gap in the table
    EXPECT_TRUE(dsym_enum_to_symbol(static_cast<DB_INPUT_PORT_TYPE>(-1)).is_null());
    EXPECT_TRUE(dsym_enum_to_symbol(static_cast<DB_INPUT_PORT_TYPE>(100000)).is_null());
    EXPECT_TRUE(dsym_enum_to_symbol(static_cast<CDB_ATOM_TYPE>(3)).is_null());
}

// ---------------------------------------------------------------- port tables

struct PORT_CASE {
    CDB_ATOM_TYPE type;
    // Position in the list is the expected order. For JADEON_LCELL_COMB, DB_DATA_A is at 0,
    // DB_DATA_H at 7 and DB_IPORT_CIN at 8.
    std::vector<DB_INPUT_PORT_TYPE> ordered_inputs;
    // These are numbered on from the ordered ports. WYVERNEL_RAM_BLOCK has three ordered inputs,
    // so DB_IPORT_PORTADATAIN is at 3 and DB_IPORT_PORTAADDR at 4.
    std::vector<DB_INPUT_PORT_TYPE> unordered_inputs;
    std::vector<DB_OUTPUT_PORT_TYPE> ordered_outputs;
    std::vector<DB_OUTPUT_PORT_TYPE> unordered_outputs;
};

TEST(CdbAtomDbCdbViewPortTable, orders_types_and_slot_counts_per_atom_type) {
    const std::vector<PORT_CASE> cases = {
        {CDB_ATOM_BLACKBOX_ENUM, {}, {DB_IPORT_DATAIN}, {}, {DB_OPORT_DATAOUT}},
        {CDB_ATOM_BOUNDARY_PORT_ENUM, {DB_IPORT_DATAIN}, {}, {DB_OPORT_DATAOUT}, {}},
        {CDB_ATOM_WYVERNEL_FF_ENUM,
         {DB_IPORT_CLK, DB_IPORT_DATAIN, DB_IPORT_ENA, DB_IPORT_ACLR, DB_IPORT_SCLR},
         {},
         {DB_OPORT_REGOUT},
         {}},
        {CDB_ATOM_WYVERNEL_RAM_BLOCK_ENUM,
         {DB_IPORT_CLK, DB_IPORT_ENA, DB_IPORT_PORTAWE},
         {DB_IPORT_PORTADATAIN, DB_IPORT_PORTAADDR},
         {},
         {DB_OPORT_PORTADATAOUT}},
        {CDB_ATOM_JADEON_LCELL_COMB_ENUM,
         {DB_DATA_A, DB_DATA_B, DB_DATA_C, DB_DATA_D, DB_DATA_E, DB_DATA_F, DB_DATA_G, DB_DATA_H, DB_IPORT_CIN},
         {},
         {DB_OPORT_COMBOUT, DB_OPORT_SUMOUT, DB_OPORT_COUT},
         {}},
        {CDB_ATOM_WYVERNEL_IO_OBUF_ENUM,
         {DB_IPORT_DATAIN, DB_IPORT_OE},
         {},
         {DB_OPORT_PADOUT},
         {DB_OPORT_PADIO_BUS, DB_OPORT_PADOUT_N, DB_OPORT_PADOE}},
    };
    for (const PORT_CASE& c : cases) {
        SCOPED_TRACE(DBS_TRANSLATOR().get_debug_string_name(c.type));
        const CDB_ATOM_DB_CDB_VIEW_PORT_TABLE table(c.type);
        EXPECT_EQ(table.get_num_ordered_iports(), c.ordered_inputs.size());
        EXPECT_EQ(table.get_num_ordered_oports(), c.ordered_outputs.size());
        // The total counts both groups: 3 + 2 = 5 inputs for WYVERNEL_RAM_BLOCK.
        EXPECT_EQ(table.get_num_iports(), c.ordered_inputs.size() + c.unordered_inputs.size());
        EXPECT_EQ(table.get_num_oports(), c.ordered_outputs.size() + c.unordered_outputs.size());
        int order = 0;
        for (DB_INPUT_PORT_TYPE port : c.ordered_inputs) EXPECT_EQ(table.get_iport_order(port), order++);
        // The counter is deliberately not reset between the two loops, because unordered ports
        // continue the numbering.
        for (DB_INPUT_PORT_TYPE port : c.unordered_inputs) EXPECT_EQ(table.get_iport_order(port), order++);
        // Outputs are numbered from 0 on their own. WYVERNEL_IO_OBUF has DB_OPORT_PADOUT at 0,
        // then DB_OPORT_PADIO_BUS, DB_OPORT_PADOUT_N and DB_OPORT_PADOE at 1 to 3.
        order = 0;
        for (DB_OUTPUT_PORT_TYPE port : c.ordered_outputs) EXPECT_EQ(table.get_oport_order(port), order++);
        for (DB_OUTPUT_PORT_TYPE port : c.unordered_outputs) EXPECT_EQ(table.get_oport_order(port), order++);
    }
    // A port's name belongs to the atom type and differs from its symbol: DB_IPORT_DATAIN is "d"
    // on this flip-flop.
    EXPECT_STREQ(CDB_ATOM_DB_CDB_VIEW_PORT_TABLE(CDB_ATOM_WYVERNEL_FF_ENUM).get_iport_name(DB_IPORT_DATAIN), "d");
    EXPECT_STREQ(CDB_ATOM_DB_CDB_VIEW_PORT_TABLE(CDB_ATOM_WYVERNEL_FF_ENUM).get_oport_name(DB_OPORT_REGOUT), "q");
}

// Over every atom type: each port's order maps back to the port, orders are
// 0 .. n-1 without gaps, every port has a name, and ports the type lacks are illegal.
TEST(CdbAtomDbCdbViewPortTable, orders_and_types_are_inverse_for_every_atom_type) {
    for (const ROW& type_row : s_atom_types) {
        SCOPED_TRACE(type_row.text);
        const CDB_ATOM_DB_CDB_VIEW_PORT_TABLE table(static_cast<CDB_ATOM_TYPE>(type_row.value));
        std::set<int> input_orders;
        for (const ROW& port : s_inputs) {
            const auto type = static_cast<DB_INPUT_PORT_TYPE>(port.value);
            const int order = table.get_iport_order(type);
            // Most types have few of the listed ports. An illegal order names no slot, so there is
            // nothing to map back and the remaining checks are skipped.
            if (!cdb_atom_db_port_order_is_legal(order)) {
                EXPECT_STREQ(table.get_iport_name(type), "");
                continue;
            }
            EXPECT_EQ(table.get_iport_type(order), type);
            EXPECT_STRNE(table.get_iport_name(type), "");
            // The insert fails if two ports of one type claim the same order.
            EXPECT_TRUE(input_orders.insert(order).second);
        }
        EXPECT_EQ(input_orders.size(), table.get_num_iports());
        // A type without inputs leaves the set empty, and rbegin of an empty set must not be
        // dereferenced. Otherwise distinct orders from 0 up have no gap when the largest is one
        // below the count: five orders ending at 4 are 0 to 4.
        if (!input_orders.empty()) {
            EXPECT_EQ(*input_orders.rbegin(), static_cast<int>(input_orders.size()) - 1);
        }
        std::set<int> output_orders;
        for (const ROW& port : s_outputs) {
            const auto type = static_cast<DB_OUTPUT_PORT_TYPE>(port.value);
            const int order = table.get_oport_order(type);
            if (!cdb_atom_db_port_order_is_legal(order)) continue;
            EXPECT_EQ(table.get_oport_type(order), type);
            EXPECT_TRUE(output_orders.insert(order).second);
        }
        EXPECT_EQ(output_orders.size(), table.get_num_oports());
        // Orders past the last port are no ports.
        EXPECT_EQ(table.get_iport_type(static_cast<int>(table.get_num_iports())), DB_MAX_INPUT_PORT_TYPE);
        // Orders start at 0, so the count itself is the first order that names no port. The answer
        // is then the none value of the port enumeration.
        EXPECT_EQ(table.get_oport_type(static_cast<int>(table.get_num_oports())), DB_MAX_OUTPUT_PORT_TYPE);
    }
}

TEST(CdbAtomDbCdbViewPortTable, illegal_orders_and_unknown_types) {
    const CDB_ATOM_DB_CDB_VIEW_PORT_TABLE ff(CDB_ATOM_WYVERNEL_FF_ENUM);
    // DB_DATA_A is a real input port that this flip-flop lacks. The lines after it try the none
    // value and numbers outside the enumeration, and all of them must give an illegal order.
    EXPECT_FALSE(cdb_atom_db_port_order_is_legal(ff.get_iport_order(DB_DATA_A)));
    EXPECT_FALSE(cdb_atom_db_port_order_is_legal(ff.get_iport_order(DB_MAX_INPUT_PORT_TYPE)));
    EXPECT_FALSE(cdb_atom_db_port_order_is_legal(ff.get_iport_order(static_cast<DB_INPUT_PORT_TYPE>(-7))));
    EXPECT_FALSE(cdb_atom_db_port_order_is_legal(ff.get_oport_order(static_cast<DB_OUTPUT_PORT_TYPE>(99999))));
    // The illegal order can be passed straight back and yields the none value, so a caller may
    // chain the two lookups and test only the final result.
    EXPECT_EQ(ff.get_iport_type(CDB_ATOM_DB_ILLEGAL_PORT_ORDER), DB_MAX_INPUT_PORT_TYPE);
    EXPECT_EQ(ff.get_oport_type(-3), DB_MAX_OUTPUT_PORT_TYPE);
    for (CDB_ATOM_TYPE unknown : {CDB_ATOM_MAX_ENUM, static_cast<CDB_ATOM_TYPE>(3), static_cast<CDB_ATOM_TYPE>(-1),
                                  static_cast<CDB_ATOM_TYPE>(30000)}) {
        // An unknown type gives a table with no ports, not a failed construction, so the queries
        // below stay valid.
        const CDB_ATOM_DB_CDB_VIEW_PORT_TABLE table(unknown);
        EXPECT_EQ(table.get_num_iports(), 0u);
        EXPECT_EQ(table.get_num_oports(), 0u);
        EXPECT_FALSE(cdb_atom_db_port_order_is_legal(table.get_iport_order(DB_IPORT_DATAIN)));
        EXPECT_STREQ(table.get_oport_name(DB_OPORT_DATAOUT), "");
        // The static lookup reports an unknown type in its own way, with the none value of the
        // basic types.
        EXPECT_EQ(CDB_ATOM_DB_CDB_VIEW::get_atom_basic_type(unknown), dsym_get_max_cdb_atom_basic_type());
    }
}

TEST(CdbAtomDbCdbView, basic_types_and_periphery) {
    EXPECT_EQ(CDB_ATOM_DB_CDB_VIEW::get_atom_basic_type(CDB_ATOM_BLACKBOX_ENUM), 2);
    EXPECT_EQ(CDB_ATOM_DB_CDB_VIEW::get_atom_basic_type(CDB_ATOM_BOUNDARY_PORT_ENUM), 226);
    // Two families have separate atom types for this cell but share one basic type, so the basic
    // type does not tell the family.
    EXPECT_EQ(CDB_ATOM_DB_CDB_VIEW::get_atom_basic_type(CDB_ATOM_JADEON_LCELL_COMB_ENUM),
              CDB_ATOM_DB_CDB_VIEW::get_atom_basic_type(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM));
    EXPECT_TRUE(CDB_ATOM_DB_CDB_VIEW::atom_type_is_peripheral(CDB_ATOM_WYVERNEL_IO_IBUF_ENUM));
    EXPECT_TRUE(CDB_ATOM_DB_CDB_VIEW::atom_type_is_peripheral(CDB_ATOM_WYVERNEL_IO_OBUF_ENUM));
    EXPECT_FALSE(CDB_ATOM_DB_CDB_VIEW::atom_type_is_peripheral(CDB_ATOM_WYVERNEL_FF_ENUM));
    EXPECT_FALSE(CDB_ATOM_DB_CDB_VIEW::atom_type_is_peripheral(CDB_ATOM_BLACKBOX_ENUM));
    // A value that is no atom type counts as not peripheral, so false alone does not prove that
    // the type exists.
    EXPECT_FALSE(CDB_ATOM_DB_CDB_VIEW::atom_type_is_peripheral(static_cast<CDB_ATOM_TYPE>(-5)));
}

// ---------------------------------------------------------------- definitions

TEST(CdbAtomDefinitions, pure_dynamic_type_has_a_definition_with_a_virtual_port) {
    const CDB_ATOM_DEFINITIONS& defs = CDB_ATOM_DEFINITIONS::get_instance();
    // Definitions are looked up by symbol, not by enumerator, so each enumerator is converted
    // first.
    const KSYM macro = dsym_enum_to_symbol(CDB_ATOM_GENERIC_DYNAMIC_MACRO_ENUM);
    ASSERT_TRUE(defs.is_pure_dynamic(macro));
    // The pointer is null for types without a definition, hence the ASSERT before it is used.
    const CDB_ATOM_DEFINITION* def = defs.get_definition(macro);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->get_name(), macro);
    // Being virtual is a property of each level: the definition is not virtual although its ENA
    // port is.
    EXPECT_FALSE(def->get_is_virtual());
    const CDB_ATOM_DEFINITION_PORTS* ports = def->get_port_definitions();
    ASSERT_NE(ports, nullptr);
    EXPECT_EQ(ports->get_input_ports().size(), 3u);
    EXPECT_EQ(ports->get_output_ports().size(), 1u);

    // Ports are found by the symbol of the port type, while get_wys_name gives the name used on
    // this atom: DB_IPORT_ENA is found here and is called "ena".
    const CDB_ATOM_PORT_DEFINITION* ena = ports->find_input_port(dsym_enum_to_symbol(DB_IPORT_ENA));
    ASSERT_NE(ena, nullptr);
    EXPECT_TRUE(ena->get_is_virtual());
    EXPECT_STREQ(ena->get_wys_name().cname(), "ena");
    const CDB_ATOM_PORT_DEFINITION* d = ports->find_input_port(dsym_enum_to_symbol(DB_IPORT_DATAIN));
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->get_is_virtual());
    const CDB_ATOM_PORT_DEFINITION* q = ports->find_output_port(dsym_enum_to_symbol(DB_OPORT_DATAOUT));
    ASSERT_NE(q, nullptr);
    // The definition's names are those of the type's port table.
    EXPECT_STREQ(q->get_wys_name().cname(),
                 CDB_ATOM_DB_CDB_VIEW_PORT_TABLE(CDB_ATOM_GENERIC_DYNAMIC_MACRO_ENUM).get_oport_name(DB_OPORT_DATAOUT));

    // A real input port that this type does not have gives null, as do a symbol from the wrong
    // direction and the null symbol.
    EXPECT_EQ(ports->find_input_port(dsym_enum_to_symbol(DB_DATA_A)), nullptr);
    EXPECT_EQ(ports->find_output_port(dsym_enum_to_symbol(DB_IPORT_DATAIN)), nullptr);  // an input's symbol
    EXPECT_EQ(ports->find_input_port(KSYM::NULL_VALUE), nullptr);
}

TEST(CdbAtomDefinitions, fixed_types_have_no_definition_but_a_basic_type) {
    const CDB_ATOM_DEFINITIONS& defs = CDB_ATOM_DEFINITIONS::get_instance();
    const KSYM ff = dsym_enum_to_symbol(CDB_ATOM_WYVERNEL_FF_ENUM);
    EXPECT_FALSE(defs.is_pure_dynamic(ff));
    // A null definition does not mean an unknown type: the same symbol still has a basic type.
    // Only symbols that name no atom type give a null one.
    EXPECT_EQ(defs.get_definition(ff), nullptr);
    EXPECT_EQ(defs.get_basic_type_for_atom_type(ff), dsym_enum_to_symbol(CDB_ATOM_BASIC_FF_ENUM));
    EXPECT_EQ(defs.get_basic_type_for_atom_type(dsym_enum_to_symbol(CDB_ATOM_GENERIC_DYNAMIC_MACRO_ENUM)),
              dsym_enum_to_symbol(CDB_ATOM_BASIC_DYNAMIC_ENUM));
    // Symbols that name no atom type.
    EXPECT_TRUE(defs.get_basic_type_for_atom_type(KSYM::NULL_VALUE).is_null());
    // This symbol exists but belongs to a port type, so it must not be taken for an atom type.
    EXPECT_TRUE(defs.get_basic_type_for_atom_type(dsym_enum_to_symbol(DB_DATA_A)).is_null());
    EXPECT_FALSE(defs.is_pure_dynamic(dsym_enum_to_symbol(DB_DATA_A)));
}

// ---------------------------------------------------------------- translator, families

TEST(DbsTranslator, debug_names_and_type_mappings) {
    const DBS_TRANSLATOR t;
    EXPECT_STREQ(t.get_debug_string_name(DB_DATA_C), "DB_IPORT_DATAC");
    EXPECT_STREQ(t.get_debug_string_name(DB_OPORT_COMBOUT), "DB_OPORT_COMBOUT");
    EXPECT_STREQ(t.get_debug_string_name(CDB_ATOM_BLACKBOX_ENUM), "BLACKBOX");
    EXPECT_STREQ(t.get_debug_string_name(CDB_ATOM_BASIC_LCELL_COMB_ENUM), "LCELL_COMB");
    EXPECT_STREQ(t.get_debug_string_name(CDB_WYSIWYG_WYVERNEL_FF_ENUM), "WYVERNEL_FF");
    // An unknown value gives a printable text instead of a null pointer, so the result can go
    // straight into a message.
    EXPECT_STREQ(t.get_debug_string_name(static_cast<DB_OUTPUT_PORT_TYPE>(5)), "<unknown>");
    EXPECT_STREQ(t.get_debug_string_name(static_cast<CDB_ATOM_TYPE>(-2)), "<unknown>");

    for (const ROW& row : s_atom_types) {
        const auto type = static_cast<CDB_ATOM_TYPE>(row.value);
        const CDB_WYSIWYG_TYPE wys = t.get_wysiwyg_type_by_atom_type(type);
        // Some atom types have no WYSIWYG type, such as GENERIC_DYNAMIC_MACRO. Their none value
        // maps back to the none value of the atom types and not to the type itself, so they must
        // be left out of the round trip.
        if (wys == dsym_get_max_cdb_wysiwyg_type()) continue;
        EXPECT_EQ(t.get_atom_type_by_wysiwyg_type(wys), type) << row.text;
    }
    EXPECT_EQ(t.get_wysiwyg_type_by_atom_type(CDB_ATOM_BLACKBOX_ENUM), 1);
    EXPECT_EQ(t.get_wysiwyg_type_by_atom_type(CDB_ATOM_BOUNDARY_PORT_ENUM), 2);
    EXPECT_EQ(t.get_wysiwyg_type_by_atom_type(CDB_ATOM_GENERIC_DYNAMIC_MACRO_ENUM), dsym_get_max_cdb_wysiwyg_type());
    // In both directions, a value without a counterpart gives the none value of the target
    // enumeration, whether it is the source's own none value, a negative number or a hole such as
    // 3.
    EXPECT_EQ(t.get_atom_type_by_wysiwyg_type(dsym_get_max_cdb_wysiwyg_type()), dsym_get_max_cdb_atom_type());
    EXPECT_EQ(t.get_atom_type_by_wysiwyg_type(static_cast<CDB_WYSIWYG_TYPE>(-4)), dsym_get_max_cdb_atom_type());
    EXPECT_EQ(t.get_wysiwyg_type_by_atom_type(static_cast<CDB_ATOM_TYPE>(3)), dsym_get_max_cdb_wysiwyg_type());
}

TEST(Dstr, families_by_name) {
    // Matching ignores case but does not trim: "JADEON" is found, "Jadeon " with its trailing
    // space is not. "Wyvernel II" is a family of its own, not a longer spelling of "Wyvernel".
    const struct {
        const char* name;
        DEV_FAMILY_ENUM family;
    } cases[] = {
        {"Jadeon", DEV_FAMILY_JADEON},
        {"JADEON", DEV_FAMILY_JADEON},
        {"wyvernel", DEV_FAMILY_WYVERNEL},
        {"Wyvernel II", DEV_FAMILY_WYVERNEL_II},
        {"Brambleridge", DEV_FAMILY_BRAMBLERIDGE},
        // Not family names: the markers of the enumeration, near misses, nothing.
        {"Generic", DEV_FAMILY_INVALID},
        {"Invalid", DEV_FAMILY_INVALID},
        {"Max", DEV_FAMILY_INVALID},
        {"Jadeon ", DEV_FAMILY_INVALID},
        {"", DEV_FAMILY_INVALID},
        {nullptr, DEV_FAMILY_INVALID},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name != nullptr ? c.name : "(null)");
        // The name is passed on as a const char pointer, so the lookup itself has to cope with the
        // null row. Building a std::string from null would be undefined behaviour.
        EXPECT_EQ(dstr_get_dev_family_enum_by_string(c.name), c.family);
        // Existence is derived from the expected family, so the two functions cannot disagree on
        // any row.
        EXPECT_EQ(dstr_exists_dev_family_enum_by_string(c.name), c.family != DEV_FAMILY_INVALID);
    }
    EXPECT_EQ(dstr_get_dev_family_enum_by_string(std::string("jadeon")), DEV_FAMILY_JADEON);
    // The debug text has one fixed spelling, whatever case the family was looked up with.
    EXPECT_STREQ(dstr_get_debug_string(DEV_FAMILY_JADEON), "Jadeon");
    EXPECT_STREQ(dstr_get_debug_string(DEV_DEVICE_SYN_J300), "SYN_J300");
    EXPECT_STREQ(dstr_get_debug_string(static_cast<DEV_FAMILY_ENUM>(1)), "<unknown>");
}

}  // namespace
