// The blackbox atom: ports, block name, parameters and the child-netlist link.
#include "db/cdb_atom/cdb_atom_blackbox.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <ostream>

#include <boost/numeric/conversion/cast.hpp>

#include "db/cdb_atom/cdb_atom_check.h"
#include "db/cdb_atom/cdb_atom_visitor.h"
#include "platform/dev/dsym.h"
#include "platform/thr/thr.h"
#include "platform/mem/mem_initializer.h"

// Implements an atom whose ports are made at run time, held in three parallel vectors of name,
// input terminal and output terminal, sorted by name. Name lookups use binary search on the names;
// lookups from a terminal to its index use two hash maps that are filled on demand under a mutex
// and emptied whenever a port is set. Creation and deletion are announced to observers while the
// object is usable. The link to a child netlist is kept on both sides, so changing it may also
// detach the netlist from another blackbox.
#define CDB_ATOM_SOURCE_UNIT "db/cdb_atom/cdb_atom_blackbox"

namespace {
// This unit's memory-accounting scope, opened when the library is loaded.
MEM_INITIALIZER s_mem_initializer("CDB_ATOM");
}  // namespace

namespace {

// Zero-filled storage for one blackbox; a blackbox built in it is released
// with delete.
void* allocate_zeroed_blackbox() {
    // The storage comes from the global operator new with exactly the object's size, which is what
    // allows a plain delete to release the finished object later.
    void* const storage = ::operator new(sizeof(CDB_ATOM_BLACKBOX));
    std::memset(storage, 0, sizeof(CDB_ATOM_BLACKBOX));
    return storage;
}

}  // namespace

// Bit 49 is the one bit this function turns on, and get_legal_bits returns this shared constant
// for every blackbox.
const CDB_ATOM_NODE::ATOM_BITS CDB_ATOM_BLACKBOX::CDB_ATOM_BLACKBOX_LEGAL_BITS = [] {
    ATOM_BITS bits;
    bits.set(static_cast<CDB_ATOM_BITS_ENUM>(49));
    return bits;
}();

// ---------------------------------------------------------------- construction
CDB_ATOM_BLACKBOX::CDB_ATOM_BLACKBOX(HDB_INSTANCE_NAME* name) : CDB_ATOM_PORT_BASE(0, 0) {
    m_iterm_to_index.max_load_factor(1.0f);
    m_oterm_to_index.max_load_factor(1.0f);
    // The mutex must exist before the announcement, because an observer that asks for a port index
    // locks it. The name is likewise set first, so observers already see it.
    m_term_index_mutex = thr_mutex_create();
    set_instance_name(name);
    announce_creation();
}

CDB_ATOM_BLACKBOX::CDB_ATOM_BLACKBOX() : CDB_ATOM_PORT_BASE(0, 0) {
    m_iterm_to_index.max_load_factor(1.0f);
    m_oterm_to_index.max_load_factor(1.0f);
    m_term_index_mutex = thr_mutex_create();
    announce_creation();
}

// An observer that throws ends the construction: the destructor will not run,
// so the mutex goes here.
void CDB_ATOM_BLACKBOX::announce_creation() {
    try {
        cdb_atom_emit<CDB_ATOM_OBS::NODE_CREATED>(*this);
    } catch (...) {
        thr_mutex_destroy(m_term_index_mutex);
        m_term_index_mutex = nullptr;
        throw;
    }
}

// Observers are told first, while ports, block name and mutex are all still in place. Clearing the
// port vectors drops only pointers; the terminals are not deleted here.
CDB_ATOM_BLACKBOX::~CDB_ATOM_BLACKBOX() {
    cdb_atom_emit<CDB_ATOM_OBS::NODE_DELETED>(*this);
    thr_mutex_destroy(m_term_index_mutex);
    m_term_index_mutex = nullptr;
    delete[] m_block_name;
    m_block_name = nullptr;
    clear_term_indices();
    m_parameter_vector.clear();
    m_port_name_vec.clear();
    m_input_port_vec.clear();
    m_output_port_vec.clear();
}

// A constructor that throws leaves the storage to us: placement new does not
// release it.
CDB_ATOM_BLACKBOX* CDB_ATOM_BLACKBOX::create_node() {
    void* const storage = allocate_zeroed_blackbox();
    try {
        // Only the raw storage is released on failure. Calling delete on it would run the
        // destructor of an object that was never completed.
        return new (storage) CDB_ATOM_BLACKBOX();
    } catch (...) {
        ::operator delete(storage);
        throw;
    }
}

// ---------------------------------------------------------------- ports
std::uint32_t CDB_ATOM_BLACKBOX::num_ports() const {
    // The cast throws if the size does not fit in 32 bits, instead of silently cutting it off.
    return boost::numeric_cast<std::uint32_t>(m_port_name_vec.size());
}

