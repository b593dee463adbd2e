// The largest atom id of a walk and the netlist cookie: the recipe on small
// netlists, what changes the cookie and what does not, traversal styles, the
// refusals, and both ignore settings (read once per process, so their "on"
// cases run in processes of their own, see cdb_atom_cookie_settings.cmake).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "db/cdb_atom/cdb_atom_blackbox.h"
#include "db/cdb_atom/cdb_atom_netlist_cookie.h"
#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_namespace.h"

namespace {

using namespace cdb_atom_test;

bool in_process_with(const char* ini) {
    const char* file = std::getenv("DD_SETTINGS_FILE");
    return file != nullptr && std::string(file).find(ini) != std::string::npos;
}
bool in_default_process() { return std::getenv("DD_SETTINGS_FILE") == nullptr; }

std::uint64_t cookie(const CDB_ATOM_NETLIST& netlist, CDB_TRAVERSE style = CDB_TRAVERSE::LOCAL) {
    return cdb_get_atom_netlist_cookie(&netlist, style);
}

// An atom without terminals, name or location.
TEST_ATOM* bare_atom() { return new TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM, 0, 0); }

std::uint64_t kind_of(const CDB_ATOM_NODE* atom) { return static_cast<std::uint64_t>(atom->get_basic_type()); }
std::uint64_t weight_of(const CDB_ATOM_NODE* atom) { return std::uint64_t{atom->get_id()} + 1; }
// The sum of the weights of ids 0 .. id - 1.
std::uint64_t weights_below(CDB_ATOM_ID id) { return std::uint64_t{id} * (std::uint64_t{id} + 1) / 2; }

// A LUT and a register driving each other (lut.dataa <- ff.q, ff.d <-
// lut.combout), unnamed; with `gap` an unused id between them.
struct PAIR {
    CDB_ATOM_NETLIST netlist;
    TEST_ATOM* lut = nullptr;
    TEST_ATOM* ff = nullptr;

    explicit PAIR(bool gap) {
        lut = new TEST_ATOM(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM);
        netlist.add_node(lut);
        CDB_ATOM_OTERM* combout = lut->create_output_term(DB_OPORT_COMBOUT);
        lut->set_output_term_by_type(combout, DB_OPORT_COMBOUT, 0);
        CDB_ATOM_ITERM* a = add_input(lut, DB_DATA_A);
        if (gap) delete bare_atom();
        ff = make_ff();
        netlist.add_node(ff);
        combout->insert_fanout(in(ff, DB_IPORT_DATAIN));
        out(ff)->insert_fanout(a);
    }
};

// The pair again, named in its own namespace: atoms "lut" and "ff", outputs
// "lut_out" and "ff_q", interned in that order or (reversed) the other way
// round, and with the atom ids `ids` gives (if any).
struct NAMED_PAIR : PAIR {
    std::unique_ptr<HDB_NAMESPACE> ns;

    NAMED_PAIR(const char* top, bool reversed, const PAIR* ids = nullptr)
        : PAIR(false), ns(HDB_NAMESPACE::create("rev", top)) {
        netlist.set_namespace(ns.get());
        const char* paths[] = {"lut", "ff", "lut_out", "ff_q"};
        HDB_INSTANCE_NAME* names[4] = {};
        for (int i = 0; i < 4; ++i) {
            const int k = reversed ? 3 - i : i;
            names[k] = HDB_INSTANCE_NAME::create_name(ns->get_action_pt_tree(), paths[k], 0, 0,
                                                      ns->get_source_components(), true);
        }
        lut->set_instance_name(names[0]);
        ff->set_instance_name(names[1]);
        out(lut)->set_instance_name(names[2]);
        out(ff)->set_instance_name(names[3]);
        if (ids != nullptr) {
            CDB_ATOM_ALLOW_ID_MANIPULATION allow;
            lut->set_id(ids->lut->get_id());
            ff->set_id(ids->ff->get_id());
        }
    }
};

