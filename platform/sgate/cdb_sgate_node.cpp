// Synthesis gates and their terminals (cdb_sgate_node.h), and the hook of
// the atom interface (cdb_sgate_atom_interface.h).
#include "platform/sgate/cdb_sgate_node.h"

#include <atomic>

#include "platform/hdb/hdb_instance_name.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/sgate/cdb_sgate_atom_interface.h"

namespace {

// Keeps gates, their terminals and the connections between them consistent. A gate owns its
// terminals, and an input with a source is a member of that output's doubly linked fanout list.
// Inputs join a list in insert_fanin, and every departure goes through CDB_SGATE_OTERM::unlink,
// which clears the source but leaves the connected flag to its caller. Both terminal destructors
// unlink, so either end of a connection may be deleted first. Atoms are reached only through an
// installed interface, which may be null.
constexpr const char* SGATE_MODULE_TAG = "SGATE";
constexpr const char* SGATE_SOURCE_UNIT = "platform/sgate/cdb_sgate_node";

// The do/while wrapper makes a check one statement, usable in an unbraced if. __LINE__ expands
// where the macro is used, so the report names the line of the failed check.
#define SGATE_CHECK(condition, text)                                                           \
    do {                                                                                       \
        if (!(condition)) [[unlikely]] {                                                       \
            MSG_INTERNAL_ERROR::report((text), SGATE_MODULE_TAG, SGATE_SOURCE_UNIT, __LINE__); \
        }                                                                                      \
    } while (false)

// Written while libraries are loaded and unloaded; constant-initialised, so
// an atom library's static initialiser may install its callback first.
std::atomic<CDB_SGATE_ATOM_INTERFACE*> s_atom_interface{nullptr};

std::string short_hpath_of(const HDB_INSTANCE_NAME* name) {
    return name != nullptr ? name->get_short_hpath(HDB_HPATH_FORMAT_SHORT) : std::string();
}

}  // namespace

// ---------------------------------------------------------------- atom interface
CDB_SGATE_ATOM_INTERFACE::~CDB_SGATE_ATOM_INTERFACE() = default;

void cdb_sgate_set_atom_interface(CDB_SGATE_ATOM_INTERFACE* atom_interface) { s_atom_interface = atom_interface; }

CDB_SGATE_ATOM_INTERFACE* cdb_sgate_get_atom_interface() { return s_atom_interface; }

// ---------------------------------------------------------------- gate input
CDB_SGATE_ITERM::~CDB_SGATE_ITERM() {
    // Without this, the neighbours in the fanout list, or the output's first and last pointers,
    // would still point at the deleted input.
    if (m_source != nullptr) m_source->unlink(this);
}

bool CDB_SGATE_ITERM::cdb_is_parent_connected() const {
    // Read once into a local, so the null test and the call use the same object even if the hook
    // is changed in between.
    CDB_SGATE_ATOM_INTERFACE* const atoms = cdb_sgate_get_atom_interface();
    return m_parent_input != nullptr && atoms != nullptr && atoms->is_connected(m_parent_input, false);
}

bool CDB_SGATE_ITERM::insert_fanin(CDB_SGATE_OTERM* source) {
    if (source == nullptr) return false;
    // Must come before the tail is read. If this input is already the tail of the same source,
    // reading first would link it to itself. Reconnecting A in the list A, B therefore gives B, A.
    if (m_source != nullptr) m_source->unlink(this);
    m_prev_fanout = source->m_last_fanout;
    m_next_fanout = nullptr;
    if (source->m_last_fanout != nullptr) {
        source->m_last_fanout->m_next_fanout = this;
    } else {
        source->m_first_fanout = this;
    }
    source->m_last_fanout = this;
    m_source = source;
    // The inversion flag is not touched and keeps the value it had before the connection.
    m_connected = true;
    return true;
}

