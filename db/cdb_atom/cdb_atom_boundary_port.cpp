// The boundary-port atom: direction, port flags and the atom interface.
#include "db/cdb_atom/cdb_atom_boundary_port.h"

#include <cstring>
#include <new>
#include <ostream>

#include "db/cdb_atom/cdb_atom_check.h"
#include "db/cdb_atom/cdb_atom_visitor.h"
#include "platform/dev/dsym.h"
#include "platform/mem/mem_initializer.h"

// Names this unit for the check macros, which report it in internal errors.
#define CDB_ATOM_SOURCE_UNIT "db/cdb_atom/cdb_atom_boundary_port"

namespace {
// This unit's memory-accounting scope, opened when the library is loaded.
MEM_INITIALIZER s_mem_initializer("CDB_ATOM");
}  // namespace

namespace {

// Zero-filled storage for one boundary port; a port built in it is released
// with delete.
void* allocate_zeroed_boundary_port() {
    void* const storage = ::operator new(sizeof(CDB_ATOM_BOUNDARY_PORT));
    // The fill has to come before the placement new. Run afterwards, it would wipe the virtual
    // table pointer and the base members the constructor has set.
    std::memset(storage, 0, sizeof(CDB_ATOM_BOUNDARY_PORT));
    return storage;
}

}  // namespace

// The lambda runs once, starting from an empty set. Bits 4, 5 and 6 are the direction bits that
// is_input, is_output and is_bidir test, so they have to stay in the list.
const CDB_ATOM_NODE::ATOM_BITS CDB_ATOM_BOUNDARY_PORT::CDB_ATOM_BOUNDARY_PORT_LEGAL_BITS = [] {
    ATOM_BITS bits;
    for (const int bit : {4, 5, 6, 41, 49, 51, 53}) bits.set(static_cast<CDB_ATOM_BITS_ENUM>(bit));
    return bits;
}();

// ---------------------------------------------------------------- construction
CDB_ATOM_BOUNDARY_PORT::CDB_ATOM_BOUNDARY_PORT(HDB_INSTANCE_NAME* name) : CDB_ATOM_PORT_BASE(1, 1) {
    clear_port_members();
    set_instance_name(name);
    // Fired last, so observers see a port with cleared flags and its name already set. If an
    // observer throws here, the destructor does not run and no NODE_DELETED follows.
    cdb_atom_emit<CDB_ATOM_OBS::NODE_CREATED>(*this);
}

CDB_ATOM_BOUNDARY_PORT::CDB_ATOM_BOUNDARY_PORT() : CDB_ATOM_PORT_BASE(1, 1) {
    clear_port_members();
    cdb_atom_emit<CDB_ATOM_OBS::NODE_CREATED>(*this);
}

// Fired from the destructor body, while the members and the base atom still exist for observers to
// read.
CDB_ATOM_BOUNDARY_PORT::~CDB_ATOM_BOUNDARY_PORT() { cdb_atom_emit<CDB_ATOM_OBS::NODE_DELETED>(*this); }

// A constructor that throws leaves the storage to us: placement new does not
// release it.
CDB_ATOM_BOUNDARY_PORT* CDB_ATOM_BOUNDARY_PORT::create_node() {
    void* const storage = allocate_zeroed_boundary_port();
    try {
        return new (storage) CDB_ATOM_BOUNDARY_PORT();
    } catch (...) {
        ::operator delete(storage);
        throw;
    }
}

// The header gives these members no initial values, so both constructors depend on this call. A
// new flag has to be added here too, or it starts out indeterminate.
void CDB_ATOM_BOUNDARY_PORT::clear_port_members() {
    m_is_internal_port = false;
    m_is_top_level_io = false;
    m_is_gnd_port = false;
    m_is_sld_port = false;
    m_is_ocp_port = false;
    m_is_global_port = false;
    m_dup_name_id = 0;
    m_default_pin_value = 0;
}

// ---------------------------------------------------------------- the atom interface
// serialize, pdb_thunk_info, pdb_this_ptr: cdb_atom_pdb.cpp.

