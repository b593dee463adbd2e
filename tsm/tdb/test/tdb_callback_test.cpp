// Observers and the netlist's notifier: attach bookkeeping, delivery order,
// change counters, concurrent delay changes, and suppression with its release.
//
// The notifier sees its netlist only through TDB_CALLBACK_NETLIST_VIEW; here
// a small fake netlist answers for it, with nodes, edges and cells as opaque
// handles that only the fake turns back into ids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/msg/msg_debug.h"
#include "platform/msg/msg_internal_error.h"
#include "tsm/tdb/tdb_callback_sys.h"
#include "tsm/tdb/tdb_netlist.h"

namespace {

// The id is scaled by 16 and offset by 0x10000, so id 4 becomes address 0x10040 and even id 0 is
// not null. A null result from the fake therefore means "no such object" and never "object 0".
template <class T>
T* handle(int id) {
    // Ids become distinct non-null addresses that nothing dereferences.
    return reinterpret_cast<T*>(static_cast<std::uintptr_t>(0x10000 + id * 16));
}
template <class T>
int id_of(const T* p) {
    // Undoes handle: 0x10040 less 0x10000 is 64, and 64 / 16 is id 4. The pointer must come from
    // handle. On a 64-bit target a null pointer wraps round to -4096, which no test uses as an id.
    return static_cast<int>((reinterpret_cast<std::uintptr_t>(p) - 0x10000) / 16);
}
CDB_ATOM_NODE* atom(int id) { return handle<CDB_ATOM_NODE>(id); }
TDB_CORNER* corner(int id) { return handle<TDB_CORNER>(id); }

// One edge of the fake. Its delays are keyed by corner handle, and a corner that was never set
// springs up with default delays on first access.
struct FAKE_EDGE {
    int src;
    int dst;
    bool ic;
    std::map<TDB_CORNER*, TDB_EDGE_DELAYS_PS> delays;
};

// The tests change this state by hand around each notification. Nothing here notifies by itself,
// so a test has to make the change and the matching notify call in the right order.
struct FAKE_NETLIST {
    // find_node looks only for the key and ignores the bool, so a node is taken away by erasing
    // it, not by storing false.
    std::map<int, bool> nodes;              // id -> exists
    std::map<int, FAKE_EDGE> edges;         // id -> edge
    // find_cell lookups use the atom's id as the cell's id, so cells[5] is both the cell of atom 5
    // and cell 5. An atom without an entry has no cell.
    std::map<int, std::vector<int>> cells;  // atom id = cell id -> node ids
    bool delay_changed = false;

