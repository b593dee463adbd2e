// CDB_RE_ITERM_IMPL: the input terminal of the routing-element netlist.
//
// An input is driven by one output terminal (and is then a member of that
// output's fanout list), tied to VCC or ground, or unconnected; the list
// itself is kept by the output terminal (cdb_re_oterm_impl.cpp). Queries
// about usage and globality are answered by the equivalent atom input
// terminal, found through the node's wrapped atom.
#include <cstdint>
#include <ostream>

#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_netlist_sys.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_re/cdb_re_check.h"
#include "db/cdb_re/cdb_re_sys.h"
#include "db/cdb_re/cdb_re_term_impl_sys.h"
#include "platform/dev/dsym.h"
#include "platform/mem/mem_initializer.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk.h"

// Implements one input terminal as the passive end of a connection. Linking and unlinking are
// handed to the driving output terminal, which keeps the fanout list, while this object holds the
// back pointer to its driver and two bits for the tied state. The connect state travels with the
// disconnect call and comes back through apply_connect_state, so a driver must be unlinked before
// a tie is recorded. Usage and position queries are forwarded to helpers shared with the output
// terminals.
#define CDB_RE_SOURCE_UNIT "db/cdb_re/cdb_re_iterm_impl"

namespace {
MEM_INITIALIZER s_mem_initializer("CDB_RE");
}  // namespace

// Starts without a driver and with both tie bits clear, so the new input is neither tied nor
// linked. The port type is narrowed to 16 bits for storage.
CDB_RE_ITERM_IMPL::CDB_RE_ITERM_IMPL(CDB_RE_NODE* node, DB_INPUT_PORT_TYPE type)
    : m_node(node),
      m_source_oterm(nullptr),
      m_prev_fanout(nullptr),
      m_next_fanout(nullptr),
      m_flags(0),
      m_port_type(static_cast<std::uint16_t>(type)),
      m_literal_index(0),
      m_invert(0),
      m_connected(0) {}

// Every member is read right after this.
CDB_RE_ITERM_IMPL::CDB_RE_ITERM_IMPL()
    : m_node(nullptr),
      m_source_oterm(nullptr),
      m_prev_fanout(nullptr),
      m_next_fanout(nullptr),
      m_flags(0),
      m_port_type(0),
      m_literal_index(0),
      m_invert(0),
      m_connected(0) {}

CDB_RE_ITERM_IMPL::~CDB_RE_ITERM_IMPL() {
    // The driver's fanout list would otherwise keep pointing at a destroyed terminal.
    if (m_source_oterm != nullptr) m_source_oterm->delete_fanout(this, CDB_NET_ITERM::CONNECT_STATE_UNCONNECTED);
}

// ---------------------------------------------------------------- persistence
void CDB_RE_ITERM_IMPL::serialize(PDB_SEGMENT& segment) { *this << segment; }

const PDB_VIRTUAL_THUNK_INFO* CDB_RE_ITERM_IMPL::pdb_thunk_info() const { return &s_thunk; }

// Serves both directions: the segment either stores the members or fills them. The order of the
// transfers is the stored layout, so members cannot be reordered without changing the format.
void CDB_RE_ITERM_IMPL::operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("CDB_RE_OBJECT", __LINE__);
    CDB_RE_OBJECT::operator<<(segment);
    PDB_XFR_MEMBER(segment, m_node);
    PDB_XFR_MEMBER(segment, m_source_oterm);
    PDB_XFR_MEMBER(segment, m_prev_fanout);
    PDB_XFR_MEMBER(segment, m_next_fanout);
    PDB_XFR_MEMBER(segment, m_flags);
    PDB_XFR_MEMBER(segment, m_port_type);
    PDB_XFR_MEMBER(segment, m_literal_index);
    segment.set_member("m_invert", __LINE__);
    // A bitfield cannot be passed by reference, so its value goes in and the result is assigned
    // back, which is what restores it on reading.
    m_invert = segment.xfr_bitfield(m_invert, 1) & 1u;
    segment.set_member("m_connected", __LINE__);
    m_connected = segment.xfr_bitfield(m_connected, 1) & 1u;
    segment.end_object();
}

// ---------------------------------------------------------------- connection
void CDB_RE_ITERM_IMPL::apply_connect_state(CDB_NET_ITERM::CONNECT_STATE state) {
    switch (state) {
        case CDB_NET_ITERM::CONNECT_STATE_VCC:
            set_vcc();
            break;
        case CDB_NET_ITERM::CONNECT_STATE_UNCONNECTED:
            // Clears only the connected bit; unlike the two tied cases, which run through
            // set_vcc(), this one does not look at the driver.
            m_connected = 0;
            break;
        case CDB_NET_ITERM::CONNECT_STATE_GND:
            set_gnd();
            break;
        default:
            CDB_RE_FAIL("Invalid connection state");
    }
}

void CDB_RE_ITERM_IMPL::disconnect_re(CDB_NET_ITERM::CONNECT_STATE state) {
    // The source unlinks this input and applies the state to it.
    if (m_source_oterm != nullptr) m_source_oterm->delete_fanout(this, state);
}

