#include "db/u2b2_generic/u2b2_generic_utils.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "db/u2b2_generic/u2b2_generic_check.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/msg/msg_vdebug_impl.h"

#define U2B2_GENERIC_SOURCE_UNIT "db/u2b2_generic/u2b2_generic_utils"

namespace U2B2_GENERIC {

std::string to_upper(std::string&& text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return std::move(text);
}

namespace UTILS {

U2B2_COORD get_atom_rel_coords(unsigned atom_id) {
    const U2B2_CFG_DB_MANAGER* mgr = U2B2_CFG_DB_MANAGER::get_instance();
    U2B2_GENERIC_CHECK(mgr != nullptr, "mgr");
    const U2B2_COORD block = mgr->get_location(atom_id, true);
    const U2B2_COORD stored = mgr->get_location(atom_id, false);
    U2B2_GENERIC_CHECK_IN("db/u2b2/u2b2_coord", block.get_layer() == stored.get_layer(),
                          "lhs.get_layer_id() == rhs.get_layer_id()");
    // Wrap-around differences, as the stored 32-bit coordinates give them.
    const auto minus = [](int a, int b) {
        return static_cast<int>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
    };
    return U2B2_COORD(minus(stored.get_x(), block.get_x()), minus(stored.get_y(), block.get_y()),
                      minus(stored.get_z(), block.get_z()), stored.get_layer());
}

DEV_DEVICE_ENUM get_device_enum() {
    const DEV_DEVICE* current = DMGR_UTILITY::get_current_device();
    const DEV_DEVICE_ENUM device = current != nullptr && current->get_basic_info() != nullptr
                                       ? current->get_basic_info()->get_device_enum()
                                       : DEV_DEVICE_INVALID;
    U2B2_GENERIC_CHECK(device != DEV_DEVICE_INVALID, "device != DEV_DEVICE_INVALID");
    return get_base_device_or_self(device);
}

DEV_DEVICE_ENUM get_base_device_or_self(DEV_DEVICE_ENUM device) {
    const DEV_DEVICE_ENUM base = DEV_PART_MANAGER().get_base_device_of(device);
    return base != DEV_DEVICE_INVALID ? base : device;
}

}  // namespace UTILS
}  // namespace U2B2_GENERIC