    // The reference points into the map, so a test can pass it to a notification and then assign
    // the new value through it. An unknown edge throws from at(), while an unknown corner is
    // added.
    TDB_EDGE_DELAYS_PS& delays(int edge, int c) { return edges.at(edge).delays[corner(c)]; }
};

// Answers from the live fake on each call and caches nothing, so the notifier sees the nodes,
// edges, cells and delays as they stand at the moment it asks.
class FAKE_VIEW : public TDB_CALLBACK_NETLIST_VIEW {
  public:
    explicit FAKE_VIEW(FAKE_NETLIST& n) : m_n(n) {}
    TDB_NETLIST_CELL* get_cell_from_atom(const CDB_ATOM_NODE* a) override {
        return m_n.cells.count(id_of(a)) != 0 ? handle<TDB_NETLIST_CELL>(id_of(a)) : nullptr;
    }
    void get_cell_node_ids(const TDB_NETLIST_CELL* cell, std::vector<int>& ids) override {
        const auto& list = m_n.cells.at(id_of(cell));
        // Appends without clearing and keeps the cell's own order, so cell 5 with {3, 2} yields
        // node 3 before node 2. The expected release order depends on this.
        ids.insert(ids.end(), list.begin(), list.end());
    }
    TDB_NODE* find_node(int id) override { return m_n.nodes.count(id) != 0 ? handle<TDB_NODE>(id) : nullptr; }
    TDB_EDGE* find_edge(int id) override { return m_n.edges.count(id) != 0 ? handle<TDB_EDGE>(id) : nullptr; }
    int get_node_id(const TDB_NODE* node) override { return id_of(node); }
    int get_edge_id(const TDB_EDGE* edge) override { return id_of(edge); }
    // Fan-in edges come first, then fan-out edges, each group in ascending id. An edge from a node
    // to itself, such as edge 9 (0 -> 0) below, is listed twice.
    void get_fanin_and_fanout_edge_ids(const TDB_NODE* node, std::vector<int>& ids) override {
        for (const auto& [id, e] : m_n.edges) {
            if (e.dst == id_of(node)) ids.push_back(id);
        }
        for (const auto& [id, e] : m_n.edges) {
            if (e.src == id_of(node)) ids.push_back(id);
        }
    }
    // The edge itself must exist or at() throws. An end node that is no longer in the fake comes
    // back as null.
    TDB_NODE* get_src_node(const TDB_EDGE* edge) override { return find_node(m_n.edges.at(id_of(edge)).src); }
    TDB_NODE* get_dst_node(const TDB_EDGE* edge) override { return find_node(m_n.edges.at(id_of(edge)).dst); }
    bool is_ic_edge(const TDB_EDGE* edge) override { return m_n.edges.at(id_of(edge)).ic; }
    std::string get_node_name(const TDB_NODE* node) override { return "n" + std::to_string(id_of(node)); }
    TDB_EDGE_DELAYS_PS get_all_delays(TDB_EDGE* edge, TDB_CORNER* c) override {
        // Returns a copy of the current delays, which gives the notifier a present value to hold
        // against the one recorded earlier.
        return m_n.edges.at(id_of(edge)).delays[c];
    }
    void set_delay_changed() override { m_n.delay_changed = true; }

