// Notifiers: the events every operation fires, in order, and the signals
// that carry them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/cdb_atom/test/cdb_atom_event_log.h"
#include "db/cdb_atom/test/cdb_atom_test_atoms.h"

namespace {

using namespace cdb_atom_test;
using LINES = std::vector<std::string>;

// Netlist N holds register A (output q) and register B (input d in slot 1,
// output r); nothing is connected. Netlist M is empty.
struct FIXTURE {
    // The constructor itself fires events, such as NETLIST_CREATED and those of add_node, before
    // the objects have names. They stay in the log, so a test takes the log once before the step
    // it wants to compare.
    FIXTURE() {
        netlist = std::make_unique<CDB_ATOM_NETLIST>();
        other = std::make_unique<CDB_ATOM_NETLIST>();
        a = make_ff(false);
        b = make_ff(true);
        netlist->add_node(a);
        netlist->add_node(b);
        q = out(a);
        r = out(b);
        d = in(b, DB_IPORT_DATAIN);
        log.name(netlist.get(), "N");
        log.name(other.get(), "M");
        log.name(a, "A");
        log.name(b, "B");
        log.name(q, "q");
        log.name(r, "r");
        log.name(d, "d");
    }
    // A new named input terminal of B, not placed.
    CDB_ATOM_ITERM* new_iterm(const char* name) {
        // Creating the terminal puts it in no slot; the operation under test does that. The name
        // is registered first, so that the PRE event of the placement already prints as, say, B:e
        // instead of B:?.
        CDB_ATOM_ITERM* t = b->create_input_term(DB_IPORT_DATAIN);
        t->set_usage_as(DB_IPORT_DATAIN);
        log.name(t, name);
        return t;
    }
    // The counterpart for outputs, made by A because the cases place it on A. It stays outside A's
    // slots until an operation stores it.
    CDB_ATOM_OTERM* new_oterm(const char* name) {
        CDB_ATOM_OTERM* t = a->create_output_term(DB_OPORT_REGOUT);
        log.name(t, name);
        return t;
    }

