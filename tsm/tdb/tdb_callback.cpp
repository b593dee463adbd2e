// The timing netlist's notifier: counters, delivery, suppression and release.
#include "tsm/tdb/tdb_callback_sys.h"

#include <cstdio>
#include <string>
#include <utility>

#include "platform/msg/msg_vdebug_impl.h"
#include "platform/cfg/cfg.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/thr/thr.h"
#include "tsm/tdb/tdb_check.h"

// Tells the observers of a timing netlist about changes to its nodes, edges, cells and corners,
// and can hold announcements back during a renumbering. Without a suppression, a notification
// raises a process-wide change counter where one applies and is delivered at once. While a
// suppression object lives, edge creations and delay changes are recorded by id, node creations
// are passed over and several other events are refused. Its destructor releases nodes and edges
// first, then the edges whose delays really differ. Ids changed in between must go through
// renumber_suppressed_edges, because the records hold ids, not pointers.
#define TDB_SOURCE_UNIT "h/tdb_callback_sys"

namespace {
MEM_INITIALIZER s_mem_initializer("TDB");

// The two process-wide mutexes live from load to exit.
struct TDB_CALLBACK_MUTEXES {
    TDB_CALLBACK_MUTEXES() {
        TDB_CALLBACK_MGR::s_notification_mutex = thr_mutex_create();
        TDB_CALLBACK_MGR::SUPPRESS_CALLBACKS_UNTIL_AFTER_REORDERING::s_changed_edge_mutex = thr_mutex_create();
    }
    ~TDB_CALLBACK_MUTEXES() {
        thr_mutex_destroy(TDB_CALLBACK_MGR::SUPPRESS_CALLBACKS_UNTIL_AFTER_REORDERING::s_changed_edge_mutex);
        thr_mutex_destroy(TDB_CALLBACK_MGR::s_notification_mutex);
        TDB_CALLBACK_MGR::SUPPRESS_CALLBACKS_UNTIL_AFTER_REORDERING::s_changed_edge_mutex = nullptr;
        TDB_CALLBACK_MGR::s_notification_mutex = nullptr;
    }
};

// Holds a mutex for the length of a scope, so early returns release it too. Copying is disabled
// because a second owner would unlock the same mutex again.
class TDB_LOCK {
  public:
    explicit TDB_LOCK(THR_MUTEX* mutex) : m_mutex(mutex) { thr_mutex_lock(m_mutex); }
    ~TDB_LOCK() { thr_mutex_unlock(m_mutex); }
    TDB_LOCK(const TDB_LOCK&) = delete;
    TDB_LOCK& operator=(const TDB_LOCK&) = delete;

  private:
    THR_MUTEX* m_mutex;
};

// Both the configuration switch and debug level 2 are needed. The switch is tested first, so the
// level is not queried when it is off.
bool tdb_callback_printing() {
    return TDB_CALLBACK_MGR::s_tdb_callback_print_suppressed && msg_vdebug_is_enabled(MSG_D_LEVEL_2);
}
}  // namespace

THR_MUTEX* TDB_CALLBACK_MGR::s_notification_mutex = nullptr;
THR_MUTEX* TDB_CALLBACK_MGR::SUPPRESS_CALLBACKS_UNTIL_AFTER_REORDERING::s_changed_edge_mutex = nullptr;
std::atomic<bool> TDB_CALLBACK_MGR::s_in_multi_threaded_edge_delay_callback{false};
bool TDB_CALLBACK_MGR::s_tdb_callback_print_suppressed = cfg_is_on("tdb_callback_print_suppressed", false);
// Both counters are static, so they count changes across all netlists of the process, not for one
// of them.
std::atomic<std::uint64_t> TDB_NOTIFICATION_STATE::s_topology_change_counter{0};
std::atomic<std::uint64_t> TDB_NOTIFICATION_STATE::s_delay_change_counter{0};

namespace {
// After the mutex pointers' own (constant) initialisation.
TDB_CALLBACK_MUTEXES s_tdb_callback_mutexes;
}  // namespace

// ---------------------------------------------------------------- TDB_NOTIFICATION_STATE

TDB_NOTIFICATION_STATE::~TDB_NOTIFICATION_STATE() {
    delete m_callback_mgr;
    m_callback_mgr = nullptr;
}