  private:
    FAKE_NETLIST& m_n;
};

// The view factory receives only a TDB_NETLIST pointer, which is null in these tests, so the fake
// reaches it through this global. It names the netlist built last. A test that builds a second one
// has to point it back before the second one dies.
FAKE_NETLIST* t_fake = nullptr;
std::unique_ptr<TDB_CALLBACK_NETLIST_VIEW> make_fake_view(TDB_NETLIST*) { return std::make_unique<FAKE_VIEW>(*t_fake); }

// A netlist's notification state over the fake.
struct NOTIFYING_NETLIST : FAKE_NETLIST, TDB_NOTIFICATION_STATE {
    // The comma expression sets t_fake before the base gets the factory, so a view can be made
    // from then on. FAKE_NETLIST stands first in the base list: it is built before the
    // notification state and destroyed after it, so a view never outlives the maps it refers to.
    NOTIFYING_NETLIST() : TDB_NOTIFICATION_STATE(nullptr, (t_fake = this, &make_fake_view)) {}
    TDB_CALLBACK_MGR& mgr() { return *get_or_create_callback_mgr(); }
    // Only changes the fake; the test must raise notify_edge_create itself. An id already in use
    // is overwritten together with its delays.
    void add_edge(int id, int src, int dst, bool ic) { edges[id] = FAKE_EDGE{src, dst, ic, {}}; }
};

// Records every call as text, in order.
struct RECORDER : TDB_CALLBACK_INTERFACE {
    std::string name;
    // Not owned. Several recorders can share one log, which is how the order of delivery between
    // observers becomes visible.
    std::vector<std::string>* log;
    // Stays true only while each delay callback finds the manager's flag set. It also stays true
    // when no delay callback comes at all, so it proves something only together with a delay entry
    // in the log.
    bool saw_lock_flag = true;
    RECORDER(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
    void put(const std::string& s) { log->push_back(name + ":" + s); }
    void tdb_callback_node_create(TDB_NODE* n) override { put("node+" + std::to_string(id_of(n))); }
    void tdb_callback_node_delete(TDB_NODE* n) override { put("node-" + std::to_string(id_of(n))); }
    void tdb_callback_edge_create(TDB_EDGE* e, TDB_NETLIST*) override { put("edge+" + std::to_string(id_of(e))); }
    void tdb_callback_edge_delete(TDB_EDGE* e, TDB_NETLIST*) override { put("edge-" + std::to_string(id_of(e))); }
    void tdb_callback_edge_delay_change(TDB_EDGE* e) override {
        saw_lock_flag = saw_lock_flag && TDB_CALLBACK_MGR::s_in_multi_threaded_edge_delay_callback;
        put("delay" + std::to_string(id_of(e)));
    }
    void tdb_callback_add_cell_to_netlist(TDB_NETLIST_CELL* c) override { put("cell+" + std::to_string(id_of(c))); }
    void tdb_callback_netlist_delete() override { put("netlist-"); }
};

// Holds the events for which RECORDER has a method. Edge swaps and cell removal are not among
// them, so the log cannot show those.
const std::vector<TDB_CALLBACK_TYPE> ALL_EVENTS = {TDB_CALLBACK_NODE_CREATE,       TDB_CALLBACK_NODE_DELETE,
                                                   TDB_CALLBACK_EDGE_CREATE,       TDB_CALLBACK_EDGE_DELETE,
                                                   TDB_CALLBACK_EDGE_DELAY_CHANGE, TDB_CALLBACK_ADD_CELL_TO_NETLIST,
                                                   TDB_CALLBACK_NETLIST_DELETE};

void attach_all(NOTIFYING_NETLIST& n, TDB_CALLBACK_INTERFACE* o) {
    for (TDB_CALLBACK_TYPE e : ALL_EVENTS) n.attach_or_detach_observer(e, o, true);
}

// Fills each slot with the same value, so delays_of(10) and delays_of(11) differ in all slots and
// two calls with the same number compare equal.
TDB_EDGE_DELAYS_PS delays_of(int v) {
    TDB_EDGE_DELAYS_PS d;
    for (std::size_t i = 0; i < TDB_EDGE_DELAYS_PS::NUM_DELAYS; ++i) d[i] = v;
    return d;
}

}  // namespace

// Follows one observer through attaching, detaching and destruction. The count an observer keeps
// for a manager is the number of events it is attached to, not the number of attach calls.
TEST(TdbCallbackObservers, AttachCountsPerManagerAndDetachesOnDestruction) {
    NOTIFYING_NETLIST n;
    std::vector<std::string> log;
    auto a = std::make_unique<RECORDER>("A", &log);
    EXPECT_EQ(n.get_callback_mgr(), nullptr);
    // Detaching something that was never attached is accepted, yet it still brings the notifier
    // into being, which the null check just before and the non-null check after it show.
    n.attach_or_detach_observer(TDB_CALLBACK_NODE_DELETE, a.get(), false);  // creates the notifier only
    TDB_CALLBACK_MGR* mgr = n.get_callback_mgr();
    ASSERT_NE(mgr, nullptr);
    EXPECT_FALSE(a->is_attached_anywhere());

    n.attach_or_detach_observer(TDB_CALLBACK_NODE_CREATE, a.get(), true);
    // A repeated attach for the same event has no effect: one observer in the list and a count of
    // 1. Otherwise each event would be delivered twice.
    n.attach_or_detach_observer(TDB_CALLBACK_NODE_CREATE, a.get(), true);
    EXPECT_EQ(mgr->get_observers(TDB_CALLBACK_NODE_CREATE).size(), 1u);
    EXPECT_EQ(a->get_attach_count(mgr), 1u);
    n.attach_or_detach_observer(TDB_CALLBACK_EDGE_CREATE, a.get(), true);
    EXPECT_EQ(a->get_attach_count(mgr), 2u);
    n.attach_or_detach_observer(TDB_CALLBACK_EDGE_CREATE, a.get(), false);
    EXPECT_EQ(a->get_attach_count(mgr), 1u);
    // Events run from 0 to 12, so 13 is the first number out of range.
    EXPECT_THROW(mgr->attach(a.get(), 13), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_THROW(n.attach_or_detach_observer(TDB_CALLBACK_NODE_CREATE, nullptr, true), MSG_INTERNAL_ERROR_EXCEPTION);

    // The manager holds plain observer pointers, so the destructor has to take the observer out of
    // the lists. The notification that follows would otherwise call a dead object; the log staying
    // empty shows that nobody was called.
    a.reset();  // destroyed while attached
    EXPECT_TRUE(mgr->get_observers(TDB_CALLBACK_NODE_CREATE).empty());
    mgr->notify_node_create(handle<TDB_NODE>(1));
    EXPECT_TRUE(log.empty());
}

TEST(TdbCallbackObservers, DeliversInAttachOrderAndDetachesSilentlyWithTheNetlist) {
    std::vector<std::string> log;
    // Declared outside the inner block so that both observers outlive the netlist. The netlist's
    // destruction then has to clear their attachments, or they would keep a record of a manager
    // that is gone.
    RECORDER a("A", &log), b("B", &log);
    {
        NOTIFYING_NETLIST n;
        attach_all(n, &a);
        attach_all(n, &b);
        n.nodes[4] = true;
        n.mgr().notify_node_create(handle<TDB_NODE>(4));
        // Edge 2 is not in the fake. Outside a suppression the handle goes straight to the
        // observers, so the log shows delay2 all the same.
        n.mgr().notify_edge_delay_change(handle<TDB_EDGE>(2), corner(0), delays_of(0));
        n.mgr().notify_netlist_delete();
    }
    // Each event reaches A and then B before the next event starts. There is one netlist- entry
    // per observer, from the explicit call, so the destruction itself delivered nothing.
    EXPECT_EQ(log,
              (std::vector<std::string>{"A:node+4", "B:node+4", "A:delay2", "B:delay2", "A:netlist-", "B:netlist-"}));
    EXPECT_TRUE(a.saw_lock_flag);
    // The flag is static and shared by all managers, so it must be cleared again once the delivery
    // is over.
    EXPECT_FALSE(TDB_CALLBACK_MGR::s_in_multi_threaded_edge_delay_callback);
    EXPECT_FALSE(a.is_attached_anywhere());
    EXPECT_FALSE(b.is_attached_anywhere());
}

// Walks through all event numbers with no observer attached, which shows that the counters move
// even when nobody listens.
TEST(TdbCallbackCounters, EachEventBumpsItsCounter) {
    NOTIFYING_NETLIST n;
    // 0: none, 1: topology, 2: delay.
    const int expected[13] = {0, 0, 1, 1, 1, 1, 0, 0, 2, 0, 0, 2, 0};
    for (unsigned e = 0; e < 13; ++e) {
        // The counters are static and other tests raise them too, so only the difference across
        // one call is meaningful.
        const auto topology = TDB_NOTIFICATION_STATE::s_topology_change_counter.load();
        const auto delay = TDB_NOTIFICATION_STATE::s_delay_change_counter.load();
        n.mgr().update_change_counters(e);
        // Checking both counters for each event also catches one that bumps the wrong counter or
        // both. Events 2 to 5 raise topology, 8 and 11 raise delay, and the rest raise neither.
        EXPECT_EQ(TDB_NOTIFICATION_STATE::s_topology_change_counter.load() - topology, expected[e] == 1 ? 1u : 0u) << e;
        EXPECT_EQ(TDB_NOTIFICATION_STATE::s_delay_change_counter.load() - delay, expected[e] == 2 ? 1u : 0u) << e;
    }
    try {
        n.mgr().update_change_counters(13);
        ADD_FAILURE() << "no error";
    } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
        EXPECT_NE(std::string(e.what()).find("missing case statement for event 13"), std::string::npos) << e.what();
    }
}

// Delay changes raised from several threads: every one is counted and the
// deliveries never overlap.
TEST(TdbCallbackCounters, ConcurrentDelayChangesAreCountedAndSerialised) {
    struct COUNTING : TDB_CALLBACK_INTERFACE {
        int calls = 0;  // plain: the notification mutex guards it
        int inside = 0;
        bool overlapped = false;
        void tdb_callback_edge_delay_change(TDB_EDGE*) override {
            // A second delivery entering before the first has left would find inside at 1. The
            // flag is sticky, so a single overlap in the whole run is enough to fail the test.
            overlapped = overlapped || inside != 0;
            ++inside;
            ++calls;
            --inside;
        }
    } observer;
    NOTIFYING_NETLIST n;
    n.attach_or_detach_observer(TDB_CALLBACK_EDGE_DELAY_CHANGE, &observer, true);
    // Fetched before the threads start, because the notifier is created on demand and the threads
    // should share the finished one.
    TDB_CALLBACK_MGR& mgr = n.mgr();
    const auto before = TDB_NOTIFICATION_STATE::s_delay_change_counter.load();
    constexpr int THREADS = 8, CHANGES = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        // The thread number is captured by value because the loop goes on changing t. Each thread
        // reports its own edge handle.
        threads.emplace_back([&mgr, t] {
            for (int i = 0; i < CHANGES; ++i)
                mgr.notify_edge_delay_change(handle<TDB_EDGE>(t), corner(0), delays_of(i));
        });
    }
    // Joining comes before reading the observer's plain fields; without it the checks would race
    // with the last deliveries.
    for (auto& t : threads) t.join();
    // 8 threads with 20000 changes each make 160000. The product is widened to 64 bits to match
    // the counter.
    EXPECT_EQ(TDB_NOTIFICATION_STATE::s_delay_change_counter.load() - before, std::uint64_t{THREADS} * CHANGES);
    EXPECT_EQ(observer.calls, THREADS * CHANGES);
    EXPECT_FALSE(observer.overlapped);
}

