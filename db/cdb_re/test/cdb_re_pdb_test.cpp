// The persistence entries the routing-element library registers at load, and
// round trips of the classes it registers for other libraries' templates.
#include "db/cdb_atom/cdb_atom_netlist_core.h"
#include "db/cdb_atom/cdb_atom_synth_data.h"
#include "db/cdb_re/cdb_re_loc_sys.h"
#include "db/cdb_re/cdb_re_netlist.h"
#include "db/cdb_re/cdb_re_object_pdb.h"
#include "db/cdb_re/cdb_re_sys.h"
#include "kgl/kgl_forest.h"
#include "kgl/kgl_null_data.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_thunk.h"
#include "platform/pdb/test/pdb_archive_test_fixture.h"
#include "platform/pdb/test/pdb_round_trip.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// Compared as text with get_file() of an entry and also given to the internal-error checks, so it
// has to match the registering unit's name character for character.
constexpr const char* UNIT = "db/cdb_re/db_cdb_re__pdb";

// The entry of type T that this library registered (null when none).
template <class T>
const PDB_THUNK_INFO* cdb_re_entry() {
    // One type name can have several entries, because another library may register the same class.
    // The name alone is therefore not enough, and the unit is used to pick the right one. The
    // std::string makes this a comparison of characters, not of pointer addresses.
    for (const PDB_THUNK_INFO* entry : pdb_find_thunks(typeid(T).name())) {
        if (std::string(entry->get_file()) == UNIT) return entry;
    }
    return nullptr;
}

// Supplies the temporary directory m_dir in which the round trip below keeps its archive.
class CdbRePdb : public PDB_ARCHIVE_TEST_FIXTURE {
  protected:
    CdbRePdb() : PDB_ARCHIVE_TEST_FIXTURE("cdb_re_pdb_test") {}
    // Has no extension; the write and read calls pass ".crf" separately.
    std::string base() const { return (m_dir / "routing").string(); }
};

