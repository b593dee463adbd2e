// The built-in parameter store and the current accessor.
#include "platform/cga/cga_interface.h"

#include <limits>

namespace {

// Returns the pointer by reference so that the setter can assign through it. Null means that
// nothing was installed, and being a local static it can be used from other files' static
// initialisers.
CGA_INTERFACE*& cga_current_slot() {
    static CGA_INTERFACE* s_current = nullptr;
    return s_current;
}

// The shared read of every kind kept in a std::map. An absent parameter or a null out-pointer
// answers false, and the out-value is written only on success.
template <typename MAP, typename VALUE>
bool cga_find(const MAP& map, const CDB_ATOM_NODE* atom, int parameter, VALUE* value) {
    auto it = map.find({atom, parameter});
    if (it == map.end() || value == nullptr) return false;
    *value = it->second;
    return true;
}

template <typename MAP>
void cga_erase_atom(MAP& map, const CDB_ATOM_NODE* atom) {
    // Keys sort by atom first and parameter second, so one atom's entries are neighbours. The
    // smallest int as parameter finds the first of them, even if parameters were negative.
    auto it = map.lower_bound({atom, std::numeric_limits<int>::min()});
    while (it != map.end() && it->first.first == atom) it = map.erase(it);
}

}  // namespace

namespace CGA_DETAIL {

// The parameter takes no part, so all entries of one atom start from the same place. The table
// must not be empty: with no slots the mask would wrap to all ones.
std::size_t ENUM_TABLE::home(std::uintptr_t key) const {
    // The address's bits mixed so that atoms allocated side by side spread.
    const std::uint64_t mixed = static_cast<std::uint64_t>(key) * 0x9E3779B97F4A7C15ull;
    // Takes the upper half of the product, then masks it. The mask works as a remainder because
    // the slot count is a power of two, 16 doubled as needed.
    return static_cast<std::size_t>(mixed >> 32) & (m_slots.size() - 1);
}

// The out-pointer is written without a check, so callers must pass a valid one; get_enum_data
// tests it first.
bool ENUM_TABLE::find(const CDB_ATOM_NODE* atom, int parameter, std::int32_t* value) const {
    // Also covers a table that has no slots yet, on which home must not be called.
    if (m_count == 0) return false;
    const std::uintptr_t key = reinterpret_cast<std::uintptr_t>(atom) + 1;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = home(key);; i = (i + 1) & mask) {
        const SLOT& slot = m_slots[i];
        // Entries are never left behind a gap in their probe run, so the first free slot proves
        // that the parameter is absent.
        if (slot.m_key == 0) return false;
        // Both parts are compared, since other parameters of the same atom and other atoms can
        // share the run.
        if (slot.m_key == key && slot.m_parameter == parameter) {
            *value = slot.m_value;
            return true;
        }
    }
}

void ENUM_TABLE::prefetch(const CDB_ATOM_NODE* atom) const {
    if (m_count == 0) return;
    // Only a hint to the processor: it covers the start of the probe run, and find gives the same
    // answer without it.
    __builtin_prefetch(&m_slots[home(reinterpret_cast<std::uintptr_t>(atom) + 1)]);
}

// Grows first if one more entry would pass half: with 16 slots the eighth entry fits (8 * 2 = 16),
// and at eight entries the next call grows to 32. The check comes before the search, so even
// overwriting an existing value can trigger it.
void ENUM_TABLE::set(const CDB_ATOM_NODE* atom, int parameter, std::int32_t value) {
    // At most half full, so every probe ends at a free slot.
    if ((m_count + 1) * 2 > m_slots.size()) grow();
    const std::uintptr_t key = reinterpret_cast<std::uintptr_t>(atom) + 1;
    // Taken after the possible growth, because the mask depends on the new size.
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = home(key);; i = (i + 1) & mask) {
        SLOT& slot = m_slots[i];
        if (slot.m_key == 0) {
            slot = SLOT{key, parameter, value};
            ++m_count;
            return;
        }
        if (slot.m_key == key && slot.m_parameter == parameter) {
            slot.m_value = value;
            return;
        }
    }
}

