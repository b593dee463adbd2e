/*
 * Holds helpers that turn atoms, their placement and their parameter values into the strings,
 * coordinates, device ids and bit vectors used elsewhere in the translator. The placement helpers
 * read the current device and the configuration manager singleton, and check that these exist
 * before using them. For parameters, cast_dynamic_atom_param wraps a definition in a variant with
 * one type per kind, and a visitor then picks the overload that reads the value from the atom. One
 * visitor yields bits of a requested width, the other yields text for the debug dump. A null or
 * unknown definition becomes an enum wrapper holding null, so visitors must expect that case.
 */
#include "db/u2b2_generic/u2b2_generic_utils.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "db/u2b2_generic/u2b2_generic_check.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/msg/msg_vdebug_impl.h"

#define U2B2_GENERIC_SOURCE_UNIT "db/u2b2_generic/u2b2_generic_utils"

namespace U2B2_GENERIC {

std::string to_upper(std::string&& text) {
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF, which a plain char above 127 can be.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return std::move(text);
}

namespace UTILS {

// Climbs from the atom's block to the top, collecting ids innermost first, then joins the names in
// reverse. With blocks root, a, b, c nested in that order and the atom in c, the list is c, b, a
// and the result is "a/b/c".
std::string get_blc_instance_path(std::uint32_t atom_id) {
    const DYGR_DIE_INFO* die = dygr_get_die_info(DMGR_UTILITY::get_current_device());
    const DYGR_PLACE_INFO* place = die != nullptr ? die->get_place_info() : nullptr;
    const DYGR_HIERARCHY_INFO* hierarchy_info = place != nullptr ? place->get_hierarchy_info() : nullptr;
    U2B2_GENERIC_CHECK(hierarchy_info != nullptr, "hierarchy_info");
    const U2B2_CFG_DB_MANAGER* db_manager = U2B2_CFG_DB_MANAGER::get_instance();
    U2B2_GENERIC_CHECK(db_manager != nullptr, "db_manager");

    // The synthetic die has only the stored-block representation: a block is
    // contained when its container entry is a block. The climb is bounded by
    // the number of blocks, so a damaged parent chain cannot loop.
    const int kind = DYGR_ROUTE_INFO_SINGLETON_MANAGER::get_instance().get_active_kind();
    if (kind != 0) U2B2_GENERIC_FAIL_IN("platform/dygr/dygr_place_info", "Unhandled");
    std::vector<DEV_GLOBAL_ID> contained;
    DEV_GLOBAL_ID gid = static_cast<DEV_GLOBAL_ID>(db_manager->get_global_id(atom_id, false));
    while (contained.size() <= place->get_num_all_blocks()) {
        const DEV_GLOBAL_ID parent = hierarchy_info->get_parent_id(gid);
        // A block without a parent ends the climb before it is stored, so the outermost block
        // never appears in the path.
        if (parent == DEV_ILLEGAL_GLOBAL_ID) break;
        contained.push_back(gid);
        gid = parent;
    }
    // Empty means the starting block itself has no parent. This test must stay ahead of
    // contained.back(), which is undefined on an empty vector.
    if (contained.empty()) return "NONE";
    const auto name_of = [place](DEV_GLOBAL_ID id) -> const std::string& {
        return place->get_subblock_info(id)->get_instance_name();
    };
    std::string path = name_of(contained.back());
    for (auto it = contained.rbegin() + 1; it != contained.rend(); ++it) path.append("/").append(name_of(*it));
    return path;
}

// Returns the stored location minus the block location, axis by axis, with the shared layer
// carried over unchanged. Stored (12, 7, 3) and block (10, 9, 0) give (2, -2, 3).
U2B2_COORD get_atom_rel_coords(unsigned atom_id) {
    const U2B2_CFG_DB_MANAGER* mgr = U2B2_CFG_DB_MANAGER::get_instance();
    U2B2_GENERIC_CHECK(mgr != nullptr, "mgr");
    const U2B2_COORD block = mgr->get_location(atom_id, true);
    const U2B2_COORD stored = mgr->get_location(atom_id, false);
    U2B2_GENERIC_CHECK_IN("db/u2b2/u2b2_coord", block.get_layer() == stored.get_layer(),
                          "lhs.get_layer_id() == rhs.get_layer_id()");
    // Wrap-around differences, as the stored 32-bit coordinates give them.
    const auto minus = [](int a, int b) {
        // Subtracting as unsigned avoids signed overflow, which is undefined. 3 - 5 becomes
        // 0xFFFFFFFE and converts back to -2.
        return static_cast<int>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
    };
    return U2B2_COORD(minus(stored.get_x(), block.get_x()), minus(stored.get_y(), block.get_y()),
                      minus(stored.get_z(), block.get_z()), stored.get_layer());
}

DEV_DEVICE_ENUM get_device_enum() {
    const DEV_DEVICE* current = DMGR_UTILITY::get_current_device();
    // A missing device and missing basic info both collapse to DEV_DEVICE_INVALID, so the one
    // check below covers them together with a device that reports itself invalid.
    const DEV_DEVICE_ENUM device = current != nullptr && current->get_basic_info() != nullptr
                                       ? current->get_basic_info()->get_device_enum()
                                       : DEV_DEVICE_INVALID;
    U2B2_GENERIC_CHECK(device != DEV_DEVICE_INVALID, "device != DEV_DEVICE_INVALID");
    return get_base_device_or_self(device);
}

DEV_DEVICE_ENUM get_base_device_or_self(DEV_DEVICE_ENUM device) {
    // One lookup only: the base found is not itself looked up again. An invalid answer means there
    // is no base, and the argument is returned unchanged.
    const DEV_DEVICE_ENUM base = DEV_PART_MANAGER().get_base_device_of(device);
    return base != DEV_DEVICE_INVALID ? base : device;
}

}  // namespace UTILS
}  // namespace U2B2_GENERIC

