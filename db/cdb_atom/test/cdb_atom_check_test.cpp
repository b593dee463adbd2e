// Consistency checks: the connectivity check of netlists and atoms (findings,
// visit order, marks, a deep chain on a small stack), the netlist sanity
// check, the output terminal's counter check and only-fanout guard, and the
// hierarchy guard. The settings read once per process are tested in the
// processes of cdb_atom_check_settings.cmake.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_blackbox.h"
#include "db/cdb_atom/test/cdb_atom_hier_fixture.h"
#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "platform/fstr/fstr.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/pdb/kdb_model.h"
#include "platform/thr/thr.h"

namespace {

using namespace cdb_atom_test;

constexpr std::uint32_t MARK = CDB_ATOM_NODE::CHECK_MARK;

// A gate-backed atom for the connectivity check: an input atom, an output
// atom or neither. Every output it creates stands for the gate output
// `child`, and every input it creates carries the has-child mark, so that a
// well-formed netlist of these atoms has no findings. check_node calls are
// recorded in `visits` when given.
class CHECK_ATOM : public TEST_ATOM {
  public:
    enum ROLE { PLAIN, INPUT, OUTPUT };

    CHECK_ATOM(ROLE role, CDB_SGATE_OTERM* child, std::vector<const CDB_ATOM_NODE*>* visits)
        : TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM, 0, 0), m_role(role), m_child(child), m_visits(visits) {}

    bool is_input() const override { return m_role == INPUT; }
    bool is_output() const override { return m_role == OUTPUT; }
    bool check_node(std::ostream& os) override {
        if (m_visits != nullptr) m_visits->push_back(this);
        return CDB_ATOM_NODE::check_node(os);
    }

    CDB_ATOM_OTERM* add_out() {
        CDB_ATOM_OTERM* oterm = create_output_term(DB_OPORT_REGOUT);
        insert_unordered_fanout_term(oterm);
        oterm->set_child_output(m_child);
        return oterm;
    }
    // A new input driven by `source` (tied to VCC for null).
    CDB_ATOM_ITERM* add_in(CDB_ATOM_OTERM* source) {
        CDB_ATOM_ITERM* iterm = insert_unordered_fanin(source, false);
        iterm->set_flags(MARK);
        return iterm;
    }
    // A new unconnected input.
    CDB_ATOM_ITERM* add_open_in() {
        CDB_ATOM_ITERM* iterm = insert_unordered_fanin_term(create_input_term(DB_IPORT_DATAIN));
        iterm->set_flags(MARK);
        return iterm;
    }

  private:
    ROLE m_role;
    CDB_SGATE_OTERM* m_child;
    std::vector<const CDB_ATOM_NODE*>* m_visits;
};

// A netlist of CHECK_ATOMs sharing one child gate output.
struct CHECK_NETLIST {
    CDB_SGATE_NODE gate{CDB_SGATE_TYPE_GENERIC, 0, 1};
    std::vector<const CDB_ATOM_NODE*> visits;
    CDB_ATOM_NETLIST netlist;

    CHECK_ATOM* add(CHECK_ATOM::ROLE role) {
        auto* atom = new CHECK_ATOM(role, gate.get_output(0), &visits);
        netlist.add_node(atom);
        return atom;
    }
    // Runs check_netlist; the findings in *text.
    bool check(std::string* text) {
        std::ostringstream os;
        const bool ok = netlist.check_netlist(os);
        *text = os.str();
        return ok;
    }
};

std::string address(const void* object) {
    std::ostringstream os;
    os << object;
    return os.str();
}

bool no_atom_marked(const CDB_ATOM_NETLIST& netlist) {
    for (const CDB_ATOM_NODE* atom : netlist.get_node_list()) {
        if ((atom->get_flags() & MARK) != 0) return false;
    }
    return true;
}