// Makes sure the state is applied once: by the source when there is one, otherwise here. The
// source is noted first because m_source_oterm no longer tells after the unlink whether there was
// a driver.
void CDB_RE_ITERM_IMPL::disconnect_from_source(CDB_NET_ITERM::CONNECT_STATE state) {
    const CDB_RE_OBJECT* const source = m_source_oterm;
    disconnect_re(state);
    if (source != nullptr) return;
    apply_connect_state(state);
}

void CDB_RE_ITERM_IMPL::clear_input(CDB_NET_ITERM::CONNECT_STATE state) { disconnect_from_source(state); }

void CDB_RE_ITERM_IMPL::remove_fanin(CDB_NET_ITERM::CONNECT_STATE state) { disconnect_from_source(state); }

void CDB_RE_ITERM_IMPL::set_vcc() {
    // The driver hands the state back to this terminal, so this can lead to a nested set_vcc();
    // the link must be gone by then or the two would call each other without end.
    if (m_source_oterm != nullptr) remove_fanin(CDB_NET_ITERM::CONNECT_STATE_VCC);
    m_invert = 0;
    m_connected = 1;
}

// Ground is held as inverted VCC. set_vcc() first brings m_invert to 0, so the inversion starts
// from a known polarity whatever the input was before.
void CDB_RE_ITERM_IMPL::set_gnd() {
    set_vcc();
    invert();
}

// The output terminal does the linking because it keeps the list; a null source is answered with
// false and leaves this input as it was.
bool CDB_RE_ITERM_IMPL::insert_fanin(CDB_RE_OBJECT* source) {
    if (source == nullptr) return false;
    return source->insert_fanout(this);
}

CDB_RE_NODE* CDB_RE_ITERM_IMPL::swap_inputs(MEM_SEGMENT*, CDB_RE_OBJECT* new_iterm) {
    // Kept in a local because m_node dies with this terminal, while the node is still needed for
    // the insertion and as the result.
    CDB_RE_NODE* const owner = get_my_node();
    CDB_RE_CHECK(owner != nullptr, "owner != 0");
    // Destroys this terminal: nothing below may touch its members.
    owner->remove_unordered_fanin_term(this);
    CDB_RE_OBJECT* const check_iterm = owner->insert_unordered_fanin_term(new_iterm);
    CDB_RE_CHECK(new_iterm == check_iterm, "new_iterm == check_iterm");
    return owner;
}

// ---------------------------------------------------------------- position and atom terminal
unsigned CDB_RE_ITERM_IMPL::get_port_index() const { return cdb_re_term_port_index(*this, m_node); }

CDB_ATOM_ITERM* CDB_RE_ITERM_IMPL::get_equivalent_atom_iterm() const {
    return cdb_re_equivalent_atom_term(*this, m_literal_index);
}

bool CDB_RE_ITERM_IMPL::is_used_as(DB_INPUT_PORT_TYPE type) const { return cdb_re_term_is_used_as(*this, type); }

bool CDB_RE_ITERM_IMPL::is_global() const { return cdb_re_term_is_global(*this); }

DB_INPUT_PORT_TYPE CDB_RE_ITERM_IMPL::get_any_input_usage_as() const { return cdb_re_term_any_usage_as(*this); }

// The usage range of the equivalent atom input: one value, its usage.
const DB_INPUT_PORT_TYPE* CDB_RE_ITERM_IMPL::begin_input_usage() const {
    return get_equivalent_atom_iterm()->begin_usage();
}

// One past the single usage value, so the range has exactly one element. Both ends dereference the
// atom terminal, so the input must have one.
const DB_INPUT_PORT_TYPE* CDB_RE_ITERM_IMPL::end_input_usage() const {
    return get_equivalent_atom_iterm()->begin_usage() + 1;
}

// ---------------------------------------------------------------- clones and dumps
void CDB_RE_ITERM_IMPL::initialize_clone(CDB_RE_OBJECT* clone) const {
    CDB_RE_CHECK(clone != nullptr, "clone != 0");
    initialize_clone(clone->get_iterm_impl());
}

// Copies the port's description and tie bits only. The node, the driver and the fanout neighbours
// stay as the clone has them, since copying list pointers would put the clone into a list that
// does not know it.
void CDB_RE_ITERM_IMPL::initialize_clone(CDB_RE_ITERM_IMPL* clone) const {
    CDB_RE_CHECK(clone != nullptr, "clone != 0");
    clone->m_port_type = m_port_type;
    clone->m_literal_index = m_literal_index;
    clone->m_flags = m_flags;
    clone->m_invert = m_invert;
    clone->m_connected = m_connected;
}

std::ostream& CDB_RE_ITERM_IMPL::dump_iterm(std::ostream& os) const {
    os << "(" << static_cast<const void*>(this) << ") RE_Node = " << static_cast<const void*>(m_node);
    if (m_source_oterm != nullptr) {
        os << " driven by " << static_cast<const void*>(m_source_oterm);
    } else {
        os << " with no driver ";
    }
    if (is_vcc()) {
        os << " VCC ";
    } else if (is_gnd()) {
        os << " GND ";
    }
    return os;
}