// Each output is optional and skipped when its pointer is null. The index is not range-checked, so
// it must be below num_ports(). The returned name points into the stored string and lasts only
// until the port vectors change.
void CDB_ATOM_BLACKBOX::get_port_by_index(unsigned index, const char** name, CDB_ATOM_ITERM** iterm,
                                          CDB_ATOM_OTERM** oterm) const {
    if (name != nullptr) *name = m_port_name_vec[index].c_str();
    if (iterm != nullptr) *iterm = m_input_port_vec[index];
    if (oterm != nullptr) *oterm = m_output_port_vec[index];
}

// The names must stay sorted for this binary search. The index is set on a miss too, to the place
// where the name would have to go: with ports "A" and "C", searching "B" gives false and index 1,
// and searching "D" gives false and index 2.
bool CDB_ATOM_BLACKBOX::search_index(const char* name, int* index) const {
    const auto found = std::lower_bound(m_port_name_vec.begin(), m_port_name_vec.end(), name,
                                        [](const std::string& a, const char* b) { return a.compare(b) < 0; });
    *index = static_cast<int>(found - m_port_name_vec.begin());
    return found != m_port_name_vec.end() && found->compare(name) == 0;
}

void CDB_ATOM_BLACKBOX::get_port_by_name(const char* name, CDB_ATOM_ITERM** iterm, CDB_ATOM_OTERM** oterm) const {
    // A call that asks for neither terminal could return nothing, so it is treated as an error.
    CDB_ATOM_CHECK(iterm != nullptr || oterm != nullptr, "input_port || output_port");
    int index = 0;
    if (search_index(name, &index)) {
        get_port_by_index(static_cast<unsigned>(index), nullptr, iterm, oterm);
        return;
    }
    // An unknown name sets the requested outputs to null, the same result as a known port with no
    // terminal on that side.
    if (iterm != nullptr) *iterm = nullptr;
    if (oterm != nullptr) *oterm = nullptr;
}

void CDB_ATOM_BLACKBOX::set_port_by_name(const char* name, CDB_ATOM_ITERM* iterm, CDB_ATOM_OTERM* oterm) {
    // A new port shifts the index of every port after it, and a replacement leaves an old terminal
    // in the maps, so the cached indices go first. They are rebuilt at the next get_index.
    clear_term_indices();
    int index = 0;
    CDB_ATOM_ITERM* old_iterm = nullptr;
    CDB_ATOM_OTERM* old_oterm = nullptr;
    if (search_index(name, &index)) {
        old_iterm = m_input_port_vec[index];
        old_oterm = m_output_port_vec[index];
        // Refused before anything changes, so a refused replacement leaves
        // the port and the atom as they were.
        if (oterm != nullptr && old_oterm != nullptr && oterm != old_oterm) {
            CDB_ATOM_CHECK(old_oterm->get_first_fanout_raw() == nullptr, "Can't delete an OTERM with fanout");
        }
        m_input_port_vec[index] = iterm;
        m_output_port_vec[index] = oterm;
    } else {
        // All three vectors get their new element at the same index, since one index must describe
        // the same port in each. The index from the failed search keeps the names sorted: "B"
        // between "A" and "C" goes in at 1 and moves "C" to 2.
        m_input_port_vec.insert(m_input_port_vec.begin() + index, iterm);
        m_output_port_vec.insert(m_output_port_vec.begin() + index, oterm);
        m_port_name_vec.insert(m_port_name_vec.begin() + index, std::string(name));
    }

    // Comparing with the old terminal keeps one that is set again from being entered twice in the
    // atom's fanin list.
    if (iterm != nullptr && iterm != old_iterm) {
        insert_unordered_fanin_term(iterm);
        if (old_iterm != nullptr) {
            // The fanin list is unordered and has no link to the port index, so the old terminal
            // has to be searched for. The loop ends right after the removal, because the iterator
            // may not be usable once its element is gone.
            const CDB_ATOM_VALID_ITERM_ITER end(*this, false);
            for (CDB_ATOM_VALID_ITERM_ITER it(*this, true); it != end; ++it) {
                if (*it == old_iterm) {
                    remove_unordered_fanin_term(it);
                    break;
                }
            }
        }
    }
    if (oterm != nullptr && oterm != old_oterm) {
        insert_unordered_fanout_term(oterm);
        if (old_oterm != nullptr) {
            const CDB_ATOM_VALID_OTERM_ITER end(*this, false);
            for (CDB_ATOM_VALID_OTERM_ITER it(*this, true); it != end; ++it) {
                if (*it == old_oterm) {
                    remove_unordered_fanout_term(it);
                    break;
                }
            }
        }
    }
}

