// The assignments of transceiver variables and the getter over them.
#include "platform/hssi/hssi_ksf.h"

#include "platform/msg/msg_internal_error.h"

#include <map>
#include <utility>

namespace {

// Assignments are kept in one process-wide map keyed by atom and variable, and lookups go through
// a getter that must be initialized first. Setting and clearing assignments does not depend on the
// getter, and destroying the getter leaves them in place. Calls to the three getter functions are
// counted in the same state.
struct HSSI_STATE {
    std::map<std::pair<const CDB_ATOM_NODE*, int>, HSSI_KSF_ASSIGNMENT> m_assignments;
    const CDB_ATOM_NETLIST* m_getter_netlist = nullptr;
    bool m_getter_active = false;
    HSSI_KSF_CALL_COUNTS m_counts;
};

HSSI_STATE& hssi_state() {
    static HSSI_STATE* s_state = new HSSI_STATE;  // never destroyed: usable at exit
    return *s_state;
}

}  // namespace

void HSSI::init_ksf_getter(CDB_ATOM_NETLIST* netlist) {
    HSSI_STATE& state = hssi_state();
    ++state.m_counts.m_init;
    state.m_getter_netlist = netlist;
    state.m_getter_active = true;
}

const HSSI_KSF_ASSIGNMENT* HSSI::get_ksf(const CDB_ATOM_NODE* atom, ACF_VARIABLE_TYPE_ENUM variable,
                                         const CDB_ATOM_NETLIST*) {
    HSSI_STATE& state = hssi_state();
    // Counted before the check, so a call without an initialized getter is included.
    ++state.m_counts.m_get;
    if (!state.m_getter_active)
        MSG_INTERNAL_ERROR::report("ksf getter initialized", "HSSI", "platform/hssi/hssi_ksf", __LINE__);
    auto it = state.m_assignments.find({atom, int(variable)});
    // The pointer refers into the map: it survives additions of other keys but not
    // hssi_clear_ksf_assignments.
    return it != state.m_assignments.end() ? &it->second : nullptr;
}

void HSSI::destroy_ksf_getter() {
    HSSI_STATE& state = hssi_state();
    ++state.m_counts.m_destroy;
    state.m_getter_netlist = nullptr;
    state.m_getter_active = false;
}

void hssi_set_ksf_assignment(const CDB_ATOM_NODE* atom, ACF_VARIABLE_TYPE_ENUM variable, std::string const& value) {
    hssi_state().m_assignments[{atom, int(variable)}] = HSSI_KSF_ASSIGNMENT{variable, value};
}

void hssi_clear_ksf_assignments() {
    HSSI_STATE& state = hssi_state();
    state.m_assignments.clear();
    // The counters restart with the assignments, but an active getter stays active.
    state.m_counts = HSSI_KSF_CALL_COUNTS{};
}

bool hssi_ksf_getter_is_active() { return hssi_state().m_getter_active; }

HSSI_KSF_CALL_COUNTS hssi_ksf_call_counts() { return hssi_state().m_counts; }