// ---------------------------------------------------------------- default settings
TEST(CdbAtomCookie, EmptyWalksAndBareAtomsFollowTheRecipe) {
    if (!in_default_process()) GTEST_SKIP() << "runs with the default settings";
    CDB_ATOM_NETLIST netlist;
    EXPECT_EQ(cdb_get_max_atom_id_from_atom_netlist(&netlist, CDB_TRAVERSE::LOCAL), -1);
    EXPECT_EQ(cookie(netlist), 0u);

    // One atom of kind k at id i: every id below it is missing and adds its
    // weight; the atom adds (k + 1) * (i + 1).
    TEST_ATOM* a = bare_atom();
    netlist.add_node(a);
    EXPECT_EQ(cdb_get_max_atom_id_from_atom_netlist(&netlist, CDB_TRAVERSE::LOCAL), static_cast<int>(a->get_id()));
    EXPECT_EQ(cookie(netlist), weights_below(a->get_id()) + (kind_of(a) + 1) * weight_of(a));

    // A second atom later; the id between them is unused.
    delete bare_atom();
    TEST_ATOM* b = bare_atom();
    netlist.add_node(b);
    const std::uint64_t gap_weight = weight_of(a) + 1;
    EXPECT_EQ(cookie(netlist), weights_below(b->get_id()) - weight_of(a) + (kind_of(a) + 1) * weight_of(a) +
                                   (kind_of(b) + 1) * weight_of(b));
    EXPECT_EQ(gap_weight + 1, weight_of(b));

    // Renumbering an atom changes the cookie.
    const std::uint64_t before = cookie(netlist);
    {
        CDB_ATOM_ALLOW_ID_MANIPULATION allow;
        b->set_id(b->get_id() + 1);
    }
    EXPECT_NE(cookie(netlist), before);
    EXPECT_EQ(cookie(netlist), cookie(netlist));
}

TEST(CdbAtomCookie, TerminalsNamesAndLocationsWeighTheirPart) {
    if (!in_default_process()) GTEST_SKIP() << "runs with the default settings";
    // A driver (its unnamed q only) and a register: q (slot 0, position 2)
    // unnamed and d (slot 1, position 3) unconnected. Each change moves the
    // register's term by `delta` and the driver's by `driver_delta`, each
    // times the atom's weight.
    struct CASE {
        const char* what;
        void (*change)(TEST_ATOM* ff, CDB_ATOM_OTERM* driver);
        std::int64_t delta;
        std::int64_t driver_delta = 0;
    };
    const std::int64_t k1 = CDB_ATOM_DB_CDB_VIEW::get_atom_basic_type(CDB_ATOM_WYVERNEL_FF_ENUM) + 1;
    const CASE cases[] = {
        {"output name id 7", [](TEST_ATOM* ff, CDB_ATOM_OTERM*) { out(ff)->set_instance_name_id(7); },
         7 * DB_OPORT_REGOUT * 2},
        {"source named 9 instead of none",
         [](TEST_ATOM* ff, CDB_ATOM_OTERM* driver) {
             driver->set_instance_name_id(9);
             driver->insert_fanout(in(ff, DB_IPORT_DATAIN));
         },
         DB_IPORT_DATAIN * 3 * (10 - 1), 9 * DB_OPORT_REGOUT * 2},
        {"unnamed source is like none",
         [](TEST_ATOM* ff, CDB_ATOM_OTERM* driver) { driver->insert_fanout(in(ff, DB_IPORT_DATAIN)); }, 0},
        {"location index 0 is like none", [](TEST_ATOM* ff, CDB_ATOM_OTERM*) { ff->set_location(DEV_ELEMENT_FF, 0); },
         0},
        // The location multiplies the atom's own part, not its terminals'.
        {"location index 4", [](TEST_ATOM* ff, CDB_ATOM_OTERM*) { ff->set_location(DEV_ELEMENT_FF, 4); }, 4 * k1},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        CDB_ATOM_NETLIST netlist;
        TEST_ATOM* driver = make_ff(false);
        netlist.add_node(driver);
        TEST_ATOM* ff = make_ff();
        netlist.add_node(ff);
        ASSERT_EQ(ff->get_id(), driver->get_id() + 1);
        const std::uint64_t before = cookie(netlist);
        EXPECT_EQ(before, weights_below(driver->get_id()) + static_cast<std::uint64_t>(k1) * weight_of(driver) +
                              static_cast<std::uint64_t>(k1 + DB_IPORT_DATAIN * 3) * weight_of(ff));
        c.change(ff, out(driver));
        EXPECT_EQ(cookie(netlist) - before, static_cast<std::uint64_t>(c.delta) * weight_of(ff) +
                                                static_cast<std::uint64_t>(c.driver_delta) * weight_of(driver));
    }
}