// ---------------------------------------------------------------- connectivity check
TEST(CdbAtomCheckNetlist, EmptyAndWellFormedNetlistsHaveNoFindings) {
    CHECK_NETLIST empty;
    std::string text = "?";
    EXPECT_TRUE(empty.check(&text));
    EXPECT_EQ(text, "");

    // An input atom without inputs, an output atom without outputs, an
    // output without fanout and an input tied to VCC are all fine.
    CHECK_NETLIST f;
    CHECK_ATOM* pin = f.add(CHECK_ATOM::INPUT);
    CHECK_ATOM* lut = f.add(CHECK_ATOM::PLAIN);
    CHECK_ATOM* po = f.add(CHECK_ATOM::OUTPUT);
    CDB_ATOM_OTERM* p = pin->add_out();
    pin->add_out();
    CDB_ATOM_ITERM* a = lut->add_in(p);
    CDB_ATOM_ITERM* vcc = lut->add_in(nullptr);
    CDB_ATOM_ITERM* open = lut->add_open_in();
    po->add_in(lut->add_out());
    EXPECT_TRUE(f.check(&text));
    EXPECT_EQ(text, "");
    EXPECT_TRUE(no_atom_marked(f.netlist));
    // check_node used up the has-child marks and marked the child output.
    for (const CDB_ATOM_ITERM* iterm : {a, vcc, open}) EXPECT_EQ(iterm->get_flags() & MARK, 0u);
    EXPECT_NE(f.gate.get_output(0)->get_flags() & MARK, 0u);
    // A second run finds every input without its mark.
    EXPECT_FALSE(f.check(&text));
    EXPECT_NE(text.find("Iterm " + address(a) + " has no child!\n"), std::string::npos);
}

TEST(CdbAtomCheckNetlist, CraftedFaultsGiveExactlyTheirFindings) {
    struct CASE {
        const char* name;
        // Builds the faulty netlist; returns the expected findings.
        std::string (*build)(CHECK_NETLIST& f);
    };
    const CASE cases[] = {
        {"a non-input atom without inputs",
         [](CHECK_NETLIST& f) {
             CHECK_ATOM* lut = f.add(CHECK_ATOM::PLAIN);
             f.add(CHECK_ATOM::OUTPUT)->add_in(lut->add_out());
             return "Non-input node " + address(lut) + " has no fanin!\n";
         }},
        {"a non-output atom without outputs",
         [](CHECK_NETLIST& f) {
             CHECK_ATOM* sink = f.add(CHECK_ATOM::PLAIN);
             sink->add_in(f.add(CHECK_ATOM::INPUT)->add_out());
             return "Non-output node " + address(sink) + " has no fanout!\n";
         }},
        {"an input without the has-child mark",
         [](CHECK_NETLIST& f) {
             CHECK_ATOM* po = f.add(CHECK_ATOM::OUTPUT);
             CDB_ATOM_ITERM* i = po->add_in(f.add(CHECK_ATOM::INPUT)->add_out());
             i->clear_flags(MARK);
             return "Iterm " + address(i) + " has no child!\n";
         }},
        {"a loop that no port reaches",
         [](CHECK_NETLIST& f) {
             f.add(CHECK_ATOM::OUTPUT)->add_in(f.add(CHECK_ATOM::INPUT)->add_out());
             CHECK_ATOM* l1 = f.add(CHECK_ATOM::PLAIN);
             CHECK_ATOM* l2 = f.add(CHECK_ATOM::PLAIN);
             l2->add_in(l1->add_out());
             l1->add_in(l2->add_out());
             return "Node " + address(l1) + " is disconnected from netlist.\n" + "Node " + address(l2) +
                    " is disconnected from netlist.\n";
         }},
        {"several findings, in walk order",
         [](CHECK_NETLIST& f) {
             // po <- lut (no inputs) ; pin -> sink (no outputs); the walk
             // starts at po (first in the list), then pin.
             CHECK_ATOM* po = f.add(CHECK_ATOM::OUTPUT);
             CHECK_ATOM* pin = f.add(CHECK_ATOM::INPUT);
             CHECK_ATOM* lut = f.add(CHECK_ATOM::PLAIN);
             CHECK_ATOM* sink = f.add(CHECK_ATOM::PLAIN);
             CDB_ATOM_ITERM* i = po->add_in(lut->add_out());
             i->clear_flags(MARK);
             sink->add_in(pin->add_out());
             return "Iterm " + address(i) + " has no child!\n" + "Non-input node " + address(lut) + " has no fanin!\n" +
                    "Non-output node " + address(sink) + " has no fanout!\n";
         }},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        CHECK_NETLIST f;
        const std::string expected = c.build(f);
        std::string text;
        EXPECT_FALSE(f.check(&text));
        EXPECT_EQ(text, expected);
        EXPECT_TRUE(no_atom_marked(f.netlist));
    }
}