namespace DYNAMIC_PARAM_UTILS {
namespace {

using CGA_PARAM_SYMBOL = KSYM_SCOPED_SYMBOL<CGA_PARAM_NAMESPACE>;

CGA_PARAM_SYMBOL name_of(const CDB_ATOM_DEFINITION_PARAM* param) { return param->get_data().get_symbol(); }

// The clock times of the PLL that the tables hold as frequencies.
bool is_iopll_time(const char* name) {
    static const char* const s_names[] = {"TIME_IOPLL_REFCLK_TIME", "TIME_IOPLL_VCO",     "TIME_IOPLL_PFD",
                                          "TIME_IOPLL_OUTCLK0",     "TIME_IOPLL_OUTCLK1", "TIME_IOPLL_OUTCLK2",
                                          "TIME_IOPLL_OUTCLK3",     "TIME_IOPLL_OUTCLK4", "TIME_IOPLL_OUTCLK5",
                                          "TIME_IOPLL_OUTCLK6",     "TIME_IOPLL_OUTCLK7", "TIME_IOPLL_OUTCLK8"};
    for (const char* n : s_names) {
        if (std::strcmp(n, name) == 0) return true;
    }
    return false;
}

// n zero bits; a width past 32 bits of count is cut, as the vector's count is.
KTL_BOOL_VECTOR zeros(std::uint64_t n) { return KTL_BOOL_VECTOR(static_cast<std::uint32_t>(n)); }

// n zero bits with the value's low min(n, 32) bits from bit 0.
KTL_BOOL_VECTOR from_uint(std::uint64_t n, unsigned value) {
    KTL_BOOL_VECTOR bits = zeros(n);
    bits.copy_from_uint(value, static_cast<unsigned>(n < 32u ? n : 32u), 0);
    return bits;
}

KTL_BOOL_VECTOR no_converter(std::uint64_t n, const CDB_ATOM_DEFINITION_PARAM* param) {
    KTL_BOOL_VECTOR bits = zeros(n);
    msg_vdebug_impl(MSG_D_LEVEL_2,
                    "No bool vec converter for this atom parameter type '%s'.  Using value '%s' as default.",
                    name_of(param).cname(), bits.to_string().c_str());
    return bits;
}

}  // namespace

DYNAMIC_PARAM cast_dynamic_atom_param(const CDB_ATOM_DEFINITION_PARAM* param) {
    if (param == nullptr) return CDB_ATOM_DEFINITION_ENUM_PARAM{};
    switch (param->get_data_kind()) {
        case CDB_ATOM_DEFINITION_PARAM::ENUM:
            return CDB_ATOM_DEFINITION_ENUM_PARAM{param};
        case CDB_ATOM_DEFINITION_PARAM::BOOL:
            return CDB_ATOM_DEFINITION_BOOL_PARAM{param};
        case CDB_ATOM_DEFINITION_PARAM::UINT:
            return CDB_ATOM_DEFINITION_UINT_PARAM{param};
        case CDB_ATOM_DEFINITION_PARAM::INT:
            return CDB_ATOM_DEFINITION_INT_PARAM{param};
        case CDB_ATOM_DEFINITION_PARAM::BITVEC:
            return CDB_ATOM_DEFINITION_BITVEC_PARAM{param};
        case CDB_ATOM_DEFINITION_PARAM::TIME:
            return CDB_ATOM_DEFINITION_TIME_PARAM{param};
        case CDB_ATOM_DEFINITION_PARAM::STRING:
            return CDB_ATOM_DEFINITION_STRING_PARAM{param};
        default:
            return CDB_ATOM_DEFINITION_ENUM_PARAM{};
    }
}

KTL_BOOL_VECTOR ATOM_PARAM_VALUE_AS_BOOL_VECTOR::operator()(CDB_ATOM_DEFINITION_ENUM_PARAM param) const {
    return no_converter(m_bit_count, param.m_param);
}
KTL_BOOL_VECTOR ATOM_PARAM_VALUE_AS_BOOL_VECTOR::operator()(CDB_ATOM_DEFINITION_BOOL_PARAM param) const {
    return no_converter(m_bit_count, param.m_param);
}
KTL_BOOL_VECTOR ATOM_PARAM_VALUE_AS_BOOL_VECTOR::operator()(CDB_ATOM_DEFINITION_STRING_PARAM param) const {
    return no_converter(m_bit_count, param.m_param);
}
KTL_BOOL_VECTOR ATOM_PARAM_VALUE_AS_BOOL_VECTOR::operator()(CDB_ATOM_DEFINITION_UINT_PARAM param) const {
    return from_uint(m_bit_count, m_atom->get_uint_parameter_value(name_of(param.m_param)));
}
KTL_BOOL_VECTOR ATOM_PARAM_VALUE_AS_BOOL_VECTOR::operator()(CDB_ATOM_DEFINITION_INT_PARAM param) const {
    const int value = m_atom->get_int_parameter_value(name_of(param.m_param));
    U2B2_GENERIC_CHECK(value >= 0, "value >= 0");
    return from_uint(m_bit_count, static_cast<unsigned>(value));
}
KTL_BOOL_VECTOR ATOM_PARAM_VALUE_AS_BOOL_VECTOR::operator()(CDB_ATOM_DEFINITION_BITVEC_PARAM param) const {
    KTL_BOOL_VECTOR bits = m_atom->get_bitvec_parameter_value(name_of(param.m_param));
    bits.resize(static_cast<std::uint32_t>(m_bit_count), false);
    return bits;
}
KTL_BOOL_VECTOR ATOM_PARAM_VALUE_AS_BOOL_VECTOR::operator()(CDB_ATOM_DEFINITION_TIME_PARAM param) const {
    const CGA_PARAM_SYMBOL name = name_of(param.m_param);
    const BIG_TIME time = m_atom->get_time_parameter_value(name);
    std::uint64_t number = static_cast<std::uint32_t>(time.get_magnitude());
    if (is_iopll_time(name.cname()) && time.get_unit_category() == 0) {
        const std::uint32_t s = time.get_storage_number();
        number = s == 0 ? 0 : 1000000000000ull / s;
    }
    return from_uint(m_bit_count, static_cast<unsigned>(number));
}

}  // namespace DYNAMIC_PARAM_UTILS
