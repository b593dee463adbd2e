// CDB_RE_OTERM_IMPL: the output terminal of the routing-element netlist and
// the keeper of its fanout list.
//
// The list is intrusive: m_first_iterm and m_last_iterm are its ends, and
// each member input links its neighbours. Appending is constant time and
// allocates nothing; no count is stored, so counts walk the list and the
// has_fanout_ tests stop as soon as the answer is known.
#include <cstdint>
#include <memory>
#include <ostream>

#include "db/cdb_atom/cdb_atom_netlist_sys.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "db/cdb_re/cdb_re_check.h"
#include "db/cdb_re/cdb_re_sys.h"
#include "db/cdb_re/cdb_re_term_impl_sys.h"
#include "platform/dev/dsym.h"
#include "platform/mem/mem_initializer.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk.h"

#define CDB_RE_SOURCE_UNIT "db/cdb_re/cdb_re_oterm_impl"

namespace {
MEM_INITIALIZER s_mem_initializer("CDB_RE");

CDB_RE_OBJECT* next_of(const CDB_RE_OBJECT* iterm) { return iterm->get_next_fanout(CDB_TRAVERSE::RAW); }
}  // namespace

CDB_RE_OTERM_IMPL::CDB_RE_OTERM_IMPL(CDB_RE_NODE* node)
    : m_node(node),
      m_first_iterm(nullptr),
      m_last_iterm(nullptr),
      m_flags(0),
      m_port_type(static_cast<std::uint16_t>(dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>())),
      m_literal_index(0) {}

// Every member is read right after this.
CDB_RE_OTERM_IMPL::CDB_RE_OTERM_IMPL()
    : m_node(nullptr), m_first_iterm(nullptr), m_last_iterm(nullptr), m_flags(0), m_port_type(0), m_literal_index(0) {}

CDB_RE_OTERM_IMPL::~CDB_RE_OTERM_IMPL() {
    // Every input this output drove is left tied to VCC.
    CDB_RE_OBJECT* iterm = m_first_iterm;
    while (iterm != nullptr) {
        CDB_RE_OBJECT* const next = next_of(iterm);
        if (CDB_RE_OBJECT* const source = iterm->get_source()) {
            source->delete_fanout(iterm, CDB_NET_ITERM::CONNECT_STATE_VCC);
        }
        iterm = next;
    }
}

// ---------------------------------------------------------------- persistence
void CDB_RE_OTERM_IMPL::serialize(PDB_SEGMENT& segment) { *this << segment; }

const PDB_VIRTUAL_THUNK_INFO* CDB_RE_OTERM_IMPL::pdb_thunk_info() const { return &s_thunk; }

void CDB_RE_OTERM_IMPL::operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("CDB_RE_OBJECT", __LINE__);
    CDB_RE_OBJECT::operator<<(segment);
    PDB_XFR_MEMBER(segment, m_node);
    PDB_XFR_MEMBER(segment, m_first_iterm);
    PDB_XFR_MEMBER(segment, m_last_iterm);
    PDB_XFR_MEMBER(segment, m_flags);
    PDB_XFR_MEMBER(segment, m_port_type);
    PDB_XFR_MEMBER(segment, m_literal_index);
    segment.end_object();
}

// ---------------------------------------------------------------- fanout list
bool CDB_RE_OTERM_IMPL::insert_fanout(CDB_RE_OBJECT* iterm) {
    CDB_RE_CHECK(iterm != nullptr, "iterm != 0");
    CDB_RE_CHECK(iterm->get_source() == nullptr, "iterm->get_source() == 0");
    CDB_RE_CHECK(iterm->get_prev_fanout() == nullptr, "iterm->get_prev_fanout() == 0");
    CDB_RE_CHECK(next_of(iterm) == nullptr, "iterm->get_next_fanout() == 0");
    if (m_first_iterm == nullptr) {
        m_first_iterm = iterm;
    } else {
        iterm->set_prev_fanout(m_last_iterm);
        m_last_iterm->set_next_fanout(iterm);
    }
    m_last_iterm = iterm;
    // Marks the input connected; its inversion stays as it is.
    iterm->set_source(this);
    return true;
}

