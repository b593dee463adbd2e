/*
 * Checks the PDB entries that this library registers. One test compares their identity data row by
 * row; the other sends a logical port through its entry's serializer and back. Both find an entry
 * through own_entry, which searches the entries of a type name and keeps the one whose file is
 * UNIT. The round trip first writes a byte buffer and then reads that buffer with the same
 * serializer function.
 */
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "db/cdb_atom/cdb_atom_netlist_core.h"
#include "db/cdb_atom/cdb_atom_synth_data.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "db/u2b2/u2b2_cfg_db_manager.h"
#include "db/u2b2_generic/u2b2_generic_database_impl.h"
#include "kgl/kgl_basic_coord.h"
#include "kgl/kgl_null_data.h"
#include "platform/dygr/dygr_place_records.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/ksym/ksym_path.h"
#include "platform/pdb/pdb_thunk_info.h"
#include "platform/pdb/test/pdb_round_trip.h"
#include "platform/u2b2/u2b2_port_map_db.h"

namespace {

using namespace U2B2_GENERIC;

constexpr const char* UNIT = "db/u2b2_generic/db_u2b2_generic__pdb";

// The entry of type T that this library registered (null when none).
template <class T>
const PDB_THUNK_INFO* own_entry() {
    // A type name can give several entries, so the file text decides; std::string compares the
    // characters, since two equal literals need not share an address.
    for (const PDB_THUNK_INFO* entry : pdb_find_thunks(typeid(T).name())) {
        if (std::string(entry->get_file()) == UNIT) return entry;
    }
    return nullptr;
}

TEST(U2b2GenericPdb, EntriesAreRegisteredInTableOrder) {
#define ROW(CLASS, PARENT, ID, VIRTUAL_BASE) \
    { #CLASS, own_entry < CLASS>(), PARENT, ID, VIRTUAL_BASE, sizeof(CLASS) }
    // Expected parent of the two DATABASE_IMPL rows. COORD_4 below names a template with two
    // arguments, because the comma between them would split the arguments of ROW.
    const PDB_THUNK_INFO* const database = &DATABASE::s_thunk;
    using COORD_4 = KGL::BASIC_COORD<4, int>;
    // An ID does not identify a row by itself: DATABASE, DYGR_ROUTE_INFO and DYGR_PLACE_INFO share
    // 0x3C71AAA7, so the class has to be checked with it.
    const PDB_ENTRY_ROW rows[] = {
        ROW(KGL::NULL_DATA, nullptr, 0x813C9DC5u, false),
        ROW(KGL::NULL_COORD, nullptr, 0x813C9DC5u, false),
        ROW(KSYM_PATH, nullptr, 0x9968C9D1u, false),
        ROW(PATH_AND_NAME, nullptr, 0x9327AE2Au, false),
        ROW(FULL_BCM_SETTING, nullptr, 0xE1F5F10Bu, false),
        ROW(DATABASE, nullptr, 0x3C71AAA7u, true),
        ROW(DATABASE_IMPL_IOSS, database, 0x45AB7608u, true),
        ROW(DATABASE_IMPL_CDFI, database, 0xADA53348u, true),
        ROW(CDB_ATOM_SYNTH_DATA, nullptr, 0x1AE47107u, false),
        ROW(CDB_ATOM_REGION, nullptr, 0x86E197C8u, false),
        ROW(CDB_RE_ROUTING_PORT_INFO, nullptr, 0x576F071Fu, false),
        ROW(CDB_RE_ROUTING_PAYLOAD, nullptr, 0xCD72E9E4u, false),
        ROW(CDB_RE_ROUTING_ATOM_PORTS, nullptr, 0x4A22009Cu, false),
        ROW(DYGR_ROUTE_INFO, nullptr, 0x3C71AAA7u, true),
        ROW(U2B2_LOGICAL_PORT, nullptr, 0x43EEA966u, false),
        ROW(U2B2_COORD, nullptr, 0xDCA06354u, false),
        ROW(DYGR_PLACE_BLOCK_PDB, nullptr, 0x322012AFu, false),
        ROW(DYGR_RECTANGLE, nullptr, 0xF6335E3Cu, false),
        ROW(DYGR_PLACE_BLOCK, nullptr, 0x813C9DC5u, false),
        ROW(DYGR_PLACE_INFO, nullptr, 0x3C71AAA7u, true),
        ROW(DYGR_BACK_BIAS_REGION_INFO, nullptr, 0x512D2CBFu, false),
        ROW(COORD_4, nullptr, 0x7EA4EA37u, false),
    };
#undef ROW
    pdb_expect_entry_rows(rows, "U2B2_GENERIC", UNIT);
    EXPECT_EQ(own_entry<DATABASE_IMPL_IOSS>(), &DATABASE_IMPL_IOSS::s_thunk);
}

// A logical port goes through its entry in both directions, the terminals
// it was made from left behind.
TEST(U2b2GenericPdb, LogicalPortsStoreTheirFiveFields) {
    const PDB_THUNK_INFO* entry = own_entry<U2B2_LOGICAL_PORT>();
    ASSERT_NE(entry, nullptr);
    // The lambdas below capture nothing, so the variables they name need static storage; the same
    // holds for s_serialize and s_copy.
    static U2B2_LOGICAL_PORT s_port;
    s_port.m_atom_id = 42;
    s_port.m_port_id = KSYM::use(KSYM::use_namespace("DB_IPORT"), "DATAIN");
    s_port.m_port_offset = 3;
    s_port.m_is_register = true;
    static PDB_SERIALIZER_FN s_serialize = entry->get_serializer_fn();
    PDB_SEGMENT writer(true, "ddb");
    void* none = nullptr;
    writer.run([](PDB_BASE_SEGMENT& segment, void*&) { s_serialize(segment, &s_port); }, none);
    const std::vector<std::uint8_t> bytes = writer.take_payload();

    static U2B2_LOGICAL_PORT s_copy;
    PDB_SEGMENT reader(bytes.data(), bytes.size(), true, nullptr, "ddb");
    reader.run([](PDB_BASE_SEGMENT& segment, void*&) { s_serialize(segment, &s_copy); }, none);
    EXPECT_EQ(s_copy, s_port);
    // The test sets four of the five fields; this one is left at its initial value and has to come
    // back false.
    EXPECT_FALSE(s_copy.m_is_unregister);
}

}  // namespace
