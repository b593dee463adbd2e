// Forward declarations of the atom netlist: its classes, id type, traversal
// styles and the small enumerations that other headers pass around. Include
// this from headers that only name atoms, terminals or netlists; include
// "db/cdb_atom/cdb_atom_netlist.h" to use them.
#pragma once

#include <cstdint>

#include "db/cdb_atom/cdb_atom_node_kinds.def"

// ---------------------------------------------------------------- classes
class CDB_ATOM_NODE;
class CDB_ATOM_ITERM;
class CDB_ATOM_OTERM;
class CDB_ATOM_NETLIST;
class CDB_ATOM_BLACKBOX;
class CDB_ATOM_BOUNDARY_PORT;
class CDB_ATOM_LOGICAL_PORT;
class CDB_ATOM_HIERARCHY;
class CDB_ATOM_VISITOR;
class CDB_ATOM_NOTIFIER;
class CDB_ATOM_NETLIST_NOTIFIER;
class CDB_ATOM_ALLOW_ID_MANIPULATION;
class CDB_ATOM_NETLIST_SYNTH_INFO;
class CDB_ATOM_LATCH_INFO;
class CDB_RAM_SLICE_INFO;
class CDB_ATOM_CONSTRAINTS;
class CDB_CONSTRAINTS_MGR;
class CDB_CONSTRAINTS_CLK;
struct CDB_ATOM_SYNTH_DATA;
struct CDB_ATOM_REGION;
class CDB_ATOM_VALID_ITERM_ITER;
class CDB_ATOM_VALID_OTERM_ITER;
template <bool IS_CONST>
class CDB_ATOM_ITERATOR;
template <bool IS_CONST>
class CDB_ATOM_FANOUT_ITERATOR;

// Synthesis gates inside atoms (the gate-level netlist).
class CDB_SGATE_NODE;
class CDB_SGATE_ITERM;
class CDB_SGATE_OTERM;

// The device atom classes of the families, built outside this library; the
// atom interface casts to them (see cdb_atom_node_kinds.def).
#define CDB_ATOM_DECLARE_FAMILY_CLASS(suffix, CLASS) class CLASS;
CDB_ATOM_CASTS_PAIRED(CDB_ATOM_DECLARE_FAMILY_CLASS)
CDB_ATOM_CASTS_WYVERNEL(CDB_ATOM_DECLARE_FAMILY_CLASS)
CDB_ATOM_CASTS_JADEON(CDB_ATOM_DECLARE_FAMILY_CLASS)
CDB_ATOM_CASTS_BRAMBLERIDGE(CDB_ATOM_DECLARE_FAMILY_CLASS)
CDB_ATOM_CASTS_SYN(CDB_ATOM_DECLARE_FAMILY_CLASS)
CDB_ATOM_CASTS_LCELL(CDB_ATOM_DECLARE_FAMILY_CLASS)
CDB_ATOM_CASTS_FF(CDB_ATOM_DECLARE_FAMILY_CLASS)
#undef CDB_ATOM_DECLARE_FAMILY_CLASS

// ---------------------------------------------------------------- ids and positions
// Atom ids are unsigned 32-bit; all ones is the invalid id.
using CDB_ATOM_ID = std::uint32_t;
inline constexpr CDB_ATOM_ID CDB_ATOM_INVALID_ID = 0xFFFFFFFFu;

// No port position.
inline constexpr unsigned short CDB_ILLEGAL_PORT = 0xFFFF;

// ---------------------------------------------------------------- enumerations
// How source, fanout, size and atom-walk queries treat hierarchy boundaries
// and virtual objects. The values are part of the interface (2 is no style).
enum class CDB_TRAVERSE : std::int32_t {
    LOCAL = 0,    // this netlist only; virtual atoms and terminals hidden
    FLATTEN = 1,  // as if every blackbox were replaced by its child netlist
    RAW = 3       // the stored lists as they are
};

// Scope of the connection-state enumeration of input terminals.
struct CDB_NET_ITERM {
    // The state an input terminal is left in when it loses its source.
    enum CONNECT_STATE : std::int32_t {
        CONNECT_STATE_GND = 0,         // tied to ground
        CONNECT_STATE_VCC = 1,         // tied to VCC
        CONNECT_STATE_UNCONNECTED = 2  // left unconnected
    };
};

// Scope of the clone-type enumeration of atoms.
struct CDB_NET_NODE {
    // How a clone treats input terminals.
    enum CLONE_TYPE : std::int32_t {
        CLONE_TYPE_NONE = 0,               // leave the clone's inputs alone
        CLONE_TYPE_CONNECT_INPUTS = 1,     // clone inputs, connect to the master's sources
        CLONE_TYPE_UNCONNECTED_INPUTS = 2  // clone inputs, leave them unconnected
    };
};

// Kinds of compiler-placed region of a netlist.
enum CDB_ATOM_REGION_TYPE : std::int32_t {};