namespace DYNAMIC_PARAM_UTILS {
namespace {

using CGA_PARAM_SYMBOL = KSYM_SCOPED_SYMBOL<CGA_PARAM_NAMESPACE>;

// Dereferences param, so callers that may hold the null enum wrapper have to test it first.
CGA_PARAM_SYMBOL name_of(const CDB_ATOM_DEFINITION_PARAM* param) { return param->get_data().get_symbol(); }

// The clock times of the PLL that the tables hold as frequencies.
bool is_iopll_time(const char* name) {
    // The match is exact and case-sensitive. A time parameter missing from this list is converted
    // by its magnitude instead of as a frequency.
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
    // With n = 4 and value 0x1F the result is four one bits. With n = 40 all 32 value bits are
    // copied and the upper eight stay zero.
    bits.copy_from_uint(value, static_cast<unsigned>(n < 32u ? n : 32u), 0);
    return bits;
}

// Fallback for kinds without a numeric form: logs the parameter's name and returns all zeros.
// param must not be null, because its name goes into the message.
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
        // Shares the null wrapper with the null argument above, so a visitor cannot tell an
        // unknown kind from a missing definition.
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
    // The bits are unsigned, so a negative value must stop here; -1 would otherwise be written as
    // 32 one bits.
    U2B2_GENERIC_CHECK(value >= 0, "value >= 0");
    return from_uint(m_bit_count, static_cast<unsigned>(value));
}
KTL_BOOL_VECTOR ATOM_PARAM_VALUE_AS_BOOL_VECTOR::operator()(CDB_ATOM_DEFINITION_BITVEC_PARAM param) const {
    KTL_BOOL_VECTOR bits = m_atom->get_bitvec_parameter_value(name_of(param.m_param));
    // The atom's vector comes with its own width and is brought to the requested one here. It does
    // not pass through from_uint, so values wider than 32 bits are not limited to their low word.
    bits.resize(static_cast<std::uint32_t>(m_bit_count), false);
    return bits;
}
KTL_BOOL_VECTOR ATOM_PARAM_VALUE_AS_BOOL_VECTOR::operator()(CDB_ATOM_DEFINITION_TIME_PARAM param) const {
    const CGA_PARAM_SYMBOL name = name_of(param.m_param);
    const BIG_TIME time = m_atom->get_time_parameter_value(name);
    std::uint64_t number = static_cast<std::uint32_t>(time.get_magnitude());
    // Both conditions must hold for the conversion to a frequency; a listed name in another unit
    // category keeps its magnitude.
    if (is_iopll_time(name.cname()) && time.get_unit_category() == 0) {
        const std::uint32_t s = time.get_storage_number();
        // Zero is kept as zero to avoid dividing by it. Integer division drops the fraction: s =
        // 10000 gives 100000000 and s = 3000 gives 333333333. The quotient fits the 32 bits kept
        // below from s = 233 upward.
        number = s == 0 ? 0 : 1000000000000ull / s;
    }
    return from_uint(m_bit_count, static_cast<unsigned>(number));
}

}  // namespace DYNAMIC_PARAM_UTILS

