// The persistence entries and serialisers of the gate-level netlist and of
// the register records of the synthesis-gate library.
#include "platform/sgate/cdb_sgate_pdb.h"

#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_name_mgr.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_stl.h"
#include "platform/pdb/pdb_thunk.h"
#include "platform/sgate/cdb_sgate_node.h"
#include "platform/sgate/cdb_sgate_registers.h"

// Registers the persisted classes and gives each one serialiser that runs the same statements for
// writing and for reading, so statement order is the stored order. Every serialiser brackets its
// members between begin_object and end_object, and sends atom links, names and terminal slots
// through the helpers in the unnamed namespace. The atom links depend on one shared pointer,
// s_atom_pdb_hooks, which has to be installed before a linked gate is written. The tie from an
// atom output to its gate output takes a longer path: it is gathered in CHILD_OUTPUT_LINKS during
// a read and applied by finalise.
#define SGATE_PDB_UNIT "platform/sgate/cdb_sgate_pdb"

using SGATE_SEGMENT = PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>;

// ---------------------------------------------------------------- entries
const PDB_CLASS_THUNK<CDB_SGATE_NODE> CDB_SGATE_NODE::s_thunk(&CDB_SGATE_NODE::s_thunk, 0x2B9E6C41u, false, true,
                                                              typeid(CDB_SGATE_NODE), sizeof(CDB_SGATE_NODE), "SGATE",
                                                              SGATE_PDB_UNIT, __LINE__);
// The second flag is false here and true for the gate, which is the polymorphic class and supplies
// pdb_thunk_info. Terminals are reached through their static entry, as xfr_terminals does with
// T::s_thunk.
const PDB_CLASS_THUNK<CDB_SGATE_ITERM> CDB_SGATE_ITERM::s_thunk(&CDB_SGATE_ITERM::s_thunk, 0x6D1F3A58u, false, false,
                                                                typeid(CDB_SGATE_ITERM), sizeof(CDB_SGATE_ITERM),
                                                                "SGATE", SGATE_PDB_UNIT, __LINE__);
const PDB_CLASS_THUNK<CDB_SGATE_OTERM> CDB_SGATE_OTERM::s_thunk(&CDB_SGATE_OTERM::s_thunk, 0x94C20B7Eu, false, false,
                                                                typeid(CDB_SGATE_OTERM), sizeof(CDB_SGATE_OTERM),
                                                                "SGATE", SGATE_PDB_UNIT, __LINE__);
const PDB_CLASS_THUNK<CDB_SGATE_COMPATIBLE_REGISTERS_INFO> CDB_SGATE_COMPATIBLE_REGISTERS_INFO::s_thunk(
    &CDB_SGATE_COMPATIBLE_REGISTERS_INFO::s_thunk, 0xE8771F8Fu, false, false,
    typeid(CDB_SGATE_COMPATIBLE_REGISTERS_INFO), sizeof(CDB_SGATE_COMPATIBLE_REGISTERS_INFO), "SGATE", SGATE_PDB_UNIT,
    __LINE__);
const PDB_CLASS_THUNK<CDB_SGATE_HIGH_SPEED_REGISTER> CDB_SGATE_HIGH_SPEED_REGISTER::s_thunk(
    &CDB_SGATE_HIGH_SPEED_REGISTER::s_thunk, 0x7D60AFC8u, false, false, typeid(CDB_SGATE_HIGH_SPEED_REGISTER),
    sizeof(CDB_SGATE_HIGH_SPEED_REGISTER), "SGATE", SGATE_PDB_UNIT, __LINE__);
const PDB_CLASS_THUNK<CDB_SGATE_MAST_REPORT> CDB_SGATE_MAST_REPORT::s_thunk(&CDB_SGATE_MAST_REPORT::s_thunk,
                                                                            0xA36558A0u, false, false,
                                                                            typeid(CDB_SGATE_MAST_REPORT),
                                                                            sizeof(CDB_SGATE_MAST_REPORT), "SGATE",
                                                                            SGATE_PDB_UNIT, __LINE__);
const PDB_CLASS_THUNK<CDB_SGATE_COMPATIBLE_REGISTERS> CDB_SGATE_COMPATIBLE_REGISTERS::s_thunk(
    &CDB_SGATE_COMPATIBLE_REGISTERS::s_thunk, 0x4C0F2E93u, false, false, typeid(CDB_SGATE_COMPATIBLE_REGISTERS),
    sizeof(CDB_SGATE_COMPATIBLE_REGISTERS), "SGATE", SGATE_PDB_UNIT, __LINE__);