    // Declared ahead of the netlists, so it is constructed first and destroyed last: the log is
    // alive for events fired while the netlists are built and torn down.
    EVENT_LOG log;
    std::unique_ptr<CDB_ATOM_NETLIST> netlist;
    std::unique_ptr<CDB_ATOM_NETLIST> other;  // empty
    // Plain pointers into the netlist's graph. A case that takes B out of N, or d or q out of its
    // slot, has to delete the object itself and must not use the pointer afterwards.
    TEST_ATOM* a;
    TEST_ATOM* b;
    CDB_ATOM_OTERM* q;
    CDB_ATOM_OTERM* r;
    CDB_ATOM_ITERM* d;
};

TEST(CdbAtomNotifier, EveryOperationFiresItsEventsInOrder) {
    struct CASE {
        const char* name;
        std::function<void(FIXTURE&)> prepare;  // events here are not compared
        std::function<void(FIXTURE&)> operation;
        LINES expected;
    };
    const auto nothing = [](FIXTURE&) {};
    // Where one operation removes and adds terminals or links, the PRE events of both halves come
    // before the first POST event, as in the replacements, adopt_fanouts and swap_oterm. move_node
    // differs: the removal from N is complete before the addition to M begins. assimilate reports
    // one replacement and no event for the single atoms.
    const CASE cases[] = {
        {"add_node",
         nothing,
         [](FIXTURE& f) {
             auto* c = new TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM);
             f.log.name(c, "C");
             f.netlist->add_node(c);
         },
         {"PRE_NODE_ADDED N:C", "POST_NODE_ADDED N:C"}},
        {"remove_node",
         nothing,
         [](FIXTURE& f) {
             // remove_node hands the atom back to the caller, hence the delete. B has no links
             // here, so its deletion adds no event to the two of the removal.
             f.netlist->remove_node(*f.b);
             delete f.b;
         },
         {"PRE_NODE_REMOVED N:B", "POST_NODE_REMOVED N:B"}},
        {"remove_node of a driven sink, then its deletion",
         [](FIXTURE& f) { f.q->insert_fanout(f.d); },
         [](FIXTURE& f) {
             // Leaving the netlist does not disconnect the atom: q still drives d until B is
             // deleted, which is why the fanout events follow POST_NODE_REMOVED.
             f.netlist->remove_node(*f.b);
             delete f.b;
         },
         {"PRE_NODE_REMOVED N:B", "POST_NODE_REMOVED N:B", "PRE_FANOUT_REMOVED q->d", "POST_FANOUT_REMOVED q->d"}},
        {"netlist lifetime",
         nothing,
         [](FIXTURE& f) {
             // The creation event fires inside the constructor, before a name can be given, and so
             // reads "?". When scratch goes out of scope with X still in it, NETLIST_DELETED is
             // reported but no removal of X.
             auto scratch = std::make_unique<CDB_ATOM_NETLIST>();
             f.log.name(scratch.get(), "S");
             auto* x = new TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM);
             f.log.name(x, "X");
             scratch->add_node(x);
         },
         {"NETLIST_CREATED ?", "PRE_NODE_ADDED S:X", "POST_NODE_ADDED S:X", "NETLIST_DELETED S"}},
        {"insert_fanout",
         nothing,
         [](FIXTURE& f) { f.q->insert_fanout(f.d); },
         {"PRE_FANOUT_ADDED q->d", "POST_FANOUT_ADDED q->d"}},
        {"delete_fanout, unconnected",
         [](FIXTURE& f) { f.q->insert_fanout(f.d); },
         [](FIXTURE& f) { f.q->delete_fanout(f.d, CDB_NET_ITERM::CONNECT_STATE_UNCONNECTED); },
         {"PRE_FANOUT_REMOVED q->d", "POST_FANOUT_REMOVED q->d"}},
        {"set_gnd on an inverted driven input",
         [](FIXTURE& f) {
             // Driven and inverted at once, so that set_gnd has to break the link as well as deal
             // with the inversion. One INVERSION_CHANGED falls between the two fanout events and
             // one after them, so an observer of POST_FANOUT_REMOVED runs before the last
             // inversion event.
             f.q->insert_fanout(f.d);
             f.d->invert();
         },
         [](FIXTURE& f) { f.d->set_gnd(); },
         {"PRE_FANOUT_REMOVED q->d", "INVERSION_CHANGED B", "POST_FANOUT_REMOVED q->d", "INVERSION_CHANGED B"}},
        {"set_vcc on an unconnected inverted input",
         [](FIXTURE& f) { f.d->invert(); },
         [](FIXTURE& f) { f.d->set_vcc(); },
         {"INVERSION_CHANGED B"}},
        {"set_invert, then again",
         nothing,
         [](FIXTURE& f) {
             // Four calls give two events: set_invert on an inverted terminal and clear_invert on
             // a plain one change nothing and stay silent.
             f.q->set_invert();
             f.q->set_invert();
             f.q->clear_invert();
             f.q->clear_invert();
         },
         {"INVERSION_CHANGED A", "INVERSION_CHANGED A"}},
        {"invert twice",
         nothing,
         [](FIXTURE& f) {
             // invert toggles, so unlike a repeated set_invert the second call is a change too and
             // fires again.
             f.d->invert();
             f.d->invert();
         },
         {"INVERSION_CHANGED B", "INVERSION_CHANGED B"}},
        {"replace an ordered input",
         nothing,
         [](FIXTURE& f) {
             f.b->set_ordered_input_term(f.new_iterm("e"), 1);
             delete f.d;  // the caller owns the replaced terminal
         },
         {"PRE_ITERM_REMOVED B:d", "PRE_ITERM_ADDED B:e", "POST_ITERM_REMOVED B:d", "POST_ITERM_ADDED B:e"}},
        {"store null into a filled input slot",
         nothing,
         [](FIXTURE& f) {
             // Storing null empties slot 1 without a successor, so there are removal events but no
             // addition. As with a replacement, d is not freed by the call.
             f.b->set_unordered_input_term(nullptr, 1);
             delete f.d;
         },
         {"PRE_ITERM_REMOVED B:d", "POST_ITERM_REMOVED B:d"}},
        {"append an input",
         nothing,
         [](FIXTURE& f) { f.b->insert_unordered_fanin_term(f.new_iterm("t")); },
         {"PRE_ITERM_ADDED B:t", "POST_ITERM_ADDED B:t"}},
        {"append an output",
         nothing,
         [](FIXTURE& f) { f.a->insert_unordered_fanout_term(f.new_oterm("o")); },
         {"PRE_OTERM_ADDED A:o", "POST_OTERM_ADDED A:o"}},
        {"replace an output",
         nothing,
         [](FIXTURE& f) {
             // Slot 0 is q's place. q has no fanouts, so deleting it afterwards adds no fanout
             // events to the list.
             f.a->set_unordered_output_term(f.new_oterm("o"), 0);
             delete f.q;
         },
         {"PRE_OTERM_REMOVED A:q", "PRE_OTERM_ADDED A:o", "POST_OTERM_REMOVED A:q", "POST_OTERM_ADDED A:o"}},
        {"remove the inputs driven by q",
         [](FIXTURE& f) { f.q->insert_fanout(f.d); },
         [](FIXTURE& f) { f.b->remove_unordered_fanin_term(f.q, true); },
         {"PRE_ITERM_REMOVED B:d", "PRE_FANOUT_REMOVED q->d", "POST_FANOUT_REMOVED q->d", "POST_ITERM_REMOVED B:d"}},
        {"remove an output through its iterator",
         nothing,
         [](FIXTURE& f) { f.b->remove_unordered_fanout_term(f.b->oterms().begin()); },
         {"PRE_OTERM_REMOVED B:r", "POST_OTERM_REMOVED B:r"}},
        {"adopt_fanouts",
         [](FIXTURE& f) { f.q->insert_fanout(f.d); },
         [](FIXTURE& f) { f.r->adopt_fanouts(f.q, false); },
         {"PRE_FANOUT_ADDED r->d", "PRE_FANOUT_REMOVED q->d", "POST_FANOUT_REMOVED q->d", "POST_FANOUT_ADDED r->d"}},
        {"swap_oterm",
         nothing,
         [](FIXTURE& f) { f.a->swap_oterm(0, f.b, 0); },
         {"PRE_OTERM_REMOVED A:q", "PRE_OTERM_REMOVED B:r", "PRE_OTERM_ADDED A:r", "PRE_OTERM_ADDED B:q",
          "POST_OTERM_REMOVED A:q", "POST_OTERM_REMOVED B:r", "POST_OTERM_ADDED A:r", "POST_OTERM_ADDED B:q"}},
        {"insert_unordered_fanin, inverted",
         nothing,
         [](FIXTURE& f) { f.b->insert_unordered_fanin(f.q, true); },
         {"PRE_ITERM_ADDED B:?", "PRE_FANOUT_ADDED q->?", "POST_FANOUT_ADDED q->?", "INVERSION_CHANGED B",
          "POST_ITERM_ADDED B:?"}},
        {"insert_unordered_fanin, tied",
         nothing,
         [](FIXTURE& f) { f.b->insert_unordered_fanin(nullptr, false); },
         {"PRE_ITERM_ADDED B:?", "POST_ITERM_ADDED B:?"}},
        {"move_node",
         nothing,
         [](FIXTURE& f) { f.netlist->move_node(*f.b, *f.other, true); },
         {"PRE_NODE_REMOVED N:B", "POST_NODE_REMOVED N:B", "PRE_NODE_ADDED M:B", "POST_NODE_ADDED M:B"}},
        {"assimilate into an empty netlist",
         nothing,
         [](FIXTURE& f) { f.other->assimilate(f.netlist.get()); },
         {"PRE_NETLIST_REPLACED M", "POST_NETLIST_REPLACED M"}},
    };
    // A new fixture for each case keeps cases independent, since many of them delete or move its
    // objects. The first take drops the events of setup and preparation; the second runs while the
    // fixture still lives, so its teardown events are not compared.
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        FIXTURE f;
        c.prepare(f);
        f.log.take();
        c.operation(f);
        EXPECT_EQ(f.log.take(), c.expected);
    }
}

