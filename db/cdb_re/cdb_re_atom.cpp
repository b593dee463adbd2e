// CDB_RE_ATOM and its placed forms: the routing-element node that wraps one
// atom node of the atom netlist.
//
// An atom keeps its terminals in two plain arrays of exactly their length
// (16-bit): every insertion reallocates to one more position and every
// removal shifts the later entries down, so a terminal's position is its
// port index. When it is built over an atom node it mirrors that atom's
// terminal lists position by position: an output terminal wherever the atom
// has one, an input terminal exactly at the atom's connected inputs (tied
// inputs keep their tie; driven inputs are left unconnected for the netlist
// container to connect). The atom owns its terminals, not the atom node.
//
// Placed forms: a general atom owns a location object, a GID atom holds a
// routing-element global id, a custom-type GID atom also answers the
// routing-element type it was created with.
#include <cstdint>
#include <memory>
#include <ostream>

#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_netlist_sys.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "db/cdb_re/cdb_re_check.h"
#include "db/cdb_re/cdb_re_object_pdb.h"
#include "db/cdb_re/cdb_re_sys.h"
#include "platform/dev/dsym.h"
#include "platform/mem/mem_initializer.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk.h"

#define CDB_RE_SOURCE_UNIT "db/cdb_re/cdb_re_atom"

namespace {
MEM_INITIALIZER s_mem_initializer("CDB_RE");

constexpr std::uint32_t NO_ATOM_ID = 0xFFFFFFFFu;
constexpr std::uint32_t NO_GID = 0xFFFFFFFFu;
// The arrays are indexed by 16-bit positions.
constexpr int MAX_TERMINAL_POSITIONS = 0xFFFF;

// Sets the length of a terminal array (see CDB_RE_ATOM::resize_fanin).
void resize_terminal_array(CDB_RE_OBJECT**& list, std::uint16_t& length, int new_length, const char* empty_text) {
    CDB_RE_CHECK(new_length >= 0 && new_length <= MAX_TERMINAL_POSITIONS, "length >= 0 && length <= 65535");
    const auto n = static_cast<std::uint16_t>(new_length);
    if (list != nullptr) {
        if (n > length) {
            auto* grown = new CDB_RE_OBJECT*[n]();
            for (unsigned i = 0; i < length; ++i) grown[i] = list[i];
            delete[] list;
            list = grown;
        }
    } else {
        CDB_RE_CHECK(length == 0, empty_text);
        list = new CDB_RE_OBJECT*[n]();
    }
    length = n;
}

// The first position that holds `term`, or `length` when none does.
unsigned find_position(CDB_RE_OBJECT* const* list, unsigned length, const CDB_RE_OBJECT* term) {
    unsigned position = 0;
    while (position < length && list[position] != term) ++position;
    return position;
}

// Destroys the terminal at `position` and moves every later one down.
void erase_position(CDB_RE_OBJECT** list, std::uint16_t& length, unsigned position) {
    delete list[position];
    for (unsigned i = position + 1; i < length; ++i) list[i - 1] = list[i];
    list[length - 1] = nullptr;
    --length;
}

// The stored form of one terminal array: the count as a 16-bit array length,
// then the elements. Reading makes the array in place, its length set before
// its elements are read, so that a read that fails half way leaves every
// terminal it made in a slot the read guard of the netlist reaches; an empty
// array is kept as none.
void xfr_terminal_array(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment, const char* name, CDB_RE_OBJECT**& list,
                        std::uint16_t& length) {
    segment.set_member(name, __LINE__);
    std::uint16_t count = length;
    segment.xfr_int16(&count);
    if (segment.is_reading()) {
        delete[] list;
        list = nullptr;
        length = count;
    }
    // The untyped form sets its address as soon as the array is made; the
    // array goes to the atom however the transfer ends.
    struct ADOPT {
        void* address;
        CDB_RE_OBJECT**& list;
        ~ADOPT() { list = static_cast<CDB_RE_OBJECT**>(address); }
    };
    {
        ADOPT adopt{list, list};
        segment.xfr_array(adopt.address, count, CDB_RE_OBJECT_PTR_THUNK::s_thunk);
    }
    if (segment.is_reading() && count == 0) {
        delete[] list;
        list = nullptr;
    }
}

// After reading: a terminal count stored apart from its array must equal the
// array's length, else the atom would walk past its array.
void check_stored_count(std::uint16_t& member, std::uint16_t array_length, const char* what) {
    if (member == array_length) return;
    const unsigned stored = member;
    member = array_length;
    pdb_internal_error("%s holds %u where its terminal array holds %u", what, stored,
                       static_cast<unsigned>(array_length));
}
}  // namespace