namespace {

// Holds only the address of the installed table. The atomic covers swapping that address, not the
// table's contents, so the table must stay alive and unchanged while it is installed.
std::atomic<const CDB_SGATE_ATOM_PDB_HOOKS*> s_atom_pdb_hooks{nullptr};

// The class a reference to an atom names while the atom library has not
// installed its entries: a null reference is stored and read as usual, any
// other is refused.
struct CDB_SGATE_NO_ATOM_CLASS {
    // On writing, only null references get as far as this class's entry, so there are no members
    // to transfer.
    void operator<<(SGATE_SEGMENT&) {}
};
const PDB_CLASS_THUNK<CDB_SGATE_NO_ATOM_CLASS> s_no_atom_thunk(&s_no_atom_thunk, 0, false, false,
                                                               typeid(CDB_SGATE_NO_ATOM_CLASS),
                                                               sizeof(CDB_SGATE_NO_ATOM_CLASS), "SGATE", SGATE_PDB_UNIT,
                                                               __LINE__);

// Picks the hook field that describes the target of a link. The value itself is not stored.
enum ATOM_CLASS { ATOM_NODE, ATOM_ITERM, ATOM_OTERM };

// Loads the hooks pointer once, so the null test and the field access see the same table even if
// it is swapped in between. Null comes back both when no table is installed and when the chosen
// field was left null; xfr_atom_link handles the two cases alike.
const PDB_THUNK_INFO* atom_thunk(ATOM_CLASS which) {
    const CDB_SGATE_ATOM_PDB_HOOKS* const hooks = s_atom_pdb_hooks.load();
    if (hooks == nullptr) return nullptr;
    switch (which) {
        case ATOM_NODE:
            return hooks->m_atom_node_thunk;
        case ATOM_ITERM:
            return hooks->m_atom_iterm_thunk;
        case ATOM_OTERM:
            return hooks->m_atom_oterm_thunk;
    }
    // Reached only for a value that is none of the three enumerators.
    return nullptr;
}

// A link from a gate object to an object of the atom netlist.
template <class T>
void xfr_atom_link(SGATE_SEGMENT& segment, T*& pointer, ATOM_CLASS which) {
    const PDB_THUNK_INFO* thunk = atom_thunk(which);
    if (thunk == nullptr) {
        // Only a write can be refused here, because the pointer's value is known beforehand. On a
        // read the stored reference is not known yet, so it is left to xfr_ptr and the substitute
        // entry.
        if (segment.is_writing() && pointer != nullptr) {
            pdb_internal_error(
                "a gate-level object links to the atom netlist, whose persistence entries are not "
                "installed");
        }
        thunk = &s_no_atom_thunk;
    }
    segment.xfr_ptr(pointer, *thunk);
}

// A name, by its process-wide id.
void xfr_name(SGATE_SEGMENT& segment, HDB_INSTANCE_NAME*& name) {
    // When reading, this initial value does not matter, since the transfer overwrites it.
    std::uint32_t id = name != nullptr ? name->get_name_id() : 0;
    segment.xfr_int32(&id);
    // An id without a live name leaves the object nameless instead of failing the read.
    if (segment.is_reading()) name = HDB_NAME_MGR::get_iname(id);
}

// A bool member of a class, through a temporary.
bool xfr_flag(SGATE_SEGMENT& segment, bool value) { return segment.xfr_bool_value(value); }

// The gate's terminals: a collection of owned references, one per slot.
template <class T>
void xfr_terminals(SGATE_SEGMENT& segment, std::vector<std::unique_ptr<T>>& slots) {
    const std::size_t stsize = slots.size();
    // The count is stored in 32 bits, so it is checked before the cast could cut it. On a read
    // stsize is merely the old size of the vector, and the transferred count replaces it.
    if (segment.is_writing() && !(stsize <= UINT_MAX)) pdb_internal_error("stsize <= UINT_MAX");
    std::uint32_t size = static_cast<std::uint32_t>(stsize);
    segment.xfr_enum32(&size);
    // Every slot holds at least a 4-byte reference.
    segment.check_collection_size(size, 4);
    segment.begin_group();
    if (segment.is_reading()) {
        // Clearing first destroys the old terminals and makes each new slot start out null. With
        // resize alone, a vector of three read back as two would keep its first two terminals.
        slots.clear();
        slots.resize(size);
    }
    // Moves the current index out one level to make room for the slot index: with m_element_index
    // at 4 on entry, m_element_index2 becomes 4 while the slots count 0, 1, 2. The former outer
    // value is kept here so that it can be put back after the loop.
    const int outer = segment.m_element_index2;
    segment.m_element_index2 = segment.m_element_index;
    segment.m_element_index = 0;
    segment.set_member("Val", __LINE__);
    for (std::uint32_t i = 0; i < size; ++i) {
        segment.m_element_index = static_cast<int>(i);
        segment.set_member("val", __LINE__);
        // A borrowed pointer: during a write the slot stays the owner. An empty slot goes through
        // as null, so the terminals after it keep their positions.
        T* terminal = slots[i].get();
        segment.xfr_owned_ptr(terminal, T::s_thunk);
        // Ownership is taken on a read only. During a write the slot already holds this pointer,
        // and resetting it to the same address would delete the terminal and leave the slot
        // dangling.
        if (segment.is_reading()) slots[i].reset(terminal);
    }
    // The index is left at -1, not at its value on entry; a loop around this one has to set it for
    // each element, as the loop above does.
    segment.m_element_index = -1;
    segment.m_element_index2 = outer;
    segment.end_group();
}

// Child outputs found while reading, set again after the read's last record,
// when every atom output and gate output read has its final state.
class CHILD_OUTPUT_LINKS final : public PDB_USER_CLASS_INFO_BASE {
  public:
    // Finds the segment's collector by the address of s_key, or creates and attaches it at the
    // first link, so a read that meets no child outputs attaches none. The cast relies on nothing
    // but this class being attached under that key.
    static CHILD_OUTPUT_LINKS& of(PDB_BASE_SEGMENT& segment) {
        PDB_USER_CLASS_INFO_BASE* found = segment.find_user_class_info(&s_key);
        if (found == nullptr) {
            found = new CHILD_OUTPUT_LINKS;
            segment.attach_user_class_info(&s_key, found);
        }
        return static_cast<CHILD_OUTPUT_LINKS&>(*found);
    }
    // Stores the two addresses without touching the objects: the gate output is still inside its
    // own serialiser at this point.
    void add(CDB_ATOM_OTERM* atom_output, CDB_SGATE_OTERM* gate_output) {
        m_links.emplace_back(atom_output, gate_output);
    }
    // Fetches the hooks afresh, since they may have changed since the links were gathered. Missing
    // hooks are accepted when nothing is pending; otherwise they are an error, because the atom
    // outputs would be left without their child outputs. Clearing the list afterwards keeps a
    // second call from applying the links again.
    void finalise() override {
        const CDB_SGATE_ATOM_PDB_HOOKS* const hooks = s_atom_pdb_hooks.load();
        if (hooks == nullptr || hooks->m_set_child_output == nullptr) {
            if (!m_links.empty()) pdb_internal_error("the atom library's persistence hooks are not installed");
            return;
        }
        for (const auto& [atom_output, gate_output] : m_links) hooks->m_set_child_output(atom_output, gate_output);
        m_links.clear();
    }

