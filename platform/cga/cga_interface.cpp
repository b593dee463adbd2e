// The built-in parameter store and the current accessor.
#include "platform/cga/cga_interface.h"

#include <limits>

namespace {

CGA_INTERFACE*& cga_current_slot() {
    static CGA_INTERFACE* s_current = nullptr;
    return s_current;
}

template <typename MAP, typename VALUE>
bool cga_find(const MAP& map, const CDB_ATOM_NODE* atom, int parameter, VALUE* value) {
    auto it = map.find({atom, parameter});
    if (it == map.end() || value == nullptr) return false;
    *value = it->second;
    return true;
}

template <typename MAP>
void cga_erase_atom(MAP& map, const CDB_ATOM_NODE* atom) {
    auto it = map.lower_bound({atom, std::numeric_limits<int>::min()});
    while (it != map.end() && it->first.first == atom) it = map.erase(it);
}

}  // namespace

bool CGA_PARAMETER_STORE::get_enum_data(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM parameter,
                                        KTL_ENUM_BASE* value) const {
    std::int32_t stored = 0;
    if (value == nullptr || !cga_find(m_enums, atom, parameter, &stored)) return false;
    value->set_value(stored);
    return true;
}

bool CGA_PARAMETER_STORE::set_enum_data(CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM parameter, const KTL_ENUM_BASE& value) {
    m_enums[{atom, parameter}] = value.get_value();
    ++m_write_count;
    return true;
}

bool CGA_PARAMETER_STORE::get_bitvec_data(const CDB_ATOM_NODE* atom, CGA_BITVEC_DATA_ENUM parameter,
                                          KTL_BOOL_VECTOR* value) const {
    return cga_find(m_bitvecs, atom, parameter, value);
}

bool CGA_PARAMETER_STORE::set_bitvec_data(CDB_ATOM_NODE* atom, CGA_BITVEC_DATA_ENUM parameter,
                                          const KTL_BOOL_VECTOR& value) {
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

void CGA_PARAMETER_STORE::erase_atom(const CDB_ATOM_NODE* atom) {
    cga_erase_atom(m_enums, atom);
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
    m_write_count = 0;
}

CGA_PARAMETER_STORE& cga_parameter_store() {
    static CGA_PARAMETER_STORE* s_store = new CGA_PARAMETER_STORE;  // never destroyed: usable at exit
    return *s_store;
}

CGA_INTERFACE* cga_current_interface() {
    CGA_INTERFACE* current = cga_current_slot();
    return current != nullptr ? current : &cga_parameter_store();
}

CGA_INTERFACE* cga_set_current_interface(CGA_INTERFACE* cga) {
    CGA_INTERFACE* previous = cga_current_interface();
    cga_current_slot() = cga;
    return previous;
}