TEST(CdbAtomCheckNetlist, LinksTheOtherEndDoesNotConfirmAreReported) {
    CHECK_NETLIST f;
    CHECK_ATOM* pin = f.add(CHECK_ATOM::INPUT);
    CHECK_ATOM* other = f.add(CHECK_ATOM::INPUT);
    CHECK_ATOM* lut = f.add(CHECK_ATOM::PLAIN);
    CHECK_ATOM* po = f.add(CHECK_ATOM::OUTPUT);
    CDB_ATOM_OTERM* p = pin->add_out();
    CDB_ATOM_OTERM* q = other->add_out();
    po->add_in(lut->add_out());
    CDB_ATOM_ITERM* a = lut->add_in(p);
    // `a` stays in p's list but names q as its source: p's end and q's end
    // each disagree with `a`.
    a->set_source(q);
    std::string text;
    EXPECT_FALSE(f.check(&text));
    EXPECT_EQ(text, "Verify fanin failed on node " + address(pin) + ".\n" + "Verify fanout failed on node " +
                        address(lut) + ".\n");
    a->set_source(p);

    // A member whose atom is missing is an internal error.
    CHECK_NETLIST g;
    CHECK_ATOM* from = g.add(CHECK_ATOM::INPUT);
    CHECK_ATOM* to = g.add(CHECK_ATOM::OUTPUT);
    CDB_ATOM_OTERM* o = from->add_out();
    to->add_in(o);
    std::unique_ptr<CDB_ATOM_ITERM> stray(new CDB_ATOM_ITERM(nullptr, DB_IPORT_DATAIN));
    o->insert_fanout(stray.get());
    std::ostringstream os;
    CDB_ATOM_EXPECT_INTERNAL_ERROR(from->check_base_node(os), "next_node != 0");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(from->verify_fanout(o, stray.get(), nullptr), "my_node != 0");
    stray.reset();
}

TEST(CdbAtomCheckNetlist, WalkVisitsSourcesBeforeFanoutsDepthFirst) {
    // pin -> a, b ; a -> po.0, c ; b -> po.1
    CHECK_NETLIST f;
    CHECK_ATOM* po = f.add(CHECK_ATOM::OUTPUT);
    CHECK_ATOM* pin = f.add(CHECK_ATOM::INPUT);
    CHECK_ATOM* a = f.add(CHECK_ATOM::PLAIN);
    CHECK_ATOM* b = f.add(CHECK_ATOM::PLAIN);
    CHECK_ATOM* c = f.add(CHECK_ATOM::OUTPUT);
    CDB_ATOM_OTERM* p = pin->add_out();
    a->add_in(p);
    b->add_in(p);
    po->add_in(a->add_out());
    po->add_in(b->add_out());
    c->add_in(a->add_out());

    // From po: its first source a, a's source pin, pin's fanouts (a done,
    // then b), a's fanouts (po done, then c); po's second source b is done.
    std::ostringstream os;
    EXPECT_TRUE(po->check_node_and_recurse(os));
    EXPECT_EQ(f.visits, (std::vector<const CDB_ATOM_NODE*>{po, a, pin, b, c}));
    // The walk leaves its marks; atoms it found are not visited again.
    for (const CDB_ATOM_NODE* atom : {po, pin, a, b, c}) EXPECT_NE(atom->get_flags() & MARK, 0u);
    EXPECT_TRUE(pin->check_node_and_recurse(os));
    EXPECT_EQ(f.visits.size(), 5u);
    f.netlist.clear_all_flags(MARK);
}