TDB_CALLBACK_MGR* TDB_NOTIFICATION_STATE::get_or_create_callback_mgr() {
    // The manager is made on first use, so a netlist that nobody observes or suppresses has none.
    // The test and the creation run without a lock, so the first use belongs to one thread.
    if (m_callback_mgr == nullptr) m_callback_mgr = new TDB_CALLBACK_MGR(m_self, m_make_view(m_self));
    return m_callback_mgr;
}

// Attaching requires an observer, while detaching a null one does nothing. Either way the manager
// exists afterwards.
void TDB_NOTIFICATION_STATE::attach_or_detach_observer(TDB_CALLBACK_TYPE e, TDB_CALLBACK_INTERFACE* observer,
                                                       bool attach) {
    TDB_CALLBACK_MGR* mgr = get_or_create_callback_mgr();
    if (attach) {
        TDB_CHECK(observer, "observer");
        mgr->attach(observer, e);
    } else if (observer != nullptr) {
        mgr->detach(observer, e);
    }
}

// ---------------------------------------------------------------- TDB_CALLBACK_MGR

TDB_CALLBACK_MGR::TDB_CALLBACK_MGR(TDB_NETLIST* netlist, std::unique_ptr<TDB_CALLBACK_NETLIST_VIEW> view)
    : KTL::CALLBACK_MGR<TDB_CALLBACK_INTERFACE>(TDB_CALLBACK_NUM_EVENTS, false, "TDB"),
      m_netlist(netlist),
      m_view(std::move(view)) {
    // The suppression and release code reaches nodes and edges through the view without testing
    // it, so a manager cannot exist without one.
    if (m_view == nullptr) TDB_FAIL("view");
}

TDB_CALLBACK_MGR::~TDB_CALLBACK_MGR() {
    m_suppressed_edges.clear();
    // A suppression that outlives its netlist's notifier announces nothing.
    if (m_suppress_callbacks != nullptr) m_suppress_callbacks->m_mgr = nullptr;
    release_observers();
}

// Sorts each event into topology change, delay change or neither: creating an edge adds 1 to the
// topology counter, a corner change adds 1 to the delay counter, and creating a node adds nothing.
// A new event type needs a case here, or its first notification ends in the default failure.
// Relaxed order loses no increments but does not order any other data.
void TDB_CALLBACK_MGR::update_change_counters(unsigned e) const {
    switch (e) {
        case TDB_CALLBACK_EDGE_CREATE:
        case TDB_CALLBACK_EDGE_DELETE:
        case TDB_CALLBACK_EDGE_SWAP_SRC_NODE:
        case TDB_CALLBACK_EDGE_SWAP_DST_NODE:
            TDB_NOTIFICATION_STATE::s_topology_change_counter.fetch_add(1, std::memory_order_relaxed);
            break;
        case TDB_CALLBACK_EDGE_DELAY_CHANGE:
        case TDB_CALLBACK_CORNER_CHANGE:
            TDB_NOTIFICATION_STATE::s_delay_change_counter.fetch_add(1, std::memory_order_relaxed);
            break;
        case TDB_CALLBACK_NODE_CREATE:
        case TDB_CALLBACK_NODE_DELETE:
        case TDB_CALLBACK_NODE_MARKED_AS_DUPLICATE:
        case TDB_CALLBACK_EDGE_MARKED_AS_DUPLICATE:
        case TDB_CALLBACK_ADD_CELL_TO_NETLIST:
        case TDB_CALLBACK_REMOVE_CELL_FROM_NETLIST:
        case TDB_CALLBACK_NETLIST_DELETE:
            break;
        default: {
            char text[64];
            std::snprintf(text, sizeof text, "missing case statement for event %u", e);
            TDB_FAIL(text);
        }
    }
}

bool TDB_CALLBACK_MGR::any_observers_of_edge_node_creation_or_delay_change_events() const {
    return has_observers(TDB_CALLBACK_NODE_CREATE) || has_observers(TDB_CALLBACK_EDGE_CREATE) ||
           has_observers(TDB_CALLBACK_EDGE_DELAY_CHANGE);
}