  private:
    // Serves as a key by its address; the value is not used.
    static const char s_key;
    std::vector<std::pair<CDB_ATOM_OTERM*, CDB_SGATE_OTERM*>> m_links;
};
const char CHILD_OUTPUT_LINKS::s_key = 0;

}  // namespace

// The helpers above load the pointer at each use and keep no copy, so a change takes effect from
// the next link on.
void cdb_sgate_set_atom_pdb_hooks(const CDB_SGATE_ATOM_PDB_HOOKS* hooks) { s_atom_pdb_hooks = hooks; }

const CDB_SGATE_ATOM_PDB_HOOKS* cdb_sgate_get_atom_pdb_hooks() { return s_atom_pdb_hooks; }

// ---------------------------------------------------------------- gates
void CDB_SGATE_NODE::serialize(PDB_SEGMENT& segment) { *this << segment; }
const PDB_VIRTUAL_THUNK_INFO* CDB_SGATE_NODE::pdb_thunk_info() const { return &s_thunk; }
const void* CDB_SGATE_NODE::pdb_this_ptr() const { return this; }

void CDB_SGATE_NODE::operator<<(SGATE_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_type);
    // Members that go through a helper are named by hand first.
    segment.set_member("m_containing_atom", __LINE__);
    xfr_atom_link(segment, m_containing_atom, ATOM_NODE);
    segment.set_member("m_name", __LINE__);
    xfr_name(segment, m_name);
    segment.set_member("m_tmp_name", __LINE__);
    m_tmp_name = xfr_flag(segment, m_tmp_name);
    PDB_XFR_MEMBER(segment, m_flags);
    PDB_XFR_MEMBER(segment, m_cam_flag);
    PDB_XFR_MEMBER(segment, m_bit_set);
    segment.set_member("m_inputs", __LINE__);
    // The gate stores its terminals as owned references, whereas a terminal's m_node is a plain
    // member pointing back. Inputs come before outputs in both directions.
    xfr_terminals(segment, m_inputs);
    segment.set_member("m_outputs", __LINE__);
    xfr_terminals(segment, m_outputs);
    segment.end_object();
}

