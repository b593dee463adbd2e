// The compiler utility layer's record of the current atom modification
// manager: the manager registers itself when it is created and removes itself
// when it is destroyed, so that other tools find it without linking it.
#pragma once

class AMM_ATOM_MOD_MANAGER;

class CUT_UTIL {
  public:
    static void set_atom_mod_manager(AMM_ATOM_MOD_MANAGER* manager);
    static AMM_ATOM_MOD_MANAGER* get_atom_mod_manager();
};