unsigned CDB_ATOM_BLACKBOX::get_index(const CDB_ATOM_ITERM* iterm) const {
    // A terminal of another node would not be in the maps, so this check reports the real cause
    // before the lookup. The terminal must not be null.
    CDB_ATOM_CHECK(iterm->get_my_node()->cast_to_blackbox() == this,
                   "iterm->get_my_node()->cast_to_blackbox() == this");
    // The refresh must come before the find, as the maps are empty after a port was set. The find
    // itself runs without the mutex and relies on no port being set meanwhile.
    update_term_indices();
    const auto it = m_iterm_to_index.find(iterm);
    CDB_ATOM_CHECK(it != m_iterm_to_index.end(), "it != m_iterm_to_index.end()");
    return it->second;
}

unsigned CDB_ATOM_BLACKBOX::get_index(const CDB_ATOM_OTERM* oterm) const {
    CDB_ATOM_CHECK(oterm->get_my_node()->cast_to_blackbox() == this,
                   "oterm->get_my_node()->cast_to_blackbox() == this");
    update_term_indices();
    const auto it = m_oterm_to_index.find(oterm);
    CDB_ATOM_CHECK(it != m_oterm_to_index.end(), "it != m_oterm_to_index.end()");
    return it->second;
}

void CDB_ATOM_BLACKBOX::update_term_indices() const {
    thr_mutex_lock(m_term_index_mutex);
    // Both maps being empty is the sign that they need filling, so no separate flag exists. With
    // an input at port 0 and an output at port 2, the maps become input to 0 and output to 2;
    // empty sides are not entered. The mutex keeps two const callers from filling the maps
    // together.
    if (m_iterm_to_index.empty() && m_oterm_to_index.empty()) {
        const std::uint32_t count = num_ports();
        for (unsigned i = 0; i < count; ++i) {
            CDB_ATOM_ITERM* iterm = nullptr;
            CDB_ATOM_OTERM* oterm = nullptr;
            get_port_by_index(i, nullptr, &iterm, &oterm);
            if (iterm != nullptr) m_iterm_to_index[iterm] = i;
            if (oterm != nullptr) m_oterm_to_index[oterm] = i;
        }
    }
    thr_mutex_unlock(m_term_index_mutex);
}

void CDB_ATOM_BLACKBOX::clear_term_indices() {
    m_iterm_to_index.clear();
    m_oterm_to_index.clear();
}

// ---------------------------------------------------------------- block, parameters, hierarchy
void CDB_ATOM_BLACKBOX::set_block_name(const char* name) {
    // Passing the stored pointer itself, or null when no name is set, changes nothing.
    if (name == m_block_name) return;
    if (name == nullptr) {
        delete[] m_block_name;
        m_block_name = nullptr;
        return;
    }
    const std::size_t length = std::strlen(name);
    const std::size_t stored = m_block_name != nullptr ? std::strlen(m_block_name) : 0;
    // The buffer is reused when the new name is no longer than the current one: "ALU" fits over
    // "ADDER". A name that points inside the current buffer can never be longer than it, so the
    // buffer is not freed while it is still the source. An empty name over null still allocates,
    // which keeps "empty" distinct from "not set".
    if (length > stored || m_block_name == nullptr) {
        delete[] m_block_name;
        m_block_name = new char[length + 1]();
    }
    // The source may overlap the buffer, which memmove allows and memcpy does not. The extra 1
    // copies the terminating zero.
    std::memmove(m_block_name, name, length + 1);
}

void CDB_ATOM_BLACKBOX::set_parameter(std::string& first, std::string& second, std::string& third) {
    // An entry without its first or second text is silently dropped, while the third may be empty.
    // Nothing looks for an existing entry, so repeated calls add duplicates.
    if (first.empty() || second.empty()) return;
    m_parameter_vector.emplace_back(first, second, third);
}

// Keeps both ends of the link in step: the old child forgets this blackbox, a previous parent of
// the new child lets go of it, and only then are the two joined. Passing null just detaches.
void CDB_ATOM_BLACKBOX::set_child_netlist(CDB_ATOM_NETLIST* netlist) {
    if (m_child_netlist != nullptr) {
        CDB_ATOM_CHECK(m_child_netlist->get_parent_blackbox() == this,
                       "m_child_netlist->get_parent_blackbox() == this");
        if (m_child_netlist == netlist) return;
        m_child_netlist->set_parent_blackbox(nullptr);
        if (netlist == nullptr) {
            m_child_netlist = nullptr;
            return;
        }
    }
    if (netlist == nullptr) return;
    if (CDB_ATOM_BLACKBOX* const bb_parent = netlist->get_parent_blackbox()) {
        CDB_ATOM_CHECK(bb_parent != this, "bb_parent != this");
        CDB_ATOM_CHECK(bb_parent->get_child_netlist() == netlist, "bb_parent->get_child_netlist() == netlist");
        // The call on the previous parent clears both its child pointer and the netlist's parent
        // pointer, which is why the check further down can expect the netlist to have no parent.
        bb_parent->set_child_netlist(nullptr);
    }
    m_child_netlist = netlist;
    try {
        CDB_ATOM_CHECK(!netlist->get_parent_blackbox(), "!netlist->get_parent_blackbox()");
        netlist->set_parent_blackbox(this);
    } catch (...) {
        // A refused link leaves this blackbox without a child rather than
        // naming a netlist that does not name it back.
        m_child_netlist = nullptr;
        throw;
    }
}

