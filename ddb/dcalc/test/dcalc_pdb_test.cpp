// Persistence of the delay-calculation classes: the registered entries, the
// timing database and the debug record through archives, the collection
// checks, and damaged archives.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_type_traits.h"
#include "ddb/dcalc/dcalc_pdb_forms.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_string_enum_map.h"
#include "ddb/dcalc/dcalc_timing_arcs.h"
#include "ddb/dcalc/dcalc_timing_ids.h"
#include "ddb/dcalc/dcalc_timing_delay_type.h"
#include "ddb/dcalc/test/dcalc_pdb_test_model.h"
#include "kgl/kgl_null_data.h"
#include "platform/kspc/kspc_values_pdb.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/pdb/pdb_thunk.h"
#include "platform/pdb/test/pdb_archive_test_fixture.h"
#include "platform/pdb/test/pdb_round_trip.h"
#include "platform/pdb/test/pdb_stream_tokens.h"
#include "tsm/tdb/tapi_timing_edge_delays.h"
#include "tsm/tdb/tdb_detailed_timing_graph.h"
#include "tsm/tdb/tdb_re_hop_delays.h"

namespace {

using namespace dcalc_pdb_test;

// The entry table and the expected internal errors are both checked against this unit name.
constexpr const char* UNIT = "ddb/dcalc/ddb_dcalc__pdb";

// This library's entry of a class (the private one for records of other libraries).
template <class T>
const PDB_THUNK_INFO* dcalc_entry() {
    // Several libraries may register an entry for one type, so the module name decides. The first
    // DCALC entry wins, which matters for a type such as `DCALC_TIMING_DATA<float>` that has more
    // than one; without a match the result is null.
    for (const PDB_THUNK_INFO* entry : pdb_find_thunks(typeid(T).name())) {
        if (std::strcmp(entry->get_module(), "DCALC") == 0) return entry;
    }
    return nullptr;
}

// The fixture's file helpers, for helpers outside the fixture.
struct FIXTURE_FILES : PDB_ARCHIVE_TEST_FIXTURE {
    using PDB_ARCHIVE_TEST_FIXTURE::damaged_copies;
    using PDB_ARCHIVE_TEST_FIXTURE::expect_files_refused;
    using PDB_ARCHIVE_TEST_FIXTURE::file_bytes;
    using PDB_ARCHIVE_TEST_FIXTURE::set_file_bytes;
};

class DcalcPdb : public PDB_ARCHIVE_TEST_FIXTURE {
  protected:
    DcalcPdb() : PDB_ARCHIVE_TEST_FIXTURE("dcalc_pdb_test") {}
    // Archive files are named by appending a suffix and an extension to this base: the suffix
    // `_debug` with the extension `.ddb` becomes `timing_debug.ddb` in the test's own folder.
    std::string base() const { return (m_dir / "timing").string(); }
};

// ---------------------------------------------------------------- entries

TEST_F(DcalcPdb, entries_carry_their_table_rows) {
    using ROW = PDB_ENTRY_ROW;
    // These two entries are the parents that the rows of the derived delay values and modifiers
    // must name; a row without a base class has a null parent.
    const PDB_THUNK_INFO* delay = &DCALC_TIMING_DELAY_TYPE::s_thunk;
    const PDB_THUNK_INFO* mod = &DCALC_TIMING_MODIFIER::s_thunk;
    using EDGE_GRAPH = DCALC_TIMING_EDGE_MANAGER::EDGE_GRAPH;
    using FULL_GRAPH = DCALC_TIMING_MODULES::FULL_GRAPH;
    using LINK_MAP = FULL_GRAPH::LINK_MAP;
    using LINK_PAIR = FULL_GRAPH::LINKS;
    using INFO_EDGE = EDGE_GRAPH::EDGE;
    using HANDLE_EDGE = FULL_GRAPH::EDGE;
// The macro uses the class argument as text, as a type and for its size, so the three cannot
// disagree. A type whose template arguments contain a comma has to come in through an alias,
// because the preprocessor would split the argument at that comma.
#define ROW(CLASS, PARENT, ID, VIRTUAL) \
    { #CLASS, dcalc_entry < CLASS>(), PARENT, ID, VIRTUAL, sizeof(CLASS) }
    // In this line ROW is the type alias, since a function-like macro expands only in front of an
    // opening parenthesis. Class ids are not unique: the constant, offset and cell scale modifiers
    // share 0xB36FFA2E, and TDB_SLEW and TDB_CAP share 0x653537C5. An entry therefore has to be
    // found by its type and not by its id.
    const ROW rows[] = {
        ROW(TAPI_TIMING_EDGE_DELAYS, nullptr, 0xD1AA53BAu, false),
        ROW(TDB_SLEW, nullptr, 0x653537C5u, false),
        ROW(KGL::NULL_DATA, nullptr, 0x813C9DC5u, false),
        ROW(KGL::NULL_COORD, nullptr, 0x813C9DC5u, false),
        ROW(TAPI_DETAILED_TIMING_TRANSITION, nullptr, 0x2EF14774u, false),
        ROW(TAPI_DETAILED_TIMING_ARC, nullptr, 0xFEED3C88u, false),
        ROW(TAPI_DETAILED_TIMING_NODE, nullptr, 0x04FFB234u, false),
        ROW(TDB_CAP, nullptr, 0x653537C5u, false),
        ROW(KSPC_WAVE_POINT, nullptr, 0xFB6686E9u, false),
        ROW(DCALC_PDB_DELAY_NS, nullptr, 0x40E71DEDu, false),
        ROW(DCALC_PDB_RESISTANCE_KOHM, nullptr, 0x856BFC8Cu, false),
        ROW(DCALC_TIMING_ARCS::BASIC_ATTRIBUTE_INFO, nullptr, 0x2AB8AA66u, false),
        ROW(DCALC_TIMING_ARCS, nullptr, 0xF72C1D9Eu, false),
        ROW(DCALC_TIMING_EDGE_PIN_ID, nullptr, 0x32620BDCu, false),
        ROW(DCALC_TIMING_PIN_INFO, nullptr, 0xD4B717A6u, false),
        ROW(DCALC_TIMING_EDGE_INFO, nullptr, 0x9EFAAC3Fu, false),
        ROW(DCALC_TIMING_EDGE_RELATIVE_HANDLE, nullptr, 0xACEDE27Bu, false),
        ROW(DCALC_TIMING_EDGE_MANAGER::DCALC_EDGE_KEY, nullptr, 0x557BF9BDu, false),
        ROW(DCALC_TIMING_EDGE_MANAGER, nullptr, 0x6366F228u, false),
        ROW(DCALC_TIMING_BLOCK_INFO, nullptr, 0xFFB811A6u, false),
        ROW(DCALC_TIMING_BLOCK_INSTANCE, nullptr, 0x06E5B90Cu, false),
        ROW(DCALC_TIMING_PIN_HANDLE, nullptr, 0x87E94A26u, false),
        ROW(DCALC_TIMING_MODULES, nullptr, 0x557C1C71u, false),
        ROW(KSPC_DELAY_SLEW, nullptr, 0x9CA80E86u, false),
        ROW(KSPC_SCALE_FACTOR, nullptr, 0xF969621Au, false),
        ROW(DCALC_TIMING_DELAY_TYPE, nullptr, 0x3C71AAA7u, true),
        ROW(DCALC_TIMING_DELAY_FLOAT, delay, 0x6934ACE6u, true),
        ROW(DCALC_TIMING_DELAY_WAVEFORM_ARRAY, delay, 0x5068FF68u, true),
        ROW(DCALC_TIMING_BLOCK_CORNER_KEY, nullptr, 0xE43DA8A3u, false),
        ROW(DCALC_TIMING_EDGE_MATCHER, nullptr, 0x2D7C241Eu, false),
        ROW(DCALC_TIMING_MODIFIER, nullptr, 0xB66637A9u, true),
        ROW(DCALC_TIMING_CONSTANT_MODIFIER, mod, 0xB36FFA2Eu, true),
        ROW(DCALC_TIMING_SCALE_MODIFIER, mod, 0xA8AC5FCFu, true),
        ROW(DCALC_TIMING_OFFSET_MODIFIER, mod, 0xB36FFA2Eu, true),
        ROW(DCALC_TIMING_CELL_SCALE_MODIFIER, mod, 0xB36FFA2Eu, true),
        ROW(DCALC_TIMING_INPUT_TRANSISTION_MODIFIER, mod, 0x6A3C89BFu, true),
        ROW(DCALC_TIMING_MODIFIER_COLLECTION, nullptr, 0x54FF5018u, false),
        ROW(DCALC_TIMING_DATABASE, nullptr, 0xE720896Au, false),
        ROW(DCALC_TIMING_NET_DETAILS, nullptr, 0xADA584CFu, false),
        ROW(DCALC_DEBUG_DDB, nullptr, 0xD5FEA391u, false),
        ROW(DCALC_PER_CORNER_TIMING_MODULES, nullptr, 0x446FF0FAu, false),
        ROW(EDGE_GRAPH, nullptr, 0x1F6F6B72u, false),
        ROW(FULL_GRAPH, nullptr, 0x1F6F6B72u, false),
        ROW(DCALC_TIMING_DATA<float>, nullptr, 0xFC3B2578u, false),
        ROW(LINK_MAP, nullptr, 0x60668877u, false),
        ROW(INFO_EDGE, nullptr, 0xB473057Cu, false),
        ROW(HANDLE_EDGE, nullptr, 0xB473057Cu, false),
        ROW(LINK_PAIR, nullptr, 0xCCE2D4F0u, false),
    };
#undef ROW
    pdb_expect_entry_rows(rows, "DCALC", UNIT);
    // The three value-set rows are entries of one type; the pair vector is a
    // template static, registered once.
    int sets = 0;
    // The comparison yields 0 or 1, so the sum counts the entries with this id among those
    // registered under the type's name.
    for (const PDB_THUNK_INFO* e : pdb_find_thunks(typeid(DCALC_TIMING_DATA<float>).name()))
        sets += e->get_class_id() == 0xFC3B2578u;
    EXPECT_EQ(sets, 3);
    using INT_PAIRS = DCALC_VECTOR_OF_PAIRS<int, int>;
    EXPECT_EQ(pdb_find_thunks(typeid(INT_PAIRS).name()).size(), 1u);
    EXPECT_EQ(INT_PAIRS::s_thunk.get_class_id(), 0x25739167u);
    using SYM_PAIRS = DCALC_VECTOR_OF_PAIRS<KSYM, DCALC_ARC_ID_TYPES::ATTRIBUTE_ID>;
    EXPECT_EQ(pdb_find_thunks(typeid(SYM_PAIRS).name()).size(), 1u);
    // Both pair vectors carry the same class id although their element types differ, so the id
    // alone does not tell one instantiation from the other.
    EXPECT_EQ(SYM_PAIRS::s_thunk.get_class_id(), 0x25739167u);
}

// What the entries build before a record is read into the object.
TEST_F(DcalcPdb, entries_build_the_load_time_state_of_the_block_model) {
    // Runs the two steps that come before a record is read, allocation and construction, and
    // leaves the reading out. What is seen afterwards is therefore the work of the entry alone.
    // The object has to go back through `release` of the same entry, as the end of each block
    // below does.
    const auto build = [](const PDB_THUNK_INFO& entry) {
        void* storage = entry.allocate(nullptr);
        entry.construct(storage);
        return storage;
    };
    {
        const PDB_THUNK_INFO& entry = DCALC_PER_CORNER_TIMING_MODULES::s_thunk;
        auto* corner = static_cast<DCALC_PER_CORNER_TIMING_MODULES*>(build(entry));
        // A corner starts without a link to its common model or to a net manager. Neither is
        // restored by a read, so these nulls are also what a loaded corner shows until somebody
        // binds it.
        EXPECT_EQ(corner->get_timing_modules(), nullptr);
        EXPECT_EQ(corner->m_conn_net_manager, nullptr);
        EXPECT_TRUE(corner->m_model_name.empty() && corner->m_common_model_name.empty());
        // The bits are compared instead of the float, which pins the exact starting pattern and
        // leaves no room for rounding in a decimal literal.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(corner->m_vcc), 0xFF61B1E6u);
        EXPECT_EQ(corner->m_per_corner_timing_arcs.size(), 0u);
        // The table has no elements but already has its starting number of buckets, the prime that
        // the hash library gives for 60.
        EXPECT_EQ(corner->m_per_corner_timing_arcs.bucket_count(), ktl_hash_lite_get_next_prime(60));
        entry.release(corner);
    }
    {
        const PDB_THUNK_INFO& entry = DCALC_TIMING_BLOCK_INFO::s_thunk;
        auto* module = static_cast<DCALC_TIMING_BLOCK_INFO*>(build(entry));
        // An id of -1 means that none has been assigned yet. Zero would not do as the mark,
        // because 0 is a usable index.
        EXPECT_EQ(module->get_id().get_int_data(), -1);
        EXPECT_EQ(module->get_num_pins(), 0);
        EXPECT_EQ(module->get_num_sub_instances(), 0);
        EXPECT_EQ(module->get_edge_manager().get_num_edges(), 0);
        // The head of the free list is -1 when no node id waits for reuse; a 0 here would offer
        // node 0 as free.
        EXPECT_EQ(module->get_edge_manager().get_edge_graph().get_first_node_id_on_free_list(), -1);
        EXPECT_FALSE(module->is_liberty_module());
        entry.release(module);
    }
    {
        const PDB_THUNK_INFO& entry = DCALC_TIMING_BLOCK_INSTANCE::s_thunk;
        auto* instance = static_cast<DCALC_TIMING_BLOCK_INSTANCE*>(build(entry));
        EXPECT_EQ(instance->m_block, nullptr);
        EXPECT_EQ(instance->m_dir_derate, 1.0f);
        // All five ids start at -1, so an instance that was constructed but not read refers to no
        // parent, child or pin by accident.
        for (const int id :
             {instance->m_id.get_int_data(), instance->m_parent.get_int_data(), instance->m_child.get_int_data(),
              instance->m_first_child.get_int_data(), instance->m_first_pin.get_int_data()}) {
            EXPECT_EQ(id, -1);
        }
        entry.release(instance);
    }
    {
        const PDB_THUNK_INFO& entry = DCALC_TIMING_PIN_HANDLE::s_thunk;
        auto* handle = static_cast<DCALC_TIMING_PIN_HANDLE*>(build(entry));
        // The net id is a plain int, unlike its neighbours, but follows the same rule: -1 until
        // the record supplies it.
        for (const int id :
             {handle->m_pin_inst_id.get_int_data(), handle->m_pin_id.get_int_data(),
              handle->m_block_inst_id.get_int_data(), handle->m_net_id, handle->m_physical_pin_id.get_int_data()}) {
            EXPECT_EQ(id, -1);
        }
        EXPECT_FALSE(handle->m_logical || handle->m_on_constraint_path);
        entry.release(handle);
    }
}

// An entry for an abstract class can still be the parent of other entries, but must not produce an
// object. The three ways to ask for one, single allocation, array allocation and construction in
// place, each end in an internal error with a text of its own, so a failure shows which call went
// wrong.
TEST_F(DcalcPdb, the_abstract_modifier_entry_makes_no_object) {
    const PDB_THUNK_INFO& entry = DCALC_TIMING_MODIFIER::s_thunk;
    MSG_EXPECT_INTERNAL_ERROR_IN(entry.allocate(nullptr), "DCALC", "Class was declared abstract, but it is not.\n",
                                 UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(entry.allocate_array(2, nullptr), "DCALC",
                                 "Class was declared abstract, but it is not 2.\n", UNIT);
    // The storage is real memory with the size of a concrete modifier, so the refusal can only
    // come from the entry itself.
    alignas(8) unsigned char storage[sizeof(DCALC_TIMING_CONSTANT_MODIFIER)];
    MSG_EXPECT_INTERNAL_ERROR_IN(entry.construct(storage), "DCALC", "Class was declared abstract, but it is not 3.\n",
                                 UNIT);
    // Raw storage is still handed out, because it makes no object. The sixteen bytes must come
    // back zeroed, and they are freed with the plain operator delete since no destructor is due.
    void* block = entry.malloc_storage(16);
    EXPECT_EQ(std::vector<unsigned char>(static_cast<unsigned char*>(block), static_cast<unsigned char*>(block) + 16),
              std::vector<unsigned char>(16, 0));
    ::operator delete(block);
}

// ---------------------------------------------------------------- round trips

TEST_F(DcalcPdb, a_timing_database_and_a_debug_record_read_back_whole_and_shared) {
    std::unique_ptr<DCALC_TIMING_DATABASE> db = make_timing_database();
    std::unique_ptr<DCALC_DEBUG_DDB> debug = make_debug_record();
    PDB_ARCHIVE archive;
    archive.open(base().c_str());
    // The second pass writes under the same names as the first, so the LZMA streams replace the
    // plain ones and each read sees what its own pass wrote.
    for (const CLW_COMPRESSION_TYPE compression : {CLW_COMPRESSION_NONE, CLW_COMPRESSION_LZMA}) {
        SCOPED_TRACE(compression == CLW_COMPRESSION_NONE ? "plain" : "LZMA");
        // The writer takes the address of a pointer to the root, hence the local variable; `db`
        // keeps the ownership.
        DCALC_TIMING_DATABASE* root = db.get();
        pdb_write_ptr(archive, "", ".tdb", DATABASE_XFR, &root, 32768, 3, compression);
        DCALC_DEBUG_DDB* debug_root = debug.get();
        // The debug record shares the archive with the database and is kept apart by its suffix
        // and extension. A read must name the same pair.
        pdb_write_ptr(archive, "_debug", ".ddb", DEBUG_XFR, &debug_root, 32768, 3, compression);

        DCALC_TIMING_DATABASE* copy = nullptr;
        pdb_read_ptr(archive, "", ".tdb", DATABASE_XFR, copy);
        ASSERT_NE(copy, nullptr);
        // The read hands over a raw pointer. Taking ownership at once frees the copy even if a
        // fatal check below leaves the test early.
        std::unique_ptr<DCALC_TIMING_DATABASE> owned(copy);
        expect_same_database(*db, *copy);

        // Constant and offset modifiers share a class id and still come back
        // as their own classes, with their own entries.
        const DCALC_TIMING_MODIFIER* constant = copy->m_modifiers.find("const")->second;
        const DCALC_TIMING_MODIFIER* offset = copy->m_modifiers.find("offset")->second;
        EXPECT_EQ(constant->pdb_thunk_info()->thunk().get_class_id(), 0xB36FFA2Eu);
        EXPECT_EQ(offset->pdb_thunk_info()->thunk().get_class_id(), 0xB36FFA2Eu);
        EXPECT_NE(dynamic_cast<const DCALC_TIMING_CONSTANT_MODIFIER*>(constant), nullptr);
        EXPECT_NE(dynamic_cast<const DCALC_TIMING_OFFSET_MODIFIER*>(offset), nullptr);

        DCALC_DEBUG_DDB* debug_copy = nullptr;
        pdb_read_ptr(archive, "_debug", ".ddb", DEBUG_XFR, debug_copy);
        ASSERT_NE(debug_copy, nullptr);
        std::unique_ptr<DCALC_DEBUG_DDB> owned_debug(debug_copy);
        expect_same_debug_record(*debug, *debug_copy);
    }
    archive.close();
}

// The whole block model in one archive: common model, one corner, the timing
// database and a debug record, each with and without compression.
TEST_F(DcalcPdb, a_block_model_reads_back_whole_and_shared) {
    std::unique_ptr<DCALC_TIMING_MODULES> common = make_common_model();
    // The corner is built from the common model, which is declared first and is therefore
    // destroyed last.
    std::unique_ptr<DCALC_PER_CORNER_TIMING_MODULES> corner = make_corner_model(*common);
    std::unique_ptr<DCALC_TIMING_DATABASE> db = make_timing_database();
    std::unique_ptr<DCALC_DEBUG_DDB> debug = make_debug_record();
    PDB_ARCHIVE archive;
    archive.open(base().c_str());
    for (const CLW_COMPRESSION_TYPE compression : {CLW_COMPRESSION_NONE, CLW_COMPRESSION_LZMA}) {
        SCOPED_TRACE(compression == CLW_COMPRESSION_NONE ? "plain" : "LZMA");
        DCALC_TIMING_MODULES* common_root = common.get();
        // Four roots go into one archive under four different pairs of suffix and extension. Each
        // is a stream of its own, which is why they can be read back below in another order than
        // they were written.
        pdb_write_ptr(archive, "_common", ".ddb", MODULES_XFR, &common_root, 32768, 3, compression);
        DCALC_PER_CORNER_TIMING_MODULES* corner_root = corner.get();
        pdb_write_ptr(archive, "_slow", ".ddb", CORNER_XFR, &corner_root, 32768, 3, compression);
        DCALC_TIMING_DATABASE* db_root = db.get();
        pdb_write_ptr(archive, "", ".tdb", DATABASE_XFR, &db_root, 32768, 3, compression);
        DCALC_DEBUG_DDB* debug_root = debug.get();
        pdb_write_ptr(archive, "_debug", ".ddb", DEBUG_XFR, &debug_root, 32768, 3, compression);

        // The corner first: it loads completely without its common model.
        DCALC_PER_CORNER_TIMING_MODULES* corner_copy = nullptr;
        pdb_read_ptr(archive, "_slow", ".ddb", CORNER_XFR, corner_copy);
        ASSERT_NE(corner_copy, nullptr);
        std::unique_ptr<DCALC_PER_CORNER_TIMING_MODULES> owned_corner(corner_copy);
        // The link to the common model is not part of the stored corner, so it is null here even
        // though the corner was built from a common model.
        EXPECT_EQ(corner_copy->get_timing_modules(), nullptr);
        EXPECT_EQ(corner_copy->m_conn_net_manager, nullptr);
        expect_same_corner_model(*corner, *corner_copy);
        for (const auto& [id, arcs] : corner_copy->m_per_corner_timing_arcs) {
            // The set used for sharing delay values is not stored. The sharing itself survives,
            // because two references to one object in the stream become two equal pointers.
            EXPECT_EQ(arcs.m_templated_delays.size(), 0u) << id;
            // Slots 0 and 5 share their rise delay table: one object after the read.
            EXPECT_EQ(arcs.m_edge_data.m_data_vec[0].m_waveforms[0].m_delays[0].second,
                      arcs.m_edge_data.m_data_vec[5].m_waveforms[0].m_delays[0].second);
        }

        DCALC_TIMING_MODULES* common_copy = nullptr;
        pdb_read_ptr(archive, "_common", ".ddb", MODULES_XFR, common_copy);
        ASSERT_NE(common_copy, nullptr);
        std::unique_ptr<DCALC_TIMING_MODULES> owned_common(common_copy);
        expect_same_common_model(*common, *common_copy);
        // The lookup runs from the path text to the id, so this also covers the name tables and
        // the hierarchy of the copy and not just its stored numbers. The three paths reach a pin
        // of the top block and pins of two different instances.
        for (const std::string path : {"top/in", "top/u1/z", "top/b1/o"}) {
            EXPECT_EQ(common_copy->get_pin_inst_id_if_exists(path), common->get_pin_inst_id_if_exists(path)) << path;
        }
        // The observable ports, as their report lists them.
        common->dump_observable_ports((m_dir / "ports_a").string());
        common_copy->dump_observable_ports((m_dir / "ports_b").string());
        EXPECT_EQ(file_bytes((m_dir / "ports_a").string()), file_bytes((m_dir / "ports_b").string()));
        // Without this check two empty reports would count as equal.
        EXPECT_FALSE(file_bytes((m_dir / "ports_a").string()).empty());

        // The model cache binds a corner to its common model by name.
        ASSERT_EQ(corner_copy->m_common_model_name, "lab");
        // The binding is done by hand here. The key the corner stored must then equal the key of
        // the model it is bound to, which shows that the two belong together.
        corner_copy->m_timing_modules = common_copy;
        EXPECT_EQ(corner_copy->get_timing_modules()->get_built_model_key(), corner_copy->m_common_model_key);

        DCALC_TIMING_DATABASE* db_copy = nullptr;
        pdb_read_ptr(archive, "", ".tdb", DATABASE_XFR, db_copy);
        ASSERT_NE(db_copy, nullptr);
        std::unique_ptr<DCALC_TIMING_DATABASE> owned_db(db_copy);
        expect_same_database(*db, *db_copy);
        DCALC_DEBUG_DDB* debug_copy = nullptr;
        pdb_read_ptr(archive, "_debug", ".ddb", DEBUG_XFR, debug_copy);
        ASSERT_NE(debug_copy, nullptr);
        std::unique_ptr<DCALC_DEBUG_DDB> owned_debug(debug_copy);
        expect_same_debug_record(*debug, *debug_copy);
    }
    archive.close();
}

TEST_F(DcalcPdb, delay_values_behind_base_pointers_keep_their_classes) {
    // A collection of one pointer type carries every delay value class; the
    // base value stores nothing but its object.
    struct VALUES {
        std::vector<DCALC_TIMING_DELAY_TYPE*> m_values;
        ~VALUES() {
            for (DCALC_TIMING_DELAY_TYPE* v : m_values) delete v;
        }
    };
    // The positions matter below: 0 is the plain float, 1 the base class, 2 the library table and
    // 3 the waveform table. The vector holds raw pointers, so the objects are deleted by hand at
    // the end of the test.
    std::vector<DCALC_TIMING_DELAY_TYPE*> values = {new DCALC_TIMING_DELAY_FLOAT(0.375f), new DCALC_TIMING_DELAY_TYPE,
                                                    new DCALC_TIMING_DELAY_LIB_ARRAY,
                                                    new DCALC_TIMING_DELAY_WAVEFORM_ARRAY};
    auto* table = static_cast<DCALC_TIMING_DELAY_LIB_ARRAY*>(values[2]);
    // Two values on the first axis and three on the second need the six table values given here.
    table->set_lib_delay({0.1f, 0.2f}, {0.01f, 0.02f, 0.03f}, {1, 2, 3, 4, 5, 6});
    // A waveform table of one transition by two loads, each entry a ramp.
    KSPC_NLDM_TABLE& waves = static_cast<DCALC_TIMING_DELAY_WAVEFORM_ARRAY*>(values[3])->get_table();
    waves.set_index_1({0.1f});
    waves.set_index_2({0.01f, 0.03f});
    waves.init_2d_table(2);
    // The second entry is the first one stretched by two: its points lie at 2e-11, 6e-11 and 1e-10
    // where the first has 1e-11, 3e-11 and 5e-11. Different entries make sure that a swap on
    // reading would be noticed.
    for (int k = 0; k < 2; ++k) {
        KSPC_NLDM_TABLE::TABLE_ENTRY& e = *waves.get_2d_table()[k];
        e.m_waveform.add_point(1e-11 * (k + 1), 0.0);
        e.m_waveform.add_point(3e-11 * (k + 1), 0.4);
        e.m_waveform.add_point(5e-11 * (k + 1), 0.7);
        e.m_time_50 = 3.2e-11f * (k + 1);
        e.m_slew = 2.5e-11f * (k + 1);
        e.m_kind = 7 + k;
        // The points and the figures of the entry have to be set before this call; the level
        // passed, 0.7, is that of the last point added above.
        KSPC_NLDM_TABLE::prepare_waveform_for_interpolation(e, 0.7);
    }
    // The fifth pointer repeats the first. The stream then holds five references to four objects,
    // and the reader must give back the same pointer twice.
    values.push_back(values[0]);  // a shared value
    std::vector<std::uint8_t> stream;
    {
        PDB_SEGMENT writer(true, "values");
        void* p = &values;
        // The callback has no captures, so the vector travels through the untyped root pointer and
        // is cast back to its real type inside.
        writer.run([](PDB_BASE_SEGMENT& s,
                      void*& root) { *static_cast<std::vector<DCALC_TIMING_DELAY_TYPE*>*>(root) << s.segment(); },
                   p);
        stream = writer.take_payload();
    }
    // The reading callback cannot capture a local, so its target is static. A static keeps its
    // content between runs of the test, hence the clear before the read.
    static std::vector<DCALC_TIMING_DELAY_TYPE*> s_read;
    s_read.clear();
    PDB_SEGMENT reader(stream.data(), stream.size(), true, nullptr, "values");
    void* p = nullptr;
    reader.run([](PDB_BASE_SEGMENT& s, void*&) { s_read << s.segment(); }, p);
    ASSERT_EQ(s_read.size(), 5u);
    ASSERT_NE(dynamic_cast<DCALC_TIMING_DELAY_FLOAT*>(s_read[0]), nullptr);
    EXPECT_EQ(dynamic_cast<DCALC_TIMING_DELAY_FLOAT*>(s_read[0])->get_value(), 0.375f);
    // The exact type is compared, because a dynamic cast to the base class would succeed for each
    // of the derived values as well.
    EXPECT_EQ(typeid(*s_read[1]), typeid(DCALC_TIMING_DELAY_TYPE));
    auto* read_table = dynamic_cast<DCALC_TIMING_DELAY_LIB_ARRAY*>(s_read[2]);
    ASSERT_NE(read_table, nullptr);
    // Equality and hash are both checked: values that are equal must also hash alike, or a loaded
    // table could not be found among hashed ones.
    EXPECT_TRUE(read_table->equal(table));
    EXPECT_EQ(read_table->hash(), table->hash());
    ASSERT_EQ(typeid(*s_read[3]), typeid(DCALC_TIMING_DELAY_WAVEFORM_ARRAY));
    const KSPC_NLDM_TABLE& read_waves = static_cast<DCALC_TIMING_DELAY_WAVEFORM_ARRAY*>(s_read[3])->get_table();
    EXPECT_EQ(read_waves.get_index_1(), waves.get_index_1());
    EXPECT_EQ(read_waves.get_index_2(), waves.get_index_2());
    ASSERT_EQ(read_waves.get_2d_table().size(), 2u);
    // Besides the fields set above, the comparison takes in the level times and the first and last
    // value, which this test did not assign directly.
    for (int k = 0; k < 2; ++k) {
        const KSPC_NLDM_TABLE::TABLE_ENTRY& x = *waves.get_2d_table()[k];
        const KSPC_NLDM_TABLE::TABLE_ENTRY& y = *read_waves.get_2d_table()[k];
        EXPECT_EQ(y.m_waveform, x.m_waveform);
        EXPECT_EQ(y.m_level_times, x.m_level_times);
        EXPECT_EQ(y.m_time_50, x.m_time_50);
        EXPECT_EQ(y.m_slew, x.m_slew);
        EXPECT_EQ(y.m_kind, x.m_kind);
        EXPECT_EQ(y.m_first_value, x.m_first_value);
        EXPECT_EQ(y.m_last_value, x.m_last_value);
    }
    // The load 0.02 lies halfway between the stored loads 0.01 and 0.03, so both entries take part
    // in the result. The transition 0.1 is the only value on the first axis.
    EXPECT_EQ(read_waves.interpolate<KSPC_WAVEFORM>(0.1, 0.02), waves.interpolate<KSPC_WAVEFORM>(0.1, 0.02));

    // A table whose entries do not fill its axes is refused on reading (the
    // test's own copy of the engine's forms opens its objects with the
    // library's entries).
    kspc_pdb_set_entry<KSPC_NLDM_TABLE>(*dcalc_entry<KSPC_NLDM_TABLE>());
    kspc_pdb_set_entry<KSPC_NLDM_TABLE::TABLE_ENTRY>(*dcalc_entry<KSPC_NLDM_TABLE::TABLE_ENTRY>());
    kspc_pdb_set_entry<KSPC_WAVEFORM>(*dcalc_entry<KSPC_WAVEFORM>());
    kspc_pdb_set_entry<KSPC_WAVE_POINT>(*dcalc_entry<KSPC_WAVE_POINT>());
    static KSPC_NLDM_TABLE* s_table;
    s_table = &waves;
    // The second axis now asks for 1 x 3 entries while the table still holds two. This has to come
    // after the comparisons above, because `waves` is the very table they compare with. The writer
    // stores the mismatch without complaint; the check belongs to the reader.
    waves.set_index_2({0.01f, 0.02f, 0.03f});
    PDB_SEGMENT table_writer(false, "table");
    void* t = nullptr;
    table_writer.run([](PDB_BASE_SEGMENT& s, void*&) { *s_table << s.as<PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>>(); },
                     t);
    const std::vector<std::uint8_t> damaged = table_writer.take_payload();
    // The refused read gets a target of its own, which leaves the values read earlier untouched.
    static KSPC_NLDM_TABLE s_refused;
    PDB_SEGMENT refuser(damaged.data(), damaged.size(), false, nullptr, "table");
    EXPECT_THROW(
        refuser.run([](PDB_BASE_SEGMENT& s, void*&) { s_refused << s.as<PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>>(); },
                    t),
        std::exception);
    EXPECT_EQ(s_read[4], s_read[0]) << "a shared value is one object";
    // Both loops stop at four: the fifth element is the first object again, and deleting it too
    // would free it twice.
    for (int i = 0; i < 4; ++i) delete s_read[i];
    for (int i = 0; i < 4; ++i) delete values[i];
}

TEST_F(DcalcPdb, per_corner_arc_data_reads_back_with_its_shared_values) {
    std::unique_ptr<DCALC_PER_CORNER_TIMING_ARCS> arcs = make_per_corner_arcs(12, 3);
    // An edge slot without values stores a count of 0 and reads back empty.
    arcs->m_edge_data.m_data_vec.emplace_back();
    arcs->m_edge_data.m_index_vec.push_back(12);
    // The stream exists in two forms, with and without a kind in front of the transferred values.
    // The reader must be told the form the writer used, so the same flag goes to both.
    for (const bool kinds : {true, false}) {
        SCOPED_TRACE(kinds ? "with transfer kinds" : "without transfer kinds");
        std::unique_ptr<DCALC_PER_CORNER_TIMING_ARCS> copy =
            read_stream<DCALC_PER_CORNER_TIMING_ARCS>(ARCS_XFR, write_stream(ARCS_XFR, arcs.get(), kinds), kinds);
        ASSERT_NE(copy, nullptr);
        expect_same_arcs(*arcs, *copy);
        // Slot 0 and slot 5 share their rise delay table: one object after the read.
        EXPECT_EQ(copy->m_edge_data.m_data_vec[0].m_waveforms[0].m_delays[0].second,
                  copy->m_edge_data.m_data_vec[5].m_waveforms[0].m_delays[0].second);
        // The empty slot still has its waveform places after the read, but their delay lists hold
        // nothing.
        EXPECT_TRUE(copy->m_edge_data.m_data_vec[12].m_waveforms[1].m_delays.empty());
        // The set of shared values is not stored: a loaded object starts without it.
        EXPECT_EQ(copy->m_templated_delays.size(), 0u);
        // The original does have shared values, so the zero on the line before says something
        // about reading and is not just an empty test case.
        EXPECT_GT(arcs->m_templated_delays.size(), 0u);
    }
}

// Arc data holding a value beyond the delay calculation's bounds is neither
// written nor read: a pin capacitance or a table value of 1e29 ends the
// write, naming the value; the same value patched into a written stream ends
// the read. The unset marker is no value and passes.
TEST_F(DcalcPdb, values_beyond_the_bounds_are_neither_written_nor_read) {
    // Gives the text of the refusal, or a fixed phrase if nothing was thrown. A missing refusal
    // then fails the text comparison like a wrong message does.
    const auto text_of = [](const std::function<void()>& transfer) {
        try {
            transfer();
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string("no refusal");
    };
    const std::string beyond = "a value of the model is 1e+29, beyond 1e+09";
    std::unique_ptr<DCALC_PER_CORNER_TIMING_ARCS> capacitance = make_per_corner_arcs(2, 2);
    // Only one of the four values is out of bounds. The unset marker beside it must not be the
    // value that the message names.
    capacitance->m_pin_capacitances.find(2)->second = quad(1e29f, 0.002f, DCALC_TIMING_DATA_INVALID_VALUE, 0);
    EXPECT_NE(text_of([&] { write_stream(ARCS_XFR, capacitance.get(), true); }).find(beyond), std::string::npos);

    std::unique_ptr<DCALC_PER_CORNER_TIMING_ARCS> table = make_per_corner_arcs(2, 2);
    DCALC_TIMING_DELAY_LIB_ARRAY steep;
    // The bad value is the last of the 2 x 2 table, so a check that looked only at the first
    // values would miss it.
    steep.set_lib_delay({0.01f, 0.02f}, {0.002f, 0.004f}, {0.1f, 0.2f, 0.3f, 1e29f});
    DCALC_USE_FOR_COMP_MIN_MAX use;
    use.comp = DELAY_COMPONENT_DELAY;
    table->set_templated_delay_data(table->m_edge_data, 2, &steep, DCALC_RISE, use);
    EXPECT_NE(text_of([&] { write_stream(ARCS_XFR, table.get(), true); }).find(beyond), std::string::npos);

    // A stream of sound values with one pin capacitance of 0.75 pF replaced by 1e29.
    std::unique_ptr<DCALC_PER_CORNER_TIMING_ARCS> sound = make_per_corner_arcs(2, 2);
    // 0.75 has an exact float form, so its four bytes can be searched for in the stream.
    sound->m_pin_capacitances.find(2)->second = quad(0.75f, 0.002f, DCALC_TIMING_DATA_INVALID_VALUE, 0);
    for (const bool kinds : {true, false}) {
        std::vector<std::uint8_t> bytes = write_stream(ARCS_XFR, sound.get(), kinds);
        const float from = 0.75f, to = 1e29f;
        std::uint8_t pattern[4];
        std::memcpy(pattern, &from, 4);
        // The bytes are overwritten in place with another float of the same width. Lengths, counts
        // and references stay as they were, so the check of the value is what has to refuse the
        // stream.
        auto at = std::search(bytes.begin(), bytes.end(), pattern, pattern + 4);
        ASSERT_NE(at, bytes.end());
        std::memcpy(&*at, &to, 4);
        EXPECT_NE(text_of([&] { read_stream<DCALC_PER_CORNER_TIMING_ARCS>(ARCS_XFR, bytes, kinds); }).find(beyond),
                  std::string::npos);
    }
}

TEST_F(DcalcPdb, a_moded_index_map_stores_its_lists_element_by_element) {
    // Element 0 with two (mode, slot) pairs, element 1 with none.
    DCALC_MODED_DATA_INDEX_MAP<DCALC_TIMING_PIN_ID> map;
    map.register_index(DCALC_TIMING_PIN_ID(0), 0);
    map.register_index(DCALC_TIMING_PIN_ID(0), 1);
    // Element 1 gets its empty list by hand, because registering an index always adds a pair. An
    // element without pairs must keep its place in the stream as a count of 0.
    map.m_elem_to_mode_list.emplace_back();
    map.setup_mode_to_data_index_mapping(2);
    const std::vector<std::uint8_t> stream = pdb_write_value<SEG>(map, true, "map");
    std::vector<std::uint32_t> counts;
    for (const PDB_STREAM_TOKEN& t : pdb_stream_tokens(stream)) {
        // The counts are collected in stream order, so the comparison below checks the layout as
        // well as the sizes.
        if (t.is_count) counts.push_back(pdb_peek<std::uint32_t>(stream, t.kinds_at));
    }
    // Outer 2, inner 2 and 0, the mode offsets (3), the element pairs (2).
    EXPECT_EQ(counts, (std::vector<std::uint32_t>{2, 2, 0, 3, 2}));

    DCALC_MODED_DATA_INDEX_MAP<DCALC_TIMING_PIN_ID> copy;
    copy.register_index(DCALC_TIMING_PIN_ID(7), 3);  // replaced by the read
    pdb_read_value<SEG>(copy, stream, true, "map");
    expect_same_index_map(map, copy);
}

// Reads `stream` into an object that already exists.
template <class T>
void read_into(T& target, const std::vector<std::uint8_t>& stream) {
    // Reading over existing content is a case of its own: whatever the target held before must be
    // replaced and not added to.
    pdb_read_value<SEG>(target, stream, true, "into");
}
template <class T>
std::vector<std::uint8_t> write_object(T& object) {
    return pdb_write_value<SEG>(object, true, "object");
}

// A graph of five nodes without edges: each link map and each of its pairs
// is an object of its own; the null node payloads are not held, so their
// block is empty and the node count comes back from the link maps.
TEST_F(DcalcPdb, a_graph_stores_its_link_maps_and_pairs_as_objects) {
    using FULL_GRAPH = DCALC_TIMING_MODULES::FULL_GRAPH;
    const PDB_THUNK_INFO* entry = dcalc_entry<FULL_GRAPH>();
    ASSERT_NE(entry, nullptr);
    FULL_GRAPH graph(5, KGL::NULL_DATA{});
    PDB_SEGMENT writer(true, "graph");
    void* p = &graph;
    // The callbacks below have no captures and reach the entry through this static, which is set
    // before each of them can run.
    static const PDB_THUNK_INFO* s_entry;
    s_entry = entry;
    writer.run([](PDB_BASE_SEGMENT& s, void*& root) { s_entry->serialize(s, root); }, p);
    const std::vector<std::uint8_t> stream = writer.take_payload();
    int objects = 0, counts_of_five = 0, links = 0;
    for (const PDB_STREAM_TOKEN& t : pdb_stream_tokens(stream)) {
        objects += t.kind == PDB_XFR_BEGIN_OBJECT;
        // Only the lowest byte of a count is compared, which is enough for the small numbers in
        // this stream.
        if (t.is_count) counts_of_five += stream[t.kinds_at] == 5;
        if (t.kind == PDB_XFR_INT32) {
            std::int32_t v = 0;
            std::memcpy(&v, stream.data() + t.kinds_at, 4);
            // Without edges no node has a first or last link and both free lists are empty, so
            // each stored integer must be the -1 that stands for none.
            EXPECT_EQ(v, -1);
            ++links;
        }
    }
    // In numbers, 1 + 4 + 10 gives 15 objects. The two maps for the edges are objects too but are
    // empty, and so add no pairs.
    EXPECT_EQ(objects, 1 + 4 + 2 * 5) << "the graph, its four maps and five pairs in each of two";
    EXPECT_EQ(counts_of_five, 2) << "first and last links per node";
    // Two maps with five pairs of two ids make 20 integers, and the two list heads bring the total
    // to 22.
    EXPECT_EQ(links, 2 * 2 * 5 + 2) << "the link pairs and both free-list heads";

    static FULL_GRAPH s_read;
    // The target starts with two nodes, so a read that merely added to it, or kept its old link
    // maps, would not end with five.
    s_read = FULL_GRAPH(2, KGL::NULL_DATA{});
    PDB_SEGMENT reader(stream.data(), stream.size(), true, nullptr, "graph");
    void* q = nullptr;
    reader.run([](PDB_BASE_SEGMENT& s, void*&) { s_entry->serialize(s, &s_read); }, q);
    expect_same_graph(graph, s_read);
    EXPECT_EQ(s_read.get_num_node_ids(), 5);
    // The node payload list stays empty although the graph has five nodes, so code that needs the
    // number of nodes has to ask for the node ids and not for the size of this list.
    EXPECT_TRUE(s_read.get_nodes().empty());
    EXPECT_EQ(s_read.get_first_fanout().size(), 5u);
}

// A full graph of 3 nodes and edges 0 -> 1 (instance 7, edge 2) and 1 -> 2
// (instance 8, edge 4) as the earlier form stored it, with a byte per node
// (whatever the payload's byte held), written by the library before the
// null payloads were dropped: with and without transfer kinds.
const std::vector<std::uint8_t> s_earlier_graph_with_kinds = {
    0x12, 0x07, 0x03, 0x00, 0x00, 0x00, 0x14, 0x0C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x86, 0x1E, 0xD3,
    0x15, 0x07, 0x02, 0x00, 0x00, 0x00, 0x14, 0x12, 0x03, 0x00, 0x00, 0x00, 0x00, 0x03, 0x01, 0x00, 0x00, 0x00, 0x12,
    0x03, 0x07, 0x00, 0x00, 0x00, 0x03, 0x02, 0x00, 0x00, 0x00, 0x13, 0x13, 0x12, 0x03, 0x01, 0x00, 0x00, 0x00, 0x03,
    0x02, 0x00, 0x00, 0x00, 0x12, 0x03, 0x08, 0x00, 0x00, 0x00, 0x03, 0x04, 0x00, 0x00, 0x00, 0x13, 0x13, 0x15, 0x12,
    0x07, 0x03, 0x00, 0x00, 0x00, 0x14, 0x12, 0x03, 0x00, 0x00, 0x00, 0x00, 0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0x13, 0x12,
    0x03, 0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x13, 0x12, 0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0x03, 0x01,
    0x00, 0x00, 0x00, 0x13, 0x15, 0x13, 0x12, 0x07, 0x02, 0x00, 0x00, 0x00, 0x14, 0x12, 0x03, 0xFF, 0xFF, 0xFF, 0xFF,
    0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0x13, 0x12, 0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0x13, 0x15,
    0x13, 0x12, 0x07, 0x03, 0x00, 0x00, 0x00, 0x14, 0x12, 0x03, 0x00, 0x00, 0x00, 0x00, 0x03, 0xFF, 0xFF, 0xFF, 0xFF,
    0x13, 0x12, 0x03, 0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x13, 0x12, 0x03, 0xFF, 0xFF, 0xFF, 0xFF,
    0x03, 0x01, 0x00, 0x00, 0x00, 0x13, 0x15, 0x13, 0x12, 0x07, 0x02, 0x00, 0x00, 0x00, 0x14, 0x12, 0x03, 0xFF, 0xFF,
    0xFF, 0xFF, 0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0x13, 0x12, 0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0x03, 0xFF, 0xFF, 0xFF, 0xFF,
    0x13, 0x15, 0x13, 0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0x13, 0x16};
const std::vector<std::uint8_t> s_earlier_graph = {
    0x12, 0x03, 0x00, 0x00, 0x00, 0x86, 0x1E, 0xD3, 0x02, 0x00, 0x00, 0x00, 0x12, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00,
    0x00, 0x00, 0x12, 0x07, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x12, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00,
    0x00, 0x12, 0x08, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x12, 0x03, 0x00, 0x00, 0x00, 0x12, 0x00, 0x00, 0x00,
    0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x12, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x12, 0xFF, 0xFF, 0xFF, 0xFF,
    0x01, 0x00, 0x00, 0x00, 0x12, 0x02, 0x00, 0x00, 0x00, 0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x12,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x12, 0x03, 0x00, 0x00, 0x00, 0x12, 0x00, 0x00, 0x00, 0x00, 0xFF,
    0xFF, 0xFF, 0xFF, 0x12, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00,
    0x00, 0x00, 0x12, 0x02, 0x00, 0x00, 0x00, 0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x12, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x16};

// Earlier full graphs read back whole; the current form keeps their nodes
// and edges and stores no byte per node; a node byte count that is not the
// node count is refused.
TEST_F(DcalcPdb, full_graphs_of_the_earlier_form_read_back_and_nodes_cost_no_byte) {
    using FULL_GRAPH = DCALC_TIMING_MODULES::FULL_GRAPH;
    static const PDB_THUNK_INFO* s_entry;
    // The static is set again in each test that uses it, as it is local to the test's function and
    // shared only with the callbacks below.
    s_entry = dcalc_entry<FULL_GRAPH>();
    ASSERT_NE(s_entry, nullptr);
    // The expected graph is built with the ordinary calls. The edges are added in the order of
    // their ids, 0 -> 1 before 1 -> 2, because the comparison covers ids and links.
    FULL_GRAPH expected(3, KGL::NULL_DATA{});
    DCALC_TIMING_EDGE_RELATIVE_HANDLE handle;
    handle.m_instance = DCALC_INSTANCE_ID(7);
    handle.m_edge_id = 2;
    expected.add_edge(0, 1, handle);
    handle.m_instance = DCALC_INSTANCE_ID(8);
    handle.m_edge_id = 4;
    expected.add_edge(1, 2, handle);

    static FULL_GRAPH s_read;
    const auto read = [](const std::vector<std::uint8_t>& stream, bool kinds) {
        // A fresh graph is put in place before each read, so a result cannot be left over from the
        // pass before.
        s_read = FULL_GRAPH();
        PDB_SEGMENT reader(stream.data(), stream.size(), kinds, nullptr, "graph");
        void* q = nullptr;
        reader.run([](PDB_BASE_SEGMENT& s, void*&) { s_entry->serialize(s, &s_read); }, q);
    };
    const auto write = [](FULL_GRAPH& graph, bool kinds) {
        PDB_SEGMENT writer(kinds, "graph");
        void* p = &graph;
        writer.run([](PDB_BASE_SEGMENT& s, void*& root) { s_entry->serialize(s, root); }, p);
        return writer.take_payload();
    };
    for (const bool kinds : {true, false}) {
        SCOPED_TRACE(kinds ? "with kinds" : "without kinds");
        const std::vector<std::uint8_t>& earlier = kinds ? s_earlier_graph_with_kinds : s_earlier_graph;
        read(earlier, kinds);
        expect_same_graph(expected, s_read);
        // The bytes stored for the nodes are read and dropped: a graph in the earlier form ends in
        // the same state as one in the current form.
        EXPECT_TRUE(s_read.get_nodes().empty());

        // Written again: the three node bytes are gone, and it reads back the same.
        const std::vector<std::uint8_t> current = write(expected, kinds);
        // The difference is three bytes in both forms of the stream, because the node bytes stand
        // in one block and carry no kind of their own.
        EXPECT_EQ(current.size(), earlier.size() - 3);
        read(current, kinds);
        expect_same_graph(expected, s_read);
        // The next id is 3, after 0, 1 and 2, which shows that the node count was restored without
        // the payloads. This call changes the graph, so it must follow the comparison.
        EXPECT_EQ(s_read.add_node(KGL::NULL_DATA{}), 3) << "the read graph takes new nodes after its own";
    }

    // A node more costs its two link pairs (a record byte and two ids each), nothing else.
    FULL_GRAPH four(4, KGL::NULL_DATA{});
    FULL_GRAPH five(5, KGL::NULL_DATA{});
    // In numbers, a pair takes 1 + 2 x 4 = 9 bytes and a node has two pairs, so the sizes differ
    // by 18. The form without kinds is used to keep the sum free of kind bytes.
    EXPECT_EQ(write(five, false).size() - write(four, false).size(), 2u * (1 + 2 * 4));

    // Two node bytes for three nodes: refused.
    std::vector<std::uint8_t> damaged = s_earlier_graph;
    // The count is lowered to two and one node byte is taken out with it, so the rest of the
    // stream is still read at the right places. What remains wrong is the disagreement with the
    // three nodes of the link maps, and that must end the read.
    damaged[1] = 0x02;
    damaged.erase(damaged.begin() + 5);
    EXPECT_THROW(read(damaged, false), std::exception);
}

TEST_F(DcalcPdb, traits_string_tables_and_conditions_read_back) {
    // 33 bits read into traits that held 40: 33 bits, the rest cleared.
    DCALC_BCM_TYPE_TRAITS traits;
    traits.m_traits.resize(33, false);
    // Bits 0 and 32 lie in different 32-bit words, so both words of the store have to arrive.
    traits.m_traits.set(0);
    traits.m_traits.set(32);
    DCALC_BCM_TYPE_TRAITS wider;
    // The target is longer and has all its bits set. The bits 33 to 39 share the second word with
    // bit 32 and must not survive in it.
    wider.m_traits.resize(40, true);
    read_into(wider, write_object(traits));
    EXPECT_EQ(wider.m_traits.size(), 33u);
    EXPECT_TRUE(wider == traits);
    // The second word holds bit 32 as its lowest bit, so a value of 1 proves that the former upper
    // bits are cleared.
    EXPECT_EQ(wider.m_traits.get_store(1), 1u);

    // The string tables answer by text and by id after a read.
    DCALC_STRING_ENUM_MAP names;
    names.add(3, "lab");
    names.add(7, "dsp");
    DCALC_STRING_ENUM_MAP names_copy;
    // The entry is there to be lost: a read replaces the table, and a name known only to the
    // target must not be found afterwards.
    names_copy.add(1, "gone");
    read_into(names_copy, write_object(names));
    EXPECT_EQ(names_copy.get_strings(), names.get_strings());
    EXPECT_EQ(names_copy.get_enums(), names.get_enums());
    // The lookups in both directions are tried as well, since equal lists alone would not show
    // that text leads to id and id to text.
    EXPECT_EQ(names_copy.get_enum("dsp"), 7);
    EXPECT_EQ(names_copy.get_string(3), "lab");
    EXPECT_FALSE(names_copy.exists("gone"));
    DCALC_TIMING_STRING_DATABASE db;
    for (const char* text : {"clk", "d", "q", "top/inst"}) db.create_id(text);
    DCALC_TIMING_STRING_DATABASE db_copy;
    read_into(db_copy, write_object(db));
    ASSERT_EQ(db_copy.size(), db.size());
    // Ids are positions, so the loop from 0 to the size meets each string once; its id must not
    // move during the round trip.
    for (int id = 0; id < db.size(); ++id) EXPECT_EQ(db_copy.get_string(id), db.get_string(id));
    EXPECT_EQ(db_copy.get_id("q"), db.get_id("q"));

    // Two conditions naming one expression read back naming one object.
    DCALC_DISJ_EXPRESSION expression;
    // Each pair is a value and a mask. The mask 0x7 covers A, B and C, and the value 0x5, binary
    // 101, asks for A and C set and B clear. The mask 0x8 with the value 0 is the term !D.
    expression.m_expressions = {{0x5, 0x7}, {0x0, 0x8}};
    expression.m_debug_str = "(A&!B&C)|!D";
    DCALC_CONDITION_SET set;
    set.m_basic_set = {{sym("edge"), sym("rising")}};
    // Both conditions point to the expression on the stack. This works because the set does not
    // own its expressions and so does not delete them.
    set.m_bitvec_set = {{sym("when"), &expression}, {sym("sdf_cond"), &expression}};
    DCALC_CONDITION_SET set_copy;
    read_into(set_copy, write_object(set));
    EXPECT_EQ(set_copy.m_basic_set, set.m_basic_set);
    ASSERT_EQ(set_copy.m_bitvec_set.size(), 2u);
    EXPECT_EQ(set_copy.m_bitvec_set[0].first, sym("when"));
    const DCALC_DISJ_EXPRESSION* read = set_copy.m_bitvec_set[0].second;
    ASSERT_NE(read, nullptr);
    // Comparing the pointers shows one shared object; two equal copies would fail here.
    EXPECT_EQ(set_copy.m_bitvec_set[1].second, read);
    EXPECT_EQ(read->m_debug_str, expression.m_debug_str);
    ASSERT_EQ(read->m_expressions.size(), 2u);
    EXPECT_EQ(read->m_expressions[0].m_values, 0x5u);
    EXPECT_EQ(read->m_expressions[1].m_mask, 0x8u);
    delete read;  // expressions belong to the module's library, not to the set
}

TEST_F(DcalcPdb, nets_read_back_with_their_details_pins_and_shared_templates) {
    std::unique_ptr<DCALC_TIMING_NET_MANAGER> manager = make_net_manager();
    const std::vector<std::uint8_t> stream = write_stream(NETS_XFR, manager.get(), true);
    std::unique_ptr<DCALC_TIMING_NET_MANAGER> copy = read_stream<DCALC_TIMING_NET_MANAGER>(NETS_XFR, stream, true);
    ASSERT_NE(copy, nullptr);
    expect_same_net_manager(*manager, *copy);
    // The pointers are compared, so two equal templates in place of one shared object would not
    // pass.
    EXPECT_EQ(copy->m_nets[0].m_template, copy->m_nets[1].m_template) << "one template for both nets";
    // The second net was written without details and must come back with a null pointer and not
    // with an empty details object.
    EXPECT_EQ(copy->m_nets[1].m_net_details, nullptr);

    // The presence byte of each net: 1, 0, 1 (the last byte of each net's record part).
    const std::vector<PDB_STREAM_TOKEN> tokens = pdb_stream_tokens(stream);
    std::vector<int> presence;
    for (const PDB_STREAM_TOKEN& t : tokens) {
        // The class of the record narrows the search to bytes stored by the manager itself, so
        // bytes of this kind inside other records are not counted.
        if (t.kind == PDB_XFR_INT8 && t.record_class.find("DCALC_TIMING_NET_MANAGER") != std::string::npos) {
            presence.push_back(stream[t.kinds_at]);
        }
    }
    EXPECT_EQ(presence, (std::vector<int>{1, 0, 1}));

    // Reading into nets that hold other details leaves exactly the read ones:
    // the second net's former details go, the first net's are replaced.
    DCALC_TIMING_NET_MANAGER target;
    // The manager stores three nets, so a target of four has to shrink as well.
    target.m_nets.resize(4);
    // All four nets start with details. A net read with a presence byte of 0 then has to drop what
    // it held, which a reader that skips absent details would get wrong.
    for (DCALC_TIMING_NET& net : target.m_nets) net.m_net_details.reset(make_net_details(7, true));
    read_into(target, write_object(*manager));
    expect_same_net_manager(*manager, target);
}

TEST_F(DcalcPdb, value_records_of_other_libraries_go_in_member_order) {
    // Four delays of a value set, row by row, each in an object of its own.
    DCALC_TIMING_CONSTANT_MODIFIER modifier("k");
    modifier.m_data = quad(1.0f, 2.0f, 3.0f, 4.0f);
    std::vector<DCALC_TIMING_MODIFIER*> one = {&modifier};
    // The vector is reached through a static because the callback cannot capture it. The modifier
    // itself lives on the stack and is only written, so the vector of pointers takes no ownership.
    static std::vector<DCALC_TIMING_MODIFIER*>* s_one;
    s_one = &one;
    PDB_SEGMENT writer(true, "values");
    void* p = nullptr;
    writer.run([](PDB_BASE_SEGMENT& s, void*&) { *s_one << s.segment(); }, p);
    const std::vector<std::uint8_t> stream = writer.take_payload();
    std::vector<float> floats;
    for (const PDB_STREAM_TOKEN& t : pdb_stream_tokens(stream)) {
        if (t.kind == PDB_XFR_FLOAT) floats.push_back(pdb_peek<float>(stream, t.kinds_at));
    }
    // Four different numbers make the order visible, and the exact comparison shows that the
    // record holds no further float.
    EXPECT_EQ(floats, (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f}));

    // The engine's scale factor (doubles, its own order) and the timing
    // database's capacitances, through this library's entries.
    static KSPC_SCALE_FACTOR s_factor;
    // The fields all have different values, so two that change places would show in the list
    // below.
    s_factor = KSPC_SCALE_FACTOR{1.5, 0.5, 2.5, 0.25};
    PDB_SEGMENT factor_writer(true, "factor");
    factor_writer.run([](PDB_BASE_SEGMENT& s, void*&) { dcalc_entry<KSPC_SCALE_FACTOR>()->serialize(s, &s_factor); },
                      p);
    const std::vector<std::uint8_t> factor_stream = factor_writer.take_payload();
    std::vector<double> doubles;
    for (const PDB_STREAM_TOKEN& t : pdb_stream_tokens(factor_stream)) {
        if (t.kind == PDB_XFR_DOUBLE) doubles.push_back(pdb_peek<double>(factor_stream, t.kinds_at));
    }
    EXPECT_EQ(doubles, (std::vector<double>{1.5, 0.5, 2.5, 0.25}));  // max_rise, min_rise, max_fall, min_fall
    static TDB_CAP s_cap;
    s_cap = TDB_CAP{1e-15f, 2e-15f, 3e-15f, 4e-15f};
    PDB_SEGMENT cap_writer(true, "cap");
    cap_writer.run([](PDB_BASE_SEGMENT& s, void*&) { dcalc_entry<TDB_CAP>()->serialize(s, &s_cap); }, p);
    const std::vector<std::uint8_t> cap_stream = cap_writer.take_payload();
    // The same static serves as source and target, so the expected values are saved before it is
    // cleared.
    const TDB_CAP expected = s_cap;
    // Without the reset, an entry that reads nothing would still leave the right values in place.
    s_cap = TDB_CAP{};
    PDB_SEGMENT cap_reader(cap_stream.data(), cap_stream.size(), true, nullptr, "cap");
    cap_reader.run([](PDB_BASE_SEGMENT& s, void*&) { dcalc_entry<TDB_CAP>()->serialize(s, &s_cap); }, p);
    EXPECT_EQ(s_cap.max_rise, expected.max_rise);
    EXPECT_EQ(s_cap.max_fall, expected.max_fall);
    EXPECT_EQ(s_cap.min_rise, expected.min_rise);
    EXPECT_EQ(s_cap.min_fall, expected.min_fall);
}

// ---------------------------------------------------------------- collections

TEST_F(DcalcPdb, an_empty_database_reads_back_empty) {
    DCALC_TIMING_DATABASE empty;
    const std::vector<std::uint8_t> stream = write_stream(DATABASE_XFR, &empty, true);
    std::unique_ptr<DCALC_TIMING_DATABASE> copy = read_stream<DCALC_TIMING_DATABASE>(DATABASE_XFR, stream, true);
    ASSERT_NE(copy, nullptr);
    expect_same_database(empty, *copy);
    // Reading an empty set leaves the table with its starting number of buckets and does not
    // shrink it to none.
    EXPECT_EQ(copy->m_all_netlist_types.bucket_count(), ktl_hash_lite_get_next_prime(60));
}

// Each stored count of the database is checked on the count alone (the limit
// and above are refused), then against the bytes left, before anything is
// allocated for it.
TEST_F(DcalcPdb, stored_counts_are_checked_before_anything_is_allocated) {
    std::unique_ptr<DCALC_TIMING_DATABASE> db = make_timing_database();
    const std::vector<std::uint8_t> kinds_stream = write_stream(DATABASE_XFR, db.get(), true);
    const std::vector<std::uint8_t> plain_stream = write_stream(DATABASE_XFR, db.get(), false);
    // The tokens come from the stream with kinds, because the plain form has no kinds by which its
    // values could be recognised. The helper gets both streams and damages the same place in each.
    const std::vector<PDB_STREAM_TOKEN> tokens = pdb_stream_tokens(kinds_stream);
    // The names stand in stream order, because the loop index also selects which count of the
    // database record is damaged: 0 is the count of the matchers and 4 that of the netlist types.
    const char* members[] = {"m_matchers", "m_modifiers", "m_modifier_collections", "m_corners", "m_all_netlist_types"};
    for (int member = 0; member < 5; ++member) {
        // 0x3FFFFFFF is the limit itself and 0xFFFFFFFF lies far above it; both fail the first
        // check. 0x3FFFFFFE is the largest count that passes it, so it has to be stopped by the
        // comparison with the bytes left.
        for (const std::int64_t count : {0x3FFFFFFFll, 0xFFFFFFFFll, 0x3FFFFFFEll}) {
            const PDB_STREAM_DAMAGE row{members[member], "DCALC_TIMING_DATABASE", 0, PDB_XFR_ENUM32, member, true,
                                        pdb_set(count)};
            pdb_check_damaged_streams(
                kinds_stream, plain_stream, tokens, row, [&](const std::vector<std::uint8_t>& s, bool kinds) {
                    const std::string text =
                        pdb_error_of([&] { read_stream<DCALC_TIMING_DATABASE>(DATABASE_XFR, s, kinds); });
                    // The message depends on the check that refuses the count, so the text shows
                    // which of the two was reached.
                    const char* expected =
                        count >= 0x3FFFFFFF ? "size < PDB_MAX_COLLECTION_SIZE" : "does not fit in the";
                    EXPECT_NE(text.find(expected), std::string::npos) << count << ": " << text;
                });
        }
    }
}

// The float arrays of a table are checked against the bytes left before
// they are sized: a count of 16M floats in a small stream is refused, not
// allocated.
TEST_F(DcalcPdb, a_table_count_beyond_the_stream_is_refused_before_it_is_allocated) {
    std::unique_ptr<DCALC_TIMING_MODULES> common = make_common_model();
    std::unique_ptr<DCALC_PER_CORNER_TIMING_MODULES> corner = make_corner_model(*common);
    const std::vector<std::uint8_t> kinds_stream = write_stream(CORNER_XFR, corner.get(), true);
    const std::vector<std::uint8_t> plain_stream = write_stream(CORNER_XFR, corner.get(), false);
    const std::vector<PDB_STREAM_TOKEN> tokens = pdb_stream_tokens(kinds_stream);
    // The count 0x01000000 is far below the collection limit, so only the comparison with the
    // bytes left can refuse it. Sixteen million floats would take 64 MiB.
    const PDB_STREAM_DAMAGE row{"a table's values", "DCALC_TIMING_DELAY_LIB_ARRAY", 0, PDB_XFR_ENUM32, -1, true,
                                pdb_set(0x01000000)};
    pdb_check_damaged_streams(
        kinds_stream, plain_stream, tokens, row, [&](const std::vector<std::uint8_t>& s, bool kinds) {
            const std::string text =
                pdb_error_of([&] { read_stream<DCALC_PER_CORNER_TIMING_MODULES>(CORNER_XFR, s, kinds); });
            // The message must be the one about the bytes left. A failed allocation or a later
            // read beyond the end would be reported differently and does not count.
            EXPECT_NE(text.find("does not fit in the"), std::string::npos) << text;
        });
}

// A net whose template the manager does not list would own it alone: the
// read is refused and the template freed with it (no leak under the
// sanitizers).
TEST_F(DcalcPdb, a_net_template_outside_the_managers_list_ends_the_read) {
    std::unique_ptr<DCALC_TIMING_NET_MANAGER> manager = make_net_manager();
    ASSERT_FALSE(manager->m_net_templates.empty());
    // The template leaves the list but stays alive in `held`, since a net still points to it and
    // the writer follows that pointer.
    std::unique_ptr<DCALC_TIMING_NET_TEMPLATE> held = std::move(manager->m_net_templates.front());
    manager->m_net_templates.erase(manager->m_net_templates.begin());
    const std::vector<std::uint8_t> stream = write_stream(NETS_XFR, manager.get(), true);
    // The template goes back to its old place right after the write, so the manager owns it again
    // before it is used or destroyed.
    manager->m_net_templates.insert(manager->m_net_templates.begin(), std::move(held));
    const std::string text = pdb_error_of([&] { read_stream<DCALC_TIMING_NET_MANAGER>(NETS_XFR, stream, true); });
    EXPECT_NE(text.find("a net refers to a template the net manager does not list"), std::string::npos) << text;
}

// A database owns the modifiers and collections its maps name: a stream
// whose collection refers to a modifier, or whose corner refers to a
// collection, that no map names is refused, and the stray objects are freed
// with the refused read (no leak under the sanitizers).
TEST_F(DcalcPdb, a_modifier_or_collection_outside_the_databases_maps_ends_the_read) {
    // The first name belongs to a modifier and the second to a collection. The loop finds out
    // which one by looking into the modifier map.
    const struct {
        const char* map_entry;
        const char* expected;
    } cases[] = {
        {"tco_offset", "a modifier collection refers to a modifier the database does not hold"},
        {"fast", "a corner refers to a modifier collection the database does not hold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.map_entry);
        std::unique_ptr<DCALC_TIMING_DATABASE> db = make_timing_database();
        // The entry is left out of its map for the write only.
        const std::string name = c.map_entry;
        const auto held_modifier = db->m_modifiers.find(name);
        const bool modifier = held_modifier != db->m_modifiers.end();
        // The object's pointer is saved before the entry is erased, since the iterator is of no
        // use afterwards. Erasing removes only the name: the map holds raw pointers and the object
        // lives on.
        DCALC_TIMING_MODIFIER* const modifier_object = modifier ? held_modifier->second : nullptr;
        DCALC_TIMING_MODIFIER_COLLECTION* const collection_object =
            modifier ? nullptr : db->m_modifier_collections.find(name)->second;
        if (modifier) {
            db->m_modifiers.erase(name);
        } else {
            db->m_modifier_collections.erase(name);
        }
        for (bool kinds : {true, false}) {
            const std::vector<std::uint8_t> stream = write_stream(DATABASE_XFR, db.get(), kinds);
            const std::string text =
                pdb_error_of([&] { read_stream<DCALC_TIMING_DATABASE>(DATABASE_XFR, stream, kinds); });
            EXPECT_NE(text.find(c.expected), std::string::npos) << text;
        }
        // The entry is put back because the database deletes the objects that its maps name; an
        // object left out would be lost at the end of the pass.
        if (modifier) {
            db->m_modifiers.insert_impl(name, modifier_object);
        } else {
            db->m_modifier_collections.insert_impl(name, collection_object);
        }
    }
}

// A delay value belongs to one arc set: a stream whose two arc sets refer to
// one value is refused, and the teardown of the half-read model deletes the
// value once.
TEST_F(DcalcPdb, a_delay_value_of_two_arc_sets_ends_the_read) {
    std::unique_ptr<DCALC_TIMING_MODULES> common = make_common_model();
    std::unique_ptr<DCALC_PER_CORNER_TIMING_MODULES> corner = make_corner_model(*common);
    // The case needs two arc sets. Advancing the iterator below would otherwise run past the end
    // of the map.
    ASSERT_GE(corner->m_per_corner_timing_arcs.size(), 2u);
    auto it = corner->m_per_corner_timing_arcs.begin();
    DCALC_TIMING_DELAY_DATA& first = it->second.m_edge_data.m_data_vec.at(0).m_waveforms[0];
    ++it;
    DCALC_TIMING_DELAY_DATA& second = it->second.m_edge_data.m_data_vec.at(0).m_waveforms[0];
    ASSERT_FALSE(first.m_delays.empty());
    // The copied pair contains the pointer to the delay value, so both arc sets now refer to one
    // object, which the writer stores as a shared reference.
    second.m_delays.push_back(first.m_delays.front());
    const std::vector<std::uint8_t> stream = write_stream(CORNER_XFR, corner.get(), true);
    second.m_delays.pop_back();  // the model in memory keeps one owner too
    const std::string text =
        pdb_error_of([&] { read_stream<DCALC_PER_CORNER_TIMING_MODULES>(CORNER_XFR, stream, true); });
    EXPECT_NE(text.find("a delay value of two arc sets"), std::string::npos) << text;
}

// A database may name one matcher, modifier or collection under two names:
// it reads back so, and its teardown deletes each object once.
TEST_F(DcalcPdb, an_object_under_two_names_is_deleted_once) {
    auto db = std::make_unique<DCALC_TIMING_DATABASE>();
    auto* matcher = new DCALC_TIMING_EDGE_MATCHER;
    auto* modifier = new DCALC_TIMING_SCALE_MODIFIER("ocv");
    auto* collection = new DCALC_TIMING_MODIFIER_COLLECTION;
    // The same three pointers are entered under both names, so there are six map entries for three
    // objects.
    for (const char* name : {"a", "b"}) {
        db->m_matchers.insert_impl(name, matcher);
        db->m_modifiers.insert_impl(name, modifier);
        db->m_modifier_collections.insert_impl(name, collection);
    }
    const std::vector<std::uint8_t> stream = write_stream(DATABASE_XFR, db.get(), true);
    std::unique_ptr<DCALC_TIMING_DATABASE> copy = read_stream<DCALC_TIMING_DATABASE>(DATABASE_XFR, stream, true);
    ASSERT_NE(copy, nullptr);
    // Equal pointers in the copy show that the reader did not split an object into one per name.
    EXPECT_EQ(copy->m_matchers.find("a")->second, copy->m_matchers.find("b")->second);
    EXPECT_EQ(copy->m_modifiers.find("a")->second, copy->m_modifiers.find("b")->second);
    EXPECT_EQ(copy->m_modifier_collections.find("a")->second, copy->m_modifier_collections.find("b")->second);
    // Both teardowns are forced while the test runs, the copy's as well as the original's: a
    // database that deleted once per name would free each object twice.
    copy.reset();
    db.reset();
}

TEST_F(DcalcPdb, a_key_stored_twice_ends_the_read) {
    DCALC_TIMING_DATABASE db;
    // The two names have the same length, so one can be written over the other without changing a
    // size in the stream. Null matchers will do, as only the keys matter.
    db.m_matchers.insert_impl("aa", nullptr);
    db.m_matchers.insert_impl("ab", nullptr);
    db.m_all_netlist_types.insert_impl(sym("lab"));
    db.m_all_netlist_types.insert_impl(sym("dsp"));
    const std::vector<std::uint8_t> kinds_stream = write_stream(DATABASE_XFR, &db, true);
    const std::vector<PDB_STREAM_TOKEN> tokens = pdb_stream_tokens(kinds_stream);
    // The second key's characters become the first key's.
    const PDB_STREAM_TOKEN* first = pdb_find_token(tokens, "DCALC_TIMING_DATABASE", 0, PDB_XFR_CHARS, 0);
    // The tokens 0 and 1 are the first two character blocks of the database record, the two
    // matcher names.
    const PDB_STREAM_TOKEN* second = pdb_find_token(tokens, "DCALC_TIMING_DATABASE", 0, PDB_XFR_CHARS, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    std::vector<std::uint8_t> twice = kinds_stream;
    // Both names now read the same. The map ends with one element where the stream announced two,
    // and the comparison of these numbers ends the read.
    std::memcpy(twice.data() + second->kinds_at, twice.data() + first->kinds_at, 2);
    const std::string text = pdb_error_of([&] { read_stream<DCALC_TIMING_DATABASE>(DATABASE_XFR, twice, true); });
    EXPECT_NE(text.find("size == (UINT)_hash_map.size()"), std::string::npos) << text;
}

// ---------------------------------------------------------------- damage

// A common model whose module map names the top module a second time is
// refused, and its teardown deletes each module once.
TEST_F(DcalcPdb, a_module_listed_twice_ends_the_read) {
    std::unique_ptr<DCALC_TIMING_MODULES> common = make_common_model();
    const std::vector<std::uint8_t> stream = write_stream(MODULES_XFR, common.get(), true);
    const std::vector<PDB_STREAM_TOKEN> tokens = pdb_stream_tokens(stream);
    // The top module's reference, then the map's three.
    const PDB_STREAM_TOKEN* first = pdb_find_token(tokens, "DCALC_TIMING_MODULES", 0, PDB_XFR_REF, 1);
    const PDB_STREAM_TOKEN* second = pdb_find_token(tokens, "DCALC_TIMING_MODULES", 0, PDB_XFR_REF, 2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    std::vector<std::uint8_t> twice = stream;
    // The second entry becomes a copy of the first, so one module is listed twice. The reference
    // is overwritten in full with the same size, which keeps the rest of the stream in place.
    std::memcpy(twice.data() + second->kinds_at, twice.data() + first->kinds_at, first->size);
    const std::string text = pdb_error_of([&] { read_stream<DCALC_TIMING_MODULES>(MODULES_XFR, twice, true); });
    // No particular message is required, only that the read fails. The teardown of the half-built
    // model is part of the case and takes place inside the call.
    EXPECT_FALSE(text.empty());
}

// A damaged or foreign archive of `root` (stored as `extension`) is refused
// with the root left null; every cut of its stream is refused.
template <class ROOT>
void expect_damage_refused(const std::string& base, PDB_XFR_PTR_FUNC xfr, ROOT* root) {
    // Checks the root in two ways: as archive files, which are damaged on disk as a whole, and as
    // bare streams, which are cut at many lengths. The root is only written and compared here; the
    // caller keeps it.
    PDB_ARCHIVE archive;
    archive.open(base.c_str());
    pdb_write_ptr(archive, "", ".ddb", xfr, &root, 32768, 3, CLW_COMPRESSION_LZMA);
    const std::vector<std::uint8_t> good = FIXTURE_FILES::file_bytes(base + ".ddb");
    const std::size_t n = good.size();
    // The positions are derived from the file's size, so the same call covers the start, the
    // middle and the last byte of an archive of each root type.
    std::vector<std::vector<std::uint8_t>> files =
        FIXTURE_FILES::damaged_copies(good, {0, 20, n / 2, n - 1}, {0, 12, n / 3, n / 2, n - 1});
    // A debug record's archive under the root's name.
    std::unique_ptr<DCALC_DEBUG_DDB> debug = make_debug_record();
    DCALC_DEBUG_DDB* debug_root = debug.get();
    pdb_write_ptr(archive, "_debug", ".ddb", DEBUG_XFR, &debug_root, 32768, 3, CLW_COMPRESSION_NONE);
    // This archive is sound in itself but holds another class. Its bytes are offered under the
    // root's file name, so only a check of the content can refuse it.
    files.push_back(FIXTURE_FILES::file_bytes(base + "_debug.ddb"));
    FIXTURE_FILES::expect_files_refused(archive, ".ddb", xfr, root, base + ".ddb", files);
    archive.close();

    for (const bool kinds : {true, false}) {
        SCOPED_TRACE(kinds ? "with transfer kinds" : "without transfer kinds");
        const std::vector<std::uint8_t> stream = write_stream(xfr, root, kinds);
        // The step limits the work to at most 700 cuts for a long stream: 7000 bytes give a step
        // of 11 and 637 cuts. A stream shorter than 700 bytes has a step of 1 and is cut at each
        // length.
        const std::size_t step = stream.size() / 700 + 1;
        // The loop starts with the empty stream and stops short of the full length, which would be
        // a good stream.
        for (std::size_t keep = 0; keep < stream.size(); keep += step) {
            const std::vector<std::uint8_t> cut(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(keep));
            const std::string text = pdb_error_of([&] { read_stream<ROOT>(xfr, cut, kinds); });
            // Whatever the cut goes through, a count, a value or an object's end, the reader has
            // to report corruption; another kind of failure would not match this text.
            EXPECT_NE(text.find("is corrupt"), std::string::npos) << "cut at " << keep << ": " << text;
        }
    }
}

// The three roots use different base names, so the files of one case cannot be mistaken for those
// of another. The root type is deduced from the pointer and has to fit the transfer function given
// with it.
TEST_F(DcalcPdb, damaged_or_foreign_archives_are_refused_and_leave_the_root_null) {
    std::unique_ptr<DCALC_TIMING_MODULES> common = make_common_model();
    std::unique_ptr<DCALC_PER_CORNER_TIMING_MODULES> corner = make_corner_model(*common);
    std::unique_ptr<DCALC_TIMING_DATABASE> db = make_timing_database();
    {
        SCOPED_TRACE("common model");
        expect_damage_refused(base() + "_common", MODULES_XFR, common.get());
    }
    {
        SCOPED_TRACE("corner model");
        expect_damage_refused(base() + "_corner", CORNER_XFR, corner.get());
    }
    {
        SCOPED_TRACE("timing database");
        expect_damage_refused(base() + "_database", DATABASE_XFR, db.get());
    }
}

}  // namespace