// Frees one used slot without leaving a marker. The loop ends because the table is at most half
// full, so a free slot is always ahead.
void ENUM_TABLE::erase_at(std::size_t index) {
    // Backward shift: the entries after the freed slot, up to the next free
    // one, move into it when their place does not lie between it and them,
    // so that no probe meets a free slot before its entry.
    const std::size_t mask = m_slots.size() - 1;
    std::size_t hole = index;
    for (std::size_t i = (index + 1) & mask; m_slots[i].m_key != 0; i = (i + 1) & mask) {
        const std::size_t place = home(m_slots[i].m_key);
        // Whether `place` lies cyclically in (hole, i]: then the entry stays.
        const bool stays = hole <= i ? (hole < place && place <= i) : (hole < place || place <= i);
        // For example, in 16 slots with the hole at 15, an entry in slot 0 whose place is 14 moves
        // back to 15, while one whose place is 0 stays. Moving the latter would put it before its
        // own start, where no probe looks.
        if (stays) continue;
        m_slots[hole] = m_slots[i];
        hole = i;
    }
    // The hole has moved along with each shift, so the slot cleared here is the last one vacated,
    // not always the one asked for.
    m_slots[hole] = SLOT{};
    --m_count;
}

void ENUM_TABLE::erase_atom(const CDB_ATOM_NODE* atom) {
    if (m_count == 0) return;
    const std::uintptr_t key = reinterpret_cast<std::uintptr_t>(atom) + 1;
    const std::size_t mask = m_slots.size() - 1;
    // The atom's entries lie between its place and the next free slot; an
    // erase may move a later one back into the slot just freed.
    for (std::size_t i = home(key); m_slots[i].m_key != 0;) {
        // The run can hold other atoms' entries too; those are stepped over, and only a free slot
        // ends the search.
        if (m_slots[i].m_key == key) {
            erase_at(i);
        } else {
            i = (i + 1) & mask;
        }
    }
}

// Every entry is placed afresh, because a larger mask changes its place. m_count stays as it is,
// since the same entries are carried over.
void ENUM_TABLE::grow() {
    std::vector<SLOT> old = std::move(m_slots);
    // Starting at 16 and only doubling keeps the size a power of two, which the masking relies on.
    m_slots.assign(old.empty() ? 16 : old.size() * 2, SLOT{});
    const std::size_t mask = m_slots.size() - 1;
    for (const SLOT& slot : old) {
        if (slot.m_key == 0) continue;
        std::size_t i = home(slot.m_key);
        while (m_slots[i].m_key != 0) i = (i + 1) & mask;
        // No comparison of keys is needed: the old table held each atom and parameter pair once.
        m_slots[i] = slot;
    }
}

// Both must be reset together: the other methods take a non-zero count to mean that slots exist.
void ENUM_TABLE::clear() {
    m_slots.clear();
    m_count = 0;
}

}  // namespace CGA_DETAIL

bool CGA_PARAMETER_STORE::get_enum_data(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM parameter,
                                        KTL_ENUM_BASE* value) const {
    std::int32_t stored = 0;
    // The value goes through a local first, so a failed read leaves the caller's object untouched.
    if (value == nullptr || !m_enums.find(atom, parameter, &stored)) return false;
    value->set_value(stored);
    return true;
}

bool CGA_PARAMETER_STORE::set_enum_data(CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM parameter, const KTL_ENUM_BASE& value) {
    m_enums.set(atom, parameter, value.get_value());
    // Counts every accepted write, including one that stores the value already there.
    ++m_write_count;
    return true;
}

bool CGA_PARAMETER_STORE::get_bitvec_data(const CDB_ATOM_NODE* atom, CGA_BITVEC_DATA_ENUM parameter,
                                          KTL_BOOL_VECTOR* value) const {
    return cga_find(m_bitvecs, atom, parameter, value);
}

bool CGA_PARAMETER_STORE::set_bitvec_data(CDB_ATOM_NODE* atom, CGA_BITVEC_DATA_ENUM parameter,
                                          const KTL_BOOL_VECTOR& value) {
    // Creates the entry or replaces the one that is there.
    m_bitvecs[{atom, parameter}] = value;
    ++m_write_count;
    return true;
}

bool CGA_PARAMETER_STORE::get_uint_data(const CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM parameter,
                                        unsigned* value) const {
    return cga_find(m_uints, atom, parameter, value);
}

bool CGA_PARAMETER_STORE::set_uint_data(CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM parameter, unsigned value) {
    m_uints[{atom, parameter}] = value;
    ++m_write_count;
    return true;
}

bool CGA_PARAMETER_STORE::get_time_data(const CDB_ATOM_NODE* atom, CGA_TIME_DATA_ENUM parameter,
                                        BIG_TIME* value) const {
    return cga_find(m_times, atom, parameter, value);
}

