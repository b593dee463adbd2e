// The atom visitor's defaults, the strict downcasts between the two
// hierarchy atoms, and their factories.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "db/cdb_atom/cdb_atom_blackbox.h"
#include "db/cdb_atom/cdb_atom_boundary_port.h"
#include "db/cdb_atom/cdb_atom_notifier.h"
#include "db/cdb_atom/cdb_atom_visitor.h"
#include "db/cdb_atom/test/cdb_atom_test_atoms.h"

namespace {

using namespace cdb_atom_test;

// Overrides default_visit alone.
struct DEFAULT_ONLY_VISITOR : CDB_ATOM_VISITOR {
    std::vector<CDB_ATOM_NODE*> seen;
    void default_visit(CDB_ATOM_NODE* atom) override { seen.push_back(atom); }
};

TEST(CdbAtomVisitor, EveryKindFallsBackOnDefaultVisitWithTheAtomItself) {
    CDB_ATOM_BLACKBOX bb;
    CDB_ATOM_BOUNDARY_PORT port;
    TEST_ATOM ff(CDB_ATOM_WYVERNEL_FF_ENUM);
    DEFAULT_ONLY_VISITOR visitor;
    static_cast<CDB_ATOM_NODE&>(bb).accept_visitor(&visitor);
    static_cast<CDB_ATOM_NODE&>(port).accept_visitor(&visitor);
    // Dynamic atoms derive from CDB_ATOM_NODE alone, so any atom stands in
    // for one at the visit operation.
    visitor.visit_atom_dynamic(reinterpret_cast<CDB_ATOM_DYNAMIC*>(static_cast<CDB_ATOM_NODE*>(&ff)));
    EXPECT_EQ(visitor.seen, (std::vector<CDB_ATOM_NODE*>{&bb, &port, &ff}));
}

TEST(CdbAtomVisitor, CrossCastsBetweenHierarchyAtomsAreInternalErrors) {
    CDB_ATOM_BLACKBOX bb;
    CDB_ATOM_BOUNDARY_PORT port;
    CDB_ATOM_NODE& bb_node = bb;
    CDB_ATOM_NODE& port_node = port;
    const CDB_ATOM_NODE& const_bb = bb;
    const CDB_ATOM_NODE& const_port = port;
    CDB_ATOM_EXPECT_INTERNAL_ERROR(bb_node.cast_to_boundary_port(), "Bad cast to BOUNDARY_PORT");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(const_bb.cast_to_boundary_port(), "Bad cast to BOUNDARY_PORT");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(port_node.cast_to_blackbox(), "Bad cast to BLACKBOX");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(const_port.cast_to_blackbox(), "Bad cast to BLACKBOX");
    try {
        bb_node.cast_to_boundary_port();
    } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
        EXPECT_EQ(e.get_source_unit(), "h/cdb_atom_auto");
    }
}

TEST(CdbAtomVisitor, FactoriesMakeDistinctAtomsAndPassConstructionFailuresOn) {
    std::unique_ptr<CDB_ATOM_BLACKBOX> bb1(CDB_ATOM_BLACKBOX::create_node());
    std::unique_ptr<CDB_ATOM_BLACKBOX> bb2(CDB_ATOM_BLACKBOX::create_node());
    std::unique_ptr<CDB_ATOM_BOUNDARY_PORT> p1(CDB_ATOM_BOUNDARY_PORT::create_node());
    std::unique_ptr<CDB_ATOM_BOUNDARY_PORT> p2(CDB_ATOM_BOUNDARY_PORT::create_node());
    EXPECT_NE(bb1.get(), bb2.get());
    EXPECT_NE(p1.get(), p2.get());
    EXPECT_NE(bb1->get_id(), bb2->get_id());

    // An observer of the creation that throws ends the construction; the
    // failure reaches the caller and the storage is released (the address
    // sanitizer build reports it otherwise).
    boost::signals2::scoped_connection refuse =
        CDB_ATOM_NODE::get_notifier().get_signal<CDB_ATOM_OBS::NODE_CREATED>().connect(
            [](const CDB_ATOM_NODE&) { throw std::runtime_error("refused"); });
    EXPECT_THROW(CDB_ATOM_BLACKBOX::create_node(), std::runtime_error);
    EXPECT_THROW(CDB_ATOM_BOUNDARY_PORT::create_node(), std::runtime_error);
}

}  // namespace