// ---------------------------------------------------------------- building and destruction

CDB_RE_ATOM::CDB_RE_ATOM(CDB_ATOM_NODE* atom) : m_atom(atom) {
    CDB_RE_CHECK(m_atom != nullptr, "m_atom != 0");
    m_atom_id = m_atom->get_id();
    const unsigned output_count = m_atom->get_output_count();
    const unsigned input_count = m_atom->get_input_count();
    if (output_count != 0) resize_fanout(static_cast<int>(output_count));
    if (input_count != 0) resize_fanin(static_cast<int>(input_count));

    for (unsigned position = 0; position < output_count; ++position) {
        const CDB_ATOM_OTERM* atom_oterm = m_atom->get_output_term(position);
        if (atom_oterm == nullptr) continue;
        auto* oterm = new CDB_RE_OTERM_IMPL(this);
        set_output_term(oterm, position);
        oterm->set_port_type(atom_oterm->get_any_usage_as());
        oterm->set_literal_index(atom_oterm->get_literal_index());
    }

    for (unsigned position = 0; position < input_count; ++position) {
        const CDB_ATOM_ITERM* atom_iterm = m_atom->get_input_term(position);
        if (atom_iterm == nullptr || !atom_iterm->is_connected(false)) continue;
        auto* iterm = new CDB_RE_ITERM_IMPL(this, dsym_get_max_enum<DB_INPUT_PORT_TYPE>());
        set_unordered_input_term(iterm, position);
        iterm->set_port_type(atom_iterm->get_any_usage_as());
        iterm->set_literal_index(atom_iterm->get_literal_index());
        if (atom_iterm->get_source_raw() == nullptr) {
            if (atom_iterm->is_inverted()) {
                iterm->set_gnd();
            } else {
                iterm->set_vcc();
            }
        }
    }
}

// The loading defaults: everything zero or none; the members are read next.
CDB_RE_ATOM::CDB_RE_ATOM() : m_atom_id(0) {}

// Inputs first (each leaves its source unconnected), then outputs (each ties
// the inputs it drove to VCC); the bit settings go with the node part.
CDB_RE_ATOM::~CDB_RE_ATOM() {
    // A read that failed before making an array leaves its length without it.
    if (m_iterm_list == nullptr) m_elements_in_iterm_list = 0;
    if (m_oterm_list == nullptr) m_elements_in_oterm_list = 0;
    for (unsigned position = 0; position < m_elements_in_iterm_list; ++position) {
        delete m_iterm_list[position];
        m_iterm_list[position] = nullptr;
    }
    delete[] m_iterm_list;
    m_iterm_list = nullptr;
    for (unsigned position = 0; position < m_elements_in_oterm_list; ++position) {
        delete m_oterm_list[position];
        m_oterm_list[position] = nullptr;
    }
    delete[] m_oterm_list;
    m_oterm_list = nullptr;
}

// ---------------------------------------------------------------- the wrapped atom node

void CDB_RE_ATOM::set_atom(CDB_ATOM_NODE* atom) {
    m_atom = atom;
    m_atom_id = atom != nullptr ? atom->get_id() : NO_ATOM_ID;
}

CDB_RE_TYPE CDB_RE_ATOM::get_re_type() const {
    CDB_RE_CHECK(m_atom != nullptr, "m_atom != 0");
    return dev_get_illegal_cdb_re_type();
}

DEV_ELEMENT_ENUM CDB_RE_ATOM::get_element_enum() const {
    CDB_RE_CHECK(m_atom != nullptr, "m_atom != 0");
    return m_atom->get_default_dev_element();
}