// Not part of the accessor interface, so it is reached only through the store itself. Unlike the
// other setters it leaves the write count alone and returns nothing.
void CGA_PARAMETER_STORE::set_time_data(const CDB_ATOM_NODE* atom, CGA_TIME_DATA_ENUM parameter, BIG_TIME value) {
    m_times[{atom, parameter}] = value;
}

bool CGA_PARAMETER_STORE::get_int_data(const CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM parameter, int* value) const {
    return cga_find(m_ints, atom, parameter, value);
}

bool CGA_PARAMETER_STORE::set_int_data(CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM parameter, int value) {
    m_ints[{atom, parameter}] = value;
    ++m_write_count;
    return true;
}

bool CGA_PARAMETER_STORE::get_bool_data(const CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM parameter, bool* value) const {
    return cga_find(m_bools, atom, parameter, value);
}

bool CGA_PARAMETER_STORE::set_bool_data(CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM parameter, bool value) {
    m_bools[{atom, parameter}] = value;
    ++m_write_count;
    return true;
}

bool CGA_PARAMETER_STORE::get_flag_data(const CDB_ATOM_NODE* atom, CGA_FLAG_DATA_ENUM parameter,
                                        KTL_BOOL_VECTOR* value) const {
    // Flags have a map apart from the other bit vectors, so equal parameter numbers in the two
    // kinds do not collide.
    return cga_find(m_flags, atom, parameter, value);
}

bool CGA_PARAMETER_STORE::set_flag_data(CDB_ATOM_NODE* atom, CGA_FLAG_DATA_ENUM parameter,
                                        const KTL_BOOL_VECTOR& value) {
    m_flags[{atom, parameter}] = value;
    ++m_write_count;
    return true;
}

bool CGA_PARAMETER_STORE::get_string_data(const CDB_ATOM_NODE* atom, CGA_STRING_DATA_ENUM parameter,
                                          std::string* value) const {
    return cga_find(m_strings, atom, parameter, value);
}

bool CGA_PARAMETER_STORE::set_string_data(CDB_ATOM_NODE* atom, CGA_STRING_DATA_ENUM parameter,
                                          const std::string& value) {
    m_strings[{atom, parameter}] = value;
    ++m_write_count;
    return true;
}

bool CGA_PARAMETER_STORE::get_hdbid_data(const CDB_ATOM_NODE* atom, CGA_HDBID_DATA_ENUM parameter,
                                         unsigned* value) const {
    return cga_find(m_hdbids, atom, parameter, value);
}

bool CGA_PARAMETER_STORE::set_hdbid_data(CDB_ATOM_NODE* atom, CGA_HDBID_DATA_ENUM parameter, unsigned value) {
    m_hdbids[{atom, parameter}] = value;
    ++m_write_count;
    return true;
}

// Goes through every container, so a new data kind must be added here and in clear; otherwise its
// values would pass to the next atom at the same address. The write count is not lowered.
void CGA_PARAMETER_STORE::erase_atom(const CDB_ATOM_NODE* atom) {
    m_enums.erase_atom(atom);
    cga_erase_atom(m_bitvecs, atom);
    cga_erase_atom(m_uints, atom);
    cga_erase_atom(m_times, atom);
    cga_erase_atom(m_ints, atom);
    cga_erase_atom(m_bools, atom);
    cga_erase_atom(m_flags, atom);
    cga_erase_atom(m_strings, atom);
    cga_erase_atom(m_hdbids, atom);
}

void CGA_PARAMETER_STORE::clear() {
    m_enums.clear();
    m_bitvecs.clear();
    m_uints.clear();
    m_times.clear();
    m_ints.clear();
    m_bools.clear();
    m_flags.clear();
    m_strings.clear();
    m_hdbids.clear();
    // The count restarts with the empty store, so a caller comparing counts must not carry one
    // across a clear.
    m_write_count = 0;
}

CGA_PARAMETER_STORE& cga_parameter_store() {
    static CGA_PARAMETER_STORE* s_store = new CGA_PARAMETER_STORE;  // never destroyed: usable at exit
    return *s_store;
}

// The fallback is chosen at each call, so the built-in store need not exist until someone asks for
// it.
CGA_INTERFACE* cga_current_interface() {
    CGA_INTERFACE* current = cga_current_slot();
    return current != nullptr ? current : &cga_parameter_store();
}

CGA_INTERFACE* cga_set_current_interface(CGA_INTERFACE* cga) {
    // Read before the slot changes. If nothing was installed this is the built-in store and not
    // null; passing it back later restores the same behaviour.
    CGA_INTERFACE* previous = cga_current_interface();
    cga_current_slot() = cga;
    return previous;
}
