// Persistent links of timing nodes (and routing hops) to atom terminals.
//
// Terminal pointers cannot be stored. Before a netlist is written, every pin
// node's terminal becomes a link: the atom's instance name, the terminal's
// port type and literal index, and the node id (tdb_index). After a read the
// links find the terminals again in the current atom netlist, whose atom ids
// may differ from those at the write (TDB_NETLIST::
// update_cell_ids_and_initialize_iterm_oterm_pointers). The routing-hop
// manager stores links of the same classes for its hop ends (tdb_index is
// then the hop id).
#pragma once

#include "platform/dev/dev_fwd.h"
#include "platform/dev/dsym.h"
#include "platform/hdb/hdb_name_guid.h"
#include "platform/pdb/pdb_fwd.h"
#include "platform/pdb/pdb_object.h"
#include "tsm/tdb/tdb_fwd.h"

#include <cstdint>

struct TDB_CDB_LINK_TO_ITERM : public PDB_OBJECT {
    HDB_NAME_GUID atom_guid;
    DB_INPUT_PORT_TYPE input_port_type = dsym_get_max_enum<DB_INPUT_PORT_TYPE>();
    std::uint16_t literal_index = 0;
    int tdb_index = TDB_ILLEGAL_ID;

    // Stored form: "atom_guid", "input_port_type", "literal_index", "tdb_index".
    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<TDB_CDB_LINK_TO_ITERM> s_thunk;
};

struct TDB_CDB_LINK_TO_OTERM : public PDB_OBJECT {
    HDB_NAME_GUID atom_guid;
    DB_OUTPUT_PORT_TYPE output_port_type = dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>();
    std::uint16_t literal_index = 0;
    int tdb_index = TDB_ILLEGAL_ID;

    // Stored form: "atom_guid", "output_port_type", "literal_index", "tdb_index".
    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<TDB_CDB_LINK_TO_OTERM> s_thunk;
};