TEST(CdbAtomNotifier, SuppressedEventsAreNotDeliveredButTheChangeHappens) {
    FIXTURE f;
    f.log.take();
    CDB_ATOM_NOTIFIER& n = CDB_ATOM_NODE::get_notifier();
    // Suppression is a flag per event type, found by the event's index. The notifier is shared by
    // the whole process, so the flag has to go back to 0 below or later tests would miss their
    // inversion events.
    n.m_suppressed[CDB_ATOM_OBS::INVERSION_CHANGED::index] = 1;
    EXPECT_TRUE(n.is_suppressed<CDB_ATOM_OBS::INVERSION_CHANGED>());
    f.d->invert();
    n.m_suppressed[CDB_ATOM_OBS::INVERSION_CHANGED::index] = 0;
    EXPECT_TRUE(f.d->is_inverted());
    EXPECT_TRUE(f.log.take().empty());
    // The second flip is delivered and the log holds exactly one line, so the suppressed event was
    // dropped, not queued for later.
    f.d->invert();
    EXPECT_EQ(f.log.take(), (LINES{"INVERSION_CHANGED B"}));
}

TEST(CdbAtomNotifier, NotifiersAreProcessWide) {
    EXPECT_EQ(&CDB_ATOM_NODE::get_notifier(), &CDB_ATOM_NODE::get_notifier());
    EXPECT_EQ(&CDB_ATOM_NETLIST::get_notifier(), &CDB_ATOM_NETLIST::get_notifier());
    // Holds only if tests that ran earlier in this process put back the flags they set, as the
    // suppression test above does.
    for (unsigned char flag : CDB_ATOM_NODE::get_notifier().m_suppressed) EXPECT_EQ(flag, 0);
}

