// The atom netlist's database model and the routing-element hook.
#include <gtest/gtest.h>

#include "db/cdb_atom/cdb_atom_kdb_model.h"
#include "db/cdb_atom/cdb_atom_re_interface.h"
#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "platform/pdb/pdb_thunk.h"

using namespace cdb_atom_test;

namespace {

// Counts its destructions.
class COUNTED_OBJECT : public CGA_OBJECT {
  public:
    // The counter belongs to the caller and must outlive the object, because the destructor writes
    // through this pointer.
    explicit COUNTED_OBJECT(int* destroyed) : m_destroyed(destroyed) {}
    ~COUNTED_OBJECT() override { ++*m_destroyed; }
    void serialize(PDB_SEGMENT&) override {}
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override { return nullptr; }
    const void* pdb_this_ptr() const override { return this; }
    CGA_OBJTYPE_ENUM cga_object_type() const override { return static_cast<CGA_OBJTYPE_ENUM>(0); }

  private:
    int* m_destroyed;
};

}  // namespace

// The routing library's terminal iterator is not linked here; a stand-in
// lets the stub interface below be defined.
class CDB_RE_TERM_ITERATOR {};

namespace {

// Answers its own address (as an object) for every input terminal.
class STUB_RE_INTERFACE : public CDB_ATOM_RE_INTERFACE {
  public:
    const CDB_RE_OBJECT* get_equivalent_re_iterm(const CDB_ATOM_ITERM*) const override {
        // The result is just an address and must not be dereferenced as a CDB_RE_OBJECT. It
        // differs between two stubs, which lets the test tell which installed interface answered.
        return reinterpret_cast<const CDB_RE_OBJECT*>(this);
    }
    const CDB_RE_OBJECT* get_equivalent_re_oterm(const CDB_ATOM_OTERM*) const override { return nullptr; }
    std::string get_node_id(const CDB_RE_NODE*) override { return ""; }
    CDB_RE_NODE* get_my_node(const CDB_RE_OBJECT*) override { return nullptr; }
    unsigned get_port_index(const CDB_RE_OBJECT*) const override { return 0; }
    int get_port_type(const CDB_RE_OBJECT*) const override { return 0; }
    unsigned get_literal_index(const CDB_RE_OBJECT*) const override { return 0; }
    bool is_iterm(const CDB_RE_OBJECT*) const override { return false; }
    bool is_oterm(const CDB_RE_OBJECT*) const override { return false; }
    bool is_connected(const CDB_RE_OBJECT*) const override { return false; }
    CDB_RE_TERM_ITERATOR begin_iterm(const CDB_RE_NODE*) const override { return {}; }
    CDB_RE_TERM_ITERATOR end_iterm(const CDB_RE_NODE*) const override { return {}; }
    CDB_RE_TERM_ITERATOR begin_oterm(const CDB_RE_NODE*) const override { return {}; }
    CDB_RE_TERM_ITERATOR end_oterm(const CDB_RE_NODE*) const override { return {}; }
};

}  // namespace

TEST(CdbAtomKdbModel, ForwardsTheHeaderAndOwnsItsObject) {
    // Declared outside the inner block so that it can still be read after the model, and with it
    // the counted object, has been destroyed.
    int destroyed = 0;
    {
        KDB_PATH path;
        path.set_name("atom_netlist");
        CDB_ATOM_KDB_MODEL model(path, "cdb", "v1", new COUNTED_OBJECT(&destroyed));
        // The checks go through the base reference, so they cover what code holding a plain
        // KDB_MODEL sees.
        KDB_MODEL& base = model;
        EXPECT_EQ(base.get_name(), "atom_netlist");
        EXPECT_EQ(base.get_type(), "cdb");
        EXPECT_EQ(base.get_signature(), "v1");
        EXPECT_EQ(base.pdb_thunk_info(), static_cast<const PDB_VIRTUAL_THUNK_INFO*>(&KDB_MODEL::s_thunk));
        EXPECT_EQ(base.pdb_this_ptr(), &model);

        KDB_PATH moved;
        moved.set_element(KDB_PATH::SNAPSHOT_ELEMENT, "final");
        moved.set_name("renamed");
        // Replacing the path also changes the name, since get_name follows the path:
        // "atom_netlist" becomes "renamed". The owned object must survive this.
        base.set_path(moved);
        EXPECT_EQ(base.get_path(), moved);
        EXPECT_EQ(base.get_name(), "renamed");
        EXPECT_EQ(destroyed, 0);
    }
    // Exactly one destruction is expected: 0 would mean a leak, and 2 a double delete.
    EXPECT_EQ(destroyed, 1);
}

TEST(CdbAtomKdbModel, ReadOnlyModelMakesItsNetlistUnmodifiable) {
    // Allocated with new because the model takes ownership and deletes it. A netlist on the stack
    // would be destroyed twice.
    auto* netlist = new CDB_ATOM_NETLIST;
    CDB_ATOM_KDB_MODEL model(KDB_PATH(), "cdb", "", netlist);
    // Handing the netlist to the model is one direction of the link. This call sets the other,
    // from which is_modifiable learns the model's read-only state.
    netlist->set_kdb_model(&model);
    EXPECT_TRUE(netlist->is_modifiable());
    static_cast<KDB_MODEL&>(model).set_read_only(true);
    EXPECT_TRUE(model.is_read_only());
    EXPECT_FALSE(netlist->is_modifiable());
    model.set_read_only(false);
    EXPECT_TRUE(netlist->is_modifiable());
}

TEST(CdbAtomReInterface, NullUntilInstalledAndReplacedBySecondInstall) {
    TEST_ATOM atom(CDB_ATOM_WYVERNEL_FF_ENUM);
    CDB_ATOM_ITERM iterm(&atom, DB_IPORT_DATAIN);
    // The hook is shared by the whole process, so this holds only if no earlier test left an
    // interface installed.
    EXPECT_EQ(cdb_atom_get_re_interface(), nullptr);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(iterm.get_equivalent_re_iterm(), "interface != 0");

    STUB_RE_INTERFACE first;
    STUB_RE_INTERFACE second;
    cdb_atom_set_re_interface(&first);
    EXPECT_EQ(cdb_atom_get_re_interface(), &first);
    EXPECT_EQ(iterm.get_equivalent_re_iterm(), reinterpret_cast<const CDB_RE_OBJECT*>(&first));
    // Installing a second interface needs no reset in between, and the existing terminal uses the
    // new one at once because it looks up the hook on each call.
    cdb_atom_set_re_interface(&second);
    EXPECT_EQ(cdb_atom_get_re_interface(), &second);
    EXPECT_EQ(iterm.get_equivalent_re_iterm(), reinterpret_cast<const CDB_RE_OBJECT*>(&second));
    // Clears the hook before the two stack-allocated stubs go out of scope, so that no dangling
    // pointer stays behind and later tests start from null.
    cdb_atom_set_re_interface(nullptr);
}