// A chain pin -> n atoms -> po, checked on a thread with a small stack.
struct DEEP_CHAIN_RUN {
    CDB_ATOM_NETLIST* netlist = nullptr;
    bool ok = false;
    bool died = false;
    std::string text;
};

void run_check_netlist(void* arg) {
    auto* run = static_cast<DEEP_CHAIN_RUN*>(arg);
    std::ostringstream os;
    try {
        run->ok = run->netlist->check_netlist(os);
    } catch (const MSG_INTERNAL_ERROR_EXCEPTION&) {
        run->died = true;
    }
    run->text = os.str();
}

TEST(CdbAtomCheckNetlist, DeepChainIsCheckedOnASmallStack) {
    constexpr int LENGTH = 100000;
    CDB_SGATE_NODE gate(CDB_SGATE_TYPE_GENERIC, 0, 1);
    CDB_ATOM_NETLIST netlist;
    auto* pin = new CHECK_ATOM(CHECK_ATOM::INPUT, gate.get_output(0), nullptr);
    netlist.add_node(pin);
    CDB_ATOM_OTERM* source = pin->add_out();
    for (int i = 0; i < LENGTH; ++i) {
        auto* atom = new CHECK_ATOM(CHECK_ATOM::PLAIN, gate.get_output(0), nullptr);
        netlist.add_node(atom);
        atom->add_in(source);
        source = atom->add_out();
    }
    auto* po = new CHECK_ATOM(CHECK_ATOM::OUTPUT, gate.get_output(0), nullptr);
    netlist.add_node(po);
    po->add_in(source);

    DEEP_CHAIN_RUN run;
    run.netlist = &netlist;
    THR_THREAD* thread = thr_thread_create(&run_check_netlist, &run, 256 * 1024);
    thr_thread_join(thread);
    EXPECT_FALSE(run.died);
    EXPECT_TRUE(run.ok);
    EXPECT_EQ(run.text, "");
    EXPECT_TRUE(no_atom_marked(netlist));
}

// ---------------------------------------------------------------- check_node's fatal cases
// Each netlist of a hierarchy checks its own stored links: a correct
// crossing into a blackbox is no finding, in whichever order the netlists are
// checked, and no visited mark is left on the atoms of another netlist.
TEST(CdbAtomCheckNetlist, HierarchyChecksEachNetlistOnItsOwn) {
    HIER_BUILDER h;
    CDB_ATOM_BOUNDARY_PORT* const in = h.add_input_port(h.top(), "in");
    CDB_ATOM_BOUNDARY_PORT* const out = h.add_output_port(h.top(), "out");
    CDB_ATOM_BLACKBOX* const bb = h.add_blackbox(h.top(), "B");
    CDB_ATOM_ITERM* const bb_p = h.add_bb_input(bb, "p");
    CDB_ATOM_OTERM* const bb_q = h.add_bb_output(bb, "q");
    CDB_ATOM_NETLIST* const child = h.add_child(bb);
    CDB_ATOM_BOUNDARY_PORT* const p = h.add_input_port(child, "p");
    CDB_ATOM_BOUNDARY_PORT* const q = h.add_output_port(child, "q");
    TEST_ATOM* const x = HIER_BUILDER::add_ff(child, "x");
    in->get_output_term_by_type(DB_OPORT_DATAOUT, 0)->insert_fanout(bb_p);
    bb_q->insert_fanout(cdb_atom_test::in(out, DB_IPORT_DATAIN));
    p->get_output_term_by_type(DB_OPORT_DATAOUT, 0)->insert_fanout(cdb_atom_test::in(x, DB_IPORT_DATAIN));
    cdb_atom_test::out(x)->insert_fanout(cdb_atom_test::in(q, DB_IPORT_DATAIN));

    for (const std::vector<CDB_ATOM_NETLIST*>& order :
         {std::vector<CDB_ATOM_NETLIST*>{h.top(), child}, std::vector<CDB_ATOM_NETLIST*>{child, h.top()}}) {
        for (CDB_ATOM_NETLIST* const netlist : order) {
            std::ostringstream findings;
            EXPECT_TRUE(netlist->check_netlist(findings)) << findings.str();
            EXPECT_EQ(findings.str(), "");
        }
        for (const CDB_ATOM_NETLIST* const netlist : {h.top(), child}) {
            for (const CDB_ATOM_NODE* const atom : netlist->get_node_list()) {
                EXPECT_EQ(atom->get_flags() & CDB_ATOM_NODE::CHECK_MARK, 0u);
            }
        }
    }
}