void CDB_RE_ATOM::update_location() { cdb_re_report_unsupported(__LINE__); }

std::ostream& CDB_RE_ATOM::dump_node(std::ostream& os) const {
    CDB_RE_NODE::dump_node(os);
    os << "Type is ATOM\n";
    return os;
}

// ---------------------------------------------------------------- terminal arrays

void CDB_RE_ATOM::resize_fanin(int length) {
    resize_terminal_array(m_iterm_list, m_elements_in_iterm_list, length, "m_elements_in_iterm_list==0");
}

void CDB_RE_ATOM::resize_fanout(int length) {
    resize_terminal_array(m_oterm_list, m_elements_in_oterm_list, length, "m_elements_in_oterm_list==0");
}

unsigned CDB_RE_ATOM::resize_unordered_input_array() {
    const unsigned position = m_elements_in_iterm_list;
    resize_fanin(static_cast<int>(position) + 1);
    CDB_RE_CHECK(m_iterm_list[position] == nullptr, "m_iterm_list[position] == 0");
    return position;
}

unsigned CDB_RE_ATOM::resize_unordered_output_array() {
    const unsigned position = m_elements_in_oterm_list;
    resize_fanout(static_cast<int>(position) + 1);
    CDB_RE_CHECK(m_oterm_list[position] == nullptr, "m_oterm_list[position] == 0");
    return position;
}

// Whatever the position held before is overwritten, neither disconnected nor
// destroyed.
void CDB_RE_ATOM::set_unordered_input_term(CDB_RE_OBJECT* iterm, unsigned int position) {
    if (position >= m_elements_in_iterm_list) resize_fanin(static_cast<int>(position) + 1);
    m_iterm_list[position] = iterm;
}

void CDB_RE_ATOM::set_unordered_output_term(CDB_RE_OBJECT* oterm, unsigned int position) {
    if (position >= m_elements_in_oterm_list) resize_fanout(static_cast<int>(position) + 1);
    m_oterm_list[position] = oterm;
}

CDB_RE_OBJECT* CDB_RE_ATOM::insert_unordered_fanin_term(CDB_RE_OBJECT* new_iterm) {
    CDB_RE_CHECK(new_iterm != nullptr, "new_iterm != 0");
    // The array is reallocated first: take the position before indexing.
    const unsigned position = resize_unordered_input_array();
    m_iterm_list[position] = new_iterm;
    return new_iterm;
}

CDB_RE_OBJECT* CDB_RE_ATOM::insert_unordered_fanout_term(CDB_RE_OBJECT* new_oterm) {
    CDB_RE_CHECK(new_oterm != nullptr, "new_oterm != 0");
    const unsigned position = resize_unordered_output_array();
    m_oterm_list[position] = new_oterm;
    return new_oterm;
}

// A terminal this atom does not hold is refused: destroying it would free a
// terminal another node still holds.
void CDB_RE_ATOM::remove_unordered_fanin_term(CDB_RE_OBJECT* iterm) {
    CDB_RE_CHECK(iterm != nullptr, "iterm != 0");
    const unsigned position = find_position(m_iterm_list, m_elements_in_iterm_list, iterm);
    CDB_RE_CHECK(position < m_elements_in_iterm_list, "position < m_elements_in_iterm_list");
    if (CDB_RE_OBJECT* source = iterm->get_source()) {
        source->delete_fanout(iterm, CDB_NET_ITERM::CONNECT_STATE_UNCONNECTED);
    }
    erase_position(m_iterm_list, m_elements_in_iterm_list, position);
}

void CDB_RE_ATOM::remove_unordered_fanout_term(CDB_RE_OBJECT* oterm) {
    CDB_RE_CHECK(oterm != nullptr, "oterm != 0");
    CDB_RE_CHECK(!oterm->has_fanout(), "!oterm->has_fanout()");
    const unsigned position = find_position(m_oterm_list, m_elements_in_oterm_list, oterm);
    CDB_RE_CHECK(position < m_elements_in_oterm_list, "position < m_elements_in_oterm_list");
    erase_position(m_oterm_list, m_elements_in_oterm_list, position);
}

