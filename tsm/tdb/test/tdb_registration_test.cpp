// The timing library's persistence entries: registered in table order, each
// with its class id and the root of its family.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <typeinfo>
#include <vector>

#include "db/cdb_atom/cdb_atom_netlist_core.h"
#include "db/cdb_atom/cdb_atom_synth_data.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "kgl/kgl_null_data.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/hdb/hdb_test_guid_database.h"
#include "platform/pdb/pdb_thunk_info.h"
#include "tsm/tdb/tdb_annotations.h"
#include "tsm/tdb/tdb_cdb_link.h"
#include "tsm/tdb/tdb_corner_manager.h"
#include "tsm/tdb/tdb_design_snapshot_manager.h"
#include "tsm/tdb/tdb_detailed_timing_graph.h"
#include "tsm/tdb/tdb_node.h"
#include "tsm/tdb/tdb_node_info.h"
#include "tsm/tdb/tdb_storage_pdb.h"

namespace {

// Each expected entry is written as a row of static type data, and the tests look the class up by
// its typeid name and compare what was registered. Two lookups feed them: one narrows the matches
// by source file, the other by module tag, for template entries that may be defined elsewhere. The
// first test walks its rows in sequence and carries the last source line from row to row, so the
// order of that table matters. The other two check each entry by itself. The row number is used
// only to label a failure.
struct ROW {
    int row;
    const std::type_info& type;
    const std::type_info& parent;
    std::uint32_t class_id;
};

// The entry of `type` that the persistence unit registered; null when none.
const PDB_THUNK_INFO* unit_entry(const std::type_info& type) {
    // The name lookup can return several entries for one type, so the loop narrows them by source
    // file and the first match wins. The null test has to come before strcmp, which must not be
    // given a null pointer. The path is compared as a whole, so moving or renaming the registering
    // unit makes each lookup here return null.
    for (const PDB_THUNK_INFO* thunk : pdb_find_thunks(type.name())) {
        if (thunk->get_file() != nullptr && std::strcmp(thunk->get_file(), "tsm/tdb/tsm_tdb__pdb") == 0) return thunk;
    }
    return nullptr;
}

// The entry of `type` registered under the timing library's tag by the unit
// that defines a template's entries; null when none.
const PDB_THUNK_INFO* template_entry(const std::type_info& type) {
    // Matches on the module tag and ignores the file, because a template's static entry belongs to
    // whichever unit defines it. An entry for the same type under another tag is passed over.
    for (const PDB_THUNK_INFO* thunk : pdb_find_thunks(type.name())) {
        if (thunk->get_module() != nullptr && std::strcmp(thunk->get_module(), "TDB") == 0) return thunk;
    }
    return nullptr;
}

using RE_HOP_FOREST = KGL::FOREST<int, TDB_GID_UNATENESS_PAIR>;
using RE_HOP_FOREST_NODE_DATA = KGL::FOREST_NODE_DATA<int, TDB_GID_UNATENESS_PAIR>;
using DETAILED_GRAPH = TAPI_DETAILED_TIMING_GRAPH::GRAPH;
using DETAILED_GRAPH_PTR = TDB_SHARED_PTR<TAPI_DETAILED_TIMING_GRAPH::INTERNAL_GRAPH>;
using RE_DELAY_PAGES = KTL_PAGED_VECTOR<TDB_RE_HOP_DELAYS::RE_DELAY, 8>;

// A macro is needed because typeid takes the type itself. The preprocessor splits arguments at
// commas that stand outside parentheses, so a type such as KGL::FOREST<int,
// TDB_GID_UNATENESS_PAIR> has to be passed through an alias like RE_HOP_FOREST.
// TDB_INFO_HANDLE<TDB_NODE_INFO> has no comma and can be written directly. ROW keeps references
// since type_info cannot be copied; the objects live until the program ends, so the references
// stay valid.
#define ROW_OF(N, CLASS, PARENT, ID) \
    ROW { N, typeid(CLASS), typeid(PARENT), ID }

}  // namespace