bool CDB_RE_OTERM_IMPL::delete_fanout(CDB_RE_OBJECT* iterm, CDB_NET_ITERM::CONNECT_STATE state) {
    CDB_RE_CHECK(iterm != nullptr, "iterm != 0");
    CDB_RE_CHECK(this == iterm->get_source(), "this == iterm->get_source()");
    CDB_RE_OBJECT* const prev = iterm->get_prev_fanout();
    CDB_RE_OBJECT* const next = next_of(iterm);
    if (prev != nullptr) prev->set_next_fanout(next);
    if (next != nullptr) next->set_prev_fanout(prev);
    if (m_first_iterm == iterm) m_first_iterm = next;
    if (m_last_iterm == iterm) m_last_iterm = prev;
    iterm->set_source(nullptr);
    iterm->set_next_fanout(nullptr);
    iterm->set_prev_fanout(nullptr);
    switch (state) {
        case CDB_NET_ITERM::CONNECT_STATE_VCC:
            iterm->set_vcc();
            break;
        case CDB_NET_ITERM::CONNECT_STATE_UNCONNECTED:
            iterm->set_connected(false);
            break;
        case CDB_NET_ITERM::CONNECT_STATE_GND:
            iterm->set_gnd();
            break;
        default:
            CDB_RE_FAIL("Invalid connection state");
    }
    return true;
}

void CDB_RE_OTERM_IMPL::adopt_fanouts(CDB_RE_OBJECT* other, bool invert) {
    CDB_RE_CHECK(other != nullptr, "other != 0");
    if (other == this) return;
    CDB_RE_OBJECT* const other_first = other->get_first_fanout(CDB_TRAVERSE::RAW);
    for (CDB_RE_OBJECT* iterm = other_first; iterm != nullptr; iterm = next_of(iterm)) {
        if (invert) iterm->invert();
        iterm->set_source(this);
    }
    if (m_first_iterm == nullptr) {
        CDB_RE_CHECK(get_last_fanout() == nullptr, "get_last_fanout() == 0");
        m_first_iterm = other_first;
        m_last_iterm = other->get_last_fanout();
    } else {
        CDB_RE_CHECK(get_last_fanout() != nullptr, "get_last_fanout() != 0");
        if (other_first != nullptr) {
            CDB_RE_CHECK(other->get_last_fanout() != nullptr, "other->get_last_fanout() != 0");
            m_last_iterm->set_next_fanout(other_first);
            other_first->set_prev_fanout(m_last_iterm);
            m_last_iterm = other->get_last_fanout();
        }
    }
    other->set_first_fanout(nullptr);
    other->set_last_fanout(nullptr);
}

// ---------------------------------------------------------------- counts
unsigned CDB_RE_OTERM_IMPL::get_number_of_fanout() const {
    unsigned count = 0;
    for (const CDB_RE_OBJECT* iterm = m_first_iterm; iterm != nullptr; iterm = next_of(iterm)) ++count;
    return count;
}

bool CDB_RE_OTERM_IMPL::has_fanout_less_than(int n) const {
    if (m_first_iterm == nullptr || n < 1) return n > 0;
    int count = 0;
    for (const CDB_RE_OBJECT* iterm = m_first_iterm; iterm != nullptr && count < n; iterm = next_of(iterm)) ++count;
    return count < n;
}

bool CDB_RE_OTERM_IMPL::has_fanout_greater_than(int n) const {
    if (n < 0) return true;
    if (m_first_iterm == nullptr) return false;
    int count = 0;
    for (const CDB_RE_OBJECT* iterm = m_first_iterm; iterm != nullptr && count <= n; iterm = next_of(iterm)) ++count;
    return count > n;
}

bool CDB_RE_OTERM_IMPL::has_fanout_exactly(int n) const {
    if (m_first_iterm == nullptr || n < 0) return n == 0;
    int count = 0;
    for (const CDB_RE_OBJECT* iterm = m_first_iterm; iterm != nullptr && count <= n; iterm = next_of(iterm)) ++count;
    return count == n;
}