// ---------------------------------------------------------------- fanout and fanin

bool CDB_RE_ATOM::has_fanout() const {
    for (unsigned position = 0; position < m_elements_in_oterm_list; ++position) {
        const CDB_RE_OBJECT* oterm = m_oterm_list[position];
        if (oterm != nullptr && oterm->has_fanout()) return true;
    }
    return false;
}

unsigned CDB_RE_ATOM::get_number_of_fanout() const {
    unsigned count = 0;
    for (unsigned position = 0; position < m_elements_in_oterm_list; ++position) {
        if (const CDB_RE_OBJECT* oterm = m_oterm_list[position]) count += oterm->get_number_of_fanout();
    }
    return count;
}

// Distinct nodes over the fanout of all outputs, counted with the
// CDB_RE_FLAG_COUNTED bit of the nodes (cleared before and after), so that a
// node reached from two outputs counts once.
unsigned CDB_RE_ATOM::get_number_of_fanout_nodes() const {
    enum PASS { CLEAR, COUNT };
    unsigned count = 0;
    const auto walk = [this, &count](PASS pass) {
        for (unsigned position = 0; position < m_elements_in_oterm_list; ++position) {
            const CDB_RE_OBJECT* oterm = m_oterm_list[position];
            if (oterm == nullptr) continue;
            for (auto it = oterm->begin_iterm_fanout(), end = oterm->end_iterm_fanout(); !(it == end); ++it) {
                CDB_RE_NODE* node = (*it)->get_my_node();
                if (node == nullptr) continue;
                if (pass == CLEAR) {
                    node->clear_flags(CDB_RE_FLAG_COUNTED);
                } else if (!node->test_flags(CDB_RE_FLAG_COUNTED)) {
                    ++count;
                    node->set_flags(CDB_RE_FLAG_COUNTED);
                }
            }
        }
    };
    walk(CLEAR);
    walk(COUNT);
    walk(CLEAR);
    return count;
}

bool CDB_RE_ATOM::has_fanin() const {
    for (unsigned position = 0; position < m_elements_in_iterm_list; ++position) {
        const CDB_RE_OBJECT* iterm = m_iterm_list[position];
        if (iterm != nullptr && iterm->is_connected()) return true;
    }
    return false;
}

// ---------------------------------------------------------------- stored form

void CDB_RE_ATOM::serialize(PDB_SEGMENT& segment) { *this << segment; }

const PDB_VIRTUAL_THUNK_INFO* CDB_RE_ATOM::pdb_thunk_info() const { return &s_thunk; }

// Each terminal count is stored twice: with its array and as a member of its
// own. Reading checks that both agree.
void CDB_RE_ATOM::operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("CDB_RE_NODE", __LINE__);
    CDB_RE_NODE::operator<<(segment);
    xfr_terminal_array(segment, "m_iterm_list", m_iterm_list, m_elements_in_iterm_list);
    xfr_terminal_array(segment, "m_oterm_list", m_oterm_list, m_elements_in_oterm_list);
    // Until the counts are read the atom holds exactly its arrays.
    const std::uint16_t iterm_array_length = m_elements_in_iterm_list;
    const std::uint16_t oterm_array_length = m_elements_in_oterm_list;
    PDB_XFR_MEMBER(segment, m_elements_in_oterm_list);
    if (segment.is_reading())
        check_stored_count(m_elements_in_oterm_list, oterm_array_length, "m_elements_in_oterm_list");
    PDB_XFR_MEMBER(segment, m_elements_in_iterm_list);
    if (segment.is_reading())
        check_stored_count(m_elements_in_iterm_list, iterm_array_length, "m_elements_in_iterm_list");
    PDB_XFR_MEMBER(segment, m_atom_id);
    PDB_XFR_MEMBER(segment, m_flags);
    segment.end_object();
}

// ---------------------------------------------------------------- general atom

CDB_RE_GENERAL_ATOM::CDB_RE_GENERAL_ATOM() = default;

// The location goes first, before the terminals of the atom part.
CDB_RE_GENERAL_ATOM::~CDB_RE_GENERAL_ATOM() {
    delete m_location;
    m_location = nullptr;
}