TEST(CdbAtomCookie, SwappingOutputsBetweenSlotsChangesTheCookie) {
    if (!in_default_process()) GTEST_SKIP() << "runs with the default settings";
    CDB_ATOM_NETLIST netlist;
    auto* lut = new TEST_ATOM(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM);
    netlist.add_node(lut);
    CDB_ATOM_OTERM* combout = lut->create_output_term(DB_OPORT_COMBOUT);
    lut->set_output_term_by_type(combout, DB_OPORT_COMBOUT, 0);
    CDB_ATOM_OTERM* sumout = lut->create_output_term(DB_OPORT_SUMOUT);
    lut->set_output_term_by_type(sumout, DB_OPORT_SUMOUT, 0);
    combout->set_instance_name_id(3);
    sumout->set_instance_name_id(4);
    const std::uint64_t before = cookie(netlist);
    lut->swap_oterm(0, lut, 1);
    const std::uint64_t w = weight_of(lut);
    // 3 * COMBOUT * 2 + 4 * SUMOUT * 3 becomes 4 * COMBOUT * 2 + 3 * SUMOUT * 3.
    EXPECT_EQ(cookie(netlist) - before, static_cast<std::uint64_t>(DB_OPORT_COMBOUT * 2 - DB_OPORT_SUMOUT * 3) * w);
    EXPECT_NE(cookie(netlist), before);
}

TEST(CdbAtomCookie, NamesInternedInAnotherOrderGiveAnotherCookie) {
    if (!in_default_process()) GTEST_SKIP() << "runs with the default settings";
    const NAMED_PAIR first("cookie_names_a", false);
    const NAMED_PAIR second("cookie_names_b", true, &first);
    EXPECT_NE(cookie(first.netlist), cookie(second.netlist));
}

TEST(CdbAtomCookie, FlattenedWalkCoversChildNetlists) {
    if (!in_default_process()) GTEST_SKIP() << "runs with the default settings";
    CDB_ATOM_NETLIST child;
    auto top = std::make_unique<CDB_ATOM_NETLIST>();
    top->add_node(make_ff());
    auto* box = new CDB_ATOM_BLACKBOX();
    top->add_node(box);
    TEST_ATOM* inner = make_ff();
    child.add_node(inner);
    box->set_child_netlist(&child);

    EXPECT_EQ(cdb_get_max_atom_id_from_atom_netlist(top.get(), CDB_TRAVERSE::LOCAL), static_cast<int>(box->get_id()));
    EXPECT_EQ(cdb_get_max_atom_id_from_atom_netlist(top.get(), CDB_TRAVERSE::FLATTEN),
              static_cast<int>(inner->get_id()));
    const std::uint64_t local = cookie(*top, CDB_TRAVERSE::LOCAL);
    const std::uint64_t flat = cookie(*top, CDB_TRAVERSE::FLATTEN);
    inner->set_location(DEV_ELEMENT_FF, 2);
    EXPECT_EQ(cookie(*top, CDB_TRAVERSE::LOCAL), local);
    EXPECT_NE(cookie(*top, CDB_TRAVERSE::FLATTEN), flat);
    top.reset();
}

TEST(CdbAtomCookie, Refusals) {
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_get_max_atom_id_from_atom_netlist(nullptr, CDB_TRAVERSE::LOCAL),
                                   "atom_netlist != nullptr");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_get_atom_netlist_cookie(nullptr, CDB_TRAVERSE::LOCAL),
                                   "atom_netlist != nullptr");

    // Plain lists naming one atom twice: more atoms than ids, or one id twice.
    auto zero = std::unique_ptr<TEST_ATOM>(bare_atom());
    zero->set_id_internal(0, false);
    auto other = std::unique_ptr<TEST_ATOM>(bare_atom());
    CDB_ATOM_NETLIST twice_zero;
    twice_zero.set_own_all_nodes(false);
    twice_zero.add_node(zero.get());
    twice_zero.add_node(zero.get());
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_get_atom_netlist_cookie(&twice_zero, CDB_TRAVERSE::RAW),
                                   "size <= (max_atom_id + 1)");
    CDB_ATOM_NETLIST twice_other;
    twice_other.set_own_all_nodes(false);
    twice_other.add_node(other.get());
    twice_other.add_node(other.get());
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_get_atom_netlist_cookie(&twice_other, CDB_TRAVERSE::RAW),
                                   "atom_node_vector[atom_node->get_id()] == nullptr");

    // An id a signed comparison would miss is refused, not used as an index.
    auto huge = std::unique_ptr<TEST_ATOM>(bare_atom());
    huge->set_id_internal(0x80000000u, false);
    CDB_ATOM_NETLIST far;
    far.set_own_all_nodes(false);
    far.add_node(other.get());
    far.add_node(huge.get());
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_get_max_atom_id_from_atom_netlist(&far, CDB_TRAVERSE::RAW),
                                   "atom_node->get_id() < 0x80000000u");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_get_atom_netlist_cookie(&far, CDB_TRAVERSE::RAW),
                                   "atom_node->get_id() < 0x80000000u");
}