TEST(CdbAtomCheckNode, StructuralImpossibilitiesAreInternalErrors) {
    CHECK_NETLIST f;
    CHECK_ATOM* pin = f.add(CHECK_ATOM::INPUT);
    CDB_ATOM_OTERM* p = pin->add_out();
    std::ostringstream os;

    // Gate-backed: an output without a child output.
    p->set_child_output(nullptr);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(pin->check_node(os), "child != 0");
    p->set_child_output(f.gate.get_output(0));
    EXPECT_TRUE(pin->check_node(os));

    // Gate-backed: a gate of the list that names no containing atom.
    pin->insert_gate(new CDB_SGATE_NODE(CDB_SGATE_TYPE_GENERIC, 0, 1));
    CDB_ATOM_EXPECT_INTERNAL_ERROR(pin->check_node(os), "(*sgate_iter)->get_containing_atom() == this");
    EXPECT_EQ(os.str(), "");
}

TEST(CdbAtomCheckNode, AtomInfoAtomsHaveNoGatesNorChildOutputs) {
    CHECK_NETLIST f;
    CHECK_ATOM* pin = f.add(CHECK_ATOM::INPUT);
    CDB_ATOM_OTERM* p = pin->add_out();
    pin->create_atom_info();
    std::ostringstream os;
    CDB_ATOM_EXPECT_INTERNAL_ERROR(pin->check_node(os), "Atom info based atoms should not have sgates");
    p->set_child_output(nullptr);
    // Inputs of atom-info atoms need no has-child mark.
    pin->add_in(nullptr)->clear_flags(MARK);
    EXPECT_TRUE(pin->check_node(os));
    auto* gate = new CDB_SGATE_NODE(CDB_SGATE_TYPE_GENERIC, 0, 0);
    pin->insert_gate(gate);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(pin->check_node(os), "Atom info based atoms should not have sgates");
    EXPECT_EQ(os.str(), "");
}

// ---------------------------------------------------------------- output-terminal checks
TEST(CdbAtomCheckOterm, ConsistencyCheckComparesCounterWithList) {
    CDB_ATOM_NETLIST netlist;
    auto* ff = make_ff();
    auto* sink = make_ff();
    netlist.add_node(ff);
    netlist.add_node(sink);
    CDB_ATOM_ITERM* d = in(sink, DB_IPORT_DATAIN);
    out(ff)->consistency_check();
    out(ff)->insert_fanout(d);
    out(ff)->consistency_check();
    // A member that turns virtual behind the list's back.
    d->set_is_virtual(true);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(out(ff)->consistency_check(), "m_num_non_virtual_fanouts == num_non_virtual");
    d->set_is_virtual(false);
}