// Builds the trace text without separators between its parts. For the suppressed creation of edge
// 7 from node 4 named "a" with no destination node, it ends in "edge:7[4]a -> [-1]". The end nodes
// are shown only for a creation that was given no node of its own.
std::string TDB_CALLBACK_MGR::debug_get_suppressed_callback_string(unsigned e, TDB_EDGE* edge, TDB_NODE* node) const {
    auto node_text = [this](TDB_NODE* n) {
        return "[" + std::to_string(m_view->get_node_id(n)) + "]" + m_view->get_node_name(n);
    };
    std::string text = "CALLBACK suppress event:" + std::to_string(e);
    if (edge != nullptr) text += "edge:" + std::to_string(m_view->get_edge_id(edge));
    if (node != nullptr) {
        text += node_text(node);
    } else if (e == TDB_CALLBACK_EDGE_CREATE && edge != nullptr) {
        TDB_NODE* src = m_view->get_src_node(edge);
        TDB_NODE* dst = m_view->get_dst_node(edge);
        text += (src != nullptr ? node_text(src) : std::string("[-1]")) + " -> " +
                (dst != nullptr ? node_text(dst) : std::string("[-1]"));
    }
    return text;
}

void TDB_CALLBACK_MGR::print_suppressed(unsigned e, TDB_EDGE* edge, TDB_NODE* node) const {
    // The test comes first so that the text, with its name lookups, is built only when it will be
    // printed.
    if (tdb_callback_printing())
        msg_vdebug_impl(MSG_D_LEVEL_2, "%s", debug_get_suppressed_callback_string(e, edge, node).c_str());
}

// The caller passes its own line, so the report points at the refused notification and not at this
// helper.
void TDB_CALLBACK_MGR::fail_needs_edge(int line) const {
    ::MSG_INTERNAL_ERROR::report(
        "This should never be called on a callback event that doesn't have an edge as the second param", TDB_MODULE_TAG,
        TDB_SOURCE_UNIT, line);
}

void TDB_CALLBACK_MGR::fail_needs_edge_or_node(int line) const {
    ::MSG_INTERNAL_ERROR::report(
        "This should never be called on a callback event that doesn't have an edge as the second or third param",
        TDB_MODULE_TAG, TDB_SOURCE_UNIT, line);
}

template <class... ARGS>
void TDB_CALLBACK_MGR::deliver_delay_change(void (TDB_CALLBACK_INTERFACE::*op)(ARGS...), auto&&... args) {
    // The mutex is static, so delay changes are delivered one at a time even when they come from
    // different netlists. The flag is raised and lowered while it is held, so one delivery cannot
    // clear the flag of another thread's delivery. Observers run with the mutex held.
    TDB_LOCK lock(s_notification_mutex);
    s_in_multi_threaded_edge_delay_callback.store(true, std::memory_order_relaxed);
    notify(TDB_CALLBACK_EDGE_DELAY_CHANGE, op, args...);
    s_in_multi_threaded_edge_delay_callback.store(false, std::memory_order_relaxed);
}

void TDB_CALLBACK_MGR::notify_node_create(TDB_NODE* node) {
    // Nothing is recorded for a held-back node. The release finds the nodes again through the
    // cells of the suppression's atoms.
    if (m_suppress_callbacks != nullptr) {
        print_suppressed(TDB_CALLBACK_NODE_CREATE, nullptr, node);
        return;
    }
    update_change_counters(TDB_CALLBACK_NODE_CREATE);
    notify(TDB_CALLBACK_NODE_CREATE, &TDB_CALLBACK_INTERFACE::tdb_callback_node_create, node);
}

void TDB_CALLBACK_MGR::notify_node_delete(TDB_NODE* node) {
    // A deletion cannot be put off like a creation: at the release the node could no longer be
    // looked up to announce it.
    if (m_suppress_callbacks != nullptr) fail_needs_edge(__LINE__);
    update_change_counters(TDB_CALLBACK_NODE_DELETE);
    notify(TDB_CALLBACK_NODE_DELETE, &TDB_CALLBACK_INTERFACE::tdb_callback_node_delete, node);
}

void TDB_CALLBACK_MGR::notify_edge_create(TDB_EDGE* edge) {
    if (m_suppress_callbacks != nullptr) {
        // The id is kept instead of the pointer, so the release can look it up again and find out
        // that the edge is gone.
        m_suppressed_edges.insert(m_view->get_edge_id(edge));
        print_suppressed(TDB_CALLBACK_EDGE_CREATE, edge, nullptr);
        return;
    }
    update_change_counters(TDB_CALLBACK_EDGE_CREATE);
    notify(TDB_CALLBACK_EDGE_CREATE, &TDB_CALLBACK_INTERFACE::tdb_callback_edge_create, edge, m_netlist);
}