// ---------------------------------------------------------------- cdb_netlist_cookie_ignore_atom_ids = on
TEST(CdbAtomCookieIgnoreAtomIds, RanksReplaceIdsAndGapsDoNotCount) {
    if (!in_process_with("cdb_atom_cookie_ignore_atom_ids.ini")) {
        GTEST_SKIP() << "needs the settings file of cdb_atom_cookie_settings.cmake";
    }
    CDB_ATOM_NETLIST netlist;
    TEST_ATOM* a = bare_atom();
    netlist.add_node(a);
    EXPECT_EQ(cookie(netlist), kind_of(a) + 1);
    delete bare_atom();
    TEST_ATOM* b = bare_atom();
    netlist.add_node(b);
    EXPECT_EQ(cookie(netlist), (kind_of(a) + 1) * 1 + (kind_of(b) + 1) * 2);

    // The same design with other ids and gaps has the same cookie.
    const PAIR dense(false);
    const PAIR sparse(true);
    EXPECT_EQ(cookie(dense.netlist), cookie(sparse.netlist));
    EXPECT_EQ(cookie(dense.netlist), cookie(dense.netlist));

    // Ids renumbered in the same order keep it, a changed order does not.
    PAIR moved(false);
    {
        CDB_ATOM_ALLOW_ID_MANIPULATION allow;
        moved.ff->set_id(CDB_ATOM_NODE::get_next_id() + 50);
        EXPECT_EQ(cookie(moved.netlist), cookie(dense.netlist));
        moved.lut->set_id(moved.ff->get_id() + 1);
    }
    EXPECT_NE(cookie(moved.netlist), cookie(dense.netlist));
}

// ---------------------------------------------------------------- cdb_netlist_cookie_ignore_name_ids = on
TEST(CdbAtomCookieIgnoreNameIds, OnlyThePatternOfNamesCounts) {
    if (!in_process_with("cdb_atom_cookie_ignore_name_ids.ini")) {
        GTEST_SKIP() << "needs the settings file of cdb_atom_cookie_settings.cmake";
    }
    const NAMED_PAIR first("cookie_names_a", false);
    const NAMED_PAIR second("cookie_names_b", true, &first);
    EXPECT_EQ(cookie(first.netlist), cookie(second.netlist));
    EXPECT_EQ(cookie(first.netlist), cookie(first.netlist));

    // 0 takes an ordinal like any other name id: an atom named first (ordinal
    // 0) whose one input has no source (name 0, met second: ordinal 1).
    CDB_ATOM_NETLIST netlist;
    netlist.set_namespace(first.ns.get());
    TEST_ATOM* ff = make_ff(false);
    ff->set_instance_name(HDB_INSTANCE_NAME::create_name(first.ns->get_action_pt_tree(), "alone", 0, 0,
                                                         first.ns->get_source_components(), true));
    add_input(ff, DB_IPORT_ENA);
    netlist.add_node(ff);
    // h = (k + 1) * (0 + 1), the unnamed q adds ordinal 1 * REGOUT * 2, ena
    // (source 0: ordinal 1) ENA * 3 * (1 + 1).
    const std::uint64_t h =
        (kind_of(ff) + 1) + std::uint64_t{DB_OPORT_REGOUT} * 2 + std::uint64_t{DB_IPORT_ENA} * 3 * 2;
    EXPECT_EQ(cookie(netlist), weights_below(ff->get_id()) + h * weight_of(ff));
}

}  // namespace
