// The C entry points of the atom modification manager.
#include "db/amm/amm_drl.h"

#include "db/amm/amm_atom_mod_manager_impl.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_internal_error.h"

namespace {
// Exposes the atom modification manager through plain C functions that forward to its static calls
// and to the single instance these hand out. No state is kept here: each query fetches the
// instance again, so a manager must have been created or loaded from disk before permissions or
// flag texts are asked for.
MEM_INITIALIZER s_mem_initializer("AMM");
}

extern "C" {

AMM_ATOM_MOD_MANAGER* amm_create(AMM_FLOW_ENUM flow, CDB_ATOM_NETLIST* netlist) {
    return AMM_ATOM_MOD_MANAGER::create(flow, netlist);
}

AMM_ATOM_MOD_MANAGER* amm_create_from_disk(const char* path) { return AMM_ATOM_MOD_MANAGER::create_from_disk(path); }

void amm_destroy() { AMM_ATOM_MOD_MANAGER::destroy(); }

AMM_ATOM_MOD_MANAGER* amm_get_instance() { return AMM_ATOM_MOD_MANAGER::get(true); }

// False both when there is no manager and when one exists whose atom mod info has not been loaded.
bool amm_is_loaded() {
    AMM_ATOM_MOD_MANAGER* manager = AMM_ATOM_MOD_MANAGER::get(true);
    return manager != nullptr && manager->is_atom_mod_info_loaded();
}

bool amm_atom_mod_allowed_for_op(CDB_ATOM_NODE* atom, e_AMM_ATOM_MOD_OPS op, AMM_FLAGS* result) {
    return AMM_ATOM_MOD_MANAGER::get(false)->atom_mod_allowed_for_operation(static_cast<const CDB_ATOM_NODE*>(atom), op,
                                                                            nullptr, result, nullptr, false);
}

const char* amm_get_flag_user_str(e_AMM_ATOM_MOD_FLAG flag) {
    // The text is asked of the implementation class, hence the downcast; a null result ends in the
    // internal error.
    auto* impl = dynamic_cast<AMM_ATOM_MOD_MANAGER_IMPL*>(AMM_ATOM_MOD_MANAGER::get(false));
    if (impl == nullptr) MSG_INTERNAL_ERROR::report("amm_impl", "AMM", "db/amm/amm_drl", __LINE__);
    return impl->get_flag_user_string(flag);
}
}