void TDB_CALLBACK_MGR::notify_edge_delete(TDB_EDGE* edge) {
    if (m_suppress_callbacks != nullptr) {
        // Deletion is the one edge event still delivered during a suppression, and only for IC
        // edges. Observers can therefore be told of the deletion of an edge whose creation was
        // never announced to them.
        if (!m_view->is_ic_edge(edge)) TDB_FAIL("Only IC edges may be deleted with m_suppress_callbacks");
        // The id is dead from here on: neither its creation nor a recorded
        // delay change can be announced for it (the id may be reused).
        const int id = m_view->get_edge_id(edge);
        m_suppressed_edges.erase(id);
        m_suppress_callbacks->forget_edge(id);
        notify(TDB_CALLBACK_EDGE_DELETE, &TDB_CALLBACK_INTERFACE::tdb_callback_edge_delete, edge, m_netlist);
        return;
    }
    update_change_counters(TDB_CALLBACK_EDGE_DELETE);
    notify(TDB_CALLBACK_EDGE_DELETE, &TDB_CALLBACK_INTERFACE::tdb_callback_edge_delete, edge, m_netlist);
}

void TDB_CALLBACK_MGR::notify_edge_swap_src_node(TDB_EDGE* edge, TDB_NODE* new_src) {
    if (m_suppress_callbacks != nullptr) {
        // Only an edge whose creation is still held back may change its source here. Its later
        // creation notice shows the edge with its ends as they are then, so the swap itself needs
        // no record. For an edge the observers already know, the change would be lost, so it is
        // refused.
        if (!m_suppressed_edges.contains(m_view->get_edge_id(edge))) fail_needs_edge_or_node(__LINE__);
        print_suppressed(TDB_CALLBACK_EDGE_SWAP_SRC_NODE, edge, new_src);
        return;
    }
    update_change_counters(TDB_CALLBACK_EDGE_SWAP_SRC_NODE);
    notify(TDB_CALLBACK_EDGE_SWAP_SRC_NODE, &TDB_CALLBACK_INTERFACE::tdb_callback_edge_swap_src_node, edge, new_src,
           m_netlist);
}

void TDB_CALLBACK_MGR::notify_edge_swap_dst_node(TDB_EDGE* edge, TDB_NODE* new_dst) {
    if (m_suppress_callbacks != nullptr) {
        // The same rule holds for the destination end.
        if (!m_suppressed_edges.contains(m_view->get_edge_id(edge))) fail_needs_edge_or_node(__LINE__);
        print_suppressed(TDB_CALLBACK_EDGE_SWAP_DST_NODE, edge, new_dst);
        return;
    }
    update_change_counters(TDB_CALLBACK_EDGE_SWAP_DST_NODE);
    notify(TDB_CALLBACK_EDGE_SWAP_DST_NODE, &TDB_CALLBACK_INTERFACE::tdb_callback_edge_swap_dst_node, edge, new_dst,
           m_netlist);
}

void TDB_CALLBACK_MGR::notify_node_marked_as_duplicate(const TDB_NODE* original, TDB_NODE* duplicate) {
    // Duplicate marks have no record to be released from, so they are refused during a suppression
    // instead of being dropped silently.
    if (m_suppress_callbacks != nullptr) fail_needs_edge_or_node(__LINE__);
    update_change_counters(TDB_CALLBACK_NODE_MARKED_AS_DUPLICATE);
    notify(TDB_CALLBACK_NODE_MARKED_AS_DUPLICATE, &TDB_CALLBACK_INTERFACE::tdb_callback_node_was_marked_as_duplicate,
           original, duplicate);
}

void TDB_CALLBACK_MGR::notify_edge_marked_as_duplicate(const TDB_EDGE* original, TDB_EDGE* duplicate) {
    if (m_suppress_callbacks != nullptr) fail_needs_edge_or_node(__LINE__);
    update_change_counters(TDB_CALLBACK_EDGE_MARKED_AS_DUPLICATE);
    notify(TDB_CALLBACK_EDGE_MARKED_AS_DUPLICATE, &TDB_CALLBACK_INTERFACE::tdb_callback_edge_was_marked_as_duplicate,
           original, duplicate);
}

