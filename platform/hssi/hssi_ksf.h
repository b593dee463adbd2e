// The transceiver settings service: which settings-file assignments of
// transceiver variables apply to an atom.
//
// A fix that must not override a user's assignment asks the service while a
// getter is set up for the netlist it works on:
//
//     HSSI::init_ksf_getter(netlist);
//     if (HSSI::get_ksf(atom, ACF_VARIABLE_XCVR_W93_RX_ONE_STAGE_ENABLE, atom->get_parent_netlist()) != nullptr)
//         ...;   // an assignment sets it: leave the parameter alone
//     HSSI::destroy_ksf_getter();
//
// The assignments are the project's data; a program that reads the settings
// file (or a test) records them with hssi_set_ksf_assignment, per atom and
// variable. Asking without a getter set up is an internal error (module
// "HSSI"). The service counts its calls so that callers' use of it can be
// checked. Not thread-safe: one getter at a time, in one thread.
#pragma once

#include <string>

#include "platform/hdb/hdb_fwd.h"

class CDB_ATOM_NODE;
class CDB_ATOM_NETLIST;

// One assignment: its variable and its value.
struct HSSI_KSF_ASSIGNMENT {
    ACF_VARIABLE_TYPE_ENUM m_variable;
    std::string m_value;
};

namespace HSSI {

// Sets up the getter for `netlist` (replacing one set up before).
void init_ksf_getter(CDB_ATOM_NETLIST* netlist);
// The assignment of `variable` that applies to `atom`; null when none does.
const HSSI_KSF_ASSIGNMENT* get_ksf(const CDB_ATOM_NODE* atom, ACF_VARIABLE_TYPE_ENUM variable,
                                   const CDB_ATOM_NETLIST* netlist);
// Releases the getter (nothing happens when none is set up).
void destroy_ksf_getter();

}  // namespace HSSI

// ---------------------------------------------------------------- data and test API
void hssi_set_ksf_assignment(const CDB_ATOM_NODE* atom, ACF_VARIABLE_TYPE_ENUM variable, std::string const& value);
// Forgets every assignment and resets the counters (the getter stays as it is).
void hssi_clear_ksf_assignments();
// Whether a getter is set up.
bool hssi_ksf_getter_is_active();
struct HSSI_KSF_CALL_COUNTS {
    unsigned m_init = 0;
    unsigned m_get = 0;
    unsigned m_destroy = 0;
};
HSSI_KSF_CALL_COUNTS hssi_ksf_call_counts();