void CDB_ATOM_BOUNDARY_PORT::clone_node(MEM_SEGMENT* segment, CDB_ATOM_NODE** result,
                                        CDB_NET_NODE::CLONE_TYPE clone_type) {
    // The clone announces NODE_CREATED while still blank, because its contents are only filled in
    // by initialize_clone. The segment is just passed on and does not supply the clone's storage.
    CDB_ATOM_BOUNDARY_PORT* const clone = new (allocate_zeroed_boundary_port()) CDB_ATOM_BOUNDARY_PORT();
    try {
        initialize_clone(segment, clone, clone_type);
    } catch (...) {
        // Deleting the half-built clone fires NODE_DELETED, matching the NODE_CREATED above. The
        // caller's result pointer is left unwritten on this path.
        delete clone;
        throw;
    }
    *result = clone;
}

void CDB_ATOM_BOUNDARY_PORT::initialize_clone(MEM_SEGMENT* segment, CDB_ATOM_BOUNDARY_PORT* clone,
                                              CDB_NET_NODE::CLONE_TYPE clone_type) {
    // The class qualifier is essential: unqualified, the call would pick this same overload and
    // recurse without end.
    CDB_ATOM_NODE::initialize_clone(segment, clone, clone_type);
}

DB_INPUT_PORT_TYPE CDB_ATOM_BOUNDARY_PORT::get_wysiwyg_input_type(DB_INPUT_PORT_TYPE type) { return type; }
DB_OUTPUT_PORT_TYPE CDB_ATOM_BOUNDARY_PORT::get_wysiwyg_output_type(DB_OUTPUT_PORT_TYPE type) { return type; }
bool CDB_ATOM_BOUNDARY_PORT::is_port() const { return true; }
CDB_WYSIWYG_TYPE CDB_ATOM_BOUNDARY_PORT::get_wysiwyg_type() const { return CDB_WYSIWYG_BOUNDARY_PORT_ENUM; }

// A port with only bit 6 set answers true to is_input, is_output and is_bidir, while one with only
// bit 4 set answers true to is_input alone. Callers that need a pure input must therefore also
// rule out is_bidir.
bool CDB_ATOM_BOUNDARY_PORT::is_input() const {
    return test_bit(CDB_ATOM_BITS_IS_INPUT) || test_bit(CDB_ATOM_BITS_IS_BIDIR);
}
bool CDB_ATOM_BOUNDARY_PORT::is_output() const {
    return test_bit(CDB_ATOM_BITS_IS_OUTPUT) || test_bit(CDB_ATOM_BITS_IS_BIDIR);
}
bool CDB_ATOM_BOUNDARY_PORT::is_bidir() const { return test_bit(CDB_ATOM_BITS_IS_BIDIR); }

CDB_ATOM_BOUNDARY_PORT* CDB_ATOM_BOUNDARY_PORT::cast_to_boundary_port() { return this; }
const CDB_ATOM_BOUNDARY_PORT* CDB_ATOM_BOUNDARY_PORT::cast_to_boundary_port() const { return this; }
CDB_ATOM_TYPE CDB_ATOM_BOUNDARY_PORT::get_atom_type() const { return ATOM_TYPE; }
CDB_ATOM_BASIC_TYPE CDB_ATOM_BOUNDARY_PORT::get_basic_type() const { return BASIC_TYPE; }

// Looks in slot 0 of the output type, so the port's creator must have placed the terminal there.
CDB_ATOM_OTERM* CDB_ATOM_BOUNDARY_PORT::get_preferred_oterm() { return get_output_term_by_type(OUTPUT_TYPE, 0); }

void CDB_ATOM_BOUNDARY_PORT::dump_node(std::ostream& os) const {
    os << "======================================\n";
    os << "ATOM: Type is BOUNDARY_PORT\n";
    CDB_ATOM_NODE::dump_node(os);
}

void CDB_ATOM_BOUNDARY_PORT::dump_expr(std::ostream& os, int depth) const {
    // The base text comes first here, whereas dump_node prints its type heading before the base
    // text.
    CDB_ATOM_NODE::dump_expr(os, depth);
    os << "Type is PORT\n";
}

void CDB_ATOM_BOUNDARY_PORT::accept_visitor(CDB_ATOM_VISITOR* visitor) { visitor->visit_atom_boundary_port(this); }
const CDB_ATOM_NODE::ATOM_BITS& CDB_ATOM_BOUNDARY_PORT::get_legal_bits() const {
    return CDB_ATOM_BOUNDARY_PORT_LEGAL_BITS;
}