TEST(TdbRegistration, EntriesFollowTheTableWithTheirIds) {
    // Keep the rows in the order of the registrations, as the loop below relies on it. The numbers
    // missing here, 65, 67, 68, 70 and 74, are checked in TemplateContainerEntriesCarryTheirIds.
    // Class ids are not unique: rows 4 and 5 share 0xCCA2192F, and rows 22, 23, 24, 26 and 30
    // share 0x33B966EF, so an entry can't be identified by its id alone. A root names itself as
    // parent; only rows 13 to 15 and 20 to 31 name another class.
    const std::vector<ROW> rows = {
        ROW_OF(1, TDB_EDGE_DELAY, TDB_EDGE_DELAY, 0x67209204u),
        ROW_OF(2, TDB_EDGE_MIN_MAX_SPREAD, TDB_EDGE_MIN_MAX_SPREAD, 0x2435A255u),
        ROW_OF(3, TDB_EDGE, TDB_EDGE, 0xDD3FDC83u),
        ROW_OF(4, TDB_FANIN_EDGE_GROUP, TDB_FANIN_EDGE_GROUP, 0xCCA2192Fu),
        ROW_OF(5, TDB_FANOUT_EDGE_GROUP, TDB_FANOUT_EDGE_GROUP, 0xCCA2192Fu),
        ROW_OF(6, TDB_NODE_INFO, TDB_NODE_INFO, 0x3C71AAA7u),
        ROW_OF(7, TDB_NODE, TDB_NODE, 0x55F5E804u),
        ROW_OF(8, HDB_TEST_GUID_DATABASE, HDB_TEST_GUID_DATABASE, 0x7BBB74DEu),
        ROW_OF(9, TDB_CDB_LINK_TO_ITERM, TDB_CDB_LINK_TO_ITERM, 0x5FA42273u),
        ROW_OF(10, TDB_CDB_LINK_TO_OTERM, TDB_CDB_LINK_TO_OTERM, 0xCEEE0EF5u),
        ROW_OF(11, TDB_MICRO_DELAY_STRUCT, TDB_MICRO_DELAY_STRUCT, 0x4A3D0F1Bu),
        ROW_OF(12, TDB_CELL_INFO, TDB_CELL_INFO, 0x3C71AAA7u),
        ROW_OF(13, TDB_ASCII_CELL_INFO, TDB_CELL_INFO, 0x68A71BABu),
        ROW_OF(14, TDB_STA_CELL_INFO, TDB_CELL_INFO, 0x68A71BABu),
        ROW_OF(15, TDB_STA_SYN_SIMPLE_CELL_INFO, TDB_CELL_INFO, 0x15A6E620u),
        ROW_OF(16, TDB_NETLIST_CELL, TDB_NETLIST_CELL, 0x6E2F2803u),
        ROW_OF(17, TDB_CONVERT_LATCHES_LOG, TDB_CONVERT_LATCHES_LOG, 0xC8B18B9Du),
        ROW_OF(18, TDB_BORROW_DB, TDB_BORROW_DB, 0x7223E07Bu),
        ROW_OF(19, TAPI_TIMING_EDGE_DELAYS, TAPI_TIMING_EDGE_DELAYS, 0xD1AA53BAu),
        ROW_OF(20, STA_NODE_INFO, TDB_NODE_INFO, 0x96BE2BD3u),
        ROW_OF(21, STA_BURIED_NODE_INFO, TDB_NODE_INFO, 0xDF36EB10u),
        ROW_OF(22, TDB_ASCII_BURIED_INFO, TDB_NODE_INFO, 0x33B966EFu),
        ROW_OF(23, TDB_MOCK_NODE_INFO, TDB_NODE_INFO, 0x33B966EFu),
        ROW_OF(24, STA_IPIN_NODE_INFO, TDB_NODE_INFO, 0x33B966EFu),
        ROW_OF(25, TDB_ASCII_IPIN_INFO, TDB_NODE_INFO, 0x602397E7u),
        ROW_OF(26, STA_OPIN_NODE_INFO, TDB_NODE_INFO, 0x33B966EFu),
        ROW_OF(27, TDB_ASCII_OPIN_INFO, TDB_NODE_INFO, 0xE333857Du),
        ROW_OF(28, TDB_SYN_SIMPLE_OPIN_INFO, TDB_NODE_INFO, 0xC5E92147u),
        ROW_OF(29, TDB_SYN_SIMPLE_IPIN_INFO, TDB_NODE_INFO, 0x9C7985D9u),
        ROW_OF(30, TDB_SYN_SIMPLE_BURIED_INFO, TDB_NODE_INFO, 0x33B966EFu),
        ROW_OF(31, TDB_SYN_SIMPLE_PORT_INFO, TDB_NODE_INFO, 0xB1351479u),
        ROW_OF(32, CDB_ATOM_SYNTH_DATA, CDB_ATOM_SYNTH_DATA, 0x1AE47107u),
        ROW_OF(33, CDB_ATOM_REGION, CDB_ATOM_REGION, 0x86E197C8u),
        ROW_OF(34, CDB_RE_ROUTING_PORT_INFO, CDB_RE_ROUTING_PORT_INFO, 0x576F071Fu),
        ROW_OF(35, CDB_RE_ROUTING_PAYLOAD, CDB_RE_ROUTING_PAYLOAD, 0xCD72E9E4u),
        ROW_OF(36, CDB_RE_ROUTING_ATOM_PORTS, CDB_RE_ROUTING_ATOM_PORTS, 0x4A22009Cu),
        ROW_OF(37, KGL::NULL_DATA, KGL::NULL_DATA, 0x813C9DC5u),
        ROW_OF(38, KGL::NULL_COORD, KGL::NULL_COORD, 0x813C9DC5u),
        ROW_OF(39, DYGR_ROUTE_INFO, DYGR_ROUTE_INFO, 0x3C71AAA7u),
        ROW_OF(40, TDB_GID_UNATENESS_PAIR, TDB_GID_UNATENESS_PAIR, 0xB4F59500u),
        ROW_OF(41, TDB_RE_HOP_MANAGER, TDB_RE_HOP_MANAGER, 0x4A22B883u),
        ROW_OF(42, TDB_RE_MIN_MAX_SPREAD, TDB_RE_MIN_MAX_SPREAD, 0x6BB2574Bu),
        ROW_OF(43, TDB_SLEW, TDB_SLEW, 0x653537C5u),
        ROW_OF(44, TAPI_DETAILED_TIMING_TRANSITION, TAPI_DETAILED_TIMING_TRANSITION, 0x2EF14774u),
        ROW_OF(45, TAPI_DETAILED_TIMING_ARC, TAPI_DETAILED_TIMING_ARC, 0xFEED3C88u),
        ROW_OF(46, TAPI_DETAILED_TIMING_NODE, TAPI_DETAILED_TIMING_NODE, 0x04FFB234u),
        ROW_OF(47, TAPI_DETAILED_TIMING_GRAPH::INTERNAL_GRAPH, TAPI_DETAILED_TIMING_GRAPH::INTERNAL_GRAPH, 0x8C7AA63Du),
        ROW_OF(48, TAPI_DETAILED_TIMING_GRAPH, TAPI_DETAILED_TIMING_GRAPH, 0x39FAAAFFu),
        ROW_OF(49, TDB_RE_HOP_DELAYS::RE_DELAY, TDB_RE_HOP_DELAYS::RE_DELAY, 0xA36F8A3Eu),
        ROW_OF(50, TDB_RE_HOP_DELAYS, TDB_RE_HOP_DELAYS, 0x2DB430E8u),
        ROW_OF(51, TDB_JITTER_INFO, TDB_JITTER_INFO, 0x9DE7C723u),
        ROW_OF(52, TDB_JITTER_INFO_MANAGER, TDB_JITTER_INFO_MANAGER, 0x7EF09763u),
        ROW_OF(53, TDB_EDGE_CDB_TSM_DELAY_FREQ, TDB_EDGE_CDB_TSM_DELAY_FREQ, 0x63216E61u),
        ROW_OF(54, TDB_FRACTIONAL_DELAY, TDB_FRACTIONAL_DELAY, 0xCB6F4AFDu),
        ROW_OF(55, TDB_PLL_CLOCK_INFO, TDB_PLL_CLOCK_INFO, 0x4A39E064u),
        ROW_OF(56, TDB_PLL_CLOCK_INFO_MANAGER, TDB_PLL_CLOCK_INFO_MANAGER, 0xD3AF6D34u),
        ROW_OF(57, TDB_DETAILED_TIMING_MANAGER, TDB_DETAILED_TIMING_MANAGER, 0x05E9BD39u),
        ROW_OF(58, TDB_TIMING_MODEL, TDB_TIMING_MODEL, 0x4EA1175Bu),
        ROW_OF(59, TDB_CORNER_MANAGER, TDB_CORNER_MANAGER, 0xC03F7063u),
        ROW_OF(60, TDB_CORNER, TDB_CORNER, 0x70FFD6C7u),
        ROW_OF(61, TDB_DESIGN_SNAPSHOT_MANAGER, TDB_DESIGN_SNAPSHOT_MANAGER, 0xB3344BCFu),
        ROW_OF(62, TDB_INFO_HANDLE<TDB_NODE_INFO>, TDB_INFO_HANDLE<TDB_NODE_INFO>, 0x67F7724Fu),
        ROW_OF(63, TDB_INFO_HANDLE<TDB_CELL_INFO>, TDB_INFO_HANDLE<TDB_CELL_INFO>, 0x67F7724Fu),
        ROW_OF(64, RE_HOP_FOREST, RE_HOP_FOREST, 0xF23F75ADu),
        ROW_OF(66, DETAILED_GRAPH, DETAILED_GRAPH, 0x1F6F6B72u),
        ROW_OF(69, DETAILED_GRAPH::LINK_MAP, DETAILED_GRAPH::LINK_MAP, 0x60668877u),
        ROW_OF(71, RE_HOP_FOREST_NODE_DATA, RE_HOP_FOREST_NODE_DATA, 0x0D288191u),
        ROW_OF(72, DETAILED_GRAPH::EDGE, DETAILED_GRAPH::EDGE, 0xB473057Cu),
        ROW_OF(73, DETAILED_GRAPH::LINKS, DETAILED_GRAPH::LINKS, 0xCCE2D4F0u),
    };
    // Starting from zero means the first entry only needs a positive line number.
    int previous_line = 0;
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.row);
        const PDB_THUNK_INFO* entry = unit_entry(row.type);
        // A missing entry ends the whole test here, because the checks below dereference the
        // pointer. The rows after it are then not looked at, while a failed EXPECT lets the loop
        // go on.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->get_class_id(), row.class_id);
        EXPECT_STREQ(entry->get_module(), "TDB");
        EXPECT_FALSE(entry->is_first());
        // A root must still have a parent entry, namely one of its own type, so null is a failure
        // even for a class that derives from nothing in the table.
        ASSERT_NE(entry->get_parent(), nullptr);
        EXPECT_EQ(entry->get_parent()->get_type(), row.parent);
        EXPECT_GT(entry->get_line(), previous_line);
        previous_line = entry->get_line();
    }
}

