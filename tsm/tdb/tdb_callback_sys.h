// Observers of a timing netlist and the netlist's notifier.
//
// Model
// -----
// Observers derive from TDB_CALLBACK_INTERFACE and attach per event
// (TDB_CALLBACK_TYPE, 13 events) through attach_or_detach_observer. A
// netlist owns at most one notifier, TDB_CALLBACK_MGR, created by the first
// attach or detach (or by a suppression); without one every raise is a
// no-op. The notifier bumps the process-wide change counters
// (TDB_NETLIST::s_topology_change_counter for events 2 to 5,
// TDB_NETLIST::s_delay_change_counter for events 8 and 11) and delivers each
// event to its observers in attach order. Edge-delay changes, which may be
// raised from several threads, are delivered under one process-wide mutex.
//
// Suppression: while a TDB_CALLBACK_MGR::SUPPRESS_CALLBACKS_UNTIL_AFTER_REORDERING
// lives, node and edge creations are not announced (the new edges' ids are
// kept) and delay changes of older edges are recorded, the first old value
// per edge and corner. Its destructor announces the new nodes cell by cell in
// the order of the atoms it was given, then the new edges by ascending id,
// then one delay change for every edge whose delays really differ from the
// recorded ones in some corner. Edges deleted in the meantime are passed over.
//
// What the netlist does (TDB_NETLIST derives from TDB_NOTIFICATION_STATE):
// - its constructors call TDB_NOTIFICATION_STATE(this, make_view), where
//   make_view builds the TDB_CALLBACK_NETLIST_VIEW that answers the
//   notifier's questions about the netlist (cells, lookups, edge ids, delays);
//   the copy constructor does the same (a copy starts without a notifier) and
//   assignment leaves the notifier as it is;
// - its destructor calls notify_netlist_delete() first; the notifier is
//   destroyed by this base afterwards;
// - node and edge code raises each event through get_callback_mgr() when it
//   is not null:
//     create_node ...................... notify_node_create(node)
//     delete_node ...................... notify_node_delete(node)
//     edge creation .................... notify_edge_create(edge)
//     edge deletion .................... notify_edge_delete(edge)
//     new source / destination ......... notify_edge_swap_src_node / _dst_node(edge, node)
//     duplicate marks .................. notify_node/edge_marked_as_duplicate(original, duplicate)
//     delay setters, when a value changed: notify_edge_delay_change(edge, corner, old_delays),
//                                        reading old_delays only when wants_old_delays()
//     cell insertion / deletion ........ notify_add_cell / notify_remove_cell(cell)
//     corner manager changes ........... notify_corner_change(corner)
//
//     struct WATCH : TDB_CALLBACK_INTERFACE { void tdb_callback_edge_create(TDB_EDGE*, TDB_NETLIST*) override; };
//     WATCH watch;
//     netlist.attach_or_detach_observer(TDB_CALLBACK_EDGE_CREATE, &watch, true);
//     {
//         TDB_CALLBACK_MGR::SUPPRESS_CALLBACKS_UNTIL_AFTER_REORDERING quiet(&netlist, atoms);
//         ... build the atoms' cells, renumber them ...
//     }   // watch hears of the new edges here, in their final ids
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ktl/ktl_callback_mgr.h"
#include "ktl/ktl_int_set.h"
#include "tsm/tdb/tapi_timing_edge_delays.h"
#include "tsm/tdb/tdb_fwd.h"

class CDB_ATOM_NODE;
struct THR_MUTEX;

class TDB_CALLBACK_INTERFACE : public KTL::OBSERVER_BASE {
  public:
    virtual void tdb_callback_node_create(TDB_NODE*) {}
    virtual void tdb_callback_node_delete(TDB_NODE*) {}
    virtual void tdb_callback_edge_create(TDB_EDGE*, TDB_NETLIST*) {}
    virtual void tdb_callback_edge_delete(TDB_EDGE*, TDB_NETLIST*) {}
    virtual void tdb_callback_node_was_marked_as_duplicate(TDB_NODE const*, TDB_NODE*) {}
    virtual void tdb_callback_edge_was_marked_as_duplicate(TDB_EDGE const*, TDB_EDGE*) {}
    virtual void tdb_callback_edge_swap_src_node(TDB_EDGE*, TDB_NODE*, TDB_NETLIST*) {}
    virtual void tdb_callback_edge_swap_dst_node(TDB_EDGE*, TDB_NODE*, TDB_NETLIST*) {}
    virtual void tdb_callback_edge_delay_change(TDB_EDGE*) {}
    // The delay setters' form: by default forwards the edge alone.
    virtual void tdb_callback_record_edge_delay_change(TDB_EDGE* edge, TDB_CORNER*, const TDB_EDGE_DELAYS_PS&) {
        tdb_callback_edge_delay_change(edge);
    }
    virtual void tdb_callback_add_cell_to_netlist(TDB_NETLIST_CELL*) {}
    virtual void tdb_callback_remove_cell_from_netlist(TDB_NETLIST_CELL*) {}
    virtual void tdb_callback_corner_change(TDB_CORNER*) {}
    virtual void tdb_callback_netlist_delete() {}
    // Detaches this observer from every netlist it is attached to.
    virtual ~TDB_CALLBACK_INTERFACE() { detach_from_all_managers(); }
};

