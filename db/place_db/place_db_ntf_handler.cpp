// The placement database's notification handler and its tracker.
#include "db/place_db/place_db_ntf_handler.h"

#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_notifier.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "db/place_db/place_db.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/dev_fwd.h"
#include "platform/mem/mem_initializer.h"

namespace {

// Turns notifier events into calls of PLACE_DB::place_atom, update or reset. The tracker creates
// the handler, whose constructor connects static functions to the atom and netlist notifiers;
// destroying the handler drops those connections. Each slot asks database() for the instance,
// which may build it on the spot, and the atom slots then hand it a new and a previous gid. The
// slots keep no state of their own: what they share is the instance and the tracker's m_enabled
// switch.
MEM_INITIALIZER s_mem_initializer("PLACE_DB");

// Read again at load for the record; the value in force is the one
// PLACE_DB::enabled() answers.
[[maybe_unused]] const bool s_sync_place_db_again = cfg_is_on("sync_place_db", true);

// The database the handlers work on; null while it is being built, when
// every handler does nothing.
PLACE_DB* database() { return PLACE_DB::is_constructing() ? nullptr : PLACE_DB::get(); }

}  // namespace

// ---------------------------------------------------------------- tracker

void PLACE_DB_NTF_HANDLER_TRACKER::initialize() {
    msg_vdebug_impl(MSG_D_LEVEL_2, "PLACE_DB: Initialize PLACE_DB_NTF_HANDLER_TRACKER.");
    if (PLACE_DB::enabled()) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Initialize PLACE_DB_NTFQ_HANDLER.");
        // With the setting off m_handler stays null, so no slot is connected and the index changes
        // only through direct calls.
        m_handler = std::make_unique<PLACE_DB_NTFQ_HANDLER>();
    }
}

// The body only logs; m_handler is destroyed after it, and the scoped connections disconnect at
// that point.
PLACE_DB_NTF_HANDLER_TRACKER::~PLACE_DB_NTF_HANDLER_TRACKER() {
    msg_vdebug_impl(MSG_D_LEVEL_2, "PLACE_DB: Destructing PLACE_DB_NTF_HANDLER_TRACKER.");
}

// ---------------------------------------------------------------- handler

PLACE_DB_NTFQ_HANDLER::PLACE_DB_NTFQ_HANDLER() {
    CDB_ATOM_NOTIFIER& atoms = CDB_ATOM_NODE::get_notifier();
    CDB_ATOM_NETLIST_NOTIFIER& netlists = CDB_ATOM_NETLIST::get_notifier();
    m_connections.reserve(5);
    // The slots are static functions, so no connection holds a pointer to the handler.
    m_connections.emplace_back(atoms.get_signal<CDB_ATOM_OBS::NODE_DELETED>().connect(&on_atom_deleted));
    m_connections.emplace_back(
        atoms.get_signal<CDB_ATOM_OBS::POST_LOCATION_CHANGED>().connect(&on_atom_location_changed));
    m_connections.emplace_back(netlists.get_signal<CDB_ATOM_NETLIST_OBS::NETLIST_DELETED>().connect(&on_netlist_freed));
    m_connections.emplace_back(netlists.get_signal<CDB_ATOM_NETLIST_OBS::POST_NODE_ADDED>().connect(&on_atom_added));
    m_connections.emplace_back(
        netlists.get_signal<CDB_ATOM_NETLIST_OBS::POST_NODE_REMOVED>().connect(&on_atom_removed));
}

// The notifiers hand out const atoms; the database files them as the
// netlist's own (non-const) atoms.
void PLACE_DB_NTFQ_HANDLER::on_atom_added(const CDB_ATOM_NETLIST& netlist, const CDB_ATOM_NODE& atom) {
    PLACE_DB* db = database();
    if (db == nullptr || &netlist != db->get_root_netlist()) return;
    const unsigned int gid = atom.get_location_index();
    if (gid == DEV_ILLEGAL_GLOBAL_ID) return;
    // The result is dropped: if another atom already holds the gid, that one stays filed and this
    // one is left out of the index.
    db->place_atom(const_cast<CDB_ATOM_NODE*>(&atom), gid, DEV_ILLEGAL_GLOBAL_ID, false);
}

// Only the index entry goes, and only when it is this atom; the atom keeps its own location.
void PLACE_DB_NTFQ_HANDLER::on_atom_removed(const CDB_ATOM_NETLIST& netlist, const CDB_ATOM_NODE& atom) {
    PLACE_DB* db = database();
    if (db == nullptr || &netlist != db->get_root_netlist()) return;
    const unsigned int gid = atom.get_location_index();
    if (gid == DEV_ILLEGAL_GLOBAL_ID) return;
    db->place_atom(const_cast<CDB_ATOM_NODE*>(&atom), DEV_ILLEGAL_GLOBAL_ID, gid, false);
}

void PLACE_DB_NTFQ_HANDLER::on_atom_deleted(const CDB_ATOM_NODE& atom) {
    // Tested before database(), so deleting an unplaced atom does not build the instance.
    if (atom.get_location_index() == DEV_ILLEGAL_GLOBAL_ID) return;
    PLACE_DB* db = database();
    if (db == nullptr || !db->is_updated()) return;
    // With true, place_atom reads the old gid from the atom itself and afterwards sets the atom's
    // location to the illegal id.
    db->place_atom(const_cast<CDB_ATOM_NODE*>(&atom), DEV_ILLEGAL_GLOBAL_ID, DEV_ILLEGAL_GLOBAL_ID, true);
}

void PLACE_DB_NTFQ_HANDLER::on_atom_location_changed(const CDB_ATOM_NODE& atom, unsigned int pre_gid,
                                                     unsigned int gid) {
    if (g_place_db_ntf_handler_tracker == nullptr || !g_place_db_ntf_handler_tracker->m_enabled) return;
    PLACE_DB* db = database();
    if (db == nullptr) return;
    db->place_atom(const_cast<CDB_ATOM_NODE*>(&atom), gid, pre_gid, false);
}

void PLACE_DB_NTFQ_HANDLER::on_netlist_freed(const CDB_ATOM_NETLIST& netlist) {
    msg_vdebug_impl(MSG_D_LEVEL_2, "Event atom_netlist_freed");
    PLACE_DB* db = database();
    if (db == nullptr) return;
    if (&netlist == db->get_root_netlist()) {
        // This destroys the instance, so db must not be used after it.
        PLACE_DB::reset();
    } else {
        // Forced, because update(false) returns at once on a built index.
        db->update(true);
    }
}
