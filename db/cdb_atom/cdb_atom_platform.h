// What the atom netlist's headers take from the suite's services: the device
// enumerations and symbols, and the names of the service classes that the
// atom interface passes around by pointer or reference.
#pragma once

#include <cstdint>

#include "db/cdb_atom/cdb_gen_big_enum_flag.h"
#include "db/cdb_atom/cdb_lutmask.h"
#include "platform/dev/dev_fwd.h"
#include "platform/hdb/hdb_fwd.h"
#include "platform/pdb/pdb_fwd.h"
#include "platform/ksym/ksym.h"
#include "platform/thr/thr_fwd.h"

// I/O direction of an I/O atom (the atom bits 4, 5 and 6).
enum CDB_IO_TYPE : std::int32_t {
    CDB_IO_TYPE_INPUT = 0,
    CDB_IO_TYPE_OUTPUT = 1,
    CDB_IO_TYPE_BIDIR = 2,
};

// Services used by pointer or reference only.
class MEM_SEGMENT;                // memory service: a chunk allocator
class CDB_RECONFIG_INFO;          // reconfiguration request of an atom
class CDB_SGATE_WYSIWYG_GENERIC;  // gate-level netlist: a WYSIWYG primitive
class CDB_RE_NODE;                // routing-element netlist node
class CDB_RE_OBJECT;              // routing-element terminal or node
class CDB_ATOM_DYNAMIC;           // an atom of a pure dynamic type
class GEN_DYN_FLAG;               // a dynamic flag of the general utilities
struct CDB_PTERM_LITERAL_USAGE;   // a product-term literal
namespace KPT {
class TRANSFORMATION_MANAGER;  // netlist transformation bookkeeping
}