// Suppression: a netlist with nodes 0 and 1, interconnect edge 0 (0 -> 1)
// and cell edge 1 (1 -> 0). Atoms 5 and 7 get cells with new nodes and edges.
TEST(TdbCallbackSuppression, ReleasesCreationsCellByCellThenEdgesAndOnlyRealDelayChanges) {
    std::vector<std::string> log;
    RECORDER a("A", &log);
    NOTIFYING_NETLIST n;
    n.nodes = {{0, true}, {1, true}};
    n.add_edge(0, 0, 1, true);
    n.add_edge(1, 1, 0, false);
    n.add_edge(9, 0, 0, false);
    n.delays(1, 0) = delays_of(10);
    n.delays(1, 1) = delays_of(10);
    n.delays(9, 0) = delays_of(3);
    attach_all(n, &a);
    TDB_CALLBACK_MGR& mgr = n.mgr();
    {
        // The order of this list decides the order of release: cell 7 comes before cell 5. The
        // null entry and atom 6, which never gets a cell, are passed over.
        TDB_CALLBACK_MGR::SUPPRESS_CALLBACKS_UNTIL_AFTER_REORDERING quiet(&n, {nullptr, atom(7), atom(5), atom(6)});
        // Suppressions do not nest. The refused second one must leave the first in force, because
        // the notifications below still have to be held back.
        EXPECT_THROW(TDB_CALLBACK_MGR::SUPPRESS_CALLBACKS_UNTIL_AFTER_REORDERING(&n, {}), MSG_INTERNAL_ERROR_EXCEPTION);
        // Cell 5: nodes 3, 2; cell 7: node 4. Edges 2 (2 -> 4), 3 (4 -> 3), 5 (0 -> 3, interconnect).
        for (int id : {2, 3, 4}) {
            n.nodes[id] = true;
            mgr.notify_node_create(handle<TDB_NODE>(id));
        }
        // Edge 3 is created before edge 2 on purpose, so that the release order 2, 3, 5 cannot be
        // mere order of creation.
        for (auto [id, src, dst, ic] : {std::tuple{3, 4, 3, false}, {2, 2, 4, false}, {5, 0, 3, true}}) {
            n.add_edge(id, src, dst, ic);
            mgr.notify_edge_create(handle<TDB_EDGE>(id));
        }
        mgr.notify_add_cell(handle<TDB_NETLIST_CELL>(5));  // delivered at once
        // The cells are filled in only now, so the release has to look them up at its end. Cell 7
        // was never announced through notify_add_cell, yet its node 4 is released, because the
        // atom list drives the release.
        n.cells[5] = {3, 2};
        n.cells[7] = {4};
        mgr.notify_edge_swap_src_node(handle<TDB_EDGE>(2), handle<TDB_NODE>(2));  // new edge: dropped
        EXPECT_THROW(mgr.notify_edge_swap_dst_node(handle<TDB_EDGE>(1), handle<TDB_NODE>(0)),
                     MSG_INTERNAL_ERROR_EXCEPTION);
        EXPECT_THROW(mgr.notify_remove_cell(handle<TDB_NETLIST_CELL>(5)), MSG_INTERNAL_ERROR_EXCEPTION);
        EXPECT_THROW(mgr.notify_node_delete(handle<TDB_NODE>(0)), MSG_INTERNAL_ERROR_EXCEPTION);
        // Edge 1 is a cell edge that existed before, and deleting it is refused. Interconnect edge
        // 0 existed before as well, but its deletion further down is allowed.
        EXPECT_THROW(mgr.notify_edge_delete(handle<TDB_EDGE>(1)), MSG_INTERNAL_ERROR_EXCEPTION);

        // Edge 1 changes in two corners, twice in corner 0; edge 9 changes and goes back.
        mgr.notify_edge_delay_change(handle<TDB_EDGE>(1), corner(0), n.delays(1, 0));
        // The notification carries the delays from before the change, so it has to come ahead of
        // the assignment. Corner 0 goes from 10 over 11 to 12 and corner 1 from 10 to 13, which
        // ends in a single delay1.
        n.delays(1, 0) = delays_of(11);
        mgr.notify_edge_delay_change(handle<TDB_EDGE>(1), corner(0), n.delays(1, 0));
        n.delays(1, 0) = delays_of(12);
        mgr.notify_edge_delay_change(handle<TDB_EDGE>(1), corner(1), n.delays(1, 1));
        n.delays(1, 1) = delays_of(13);
        mgr.notify_edge_delay_change(handle<TDB_EDGE>(9), corner(0), n.delays(9, 0));
        n.delays(9, 0) = delays_of(4);
        // This call passes 4, while the first one passed 3. The edge ends at 3 and is not
        // announced, so the release must compare with the first recorded value; compared with the
        // last one, 4 against 3, it would count as changed.
        mgr.notify_edge_delay_change(handle<TDB_EDGE>(9), corner(0), n.delays(9, 0));
        n.delays(9, 0) = delays_of(3);
        mgr.notify_edge_delay_change(handle<TDB_EDGE>(2), corner(0), delays_of(0));  // new edge: dropped

        // A pre-existing interconnect edge is deleted at once.
        mgr.notify_edge_delete(handle<TDB_EDGE>(0));
        // Erased only after the notification, because is_ic_edge looks the edge up with at() and
        // would throw for an id that is gone.
        n.edges.erase(0);
        EXPECT_EQ(log, (std::vector<std::string>{"A:cell+5", "A:edge-0"}));
        log.clear();
        // Cleared so that a true value after the block can only come from the release.
        n.delay_changed = false;
    }
    EXPECT_FALSE(mgr.is_suppressed());
    // Nodes come first, in atom list order and then in the cell's order: 4 from cell 7, then 3 and
    // 2 from cell 5. New edges follow once their end nodes are known, and real delay changes come
    // last.
    EXPECT_EQ(log, (std::vector<std::string>{"A:node+4", "A:node+3", "A:node+2", "A:edge+2", "A:edge+3", "A:edge+5",
                                             "A:delay1"}));
    EXPECT_TRUE(n.delay_changed);
    EXPECT_TRUE(mgr.get_suppressed_edges().empty());
}

