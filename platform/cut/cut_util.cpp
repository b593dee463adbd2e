/*
 * Keeps one process-wide manager pointer, not owned, which is null until one registers.
 */
#include "platform/cut/cut_util.h"

namespace {
AMM_ATOM_MOD_MANAGER* s_atom_mod_manager = nullptr;
}

void CUT_UTIL::set_atom_mod_manager(AMM_ATOM_MOD_MANAGER* manager) { s_atom_mod_manager = manager; }
AMM_ATOM_MOD_MANAGER* CUT_UTIL::get_atom_mod_manager() { return s_atom_mod_manager; }