TEST(CdbAtomCheckOterm, OnlyFanoutOrDie) {
    CDB_ATOM_NETLIST netlist;
    auto* ff = make_ff(false);
    netlist.add_node(ff);
    CDB_ATOM_OTERM* q = out(ff);
    std::vector<CDB_ATOM_ITERM*> sinks;
    for (int i = 0; i < 2; ++i) {
        auto* sink = make_ff();
        netlist.add_node(sink);
        sinks.push_back(in(sink, DB_IPORT_DATAIN));
    }
    for (CDB_TRAVERSE style : {CDB_TRAVERSE::LOCAL, CDB_TRAVERSE::FLATTEN, CDB_TRAVERSE::RAW}) {
        CDB_ATOM_EXPECT_INTERNAL_ERROR(q->get_only_fanout_or_die(style), "iter != end_iterm_fanout()");
    }
    // One virtual and one plain member: LOCAL and FLATTEN see one, RAW two.
    sinks[0]->set_is_virtual(true);
    q->insert_fanout(sinks[0]);
    q->insert_fanout(sinks[1]);
    EXPECT_EQ(q->get_only_fanout_or_die(CDB_TRAVERSE::LOCAL), sinks[1]);
    EXPECT_EQ(q->get_only_fanout_or_die(CDB_TRAVERSE::FLATTEN), sinks[1]);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(q->get_only_fanout_or_die(CDB_TRAVERSE::RAW), "iter == end_iterm_fanout()");
    // A virtual output has fanout only in RAW.
    sinks[1]->disconnect(CDB_NET_ITERM::CONNECT_STATE_UNCONNECTED);
    q->set_is_virtual(true);
    EXPECT_EQ(q->get_only_fanout_or_die(CDB_TRAVERSE::RAW), sinks[0]);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(q->get_only_fanout_or_die(CDB_TRAVERSE::LOCAL), "iter != end_iterm_fanout()");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(q->get_only_fanout_or_die(CDB_TRAVERSE::FLATTEN), "iter != end_iterm_fanout()");
    q->set_is_virtual(false);
}

// ---------------------------------------------------------------- netlist sanity check
TEST(CdbAtomSanityCheck, CountersAreRecountedOnlyForOddLevels) {
    CDB_ATOM_NETLIST netlist;
    EXPECT_TRUE(netlist.sanity_check(1));
    auto* a = make_ff();
    auto* b = make_ff();
    netlist.add_node(a);
    netlist.add_node(b);
    for (unsigned level : {0u, 1u, 2u, 3u}) EXPECT_TRUE(netlist.sanity_check(level));

    // An atom whose virtual flag changed after it was counted.
    b->set_is_virtual(true);
    EXPECT_TRUE(netlist.sanity_check(0));
    EXPECT_TRUE(netlist.sanity_check(2));
    CDB_ATOM_EXPECT_INTERNAL_ERROR(netlist.sanity_check(3), "m_num_non_virtual_atoms == num_non_virtual");
    b->set_is_virtual(false);

    // A null entry passes the checks of the id map but not the recount.
    const CDB_ATOM_NETLIST::NODE_LIST_ITERATOR pos = netlist.get_node_iter(a);
    *pos = nullptr;
    CDB_ATOM_EXPECT_INTERNAL_ERROR(netlist.sanity_check(1), "node != nullptr");
    EXPECT_TRUE(netlist.sanity_check(0));
    // The connectivity check passes over it.
    std::ostringstream os;
    EXPECT_FALSE(netlist.check_netlist(os));
    EXPECT_EQ(os.str(), "Node " + address(b) + " is disconnected from netlist.\n");
    *pos = a;
}

// ---------------------------------------------------------------- hierarchy guard
// A blackbox with one input port, in `netlist`.
CDB_ATOM_ITERM* blackbox_input(CDB_ATOM_NETLIST& netlist, CDB_ATOM_BLACKBOX** box) {
    auto* bb = new CDB_ATOM_BLACKBOX();
    netlist.add_node(bb);
    CDB_ATOM_ITERM* a = bb->create_input_term(DB_IPORT_DATAIN);
    bb->set_port_by_name("a", a, nullptr);
    *box = bb;
    return a;
}