// ---------------------------------------------------------------- the atom interface
// serialize, pdb_thunk_info, pdb_this_ptr: cdb_atom_pdb.cpp.

void CDB_ATOM_BLACKBOX::clone_node(MEM_SEGMENT* segment, CDB_ATOM_NODE** result, CDB_NET_NODE::CLONE_TYPE clone_type) {
    // The caller's result is written only once the clone is complete. Here the constructor has
    // finished, so a failure is cleaned up with delete, whose destructor also tells observers that
    // the announced node is gone.
    CDB_ATOM_BLACKBOX* const clone = new (allocate_zeroed_blackbox()) CDB_ATOM_BLACKBOX();
    try {
        initialize_clone(segment, clone, clone_type);
    } catch (...) {
        delete clone;
        throw;
    }
    *result = clone;
}

void CDB_ATOM_BLACKBOX::initialize_clone(MEM_SEGMENT* segment, CDB_ATOM_BLACKBOX* clone,
                                         CDB_NET_NODE::CLONE_TYPE clone_type) {
    // Refused before anything of the clone is touched.
    CDB_ATOM_CHECK(m_child_netlist == nullptr, "Can't clone a blackbox with a child netlist yet");
    CDB_ATOM_NODE::initialize_clone(segment, clone, clone_type);
    // The name is copied into the clone's own buffer, so each blackbox can free its name by
    // itself.
    clone->set_block_name(m_block_name);
}

DB_INPUT_PORT_TYPE CDB_ATOM_BLACKBOX::get_wysiwyg_input_type(DB_INPUT_PORT_TYPE) {
    CDB_ATOM_FAIL("Invalid API for Blackbox");
}
DB_OUTPUT_PORT_TYPE CDB_ATOM_BLACKBOX::get_wysiwyg_output_type(DB_OUTPUT_PORT_TYPE) {
    CDB_ATOM_FAIL("Invalid API for Blackbox");
}
bool CDB_ATOM_BLACKBOX::is_box() const { return true; }
CDB_WYSIWYG_TYPE CDB_ATOM_BLACKBOX::get_wysiwyg_type() const { return CDB_WYSIWYG_BLACKBOX_ENUM; }
CDB_ATOM_BLACKBOX* CDB_ATOM_BLACKBOX::cast_to_blackbox() { return this; }
const CDB_ATOM_BLACKBOX* CDB_ATOM_BLACKBOX::cast_to_blackbox() const { return this; }
CDB_ATOM_TYPE CDB_ATOM_BLACKBOX::get_atom_type() const { return ATOM_TYPE; }
CDB_ATOM_BASIC_TYPE CDB_ATOM_BLACKBOX::get_basic_type() const { return BASIC_TYPE; }

CDB_ATOM_OTERM* CDB_ATOM_BLACKBOX::get_preferred_oterm() {
    // Output term 0 is asked for only when the count is not zero; an atom without outputs gives
    // null, which callers must handle.
    return get_output_count() != 0 ? get_output_term(0) : nullptr;
}

void CDB_ATOM_BLACKBOX::dump_node(std::ostream& os) const {
    os << "======================================\n";
    os << "ATOM: Type is BLACKBOX\n";
    CDB_ATOM_NODE::dump_node(os);
}

void CDB_ATOM_BLACKBOX::dump_expr(std::ostream& os, int depth) const {
    CDB_ATOM_NODE::dump_expr(os, depth);
    os << "Type is BLACKBOX\n";
}

// The visitor method is chosen by the atom's dynamic type, so callers need no cast to reach the
// blackbox handling.
void CDB_ATOM_BLACKBOX::accept_visitor(CDB_ATOM_VISITOR* visitor) { visitor->visit_atom_blackbox(this); }
const CDB_ATOM_NODE::ATOM_BITS& CDB_ATOM_BLACKBOX::get_legal_bits() const { return CDB_ATOM_BLACKBOX_LEGAL_BITS; }