// Edges that are gone by the end of the suppression are passed over: an
// interconnect edge created and deleted again, and a pre-existing one whose
// delay change was recorded before it was deleted.
TEST(TdbCallbackSuppression, EdgesDeletedMeanwhileAreNotAnnounced) {
    std::vector<std::string> log;
    RECORDER a("A", &log);
    NOTIFYING_NETLIST n;
    n.nodes = {{0, true}, {1, true}};
    n.add_edge(0, 0, 1, true);
    n.delays(0, 0) = delays_of(1);
    attach_all(n, &a);
    TDB_CALLBACK_MGR& mgr = n.mgr();
    {
        // Without a notifier the suppression creates one.
        NOTIFYING_NETLIST fresh;
        { TDB_CALLBACK_MGR::SUPPRESS_CALLBACKS_UNTIL_AFTER_REORDERING quiet(&fresh, {atom(1)}); }
        // The inner suppression has already ended here, so the notifier it created outlives it and
        // belongs to the netlist.
        EXPECT_NE(fresh.get_callback_mgr(), nullptr);
        // Building fresh moved t_fake to it, and fresh dies at the end of this block. Without this
        // line the global would be left pointing at a dead object.
        t_fake = &n;
    }
    {
        TDB_CALLBACK_MGR::SUPPRESS_CALLBACKS_UNTIL_AFTER_REORDERING quiet(&n, {atom(3)});
        mgr.notify_edge_delay_change(handle<TDB_EDGE>(0), corner(0), n.delays(0, 0));
        n.delays(0, 0) = delays_of(2);
        // The delay record made just above must go along with the edge. Otherwise the release
        // would ask for the delays of an edge that no longer exists.
        mgr.notify_edge_delete(handle<TDB_EDGE>(0));
        n.edges.erase(0);
        n.add_edge(6, 1, 0, true);
        mgr.notify_edge_create(handle<TDB_EDGE>(6));
        // The creation of edge 6 was held back, but its deletion is delivered at once. An observer
        // must therefore cope with the deletion of an edge it never heard of.
        mgr.notify_edge_delete(handle<TDB_EDGE>(6));
        n.edges.erase(6);
        n.add_edge(7, 1, 0, true);  // kept: announced after the (empty) cells
        mgr.notify_edge_create(handle<TDB_EDGE>(7));
        // An id freed and taken again by a new edge is a new edge.
        n.add_edge(0, 0, 1, true);
        // The new edge 0 must not inherit the old edge's recorded delay of 1, or the release would
        // add a delay0.
        mgr.notify_edge_create(handle<TDB_EDGE>(0));
    }
    // Edge 0 is announced before edge 7 although 7 was created first. No edge+6 and no delay0
    // appear.
    EXPECT_EQ(log, (std::vector<std::string>{"A:edge-0", "A:edge-6", "A:edge+0", "A:edge+7"}));
}