void TDB_CALLBACK_MGR::notify_edge_delay_change(TDB_EDGE* edge, TDB_CORNER* corner,
                                                const TDB_EDGE_DELAYS_PS& old_delays) {
    // There are three outcomes. A change on an edge not yet announced is passed over, since its
    // creation notice will cover it. A change on a known edge is recorded with its old delays for
    // comparison at the release. Without a suppression, observers get the old delays at once.
    if (SUPPRESS_CALLBACKS_UNTIL_AFTER_REORDERING* suppress = m_suppress_callbacks; suppress != nullptr) {
        const int id = m_view->get_edge_id(edge);
        if (m_suppressed_edges.contains(id)) {
            print_suppressed(TDB_CALLBACK_EDGE_DELAY_CHANGE, edge, nullptr);
            return;
        }
        suppress->record_edge_delay_change(corner, id, old_delays);
        return;
    }
    update_change_counters(TDB_CALLBACK_EDGE_DELAY_CHANGE);
    deliver_delay_change(&TDB_CALLBACK_INTERFACE::tdb_callback_record_edge_delay_change, edge, corner, old_delays);
}

// Unlike the removal of a cell, an addition is delivered immediately even while a suppression is
// active.
void TDB_CALLBACK_MGR::notify_add_cell(TDB_NETLIST_CELL* cell) {
    update_change_counters(TDB_CALLBACK_ADD_CELL_TO_NETLIST);
    notify(TDB_CALLBACK_ADD_CELL_TO_NETLIST, &TDB_CALLBACK_INTERFACE::tdb_callback_add_cell_to_netlist, cell);
}

void TDB_CALLBACK_MGR::notify_remove_cell(TDB_NETLIST_CELL* cell) {
    if (m_suppress_callbacks != nullptr) fail_needs_edge_or_node(__LINE__);
    update_change_counters(TDB_CALLBACK_REMOVE_CELL_FROM_NETLIST);
    notify(TDB_CALLBACK_REMOVE_CELL_FROM_NETLIST, &TDB_CALLBACK_INTERFACE::tdb_callback_remove_cell_from_netlist, cell);
}

void TDB_CALLBACK_MGR::notify_corner_change(TDB_CORNER* corner) {
    // A corner change is not tied to an edge id, so the delay records could not hold it.
    if (m_suppress_callbacks != nullptr) fail_needs_edge_or_node(__LINE__);
    update_change_counters(TDB_CALLBACK_CORNER_CHANGE);
    notify(TDB_CALLBACK_CORNER_CHANGE, &TDB_CALLBACK_INTERFACE::tdb_callback_corner_change, corner);
}

void TDB_CALLBACK_MGR::notify_netlist_delete() {
    if (m_suppress_callbacks != nullptr) fail_needs_edge_or_node(__LINE__);
    update_change_counters(TDB_CALLBACK_NETLIST_DELETE);
    notify(TDB_CALLBACK_NETLIST_DELETE, &TDB_CALLBACK_INTERFACE::tdb_callback_netlist_delete);
}