// A general atom read without a location names no location.
CDB_RE_LOCATION_DATA CDB_RE_GENERAL_ATOM::get_location_data() const {
    if (m_location == nullptr) return CDB_RE_LOCATION_DATA();
    return CDB_RE_LOCATION_DATA(m_location);
}

void CDB_RE_GENERAL_ATOM::update_location() {
    CDB_RE_CHECK(m_atom != nullptr, "m_atom != 0");
    CDB_RE_CHECK(m_location != nullptr, "m_location != 0");
    CDB_RE_CHECK(m_location->cast_to_dev_location() != nullptr, "m_location->cast_to_dev_location() != 0");
    m_location->set_global_id(m_atom->get_location_index());
}

void CDB_RE_GENERAL_ATOM::serialize(PDB_SEGMENT& segment) { *this << segment; }

const PDB_VIRTUAL_THUNK_INFO* CDB_RE_GENERAL_ATOM::pdb_thunk_info() const { return &s_thunk; }

void CDB_RE_GENERAL_ATOM::operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("CDB_RE_ATOM", __LINE__);
    CDB_RE_ATOM::operator<<(segment);
    PDB_XFR_MEMBER(segment, m_location);
    segment.end_object();
}

// ---------------------------------------------------------------- GID atom

CDB_RE_GID_ATOM::CDB_RE_GID_ATOM(CDB_ATOM_NODE* atom, const CDB_RE_DEV_LOCATION* loc) : CDB_RE_ATOM(atom) {
    CDB_RE_CHECK(loc != nullptr, "loc != 0");
    CDB_RE_CHECK(loc->cast_to_dev_location() != nullptr, "loc->cast_to_dev_location() != 0");
    m_gid = loc->get_global_id();
}

CDB_RE_GID_ATOM::CDB_RE_GID_ATOM() : m_gid(NO_GID) {}

CDB_RE_GID_ATOM::~CDB_RE_GID_ATOM() = default;

CDB_RE_LOCATION_DATA CDB_RE_GID_ATOM::get_location_data() const { return CDB_RE_LOCATION_DATA(m_gid); }

void CDB_RE_GID_ATOM::update_location() {
    CDB_RE_CHECK(m_atom != nullptr, "m_atom != 0");
    m_gid = m_atom->get_location_index();
}

void CDB_RE_GID_ATOM::serialize(PDB_SEGMENT& segment) { *this << segment; }

const PDB_VIRTUAL_THUNK_INFO* CDB_RE_GID_ATOM::pdb_thunk_info() const { return &s_thunk; }

void CDB_RE_GID_ATOM::operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("CDB_RE_ATOM", __LINE__);
    CDB_RE_ATOM::operator<<(segment);
    PDB_XFR_MEMBER(segment, m_gid);
    segment.end_object();
}

// ---------------------------------------------------------------- custom-type GID atom

CDB_RE_CUSTOM_TYPE_GID_ATOM::CDB_RE_CUSTOM_TYPE_GID_ATOM(CDB_ATOM_NODE* atom, const CDB_RE_DEV_LOCATION* loc,
                                                         CDB_RE_TYPE type)
    : CDB_RE_GID_ATOM(atom, loc), m_override_re_type(type) {}

CDB_RE_CUSTOM_TYPE_GID_ATOM::CDB_RE_CUSTOM_TYPE_GID_ATOM() : m_override_re_type(dev_get_illegal_cdb_re_type()) {}

CDB_RE_CUSTOM_TYPE_GID_ATOM::~CDB_RE_CUSTOM_TYPE_GID_ATOM() = default;

DEV_ELEMENT_ENUM CDB_RE_CUSTOM_TYPE_GID_ATOM::get_element_enum() const { cdb_re_report_unsupported(__LINE__); }

void CDB_RE_CUSTOM_TYPE_GID_ATOM::serialize(PDB_SEGMENT& segment) { *this << segment; }

const PDB_VIRTUAL_THUNK_INFO* CDB_RE_CUSTOM_TYPE_GID_ATOM::pdb_thunk_info() const { return &s_thunk; }