void CDB_SGATE_ITERM::operator<<(SGATE_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_node);
    segment.set_member("m_parent_input", __LINE__);
    xfr_atom_link(segment, m_parent_input, ATOM_ITERM);
    // The source and the two neighbours hold this input's place in a fanout list, while the ends
    // of that list are in the output's record. The two serialisers have to stay in step.
    PDB_XFR_MEMBER(segment, m_source);
    PDB_XFR_MEMBER(segment, m_prev_fanout);
    PDB_XFR_MEMBER(segment, m_next_fanout);
    PDB_XFR_MEMBER(segment, m_flags);
    segment.set_member("m_connected", __LINE__);
    m_connected = xfr_flag(segment, m_connected);
    segment.set_member("m_invert", __LINE__);
    m_invert = xfr_flag(segment, m_invert);
    segment.end_object();
}

void CDB_SGATE_OTERM::operator<<(SGATE_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_node);
    PDB_XFR_MEMBER(segment, m_first_fanout);
    PDB_XFR_MEMBER(segment, m_last_fanout);
    segment.set_member("m_name", __LINE__);
    xfr_name(segment, m_name);
    PDB_XFR_MEMBER(segment, m_flags);
    segment.set_member("m_invert", __LINE__);
    m_invert = xfr_flag(segment, m_invert);
    segment.set_member("m_tmp_name", __LINE__);
    m_tmp_name = xfr_flag(segment, m_tmp_name);
    // The atom output that stands for this output: asked of the atom library
    // when writing (null when none or when no atom library is installed);
    // its child output is set again once the read is complete.
    CDB_ATOM_OTERM* parent = nullptr;
    if (segment.is_writing()) {
        const CDB_SGATE_ATOM_PDB_HOOKS* const hooks = s_atom_pdb_hooks.load();
        // The callback searches the atom that contains the gate, so an output without a gate, or a
        // gate outside any atom, has no parent to ask for. The function pointer is tested
        // separately because a table may leave it null.
        if (hooks != nullptr && hooks->m_parent_oterm != nullptr && m_node != nullptr &&
            m_node->get_containing_atom() != nullptr) {
            parent = hooks->m_parent_oterm(this);
        }
    }
    segment.set_member("parent_oterm", __LINE__);
    // Transferred even when null, so the record has the same fields with or without an atom.
    xfr_atom_link(segment, parent, ATOM_OTERM);
    if (segment.is_reading() && parent != nullptr) CHILD_OUTPUT_LINKS::of(segment).add(parent, this);
    segment.end_object();
}

// ---------------------------------------------------------------- register records
void CDB_SGATE_HIGH_SPEED_REGISTER::operator<<(SGATE_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("m_is_high_speed_destination", __LINE__);
    // A bit-field cannot be bound to a non-const reference, so the value is passed in with its
    // width of one bit and the result assigned back.
    m_is_high_speed_destination = segment.xfr_bitfield(m_is_high_speed_destination, 1);
    segment.set_member("m_is_high_speed_source", __LINE__);
    m_is_high_speed_source = segment.xfr_bitfield(m_is_high_speed_source, 1);
    segment.end_object();
}

void CDB_SGATE_COMPATIBLE_REGISTERS_INFO::operator<<(SGATE_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, set_id);
    PDB_XFR_MEMBER(segment, chain_id);
    segment.end_object();
}

void CDB_SGATE_MAST_REPORT::operator<<(SGATE_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_name);
    PDB_XFR_MEMBER(segment, m_rows);
    segment.end_object();
}

void CDB_SGATE_COMPATIBLE_REGISTERS::set_info(std::uint32_t register_name_id, std::int32_t set_id,
                                              std::int32_t chain_id) {
    // Creates the entry when the id is new; both fields are then overwritten. Calling with (7, 3,
    // 1) and later (7, 3, 2) leaves one entry for 7, with set 3 and chain 2.
    CDB_SGATE_COMPATIBLE_REGISTERS_INFO& info = m_infos[register_name_id];
    info.set_id = set_id;
    info.chain_id = chain_id;
}

const CDB_SGATE_COMPATIBLE_REGISTERS_INFO* CDB_SGATE_COMPATIBLE_REGISTERS::find_info(
    std::uint32_t register_name_id) const {
    const auto it = m_infos.find(register_name_id);
    // The result points into the map. It stays valid while other registers are added, and a later
    // set_info for the same id shows through it.
    return it != m_infos.end() ? &it->second : nullptr;
}

void CDB_SGATE_COMPATIBLE_REGISTERS::operator<<(SGATE_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    // The map is ordered by key, so the stored order does not depend on the order of the set_info
    // calls.
    PDB_XFR_MEMBER(segment, m_infos);
    segment.end_object();
}