namespace DYNAMIC_PARAM_UTILS {
namespace {

// The text of an atom's value of one parameter; none for text parameters and
// no parameter.
struct VALUE_TEXT {
    // Borrowed, so the atom must outlive this visitor. Each overload returns true once it has set
    // out, and false with out left untouched.
    const CDB_ATOM_DYNAMIC* m_atom;

    bool operator()(CDB_ATOM_DEFINITION_ENUM_PARAM p, std::string& out) const {
        // Null and unknown definitions arrive here as an enum wrapper, so this is the overload
        // that needs the test.
        if (p.m_param == nullptr) return false;
        out =
            KSYM::from_id(static_cast<std::uint32_t>(m_atom->get_enum_parameter_value(name_of(p.m_param)).get_value()))
                .cname();
        return true;
    }
    bool operator()(CDB_ATOM_DEFINITION_BOOL_PARAM p, std::string& out) const {
        // This spelling serves only the debug dump; get_atom_setting_str has its own, "TRUE" and
        // "FALSE", to match the mapping table.
        out = m_atom->get_bool_parameter_value(name_of(p.m_param)) ? "True" : "False";
        return true;
    }
    bool operator()(CDB_ATOM_DEFINITION_UINT_PARAM p, std::string& out) const {
        out = std::to_string(m_atom->get_uint_parameter_value(name_of(p.m_param)));
        return true;
    }
    bool operator()(CDB_ATOM_DEFINITION_INT_PARAM p, std::string& out) const {
        out = std::to_string(m_atom->get_int_parameter_value(name_of(p.m_param)));
        return true;
    }
    bool operator()(CDB_ATOM_DEFINITION_BITVEC_PARAM p, std::string& out) const {
        out = m_atom->get_bitvec_parameter_value(name_of(p.m_param)).to_string();
        return true;
    }
    bool operator()(CDB_ATOM_DEFINITION_TIME_PARAM p, std::string& out) const {
        out = m_atom->get_time_parameter_value(name_of(p.m_param)).to_raw_string();
        return true;
    }
    bool operator()(CDB_ATOM_DEFINITION_STRING_PARAM, std::string&) const { return false; }
};

}  // namespace

// Logs one "name : value" line for each parameter that has a text form. atom must not be null; an
// atom without a definition logs nothing.
void debug_dump_atom(const CDB_ATOM_DYNAMIC* atom) {
    const CDB_ATOM_DEFINITION* definition = atom->get_atom_definition();
    if (definition == nullptr) return;
    const VALUE_TEXT value_text{atom};
    std::string text;
    for (const CDB_ATOM_DEFINITION_PARAM& param : definition->get_param_definitions()) {
        const DYNAMIC_PARAM cast = cast_dynamic_atom_param(&param);
        // The generic lambda is compiled for every alternative of DYNAMIC_PARAM, so a new kind
        // needs a matching VALUE_TEXT overload. Skipping on false matters because text is reused
        // between rounds and would still hold the previous parameter's value.
        if (!std::visit([&](auto p) { return value_text(p, text); }, cast)) continue;
        msg_vdebug_impl(MSG_D_LEVEL_2, "%s : %s", name_of(&param).cname(), text.c_str());
    }
}

}  // namespace DYNAMIC_PARAM_UTILS