// Run in a process of its own with test/tdb_callback_print_suppressed.ini
// (the switch is read once at load): dropped notifications are written as
// debug lines.
TEST(TdbCallbackPrintSuppressed, DroppedNotificationsAreWrittenAsDebugLines) {
    const char* file = std::getenv("DD_SETTINGS_FILE");
    if (file == nullptr || std::string(file).find("tdb_callback_print_suppressed") == std::string::npos) {
        // The ordinary run still checks that the switch is off by default before it skips the
        // rest.
        EXPECT_FALSE(TDB_CALLBACK_MGR::s_tdb_callback_print_suppressed);
        GTEST_SKIP() << "runs with tdb_callback_print_suppressed.ini";
    }
    ASSERT_TRUE(TDB_CALLBACK_MGR::s_tdb_callback_print_suppressed);
    NOTIFYING_NETLIST n;
    n.nodes = {{0, true}, {1, true}};
    TDB_CALLBACK_MGR& mgr = n.mgr();
    // Cleared just before the suppression so that earlier debug lines cannot get into the
    // comparison.
    msg_debug_capture_clear();
    {
        TDB_CALLBACK_MGR::SUPPRESS_CALLBACKS_UNTIL_AFTER_REORDERING quiet(&n, {});
        mgr.notify_node_create(handle<TDB_NODE>(1));
        n.add_edge(5, 1, 0, true);
        mgr.notify_edge_create(handle<TDB_EDGE>(5));
        mgr.notify_edge_swap_dst_node(handle<TDB_EDGE>(5), handle<TDB_NODE>(0));
    }
    std::vector<std::string> lines;
    for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) {
        if (line.module_tag == "TDB") lines.push_back(line.text);
    }
    // Each dropped line gives the event number, the edge id if there is one, and the nodes as id
    // in brackets plus name. The swap line shows the node that was passed in, [0]n0. No delay
    // change was recorded, hence 0 of 0.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "CALLBACK suppressing notifications", "CALLBACK suppress event:0[1]n1",
                         "CALLBACK suppress event:2edge:5[1]n1 -> [0]n0", "CALLBACK suppress event:5edge:5[0]n0",
                         "CALLBACK released notifications", "0 (of 0) edges have changed delays"}));
}