unsigned CDB_RE_OTERM_IMPL::get_number_of_fanout_nodes() const {
    // The count bit marks a node already counted; it is cleared before and
    // after, so whatever it held before is lost.
    for (const CDB_RE_OBJECT* iterm = m_first_iterm; iterm != nullptr; iterm = next_of(iterm)) {
        iterm->get_my_node()->clear_flags(CDB_RE_FLAG_COUNTED);
    }
    unsigned count = 0;
    for (const CDB_RE_OBJECT* iterm = m_first_iterm; iterm != nullptr; iterm = next_of(iterm)) {
        CDB_RE_NODE* const node = iterm->get_my_node();
        if (!node->test_flags(CDB_RE_FLAG_COUNTED)) {
            ++count;
            node->set_flags(CDB_RE_FLAG_COUNTED);
        }
    }
    for (const CDB_RE_OBJECT* iterm = m_first_iterm; iterm != nullptr; iterm = next_of(iterm)) {
        iterm->get_my_node()->clear_flags(CDB_RE_FLAG_COUNTED);
    }
    return count;
}

// ---------------------------------------------------------------- position and atom terminal
unsigned CDB_RE_OTERM_IMPL::get_port_index() const { return cdb_re_term_port_index(*this, m_node); }

CDB_ATOM_OTERM* CDB_RE_OTERM_IMPL::get_equivalent_atom_oterm() const {
    return cdb_re_equivalent_atom_term(*this, m_literal_index);
}

bool CDB_RE_OTERM_IMPL::is_used_as(DB_OUTPUT_PORT_TYPE type) const { return cdb_re_term_is_used_as(*this, type); }

bool CDB_RE_OTERM_IMPL::is_global() const { return cdb_re_term_is_global(*this); }

bool CDB_RE_OTERM_IMPL::is_global(DB_INPUT_PORT_TYPE type) const {
    return get_equivalent_atom_oterm()->is_global(type, false);
}

bool CDB_RE_OTERM_IMPL::is_auto_global() const { return get_equivalent_atom_oterm()->is_auto_global(); }

DB_OUTPUT_PORT_TYPE CDB_RE_OTERM_IMPL::get_any_output_usage_as() const { return cdb_re_term_any_usage_as(*this); }

// ---------------------------------------------------------------- destinations, clones, dumps
std::unique_ptr<CDB_RE_OBJECT::ITERM_VECTOR> CDB_RE_OTERM_IMPL::get_final_dest_iterms() const {
    auto result = std::make_unique<ITERM_VECTOR>();
    for (CDB_RE_OBJECT* iterm = m_first_iterm; iterm != nullptr; iterm = next_of(iterm)) {
        const CDB_RE_NODE* const node = iterm->get_my_node();
        if (node->is_src_or_dest()) {
            result->push_back(iterm);
        } else {
            const std::unique_ptr<ITERM_VECTOR> further = node->get_final_dest_iterms();
            result->insert(result->end(), further->begin(), further->end());
        }
    }
    return result;
}

void CDB_RE_OTERM_IMPL::initialize_clone(CDB_RE_OBJECT* clone) const {
    CDB_RE_CHECK(clone != nullptr, "clone != 0");
    initialize_clone(clone->get_oterm_impl());
}

void CDB_RE_OTERM_IMPL::initialize_clone(CDB_RE_OTERM_IMPL* clone) const {
    CDB_RE_CHECK(clone != nullptr, "clone != 0");
    clone->m_port_type = m_port_type;
    clone->m_literal_index = m_literal_index;
    clone->m_flags = m_flags;
}

std::ostream& CDB_RE_OTERM_IMPL::dump_oterm(std::ostream& os) const {
    os << "(" << static_cast<const void*>(this) << ") Node = " << static_cast<const void*>(m_node);
    if (m_first_iterm != nullptr) {
        os << " drives " << static_cast<const void*>(m_first_iterm);
        for (const CDB_RE_OBJECT* iterm = next_of(m_first_iterm); iterm != nullptr; iterm = next_of(iterm)) {
            os << " " << static_cast<const void*>(iterm);
        }
    }
    os << "\n"
       << " flags " << static_cast<unsigned>(m_flags);
    return os;
}