void CDB_RE_CUSTOM_TYPE_GID_ATOM::operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("CDB_RE_GID_ATOM", __LINE__);
    CDB_RE_GID_ATOM::operator<<(segment);
    PDB_XFR_MEMBER(segment, m_override_re_type);
    segment.end_object();
}

// ======================================================================
// Atom-netlist routing-element hook (written by its own author below this line)
// ======================================================================
// The hook through which the atom netlist reaches routing-element objects,
// installed while the library is loaded (after this unit's memory scope
// above) and never withdrawn.
#include "db/cdb_atom/cdb_atom_re_interface.h"
#include "db/cdb_re/cdb_re_atom_callback.h"
#include "db/cdb_re/cdb_re_tcl.h"

CDB_RE_ATOM_CALLBACK::~CDB_RE_ATOM_CALLBACK() = default;

const CDB_RE_OBJECT* CDB_RE_ATOM_CALLBACK::get_equivalent_re_iterm(const CDB_ATOM_ITERM*) const {
    CDB_RE_FAIL(
        "CDB_RE_ATOM_CALLBACK::get_equivalent_re_iterm called after CDB_ATOM_NODE::get_routing_element "
        "removed\n");
}

const CDB_RE_OBJECT* CDB_RE_ATOM_CALLBACK::get_equivalent_re_oterm(const CDB_ATOM_OTERM*) const {
    CDB_RE_FAIL(
        "CDB_RE_ATOM_CALLBACK::get_equivalent_re_oterm called after CDB_ATOM_NODE::get_routing_element "
        "removed\n");
}

std::string CDB_RE_ATOM_CALLBACK::get_node_id(const CDB_RE_NODE* node) {
    CDB_RE_CHECK(node != nullptr, "re_node != 0");
    return cdb_get_re_node_id(node);
}

CDB_RE_NODE* CDB_RE_ATOM_CALLBACK::get_my_node(const CDB_RE_OBJECT* object) { return object->get_my_node(); }

unsigned CDB_RE_ATOM_CALLBACK::get_port_index(const CDB_RE_OBJECT* object) const { return object->get_port_index(); }

int CDB_RE_ATOM_CALLBACK::get_port_type(const CDB_RE_OBJECT* object) const {
    if (object->is_an_oterm_impl()) return static_cast<int>(object->get_output_port_type());
    if (object->is_an_iterm_impl()) return static_cast<int>(object->get_input_port_type());
    CDB_RE_FAIL("Unexpected RE object");
}

unsigned CDB_RE_ATOM_CALLBACK::get_literal_index(const CDB_RE_OBJECT* object) const {
    return object->get_literal_index();
}

bool CDB_RE_ATOM_CALLBACK::is_iterm(const CDB_RE_OBJECT* object) const { return object->is_an_iterm_impl(); }

bool CDB_RE_ATOM_CALLBACK::is_oterm(const CDB_RE_OBJECT* object) const { return object->is_an_oterm_impl(); }

bool CDB_RE_ATOM_CALLBACK::is_connected(const CDB_RE_OBJECT* object) const {
    return object != nullptr && object->is_connected();
}

CDB_RE_TERM_ITERATOR CDB_RE_ATOM_CALLBACK::begin_iterm(const CDB_RE_NODE* node) const { return node->begin_iterm(); }

CDB_RE_TERM_ITERATOR CDB_RE_ATOM_CALLBACK::end_iterm(const CDB_RE_NODE* node) const { return node->end_iterm(); }

CDB_RE_TERM_ITERATOR CDB_RE_ATOM_CALLBACK::begin_oterm(const CDB_RE_NODE* node) const { return node->begin_oterm(); }

CDB_RE_TERM_ITERATOR CDB_RE_ATOM_CALLBACK::end_oterm(const CDB_RE_NODE* node) const { return node->end_oterm(); }

CDB_RE_ATOM_CALLBACK CDB_RE_ATOM_CALLBACK_INSTANCE;

namespace {
[[maybe_unused]] const bool s_re_interface_installed =
    (cdb_atom_set_re_interface(&CDB_RE_ATOM_CALLBACK_INSTANCE), true);
}  // namespace