// The same release on a real netlist: edges deleted during a suppression
// leave nothing behind for the release, even when their ids are taken again.
namespace {
// The least a node needs to live in a real netlist: it stores nothing and gives all nodes the same
// name.
class PLAIN_INFO : public STA_NODE_INFO {
  public:
    void serialize(PDB_SEGMENT&) override {}
    TDB_NODE_INFO* clone() const override { return new PLAIN_INFO(*this); }
    void get_node_string_name(std::string& out, HDB_INSTANCE_NAME*, HDB_HPATH_FORMAT_TYPE) const override { out = "n"; }
};
// Notes the id during the call itself, since an edge may be deleted and its id taken by another
// one before the log is compared.
struct EDGE_LOG : TDB_CALLBACK_INTERFACE {
    std::vector<std::string> events;
    void tdb_callback_edge_create(TDB_EDGE* e, TDB_NETLIST*) override {
        events.push_back("edge+" + std::to_string(e->m_id));
    }
    void tdb_callback_edge_delete(TDB_EDGE* e, TDB_NETLIST*) override {
        events.push_back("edge-" + std::to_string(e->m_id));
    }
    void tdb_callback_edge_delay_change(TDB_EDGE* e) override { events.push_back("delay" + std::to_string(e->m_id)); }
};
}  // namespace