void CDB_SGATE_ITERM::disconnect_from_source(CONNECT_STATE state) {
    // Checked before unlinking, so the source is still linked when a bad state is reported.
    SGATE_CHECK(state == CONNECT_STATE_GND || state == CONNECT_STATE_VCC || state == CONNECT_STATE_UNCONNECTED,
                "Invalid connection state");
    if (m_source != nullptr) m_source->unlink(this);
    // Without a source, the inversion flag alone tells ground from VCC, so both constants
    // overwrite an earlier inversion.
    switch (state) {
        case CONNECT_STATE_GND:
            m_connected = true;
            m_invert = true;
            break;
        case CONNECT_STATE_VCC:
            m_connected = true;
            m_invert = false;
            break;
        case CONNECT_STATE_UNCONNECTED:
            m_connected = false;
            break;
    }
}

void CDB_SGATE_ITERM::set_vcc() { disconnect_from_source(CONNECT_STATE_VCC); }

void CDB_SGATE_ITERM::set_gnd() { disconnect_from_source(CONNECT_STATE_GND); }

bool CDB_SGATE_ITERM::invert() {
    m_invert = !m_invert;
    return m_invert;
}

// ---------------------------------------------------------------- gate output
CDB_SGATE_OTERM::~CDB_SGATE_OTERM() {
    while (m_first_fanout != nullptr) {
        // Each round takes the current head, because unlink moves m_first_fanout on to the next
        // member; the loop ends when the list is empty.
        CDB_SGATE_ITERM* const member = m_first_fanout;
        unlink(member);
        // unlink does not clear this flag. Left set without a source, it would make the input read
        // as tied to a constant.
        member->m_connected = false;
    }
}

// A missing neighbour means that the member is at that end, so the output's own pointer is moved
// instead. In A, B, C, removing B joins A and C, while removing A makes B the first. The member
// must belong to this output, or the wrong list's ends would be changed.
void CDB_SGATE_OTERM::unlink(CDB_SGATE_ITERM* member) {
    if (member->m_prev_fanout != nullptr) {
        member->m_prev_fanout->m_next_fanout = member->m_next_fanout;
    } else {
        m_first_fanout = member->m_next_fanout;
    }
    if (member->m_next_fanout != nullptr) {
        member->m_next_fanout->m_prev_fanout = member->m_prev_fanout;
    } else {
        m_last_fanout = member->m_prev_fanout;
    }
    member->m_prev_fanout = nullptr;
    member->m_next_fanout = nullptr;
    // The null source also keeps the input's destructor from unlinking it a second time.
    member->m_source = nullptr;
}

unsigned CDB_SGATE_OTERM::get_port_index() const {
    if (m_node != nullptr) {
        // The position is searched for on each call rather than stored, so the cost grows with the
        // number of outputs.
        for (unsigned i = 0; i < m_node->get_output_count(); ++i) {
            if (m_node->get_output(i) == this) return i;
        }
    }
    // Reached for an output without a gate or one its gate does not list. No return follows, so
    // this relies on report() not coming back.
    MSG_INTERNAL_ERROR::report("Dangling SGATE OTERM", SGATE_MODULE_TAG, SGATE_SOURCE_UNIT, __LINE__);
}

bool CDB_SGATE_OTERM::invert() {
    m_invert = !m_invert;
    return m_invert;
}

std::string CDB_SGATE_OTERM::get_string_hpath() const { return short_hpath_of(m_name); }

// ---------------------------------------------------------------- gate
CDB_SGATE_NODE::CDB_SGATE_NODE(std::uint32_t type, unsigned input_count, unsigned output_count) : m_type(type) {
    m_inputs.reserve(input_count);
    m_outputs.reserve(output_count);
    for (unsigned i = 0; i < input_count; ++i) add_input();
    for (unsigned i = 0; i < output_count; ++i) add_output();
}

