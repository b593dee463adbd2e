// The atom-netlist reading that the archive and stream harnesses share: the
// root transfer of a stored netlist, and what is done with a netlist read.
#pragma once

#include <memory>
#include <sstream>

#include "db/cdb_atom/cdb_atom_netlist.h"
#include "fuzz/fuzz_harness.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk.h"

namespace FUZZ {

// The trait section of a stored netlist reports damage as internal errors of
// its own unit (dni/dtrait/dtrait_serialisation.h): its contract's refusal.
inline constexpr std::initializer_list<ACCEPTED_CHECK> ATOM_STREAM_ACCEPTED = {
    {"CDB_ATOM", "h/dni/dtrait/dtrait_serialisation_sys", ""},
};

inline constexpr PDB_XFR_PTR_FUNC ATOM_NETLIST_XFR =
    &pdb_xfr_ptr_func<PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>, CDB_ATOM_NETLIST>;

// A netlist the reader accepted is finished as a stored model's reader
// finishes it, checked, walked (every atom's dump, every connection) and
// destroyed. A failed check is a fault.
inline void check_atom_netlist(CDB_ATOM_NETLIST* read) {
    std::unique_ptr<CDB_ATOM_NETLIST> netlist(read);
    if (!netlist) return;
    netlist->init_transient_members_after_deserialization();
    if (!netlist->sanity_check(1)) fault("sanity_check failed on a netlist the reader accepted");
    std::ostringstream dump;
    netlist->dump_netlist(dump);
    netlist->check_netlist(dump);
}

}  // namespace FUZZ