void TDB_CALLBACK_MGR::release_notifications_of_newly_created_nodes_and_edges(
    const std::vector<const TDB_NETLIST_CELL*>& cells) {
    if (m_suppress_callbacks == nullptr) return;
    // This must come before the first notification below. Otherwise the notify functions would
    // still see the suppression and hold the same events back again.
    m_suppress_callbacks = nullptr;

    // A set is needed because an edge between two rebuilt nodes is found twice, as fanout of one
    // and fanin of the other. Edge 9 from node 4 to node 5 is listed by both but announced once.
    KTL_INT_SET_T<int> rebuilt_edge_ids;
    std::vector<int> node_ids;
    std::vector<int> edge_ids;
    for (const TDB_NETLIST_CELL* cell : cells) {
        node_ids.clear();
        m_view->get_cell_node_ids(cell, node_ids);
        for (int node_id : node_ids) {
            TDB_NODE* node = m_view->find_node(node_id);
            if (node == nullptr) continue;  // a listed node that no longer exists
            notify_node_create(node);
            edge_ids.clear();
            m_view->get_fanin_and_fanout_edge_ids(node, edge_ids);
            for (int edge_id : edge_ids) rebuilt_edge_ids.insert(edge_id);
        }
    }
    // Edges wait until all nodes of the listed cells are announced, so no edge notice comes ahead
    // of the notice for one of those nodes.
    for (int edge_id : rebuilt_edge_ids) {
        if (TDB_EDGE* edge = m_view->find_edge(edge_id); edge != nullptr) notify_edge_create(edge);
    }
    // Ids of edges created and deleted again meanwhile name nothing now:
    // they are dropped, not announced.
    std::vector<int> dead_ids;
    // What remains are new edges that touch no rebuilt cell, and these must be IC edges. Dead ids
    // are gathered and erased after the loop, so the set is not changed while it is being walked.
    for (int edge_id : m_suppressed_edges) {
        if (rebuilt_edge_ids.contains(edge_id)) continue;
        TDB_EDGE* edge = m_view->find_edge(edge_id);
        if (edge == nullptr) {
            dead_ids.push_back(edge_id);
            continue;
        }
        if (!m_view->is_ic_edge(edge)) TDB_FAIL("edge->get_delay_element() == ::TDB_IC");
        notify_edge_create(edge);
        rebuilt_edge_ids.insert(edge_id);
    }
    for (int edge_id : dead_ids) m_suppressed_edges.erase(edge_id);
    // Every live recorded edge is in the rebuilt set by now, so equal sizes mean equal sets. With
    // rebuilt {3, 4} and recorded {3, 4, 8, 9}, where 8 is a live IC edge and 9 is dead, both end
    // as {3, 4, 8}. An edge 5 found at a rebuilt node but never recorded would give 4 against 3.
    TDB_CHECK(m_suppressed_edges.size() == rebuilt_edge_ids.size(),
              "m_suppressed_edges.size() == rebuilt_edge_ids.size()");
    m_suppressed_edges.clear();
    if (tdb_callback_printing()) msg_vdebug_impl(MSG_D_LEVEL_2, "CALLBACK released notifications");
}

void TDB_CALLBACK_MGR::release_notifications_of_edge_delay_changes(const std::vector<TDB_EDGE*>& edges) {
    if (edges.empty()) return;
    // Done once for the whole batch and before the first notice, so observers already see the
    // netlist marked. An empty batch leaves the mark alone.
    m_view->set_delay_changed();
    for (TDB_EDGE* edge : edges) {
        if (m_suppress_callbacks != nullptr) {
            // An observer started a new suppression: only its new edges may be passed over.
            if (!m_suppressed_edges.contains(m_view->get_edge_id(edge))) fail_needs_edge(__LINE__);
            print_suppressed(TDB_CALLBACK_EDGE_DELAY_CHANGE, edge, nullptr);
            continue;
        }
        update_change_counters(TDB_CALLBACK_EDGE_DELAY_CHANGE);
        // This callback receives the edge alone. The old delays go only to the record callback
        // used by notify_edge_delay_change.
        deliver_delay_change(&TDB_CALLBACK_INTERFACE::tdb_callback_edge_delay_change, edge);
    }
}

// ---------------------------------------------------------------- suppression

TDB_CALLBACK_MGR::SUPPRESS_CALLBACKS_UNTIL_AFTER_REORDERING::SUPPRESS_CALLBACKS_UNTIL_AFTER_REORDERING(
    TDB_NOTIFICATION_STATE* netlist, const std::vector<CDB_ATOM_NODE*>& atoms)
    : m_mgr(netlist->get_or_create_callback_mgr()), m_atoms(atoms) {
    // A manager has room for one suppression, so they cannot be nested on the same netlist.
    if (m_mgr->m_suppress_callbacks != nullptr) TDB_FAIL("m_suppress_callbacks == nullptr");
    m_mgr->m_suppress_callbacks = this;
    if (tdb_callback_printing()) msg_vdebug_impl(MSG_D_LEVEL_2, "CALLBACK suppressing notifications");
}