// Repeats the deletion cases with real edges, where the netlist itself hands out freed ids and
// raises the notifications.
TEST(TdbCallbackOnNetlist, EdgesDeletedDuringASuppressionAreNotAnnounced) {
    TDB_NETLIST nl;
    TDB_NODE* a = nl.create_node(TDB_NODE_OBJ_COMB, new PLAIN_INFO, 0, false, -1);
    TDB_NODE* b = nl.create_node(TDB_NODE_OBJ_COMB, new PLAIN_INFO, 0, false, -1);
    TDB_CORNER* corner = nl.get_current_internal_corner();
    auto ic_edge = [&] {
        TDB_EDGE* e = nl.create_edge_internal(a, b, TDB_EDGE_FANIN_ASYNCH, -1);
        // Marks the edge as interconnect. A deletion during a suppression is refused for a cell
        // edge that existed before, so the test needs this kind.
        e->set_delay_element(TDB_IC);
        return e;
    };
    TDB_EDGE* old_edge = ic_edge();
    // Set before the observer is attached, so this first delay leaves nothing in the log. It gives
    // the later change to 200 a recorded value of 100 to differ from.
    old_edge->set_or_add_delay(100, TDB_MAX, TDB_RR, false, corner);
    EDGE_LOG log;
    for (TDB_CALLBACK_TYPE e : {TDB_CALLBACK_EDGE_CREATE, TDB_CALLBACK_EDGE_DELETE, TDB_CALLBACK_EDGE_DELAY_CHANGE}) {
        nl.attach_or_detach_observer(e, &log, true);
    }
    {
        TDB_CALLBACK_MGR::SUPPRESS_CALLBACKS_UNTIL_AFTER_REORDERING quiet(&nl, {});
        old_edge->set_or_add_delay(200, TDB_MAX, TDB_RR, false, corner);  // recorded
        nl.delete_edge(old_edge);                                         // announced at once
        nl.delete_edge(ic_edge());                                        // created and deleted again, on the freed id
        TDB_EDGE* kept = ic_edge();
        kept->set_or_add_delay(200, TDB_MAX, TDB_RR, false, corner);  // a new edge: dropped
        // Confirms that the id really was reused. Only then could a record left over from old_edge
        // be mistaken for one of kept.
        EXPECT_EQ(kept->m_id, 0);
    }
    // The two deletions are of different edges that both had id 0. A trailing delay0 would mean
    // that the record of old_edge had survived it.
    EXPECT_EQ(log.events, (std::vector<std::string>{"edge-0", "edge-0", "edge+0"}));
}
