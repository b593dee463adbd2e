// The placement database's notification handler: it keeps PLACE_DB in step
// with the atom netlist.
//
// The tracker (owned by the global g_place_db_ntf_handler_tracker, which the
// PLACE_DB instance creates and destroys) owns the handler while the setting
// sync_place_db is on. The handler holds five scoped connections, to the atom
// notifier's NODE_DELETED and POST_LOCATION_CHANGED and to the netlist
// notifier's NETLIST_DELETED, POST_NODE_ADDED and POST_NODE_REMOVED; each
// event becomes a placement, an unplacement, a rebuild or a reset of the
// database:
//
//     atom added to the root netlist    place_atom(atom, its gid, illegal, false)
//     atom removed from the root        place_atom(atom, illegal, its gid, false)
//     atom deleted (index built)        place_atom(atom, illegal, illegal, true)
//     location changed (any netlist)    place_atom(atom, new gid, previous gid, false)
//     root netlist freed                PLACE_DB::reset()
//     another netlist freed             update(true)
//
// The tracker's m_enabled is cleared by PLACE_DB::place_atom around the
// location changes it makes itself, so that the handler does not process
// them again. While the database is being constructed every handler does
// nothing (the constructor's rebuild sees the netlist as it is then).
#pragma once

#include <memory>
#include <vector>

#include <boost/signals2/connection.hpp>

class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class PLACE_DB_NTFQ_HANDLER;

class PLACE_DB_NTF_HANDLER_TRACKER {
  public:
    PLACE_DB_NTF_HANDLER_TRACKER() = default;
    ~PLACE_DB_NTF_HANDLER_TRACKER();
    PLACE_DB_NTF_HANDLER_TRACKER(const PLACE_DB_NTF_HANDLER_TRACKER&) = delete;
    PLACE_DB_NTF_HANDLER_TRACKER& operator=(const PLACE_DB_NTF_HANDLER_TRACKER&) = delete;

    // Connects the handler when PLACE_DB::enabled() is true.
    void initialize();
    bool has_handler() const { return m_handler != nullptr; }

    std::unique_ptr<PLACE_DB_NTFQ_HANDLER> m_handler;
    bool m_enabled = true;
};

class PLACE_DB_NTFQ_HANDLER {
  public:
    // Connects the five slots, in the order above.
    PLACE_DB_NTFQ_HANDLER();
    PLACE_DB_NTFQ_HANDLER(const PLACE_DB_NTFQ_HANDLER&) = delete;
    PLACE_DB_NTFQ_HANDLER& operator=(const PLACE_DB_NTFQ_HANDLER&) = delete;

    static void on_atom_deleted(const CDB_ATOM_NODE& atom);
    static void on_atom_location_changed(const CDB_ATOM_NODE& atom, unsigned int pre_gid, unsigned int gid);
    static void on_netlist_freed(const CDB_ATOM_NETLIST& netlist);
    static void on_atom_added(const CDB_ATOM_NETLIST& netlist, const CDB_ATOM_NODE& atom);
    static void on_atom_removed(const CDB_ATOM_NETLIST& netlist, const CDB_ATOM_NODE& atom);

    std::vector<boost::signals2::scoped_connection> m_connections;
};

// The one tracker; created and destroyed by the PLACE_DB instance.
extern std::unique_ptr<PLACE_DB_NTF_HANDLER_TRACKER> g_place_db_ntf_handler_tracker;