TEST(CdbAtomGuards, VccOnHierarchyAtomsPassesOutsideTheFitter) {
    if (fstr_get_module_enum() == FSTR_MODULE_FITTER) GTEST_SKIP() << "runs outside the fitter";
    CDB_ATOM_NETLIST netlist;
    CDB_ATOM_BLACKBOX* bb = nullptr;
    CDB_ATOM_ITERM* a = blackbox_input(netlist, &bb);
    a->set_gnd();
    EXPECT_TRUE(a->is_connected(true));
    EXPECT_TRUE(a->is_inverted());
    bb->check_is_non_hier_or_die();
}

// ---------------------------------------------------------------- settings read once per process
bool in_settings_process(const char* ini) {
    const char* file = std::getenv("DD_SETTINGS_FILE");
    return file != nullptr && std::string(file).find(ini) != std::string::npos;
}

// With cdb_enable_atom_netlist_sanity_check and
// cdb_skip_atom_is_modifiable_check_in_header on, in the fitter.
class CdbAtomCheckSettings : public testing::Test {
  protected:
    // Before the first tie-off of the process, which fixes the guard's answer.
    static void SetUpTestSuite() {
        if (in_process()) fstr_set_module_enum(FSTR_MODULE_FITTER);
    }
    void SetUp() override {
        if (!in_process()) GTEST_SKIP() << "needs the settings file of cdb_atom_check_settings.cmake";
    }
    static bool in_process() { return in_settings_process("cdb_atom_check_settings.ini"); }
};

TEST_F(CdbAtomCheckSettings, SanityCheckVerifiesOwnershipAndTheIdMap) {
    CDB_ATOM_NETLIST netlist;
    auto* a = make_ff();
    auto* b = make_ff();
    netlist.add_node(a);
    netlist.add_node(b);
    EXPECT_TRUE(netlist.sanity_check(0));
    CDB_ATOM_NETLIST other;
    const CDB_ATOM_ID a_id = a->get_id();
    const CDB_ATOM_ID b_id = b->get_id();
    const CDB_ATOM_ID unused = CDB_ATOM_NODE::get_next_id() + 1000;
    const CDB_ATOM_NETLIST::NODE_LIST_ITERATOR b_pos = netlist.get_node_iter(b);
    struct CASE {
        const char* text;
        std::function<void()> fault;
        std::function<void()> repair;
    };
    const CASE cases[] = {
        {"node->get_parent_netlist() == this", [&] { b->set_parent_netlist(&other); },
         [&] { b->set_parent_netlist(&netlist); }},
        {"atom_found_in_id_atom_map", [&] { b->set_id_internal(unused, false); },
         [&] { b->set_id_internal(b_id, false); }},
        {"*it == node",
         [&] {
             a->set_id_internal(b_id, false);
             b->set_id_internal(a_id, false);
         },
         [&] {
             a->set_id_internal(a_id, false);
             b->set_id_internal(b_id, false);
         }},
        // A null entry is passed over, so the map holds one id too many.
        {"m_id_atom_map->size() == cnt", [&] { *b_pos = nullptr; }, [&] { *b_pos = b; }},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.text);
        c.fault();
        CDB_ATOM_EXPECT_INTERNAL_ERROR(netlist.sanity_check(0), c.text);
        c.repair();
        EXPECT_TRUE(netlist.sanity_check(0));
    }

    // A netlist that lists atoms of another one must not be their parent.
    CDB_ATOM_NETLIST view;
    view.set_own_all_nodes(false);
    view.add_node(a);
    EXPECT_TRUE(view.sanity_check(1));
    a->set_parent_netlist(&view);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(view.sanity_check(0), "node->get_parent_netlist() != this");
    a->set_parent_netlist(&netlist);
    EXPECT_TRUE(view.remove_node(*a));
}

