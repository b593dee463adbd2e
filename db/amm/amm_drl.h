// The exported C entry points through which the suite's programs reach the
// atom modification manager by name.
#pragma once

#include "db/amm/amm_atom_mod_manager.h"

extern "C" {
AMM_ATOM_MOD_MANAGER* amm_create(AMM_FLOW_ENUM flow, CDB_ATOM_NETLIST* netlist);
AMM_ATOM_MOD_MANAGER* amm_create_from_disk(const char* path);
void amm_destroy();
AMM_ATOM_MOD_MANAGER* amm_get_instance();
bool amm_is_loaded();
bool amm_atom_mod_allowed_for_op(CDB_ATOM_NODE* atom, e_AMM_ATOM_MOD_OPS op, AMM_FLAGS* result);
const char* amm_get_flag_user_str(e_AMM_ATOM_MOD_FLAG flag);
}