// What the notifier asks of its netlist. The netlist's unit implements it
// over TDB_NETLIST; each call answers for the netlist as it is at that moment.
class TDB_CALLBACK_NETLIST_VIEW {
  public:
    virtual ~TDB_CALLBACK_NETLIST_VIEW() = default;
    // The cell of an atom (null when the atom has none).
    virtual TDB_NETLIST_CELL* get_cell_from_atom(const CDB_ATOM_NODE* atom) = 0;
    // The node ids of a cell's node list, in list order.
    virtual void get_cell_node_ids(const TDB_NETLIST_CELL* cell, std::vector<int>& node_ids) = 0;
    // A node or edge by id; null when the id names none in use.
    virtual TDB_NODE* find_node(int id) = 0;
    virtual TDB_EDGE* find_edge(int id) = 0;
    virtual int get_node_id(const TDB_NODE* node) = 0;
    virtual int get_edge_id(const TDB_EDGE* edge) = 0;
    // The ids of a node's fan-in chain, then of its fan-out chain, appended.
    virtual void get_fanin_and_fanout_edge_ids(const TDB_NODE* node, std::vector<int>& edge_ids) = 0;
    virtual TDB_NODE* get_src_node(const TDB_EDGE* edge) = 0;
    virtual TDB_NODE* get_dst_node(const TDB_EDGE* edge) = 0;
    // Whether the edge's delay element is TDB_IC (an interconnect edge).
    virtual bool is_ic_edge(const TDB_EDGE* edge) = 0;
    // The node's name in the default path format (debug lines only).
    virtual std::string get_node_name(const TDB_NODE* node) = 0;
    // The edge's eight delays in the corner.
    virtual TDB_EDGE_DELAYS_PS get_all_delays(TDB_EDGE* edge, TDB_CORNER* corner) = 0;
    // Sets the netlist's delay-changed flag.
    virtual void set_delay_changed() = 0;
};

class TDB_CALLBACK_MGR : public KTL::CALLBACK_MGR<TDB_CALLBACK_INTERFACE> {
  public:
    class SUPPRESS_CALLBACKS_UNTIL_AFTER_REORDERING;

    // `netlist` is passed to the observers; `view` answers for it.
    TDB_CALLBACK_MGR(TDB_NETLIST* netlist, std::unique_ptr<TDB_CALLBACK_NETLIST_VIEW> view);
    ~TDB_CALLBACK_MGR() override;

    // Raises `e` with the counter, lock and suppression rules of the event.
    void notify_node_create(TDB_NODE* node);
    void notify_node_delete(TDB_NODE* node);
    void notify_edge_create(TDB_EDGE* edge);
    void notify_edge_delete(TDB_EDGE* edge);
    void notify_edge_swap_src_node(TDB_EDGE* edge, TDB_NODE* new_src);
    void notify_edge_swap_dst_node(TDB_EDGE* edge, TDB_NODE* new_dst);
    void notify_node_marked_as_duplicate(const TDB_NODE* original, TDB_NODE* duplicate);
    void notify_edge_marked_as_duplicate(const TDB_EDGE* original, TDB_EDGE* duplicate);
    // A delay change from the delay setters: `old_delays` are the edge's
    // delays in `corner` before the change. Safe from several threads.
    void notify_edge_delay_change(TDB_EDGE* edge, TDB_CORNER* corner, const TDB_EDGE_DELAYS_PS& old_delays);
    void notify_add_cell(TDB_NETLIST_CELL* cell);
    void notify_remove_cell(TDB_NETLIST_CELL* cell);
    void notify_corner_change(TDB_CORNER* corner);
    void notify_netlist_delete();

    // True when event 8 has an observer: the delay setters read the old
    // delays only then.
    bool wants_old_delays() const { return has_observers(TDB_CALLBACK_EDGE_DELAY_CHANGE); }
    bool any_observers_of_edge_node_creation_or_delay_change_events() const;

    // Bumps the change counter of event `e` (none for most events).
    void update_change_counters(unsigned e) const;

    std::string debug_get_suppressed_callback_string(unsigned e, TDB_EDGE* edge, TDB_NODE* node) const;

    // The two release steps of a suppression's end.
    void release_notifications_of_newly_created_nodes_and_edges(const std::vector<const TDB_NETLIST_CELL*>& cells);
    void release_notifications_of_edge_delay_changes(const std::vector<TDB_EDGE*>& edges);

    bool is_suppressed() const { return m_suppress_callbacks != nullptr; }
    // Renumbers the edge ids a suppression holds back and the delay changes
    // it recorded (the netlist renumbered its edges); an id mapped to
    // TDB_ILLEGAL_ID is dropped.
    void renumber_suppressed_edges(const std::function<int(int)>& new_id);
    const KTL_INT_SET_T<int>& get_suppressed_edges() const { return m_suppressed_edges; }
    TDB_NETLIST* get_netlist() const { return m_netlist; }
    TDB_CALLBACK_NETLIST_VIEW& get_view() const { return *m_view; }