TEST_F(CdbAtomCheckSettings, SharedIdMapIsNotSizeChecked) {
    // Once a child netlist is linked under a blackbox the two share one id
    // map, which holds more ids than either netlist lists.
    CDB_ATOM_NETLIST parent;
    CDB_ATOM_NETLIST child;
    parent.add_node(make_ff());
    child.add_node(make_ff());
    auto* bb = new CDB_ATOM_BLACKBOX();
    parent.add_node(bb);
    bb->set_child_netlist(&child);
    ASSERT_TRUE(parent.shares_id_atom_map_with(child));
    EXPECT_TRUE(parent.sanity_check(1));
    EXPECT_TRUE(child.sanity_check(1));
    bb->set_child_netlist(nullptr);
    EXPECT_FALSE(parent.shares_id_atom_map_with(child));
    EXPECT_TRUE(parent.sanity_check(1));
    EXPECT_TRUE(child.sanity_check(1));
}

TEST_F(CdbAtomCheckSettings, HeaderGuardsAreSkipped) {
    KDB_MODEL model;
    CDB_ATOM_NETLIST netlist;
    auto* ff = make_ff();
    netlist.add_node(ff);
    CDB_ATOM_ITERM* d = in(ff, DB_IPORT_DATAIN);
    netlist.set_kdb_model(&model);
    model.set_read_only(true);
    d->set_invert();
    d->set_flags(0x100);
    out(ff)->invert();
    EXPECT_TRUE(d->is_inverted());
    EXPECT_TRUE(out(ff)->is_inverted());
    // The plain guards still refuse.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(d->set_usage_as(DB_IPORT_CLK), "CDB Atom is read-only.");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(out(ff)->set_port_type(DB_OPORT_REGOUT), "CDB Atom is read-only.");
    model.set_read_only(false);
}

TEST_F(CdbAtomCheckSettings, VccOnHierarchyAtomsIsRefusedInTheFitter) {
    HIER_BUILDER h;
    CDB_ATOM_BLACKBOX* bb = HIER_BUILDER::add_blackbox(h.top(), "bb");
    CDB_ATOM_ITERM* a = HIER_BUILDER::add_bb_input(bb, "a");
    CDB_ATOM_ITERM* q = port_in(HIER_BUILDER::add_output_port(h.top(), "q"));
    const struct {
        CDB_ATOM_ITERM* iterm;
        const char* path;
    } cases[] = {{a, "top|bb"}, {q, "top|q"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string text = std::string("set_vcc/set_gnd was called on an iterm of ") + c.path +
                                 ". This is not supported since virtual nodes do not have an internal vcc/gnd";
        CDB_ATOM_EXPECT_INTERNAL_ERROR(c.iterm->set_vcc(), text);
        CDB_ATOM_EXPECT_INTERNAL_ERROR(c.iterm->set_gnd(), text);
        EXPECT_FALSE(c.iterm->is_connected(true));
    }
    // Other atoms may still be tied off.
    TEST_ATOM* ff = HIER_BUILDER::add_ff(h.top(), "ff");
    in(ff, DB_IPORT_DATAIN)->set_gnd();
    EXPECT_TRUE(in(ff, DB_IPORT_DATAIN)->is_logical_gnd());
}

// With cdb_allow_set_vcc_on_virtual_nodes on, in the fitter.
TEST(CdbAtomAllowVccSettings, VccOnHierarchyAtomsPassesInTheFitter) {
    if (!in_settings_process("cdb_atom_allow_vcc_settings.ini")) {
        GTEST_SKIP() << "needs the settings file of cdb_atom_check_settings.cmake";
    }
    fstr_set_module_enum(FSTR_MODULE_FITTER);
    CDB_ATOM_NETLIST netlist;
    CDB_ATOM_BLACKBOX* bb = nullptr;
    CDB_ATOM_ITERM* a = blackbox_input(netlist, &bb);
    a->set_vcc();
    EXPECT_TRUE(a->is_connected(true));
    EXPECT_FALSE(a->is_inverted());
}

}  // namespace