// The abstract bases derive from the persistence service's virtual base and
// carry its flag; the containers do not.
TEST(TdbRegistration, AbstractAndVirtualEntriesCarryTheirKind) {
    // The list holds pointers because a braced list copies its elements and type_info has no copy
    // constructor.
    for (const std::type_info* type : {&typeid(TDB_NODE_INFO), &typeid(TDB_CELL_INFO), &typeid(DYGR_ROUTE_INFO)}) {
        SCOPED_TRACE(type->name());
        const PDB_THUNK_INFO* entry = unit_entry(*type);
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->is_polymorphic());
    }
    EXPECT_FALSE(unit_entry(typeid(DETAILED_GRAPH))->is_polymorphic());
}

// Rows whose entries are template statics: present under the timing tag
// with their ids, each the root of its own family.
TEST(TdbRegistration, TemplateContainerEntriesCarryTheirIds) {
    // These rows fill the gaps in the numbering of the first table. Source lines are not compared
    // here, since entries defined in different files have no common line order.
    const std::vector<ROW> rows = {
        ROW_OF(65, TDB_FREE_LIST<int>, TDB_FREE_LIST<int>, 0x0AEB33DCu),
        ROW_OF(67, DETAILED_GRAPH_PTR, DETAILED_GRAPH_PTR, 0xEF60712Du),
        ROW_OF(68, RE_DELAY_PAGES, RE_DELAY_PAGES, 0x8773456Cu),
        ROW_OF(70, DETAILED_GRAPH_PTR::PTR_REF, DETAILED_GRAPH_PTR::PTR_REF, 0xF1B3E746u),
        ROW_OF(74, RE_DELAY_PAGES::PAGE, RE_DELAY_PAGES::PAGE, 0x59FAE988u),
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.row);
        // Searching by file, as unit_entry does, would tie these rows to one defining unit; the
        // tag holds wherever the template's entries are defined.
        const PDB_THUNK_INFO* entry = template_entry(row.type);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->get_class_id(), row.class_id);
        EXPECT_FALSE(entry->is_first());
        EXPECT_FALSE(entry->is_polymorphic());
        ASSERT_NE(entry->get_parent(), nullptr);
        // Each row names its own type as parent, so this confirms that the container does not hang
        // below its element type or below another container.
        EXPECT_EQ(entry->get_parent()->get_type(), row.parent);
    }
}