    static bool s_tdb_callback_print_suppressed;
    static THR_MUTEX* s_notification_mutex;
    static std::atomic<bool> s_in_multi_threaded_edge_delay_callback;

  private:
    // Delivers a delay change under the process-wide lock.
    template <class... ARGS>
    void deliver_delay_change(void (TDB_CALLBACK_INTERFACE::*op)(ARGS...), auto&&... args);
    void print_suppressed(unsigned e, TDB_EDGE* edge, TDB_NODE* node) const;
    [[noreturn]] void fail_needs_edge(int line) const;
    [[noreturn]] void fail_needs_edge_or_node(int line) const;

    KTL_INT_SET_T<int> m_suppressed_edges;
    TDB_NETLIST* m_netlist;
    std::unique_ptr<TDB_CALLBACK_NETLIST_VIEW> m_view;
    SUPPRESS_CALLBACKS_UNTIL_AFTER_REORDERING* m_suppress_callbacks = nullptr;
};

// The netlist-side notification state: TDB_NETLIST derives from it. Holds
// the owned notifier and the process-wide change counters (atomic: delay
// changes are counted from several threads, before the delivery lock).
class TDB_NOTIFICATION_STATE {
  public:
    using MAKE_VIEW_FN = std::unique_ptr<TDB_CALLBACK_NETLIST_VIEW> (*)(TDB_NETLIST*);

    TDB_NOTIFICATION_STATE(TDB_NETLIST* self, MAKE_VIEW_FN make_view) : m_self(self), m_make_view(make_view) {}
    TDB_NOTIFICATION_STATE(const TDB_NOTIFICATION_STATE&) = delete;
    // Assignment keeps this netlist's notifier and observers.
    TDB_NOTIFICATION_STATE& operator=(const TDB_NOTIFICATION_STATE&) { return *this; }
    ~TDB_NOTIFICATION_STATE();

    // Creates the notifier when there is none (also when detaching), then
    // attaches the observer to the event or detaches it from it.
    void attach_or_detach_observer(TDB_CALLBACK_TYPE e, TDB_CALLBACK_INTERFACE* observer, bool attach);
    TDB_CALLBACK_MGR* get_callback_mgr() const { return m_callback_mgr; }
    TDB_CALLBACK_MGR* get_or_create_callback_mgr();

    // Exported as TDB_NETLIST::s_topology_change_counter and
    // TDB_NETLIST::s_delay_change_counter; zero at load, only incremented.
    static std::atomic<std::uint64_t> s_topology_change_counter;
    static std::atomic<std::uint64_t> s_delay_change_counter;
    static_assert(sizeof(std::atomic<std::uint64_t>) == sizeof(std::uint64_t) &&
                      std::atomic<std::uint64_t>::is_always_lock_free,
                  "the exported counters keep the layout of a 64-bit integer");

  protected:
    TDB_CALLBACK_MGR* m_callback_mgr = nullptr;

  private:
    TDB_NETLIST* m_self;
    MAKE_VIEW_FN m_make_view;
};

class TDB_CALLBACK_MGR::SUPPRESS_CALLBACKS_UNTIL_AFTER_REORDERING {
  public:
    // Suppresses the notifier of `netlist` (created when it has none).
    // `atoms` (null entries allowed) are the atoms whose cells are built or
    // rebuilt meanwhile.
    SUPPRESS_CALLBACKS_UNTIL_AFTER_REORDERING(TDB_NOTIFICATION_STATE* netlist,
                                              const std::vector<CDB_ATOM_NODE*>& atoms);
    SUPPRESS_CALLBACKS_UNTIL_AFTER_REORDERING(const SUPPRESS_CALLBACKS_UNTIL_AFTER_REORDERING&) = delete;
    SUPPRESS_CALLBACKS_UNTIL_AFTER_REORDERING& operator=(const SUPPRESS_CALLBACKS_UNTIL_AFTER_REORDERING&) = delete;
    // Announces what was held back (see the file comment).
    ~SUPPRESS_CALLBACKS_UNTIL_AFTER_REORDERING();

    // Keeps the first old value of the edge in the corner.
    void record_edge_delay_change(TDB_CORNER* corner, int edge_id, const TDB_EDGE_DELAYS_PS& old_delays);
    // Forgets what was recorded for an edge id (the edge was deleted).
    void forget_edge(int edge_id);
    // Re-keys what was recorded through the netlist's edge renumbering.
    void renumber_edges(const std::function<int(int)>& new_id);

    static THR_MUTEX* s_changed_edge_mutex;

  private:
    friend class TDB_CALLBACK_MGR;
    TDB_CALLBACK_MGR* m_mgr;
    std::vector<CDB_ATOM_NODE*> m_atoms;
    std::map<TDB_CORNER*, std::unordered_map<int, TDB_EDGE_DELAYS_PS>> m_changed_edge_delays;
};