// The order of the two releases matters. The first ends the suppression and announces new edges;
// the second would otherwise take the suppressed path and refuse edges that are not new.
TDB_CALLBACK_MGR::SUPPRESS_CALLBACKS_UNTIL_AFTER_REORDERING::~SUPPRESS_CALLBACKS_UNTIL_AFTER_REORDERING() {
    TDB_CALLBACK_MGR* mgr = m_mgr;
    if (mgr == nullptr) return;  // the netlist went first
    TDB_CALLBACK_NETLIST_VIEW& view = *mgr->m_view;

    std::vector<const TDB_NETLIST_CELL*> cells;
    for (const CDB_ATOM_NODE* atom : m_atoms) {
        if (atom == nullptr) continue;
        // Cells are looked up now and not at the start, so the release works with the cells the
        // atoms have at this point. Atoms without a cell are skipped.
        if (const TDB_NETLIST_CELL* cell = view.get_cell_from_atom(atom); cell != nullptr) cells.push_back(cell);
    }
    mgr->release_notifications_of_newly_created_nodes_and_edges(cells);

    // Each edge once, in the order first found; an edge deleted meanwhile
    // has nothing to announce.
    std::vector<TDB_EDGE*> changed;
    KTL_INT_SET_T<int> changed_ids;
    for (auto& [corner, recorded] : m_changed_edge_delays) {
        for (const auto& [edge_id, old_delays] : recorded) {
            if (changed_ids.contains(edge_id)) continue;
            TDB_EDGE* edge = view.find_edge(edge_id);
            if (edge == nullptr) continue;
            // An edge that went from 100 to 120 and back to 100 is not announced; one that ended
            // at 130 is. The id is marked as seen only after this test, so an edge unchanged at
            // one corner can still be reported because of another.
            if (view.get_all_delays(edge, corner) == old_delays) continue;
            changed_ids.insert(edge_id);
            changed.push_back(edge);
        }
    }
    mgr->release_notifications_of_edge_delay_changes(changed);
    if (tdb_callback_printing()) {
        const unsigned last =
            m_changed_edge_delays.empty() ? 0u : static_cast<unsigned>(m_changed_edge_delays.rbegin()->second.size());
        msg_vdebug_impl(MSG_D_LEVEL_2, "%u (of %u) edges have changed delays", static_cast<unsigned>(changed.size()),
                        last);
    }
}

void TDB_CALLBACK_MGR::SUPPRESS_CALLBACKS_UNTIL_AFTER_REORDERING::record_edge_delay_change(
    TDB_CORNER* corner, int edge_id, const TDB_EDGE_DELAYS_PS& old_delays) {
    TDB_LOCK lock(s_changed_edge_mutex);
    // try_emplace keeps the first value, which is the delay from before the suppression: for
    // changes 100 to 120 and 120 to 130 the record stays at 100. The lock also covers the corner
    // lookup, because the first change at a corner inserts its table.
    m_changed_edge_delays[corner].try_emplace(edge_id, old_delays);
}

void TDB_CALLBACK_MGR::SUPPRESS_CALLBACKS_UNTIL_AFTER_REORDERING::forget_edge(int edge_id) {
    TDB_LOCK lock(s_changed_edge_mutex);
    // The id may be recorded at several corners, so each table is searched; an id that is not
    // there is simply passed over.
    for (auto& [corner, recorded] : m_changed_edge_delays) recorded.erase(edge_id);
}

void TDB_CALLBACK_MGR::SUPPRESS_CALLBACKS_UNTIL_AFTER_REORDERING::renumber_edges(
    const std::function<int(int)>& new_id) {
    TDB_LOCK lock(s_changed_edge_mutex);
    for (auto& [corner, recorded] : m_changed_edge_delays) {
        // A fresh table is filled because new ids can equal old ones not yet moved. If 5 becomes 6
        // and 6 becomes 5, renaming in place would mix the two records.
        std::unordered_map<int, TDB_EDGE_DELAYS_PS> renumbered;
        renumbered.reserve(recorded.size());
        for (const auto& [edge_id, old_delays] : recorded) {
            const int id = new_id(edge_id);
            if (id != TDB_ILLEGAL_ID) renumbered.emplace(id, old_delays);
        }
        recorded.swap(renumbered);
    }
}

// Must run whenever edge ids change during a suppression, before the release looks them up. With 3
// becoming 10 and 7 dropped, {3, 7} turns into {10}. The recorded delays are renumbered with the
// same mapping, so both records keep naming the same edges.
void TDB_CALLBACK_MGR::renumber_suppressed_edges(const std::function<int(int)>& new_id) {
    KTL_INT_SET_T<int> renumbered;
    for (int edge_id : m_suppressed_edges) {
        const int id = new_id(edge_id);
        if (id != TDB_ILLEGAL_ID) renumbered.insert(id);
    }
    m_suppressed_edges = std::move(renumbered);
    if (m_suppress_callbacks != nullptr) m_suppress_callbacks->renumber_edges(new_id);
}
