// Tests of the persistence bases: the configurable-object defaults, the keyed
// members of the hierarchy record base, and project-database models (their
// stored forms are tested with the archives).
#include <gtest/gtest.h>

#include "platform/msg/msg_internal_error.h"
#include "platform/pdb/cdb_hierarchy_base.h"
#include "platform/pdb/kdb_model.h"
#include "platform/pdb/pdb_thunk.h"

namespace {

// Concrete records for the tests: they supply the persistence operations the
// bases leave to concrete classes.
class PLAIN_RECORD final : public CGA_OBJECT {
  public:
    void serialize(PDB_SEGMENT&) override {}
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override { return nullptr; }
    const void* pdb_this_ptr() const override { return this; }
    CGA_OBJTYPE_ENUM cga_object_type() const override { return CGA_OBJTYPE_CDB_ATOM_LATCH_INFO; }
};

class LEVEL final : public CDB_HIERARCHY_BASE {
  public:
    void serialize(PDB_SEGMENT&) override {}
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override { return nullptr; }
    const void* pdb_this_ptr() const override { return this; }
};

template <typename KEY>
KEY key(int k) {
    return static_cast<KEY>(k);
}

// An object without keyed members answers every keyed operation with false
// and writes nothing.
TEST(CgaObject, an_object_without_members_answers_false_and_writes_nothing) {
    PLAIN_RECORD r;
    bool b = true;
    float f = 1.5f;
    unsigned u = 77;
    int i = 77;
    std::string s = "kept";
    CGA_OBJECT* p = &r;
    CGA_OBJTYPE_ENUM t = CGA_OBJTYPE_CDB_ATOM_NETLIST;
    EXPECT_FALSE(r.get_bool_data(key<CGA_OBJECT_BOOL_DATA_ENUM>(6), &b));
    EXPECT_FALSE(r.set_bool_data(key<CGA_OBJECT_BOOL_DATA_ENUM>(1000), false));
    EXPECT_FALSE(r.get_float_data(key<CGA_OBJECT_FLOAT_DATA_ENUM>(0), &f));
    EXPECT_FALSE(r.get_hdbid_data(key<CGA_OBJECT_HDBID_DATA_ENUM>(3), &u));
    EXPECT_FALSE(r.get_int_data(key<CGA_OBJECT_INT_DATA_ENUM>(31), &i));
    EXPECT_FALSE(r.size_of_int_vec(key<CGA_OBJECT_INT_VEC_DATA_ENUM>(0), &i));
    EXPECT_FALSE(r.get_uint_data(key<CGA_OBJECT_UINT_DATA_ENUM>(28), &u));
    EXPECT_FALSE(r.get_string_data(key<CGA_OBJECT_STRING_DATA_ENUM>(0), &s));
    EXPECT_FALSE(r.get_objptr_data(key<CGA_OBJECT_OBJPTR_DATA_ENUM>(0), &p));
    EXPECT_FALSE(r.get_cga_objtype_enum(key<CGA_OBJECT_OBJPTR_DATA_ENUM>(0), &t));
    EXPECT_FALSE(r.get_cga_objtype_enum(key<CGA_OBJECT_OBJPTR_VEC_DATA_ENUM>(0), &t));
    EXPECT_FALSE(r.init_int_vec(key<CGA_OBJECT_INT_VEC_DATA_ENUM>(0), 4));
    EXPECT_TRUE(b);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(u, 77u);
    EXPECT_EQ(i, 77);
    EXPECT_EQ(s, "kept");
    EXPECT_EQ(p, &r);
    EXPECT_EQ(t, CGA_OBJTYPE_CDB_ATOM_NETLIST);
    EXPECT_TRUE(cga_key_in_range(9, CGA_OBJECT_BOOL_DATA_MAX));
    EXPECT_FALSE(cga_key_in_range(10, CGA_OBJECT_BOOL_DATA_MAX));
    EXPECT_FALSE(cga_key_in_range(-1, CGA_OBJECT_BOOL_DATA_MAX));
}

TEST(CdbHierarchyBase, keyed_members_and_key_ranges) {
    LEVEL top;
    LEVEL child;
    EXPECT_EQ(top.cga_object_type(), CGA_OBJTYPE_CDB_HIERARCHY_BASE);

    unsigned id = 0;
    EXPECT_TRUE(child.set_hdbid_data(key<CGA_OBJECT_HDBID_DATA_ENUM>(0), 42));
    EXPECT_TRUE(child.get_hdbid_data(key<CGA_OBJECT_HDBID_DATA_ENUM>(0), &id));
    EXPECT_EQ(id, 42u);
    id = 5;
    EXPECT_FALSE(child.get_hdbid_data(key<CGA_OBJECT_HDBID_DATA_ENUM>(2), &id));  // in range, not a member
    EXPECT_EQ(id, 5u);
    EXPECT_THROW(child.get_hdbid_data(key<CGA_OBJECT_HDBID_DATA_ENUM>(4), &id), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_THROW(child.set_hdbid_data(key<CGA_OBJECT_HDBID_DATA_ENUM>(-1), 1), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_THROW(child.get_objptr_data(key<CGA_OBJECT_OBJPTR_DATA_ENUM>(3), nullptr), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_THROW(child.init_objptr_vec(key<CGA_OBJECT_OBJPTR_VEC_DATA_ENUM>(1), 1), MSG_INTERNAL_ERROR_EXCEPTION);

    // The parent keeps only hierarchy records.
    CGA_OBJECT* parent = nullptr;
    EXPECT_TRUE(child.set_objptr_data(key<CGA_OBJECT_OBJPTR_DATA_ENUM>(0), &top));
    EXPECT_TRUE(child.get_objptr_data(key<CGA_OBJECT_OBJPTR_DATA_ENUM>(0), &parent));
    EXPECT_EQ(parent, &top);
    PLAIN_RECORD stranger;
    EXPECT_TRUE(child.set_objptr_data(key<CGA_OBJECT_OBJPTR_DATA_ENUM>(0), &stranger));
    EXPECT_EQ(child.get_parent(), nullptr);
    CGA_OBJTYPE_ENUM type = CGA_OBJTYPE_NONE;
    EXPECT_TRUE(child.get_cga_objtype_enum(key<CGA_OBJECT_OBJPTR_DATA_ENUM>(0), &type));
    EXPECT_EQ(type, CGA_OBJTYPE_CDB_HIERARCHY_BASE);
    EXPECT_FALSE(child.get_cga_objtype_enum(key<CGA_OBJECT_OBJPTR_DATA_ENUM>(1), &type));

    // The children vector: sized by init, elements in range only.
    const auto children = key<CGA_OBJECT_OBJPTR_VEC_DATA_ENUM>(0);
    int size = -1;
    EXPECT_TRUE(top.size_of_objptr_vec(children, &size));
    EXPECT_EQ(size, 0);
    EXPECT_FALSE(top.set_objptr_vec_data(children, 0, &child));
    EXPECT_TRUE(top.init_objptr_vec(children, 2));
    EXPECT_TRUE(top.set_objptr_vec_data(children, 1, &child));
    CGA_OBJECT* got = &stranger;
    EXPECT_TRUE(top.get_objptr_vec_data(children, 0, &got));
    EXPECT_EQ(got, nullptr);
    EXPECT_TRUE(top.get_objptr_vec_data(children, 1, &got));
    EXPECT_EQ(got, &child);
    EXPECT_FALSE(top.get_objptr_vec_data(children, 2, &got));
    EXPECT_FALSE(top.get_objptr_vec_data(children, -1, &got));
    EXPECT_FALSE(top.init_objptr_vec(children, -1));

    top.set_name_id(9);
    top.reset_to_default();
    EXPECT_EQ(top.get_name_id(), 0u);
    EXPECT_TRUE(top.get_children().empty());
    // Kinds the base has no members of still answer false.
    bool b = false;
    EXPECT_FALSE(top.get_bool_data(key<CGA_OBJECT_BOOL_DATA_ENUM>(0), &b));
}

TEST(KdbModel, header_values_and_read_only_mark) {
    KDB_PATH path;
    path.set_name("atom_netlist");
    path.set_element(KDB_PATH::SNAPSHOT_ELEMENT, "final");
    EXPECT_EQ(path.size(), 7u);
    EXPECT_EQ(path.get_element(0), "");
    EXPECT_EQ(path.get_element(100), "");

    KDB_MODEL model(path, "cdb", "v3");
    EXPECT_EQ(model.get_name(), "atom_netlist");
    EXPECT_EQ(model.get_path(), path);
    EXPECT_EQ(model.get_type(), "cdb");
    EXPECT_EQ(model.get_signature(), "v3");
    EXPECT_FALSE(model.is_read_only());
    model.set_read_only(true);
    EXPECT_TRUE(model.is_read_only());
    EXPECT_TRUE(model.get_header().is_read_only());
    KDB_PATH other;
    other.set_name("routing");
    model.set_path(other);
    EXPECT_EQ(model.get_name(), "routing");
    EXPECT_EQ(model.pdb_this_ptr(), &model);
    EXPECT_EQ(model.pdb_thunk_info(), static_cast<const PDB_VIRTUAL_THUNK_INFO*>(&KDB_MODEL::s_thunk));
}

}  // namespace