// The slot count beside each signal: emission is skipped exactly while no
// slot can be called.
TEST(CdbAtomNotifier, SignalsCountTheSlotsTheyHold) {
    DCL_SIGNAL<void(int)> sig;
    std::vector<std::string> calls;
    EXPECT_EQ(sig.held_slots(), 0u);
    sig(1);  // no slot: nothing to call

    // A plain connection does not disconnect when it is destroyed; the slot stays until disconnect
    // is called. Slots without a group run in the order they were connected, hence "first 2"
    // before "second 2".
    boost::signals2::connection first = sig.connect([&](int v) { calls.push_back("first " + std::to_string(v)); });
    boost::signals2::connection second = sig.connect([&](int v) { calls.push_back("second " + std::to_string(v)); });
    EXPECT_EQ(sig.held_slots(), 2u);
    EXPECT_EQ(sig.num_slots(), 2u);
    sig(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 2", "second 2"}));

    first.disconnect();
    EXPECT_EQ(sig.held_slots(), 1u);
    {
        // In contrast to a plain connection, this one disconnects at the end of the block, and the
        // count falls from 2 to 1 without an emission in between.
        boost::signals2::scoped_connection scoped = sig.connect([&](int) { calls.push_back("scoped"); });
        EXPECT_EQ(sig.held_slots(), 2u);
    }
    EXPECT_EQ(sig.held_slots(), 1u);

    // A slot tracking an object goes when the object goes.
    auto tracked = std::make_shared<int>(0);
    // The slot is built separately because tracking must be set up before connect, which stores
    // its own copy. track_foreign is the form that accepts a std::weak_ptr.
    DCL_SIGNAL<void(int)>::slot_type slot([&](int) { calls.push_back("tracked"); });
    slot.track_foreign(std::weak_ptr<int>(tracked));
    sig.connect(slot);
    EXPECT_EQ(sig.held_slots(), 2u);
    calls.clear();
    sig(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"second 3", "tracked"}));
    tracked.reset();
    calls.clear();
    sig(4);
    EXPECT_EQ(calls, (std::vector<std::string>{"second 4"}));
    // Clears the "second" slot together with whatever is left of the expired one, so the next step
    // starts from a count of 0.
    sig.disconnect_all_slots();
    EXPECT_EQ(sig.held_slots(), 0u);
    EXPECT_TRUE(sig.empty());

    // A slot disconnecting itself while it runs is released once the call ends.
    boost::signals2::connection self;
    // The connection is declared first and captured by reference, because the slot needs the value
    // that connect returns only after the slot has been made.
    self = sig.connect([&](int) { self.disconnect(); });
    sig(5);
    EXPECT_EQ(sig.held_slots(), 0u);

    // Grouped slots run in group order.
    calls.clear();
    // Group 2 is connected before group 1 on purpose: connection order would give the opposite
    // result.
    sig.connect(2, [&](int) { calls.push_back("group 2"); });
    sig.connect(1, [&](int) { calls.push_back("group 1"); });
    sig(6);
    EXPECT_EQ(calls, (std::vector<std::string>{"group 1", "group 2"}));
    // Disconnects by group key, not by connection, and leaves the slot of group 2.
    sig.disconnect(1);
    EXPECT_EQ(sig.held_slots(), 1u);
}

}  // namespace