CDB_SGATE_NODE::~CDB_SGATE_NODE() {
    // Inputs first, so no input of this gate is left pointing at a deleted output.
    m_inputs.clear();
    // Inputs of other gates driven from here are left unconnected by the output destructor.
    m_outputs.clear();
}

void CDB_SGATE_NODE::set_containing_atom(CDB_ATOM_NODE* atom) {
    if (atom == m_containing_atom) return;
    CDB_SGATE_ATOM_INTERFACE* const atoms = cdb_sgate_get_atom_interface();
    if (m_containing_atom != nullptr && atoms != nullptr) atoms->remove_gate(m_containing_atom, this);
    // A refused insertion leaves the gate in no atom rather than in a list
    // that no longer holds it.
    m_containing_atom = nullptr;
    // While this call runs, get_containing_atom() answers null, so an implementation cannot read
    // the new atom from the gate. If it throws, the link stays null.
    if (atom != nullptr && atoms != nullptr) atoms->insert_gate(atom, this);
    m_containing_atom = atom;
}

std::string CDB_SGATE_NODE::get_string_hpath() const { return short_hpath_of(m_name); }

CDB_SGATE_ITERM* CDB_SGATE_NODE::get_input(unsigned position) const {
    SGATE_CHECK(position < m_inputs.size(), "position < get_input_count()");
    return m_inputs[position].get();
}

CDB_SGATE_OTERM* CDB_SGATE_NODE::get_output(unsigned position) const {
    SGATE_CHECK(position < m_outputs.size(), "position < get_output_count()");
    return m_outputs[position].get();
}

CDB_SGATE_ITERM* CDB_SGATE_NODE::add_input() {
    // Terminals are allocated one by one, so pointers to them stay valid when the vector grows.
    m_inputs.push_back(std::make_unique<CDB_SGATE_ITERM>(this));
    return m_inputs.back().get();
}

CDB_SGATE_OTERM* CDB_SGATE_NODE::add_output() {
    m_outputs.push_back(std::make_unique<CDB_SGATE_OTERM>(this));
    return m_outputs.back().get();
}

void CDB_SGATE_NODE::remove_input(unsigned position) {
    SGATE_CHECK(position < m_inputs.size(), "position < get_input_count()");
    // Emptied rather than erased, so later inputs keep their positions: removing input 1 of 3
    // leaves 0 and 2 in place and the count at 3. The input's destructor takes it out of its
    // source's list.
    m_inputs[position].reset();
}

CDB_SGATE_ITERM* CDB_SGATE_NODE::get_single_iterm() const {
    // Counts slots, not live inputs: two slots with one empty give null, as does a single emptied
    // slot.
    return m_inputs.size() == 1 ? m_inputs.front().get() : nullptr;
}

void CDB_SGATE_NODE::clone(MEM_SEGMENT*, CDB_SGATE_NODE** result, CLONE_TYPE clone_type) const {
    SGATE_CHECK(result != nullptr, "result != 0");
    SGATE_CHECK(clone_type == CLONE_TYPE_PORTS_UNCONNECTED, "clone_type == CLONE_TYPE_PORTS_UNCONNECTED");
    // The constructor fills every slot, so the loop below empties those that are empty here. The
    // copy is held by a unique_ptr until the end, so an exception on the way frees it and leaves
    // *result unwritten.
    auto copy = std::make_unique<CDB_SGATE_NODE>(m_type, get_input_count(), get_output_count());
    for (unsigned i = 0; i < get_input_count(); ++i) {
        if (m_inputs[i] == nullptr) copy->m_inputs[i].reset();
    }
    for (unsigned i = 0; i < get_output_count(); ++i) {
        // A new output is not inverted, so one toggle is enough to match the original.
        if (m_outputs[i]->is_inverted()) copy->m_outputs[i]->invert();
    }
    // Both settings are copied whatever the type code; for other gate types they are normally just
    // their defaults.
    copy->m_cam_flag = m_cam_flag;
    copy->m_bit_set = m_bit_set;
    *result = copy.release();
}
