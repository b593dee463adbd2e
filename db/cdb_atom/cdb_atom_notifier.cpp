// The out-of-line half of atom event emission: the gate the inline emitters
// test (cdb_atom_events.h), and the call of each atom event's signal.
#include "db/cdb_atom/cdb_atom_notifier.h"

#include "db/cdb_atom/cdb_atom_node.h"

// Connects the light emitters to the notifier: the gate returned here is the atom notifier seen as
// its base class, and call() hands an event to that same object's publish().
CDB_ATOM_EVENT_GATE& cdb_atom_event_gate() { return CDB_ATOM_NODE::get_notifier(); }

// publish() tests the suppression byte and the slot count again, so a direct call to call() stays
// silent under the same conditions as a gated emission.
template <typename EVENT, typename... ARGS>
void CDB_ATOM_EMIT<EVENT, void(ARGS...)>::call(ARGS... args) {
    CDB_ATOM_NODE::get_notifier().publish<EVENT>(args...);
}

// The body of call() is visible in this file alone, so each emitted atom event needs its explicit
// instantiation here; an event without one would fail at link time.
template struct CDB_ATOM_EMIT<CDB_ATOM_OBS::NODE_CREATED>;
template struct CDB_ATOM_EMIT<CDB_ATOM_OBS::NODE_DELETED>;
template struct CDB_ATOM_EMIT<CDB_ATOM_OBS::PRE_LOCATION_CHANGED>;
template struct CDB_ATOM_EMIT<CDB_ATOM_OBS::POST_LOCATION_CHANGED>;
template struct CDB_ATOM_EMIT<CDB_ATOM_OBS::PRE_FANOUT_ADDED>;
template struct CDB_ATOM_EMIT<CDB_ATOM_OBS::POST_FANOUT_ADDED>;
template struct CDB_ATOM_EMIT<CDB_ATOM_OBS::PRE_FANOUT_REMOVED>;
template struct CDB_ATOM_EMIT<CDB_ATOM_OBS::POST_FANOUT_REMOVED>;
template struct CDB_ATOM_EMIT<CDB_ATOM_OBS::PRE_ITERM_ADDED>;
template struct CDB_ATOM_EMIT<CDB_ATOM_OBS::POST_ITERM_ADDED>;
template struct CDB_ATOM_EMIT<CDB_ATOM_OBS::PRE_ITERM_REMOVED>;
template struct CDB_ATOM_EMIT<CDB_ATOM_OBS::POST_ITERM_REMOVED>;
template struct CDB_ATOM_EMIT<CDB_ATOM_OBS::PRE_OTERM_ADDED>;
template struct CDB_ATOM_EMIT<CDB_ATOM_OBS::POST_OTERM_ADDED>;
template struct CDB_ATOM_EMIT<CDB_ATOM_OBS::PRE_OTERM_REMOVED>;
template struct CDB_ATOM_EMIT<CDB_ATOM_OBS::POST_OTERM_REMOVED>;
template struct CDB_ATOM_EMIT<CDB_ATOM_OBS::CONSTRAINT_ADDED>;
template struct CDB_ATOM_EMIT<CDB_ATOM_OBS::MODE_CHANGED>;
template struct CDB_ATOM_EMIT<CDB_ATOM_OBS::INVERSION_CHANGED>;