// ---------------------------------------------------------------- entries
TEST_F(CdbRePdb, entries_are_registered_in_table_order_with_their_ids_and_parents) {
    using ROW = PDB_ENTRY_ROW;
    using INT_FOREST = KGL::FOREST<int, int>;
    using INT_NODE = KGL::FOREST_NODE_DATA<int, int>;
    // The expected parents are compared by address, so a row names the very entry object and not
    // just an equal id. That matters here because these two entries carry the same id, 0x3C71AAA7.
    const PDB_THUNK_INFO* const loc = &CDB_RE_LOCATION::s_thunk;
    const PDB_THUNK_INFO* const obj = &CDB_RE_OBJECT::s_thunk;
// A function-like macro expands only when a parenthesis follows its name, so "const ROW rows[]"
// still means the type alias while "ROW(CDB_RE_NODE, ...)" expands. Rows for templates are written
// out because the comma in "FOREST<int, int>" would split the macro argument. Two CDB_ATOM classes
// are also written out, since their entry is looked up by unit instead of taken from s_thunk.
#define ROW(CLASS, PARENT, ID, VIRTUAL_BASE) \
    { #CLASS, &CLASS::s_thunk, PARENT, ID, VIRTUAL_BASE, sizeof(CLASS) }
    // The order of the rows is part of the expectation, so a new row belongs at the place where
    // its entry is registered, not at the end.
    const ROW rows[] = {
        {"CDB_ATOM_SYNTH_DATA", cdb_re_entry<CDB_ATOM_SYNTH_DATA>(), nullptr, 0x1AE47107u, false,
         sizeof(CDB_ATOM_SYNTH_DATA)},
        ROW(CDB_RE_LOCATION, nullptr, 0x3C71AAA7u, true),
        ROW(CDB_RE_DEDICATED_LOCATION, loc, 0x23EDB4F9u, true),
        ROW(CDB_RE_ROW_LOCATION, loc, 0x67E81537u, true),
        ROW(CDB_RE_COLUMN_LOCATION, loc, 0xBCF42339u, true),
        ROW(CDB_RE_LAB_LOCATION, loc, 0xDB3FE34Du, true),
        ROW(CDB_RE_GOLROW_LOCATION, loc, 0xCB3A7F8Bu, true),
        ROW(CDB_RE_GOLCOL_LOCATION, loc, 0x91ABC514u, true),
        ROW(CDB_RE_GOL_LABCOL_LOCATION, loc, 0xF8AA2B34u, true),
        ROW(CDB_RE_GOL_LOCATION, loc, 0x6C717DBEu, true),
        ROW(CDB_RE_GOLLAB_LOCATION, loc, 0x4B6A3106u, true),
        ROW(CDB_RE_SEG_GOLROW_LOCATION, loc, 0x7AF3F0ABu, true),
        ROW(CDB_RE_SEG_GOL_LABCOL_LOCATION, loc, 0x70770694u, true),
        ROW(CDB_RE_DEV_LOCATION, loc, 0x5FF0CEFCu, true),
        ROW(CDB_RE_ZM_CONNECT_LOCATION, loc, 0x5D68DA73u, true),
        ROW(CDB_RE_PHYSICAL_LOCATION, loc, 0x87A09E2Cu, true),
        ROW(CDB_RE_PHYSICAL_PORT_LOCATION, loc, 0x8A61E63Cu, true),
        ROW(CDB_RE_PHYSICAL_PATH_SEGMENT, nullptr, 0xF6379B99u, false),
        ROW(CDB_RE_PHYSICAL_PATH_LOCATION, loc, 0xD5E56F3Au, true),
        ROW(CDB_RE_OBJECT, nullptr, 0x3C71AAA7u, true),
        ROW(CDB_RE_ITERM_IMPL, obj, 0xF9B7EAB6u, true),
        ROW(CDB_RE_OTERM_IMPL, obj, 0x9578295Eu, true),
        ROW(CDB_RE_BITFIELD, nullptr, 0x7FF772D3u, false),
        ROW(CDB_RE_NODE, obj, 0x4A3F2D8Au, true),
        ROW(CDB_RE_ATOM, obj, 0xDA6393C1u, true),
        ROW(CDB_RE_GENERAL_ATOM, obj, 0xF46FD018u, true),
        ROW(CDB_RE_GID_ATOM, obj, 0x0CE7093Bu, true),
        ROW(CDB_RE_CUSTOM_TYPE_GID_ATOM, obj, 0x277EA588u, true),
        ROW(CDB_ATOM_ITERM_ID, nullptr, 0x21723A83u, false),
        ROW(CDB_RE_NETLIST, nullptr, 0x58B544B2u, false),
        {"CDB_ATOM_REGION", cdb_re_entry<CDB_ATOM_REGION>(), nullptr, 0x86E197C8u, false, sizeof(CDB_ATOM_REGION)},
        {"KGL::NULL_DATA", &KGL::NULL_DATA::s_thunk, nullptr, 0x813C9DC5u, false, sizeof(KGL::NULL_DATA)},
        {"KGL::NULL_COORD", &KGL::NULL_COORD::s_thunk, nullptr, 0x813C9DC5u, false, sizeof(KGL::NULL_COORD)},
        {"DYGR_ROUTE_INFO", &DYGR_ROUTE_INFO::s_thunk, nullptr, 0x3C71AAA7u, true, sizeof(DYGR_ROUTE_INFO)},
        {"KGL::FOREST<int, int>", &INT_FOREST::s_thunk, nullptr, 0xF23F75ADu, false, sizeof(INT_FOREST), true},
        {"KGL::FOREST_NODE_DATA<int, int>", &INT_NODE::s_thunk, nullptr, 0x0D288191u, false, sizeof(INT_NODE), true},
    };
#undef ROW
    // The source line of a class entry is its row's line in the table;
    // template entries name their template's definition.
    pdb_expect_entry_rows(rows, "CDB_RE", UNIT);
}

// Covers three ways in which entries overlap: two entries for one class, one id for several
// classes, and id 0 for collections. In each case the lookup by type name has to give a definite
// answer.
TEST_F(CdbRePdb, entries_sharing_a_class_id_or_a_class_coexist_and_are_told_apart_by_type) {
    // The atom netlist's own entry of the same record stays registered first;
    // this library's entry comes after it, with the same id and class functions.
    const std::vector<const PDB_THUNK_INFO*> synth = pdb_find_thunks(typeid(CDB_ATOM_SYNTH_DATA).name());
    // Stops the test on a mismatch, since the next lines index elements 0 and 1.
    ASSERT_EQ(synth.size(), 2u);
    EXPECT_EQ(synth[0], &CDB_ATOM_SYNTH_DATA::s_thunk);
    EXPECT_EQ(synth[1], cdb_re_entry<CDB_ATOM_SYNTH_DATA>());
    // Equal function pointers mean that it makes no difference to a stored record which of the two
    // entries handles it.
    EXPECT_EQ(synth[1]->get_serializer_fn(), synth[0]->get_serializer_fn());
    EXPECT_EQ(synth[1]->get_constructor_fn(), synth[0]->get_constructor_fn());

    // The two empty types share an id; each name resolves to its own entry.
    std::string why;
    // Both entries carry id 0x813C9DC5, so a lookup that went by id could not tell them apart.
    EXPECT_EQ(pdb_resolve_thunk(KGL::NULL_DATA::s_thunk.get_type_name(), nullptr, &why), &KGL::NULL_DATA::s_thunk);
    EXPECT_EQ(pdb_resolve_thunk(KGL::NULL_COORD::s_thunk.get_type_name(), nullptr, &why), &KGL::NULL_COORD::s_thunk);

    // The three member-less virtual roots share one id.
    EXPECT_EQ(CDB_RE_LOCATION::s_thunk.get_class_id(), CDB_RE_OBJECT::s_thunk.get_class_id());
    EXPECT_EQ(pdb_resolve_thunk(CDB_RE_OBJECT::s_thunk.get_type_name(), nullptr, &why), &CDB_RE_OBJECT::s_thunk);
    EXPECT_EQ(pdb_resolve_thunk(CDB_RE_LOCATION::s_thunk.get_type_name(), nullptr, &why), &CDB_RE_LOCATION::s_thunk);

    // Collection entries: id 0, their own parent.
    for (const PDB_THUNK_INFO* entry : {static_cast<const PDB_THUNK_INFO*>(&CDB_RE_OBJECT_PTR_THUNK::s_thunk),
                                        static_cast<const PDB_THUNK_INFO*>(&CDB_RE_IMPLICIT_LEIM_MAP_THUNK::s_thunk)}) {
        SCOPED_TRACE(entry->get_type_name());
        EXPECT_EQ(entry->get_class_id(), 0u);
        // Code that climbs the parents must stop at an entry that is its own parent; waiting for
        // null would never end here.
        EXPECT_EQ(entry->get_parent(), entry);
        EXPECT_EQ(pdb_find_thunks(entry->get_type_name()).size(), 1u);
    }

    // Template entries are registered once per process.
    EXPECT_EQ(pdb_find_thunks(typeid(KGL::FOREST<int, int>).name()).size(), 1u);
    // The count is not filtered by unit, so a second registration from any other library would
    // fail here too.
    EXPECT_EQ(pdb_find_thunks(typeid(KGL::FOREST_NODE_DATA<int, int>).name()).size(), 1u);
}

// The entry refuses to create objects in each of its three ways, yet still works on an object that
// was made elsewhere.
TEST_F(CdbRePdb, the_route_graph_entry_is_abstract_and_reaches_objects_through_their_virtuals) {
    const PDB_THUNK_INFO& entry = DYGR_ROUTE_INFO::s_thunk;
    EXPECT_FALSE(entry.is_instantiable());
    // The three refusals differ in wording (no number, then 2, then 3), which shows which
    // operation raised the error.
    MSG_EXPECT_INTERNAL_ERROR_IN(entry.allocate(nullptr), "CDB_RE", "Class was declared abstract, but it is not.\n",
                                 UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(entry.allocate_array(2, nullptr), "CDB_RE",
                                 "Class was declared abstract, but it is not 2.\n", UNIT);
    // Raw, suitably aligned memory is enough: construct raises its error, so no object has to be
    // destroyed afterwards.
    alignas(DYGR_ROUTE_INFO) unsigned char storage[sizeof(DYGR_ROUTE_INFO)];
    MSG_EXPECT_INTERNAL_ERROR_IN(entry.construct(storage), "CDB_RE", "Class was declared abstract, but it is not 3.\n",
                                 UNIT);

    // The outer braces matter: with parentheses this would declare a function taking a function,
    // not an object.
    const DYGR_ROUTE_INFO graph{DYGR_DIE_PARAMS()};
    EXPECT_EQ(entry.virtual_thunk(&graph), &entry);
    EXPECT_EQ(entry.this_ptr(&graph), &graph);
}

// ---------------------------------------------------------------- stored forms
// The stream a writing segment makes when the root transfer runs `store` on it.
template <class FN>
std::vector<std::uint8_t> stream_of(FN store) {
    // Being static, the pointer can be used in the lambda below without a capture. Each lambda
    // type passed as FN instantiates its own copy of this function and so has its own s_store. It
    // points at the parameter, so it is valid only until this call returns.
    static FN* s_store;
    s_store = &store;
    PDB_SEGMENT writer(true, "stored_form");
    // Only fills the root argument that run takes; the transfer below ignores it.
    void* root = nullptr;
    writer.run([](PDB_BASE_SEGMENT& segment, void*&) { (*s_store)(segment.segment()); }, root);
    return writer.take_payload();
}

TEST_F(CdbRePdb, a_base_location_and_the_object_part_store_nothing) {
    // The baseline is a stream made by storing nothing, not an empty vector, so any bytes the
    // segment writes by itself appear on both sides of the comparisons.
    const std::vector<std::uint8_t> nothing = stream_of([](PDB_SEGMENT&) {});
    CDB_RE_LOCATION base;
    EXPECT_EQ(stream_of([&](PDB_SEGMENT& segment) { base.serialize(segment); }), nothing);
    CDB_RE_ITERM_IMPL iterm(nullptr, DB_IPORT_DATAIN);
    EXPECT_EQ(stream_of([&](PDB_SEGMENT& segment) {
                  // The cast to the base class selects the operator for the object part, so the
                  // terminal's own members play no role in the result.
                  static_cast<CDB_RE_OBJECT&>(iterm) << static_cast<PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>&>(segment);
              }),
              nothing);
    // A location with members does store them.
    CDB_RE_DEV_LOCATION dev(5);
    // Counterpart to the checks above: it shows that the comparison does notice stored members.
    EXPECT_NE(stream_of([&](PDB_SEGMENT& segment) { dev.serialize(segment); }), nothing);
}

// ---------------------------------------------------------------- round trips
TEST_F(CdbRePdb, an_int_forest_comes_back_with_its_ids_links_and_free_records) {
    using FOREST = KGL::FOREST<int, int>;
    // Held by pointer because the transfer works on the address of a pointer; both forests are
    // deleted at the end.
    auto* forest = new FOREST;
    // The ids are handed out in order: 5 = 0, 6 = 1, 7 = 2, 8 = 3 and the second root = 4. Erasing
    // 8 then leaves a free record between live ones, so a copy that packed the records would shift
    // id 4.
    const int net = forest->insert_root(5);
    const int a = forest->append_child(net, 6);
    forest->append_child(a, 7);
    const int d = forest->append_child(net, 8);
    // A second root makes the first and last root differ. Inserted directly, -1 is an ordinary
    // payload and not the end of a net.
    forest->insert_root(-1);
    forest->erase(d);  // a free record, stored with the live ones

    PDB_ARCHIVE archive;
    archive.open(base().c_str());
    // One transfer function serves both directions, so writing and reading cannot disagree about
    // the layout.
    constexpr PDB_XFR_PTR_FUNC xfr = &pdb_xfr_ptr_func<PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>, FOREST>;
    pdb_write_ptr(archive, "", ".crf", xfr, &forest, 32768, 3, CLW_COMPRESSION_DEFAULT);
    FOREST* copy = nullptr;
    // The name and extension repeat those of the write, which is how the stored forest is found
    // again.
    pdb_read_ptr(archive, "", ".crf", xfr, copy, nullptr, __FILE__, __LINE__, "CDB_RE");
    archive.close();
    ASSERT_NE(copy, nullptr);

    // Every record, free ones included, with its payload and links.
    const auto& records = copy->get_node_data();
    const auto& original = forest->get_node_data();
    // The loop indexes both vectors with one counter, so unequal sizes must end the test first.
    ASSERT_EQ(records.size(), original.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i].node, original[i].node);
        EXPECT_EQ(records[i].first_child, original[i].first_child);
        EXPECT_EQ(records[i].last_child, original[i].last_child);
        EXPECT_EQ(records[i].prev_sibling, original[i].prev_sibling);
        EXPECT_EQ(records[i].next_sibling, original[i].next_sibling);
        EXPECT_EQ(records[i].parent, original[i].parent);
    }
    EXPECT_EQ(copy->get_first_root(), forest->get_first_root());
    EXPECT_EQ(copy->get_last_root(), forest->get_last_root());
    // Only id 3 was erased, so it is both the head and the sole member of the free list.
    EXPECT_EQ(copy->free_list_head(), d);
    EXPECT_EQ(copy->free_list_size(), 1);
    // The freed id is the next one handed out, in the copy as in the original.
    EXPECT_EQ(copy->append_child(net, 9), forest->append_child(net, 9));
    delete copy;
    delete forest;
}

}  // namespace
