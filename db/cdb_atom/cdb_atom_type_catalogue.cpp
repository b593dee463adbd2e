// The atom-type catalogue: the built-in family tables and the two queries.
#include "db/cdb_atom/cdb_atom_type_catalogue.h"

#include <cstdint>
#include <map>
#include <vector>

#include <boost/optional.hpp>

#include "db/cdb_atom/cdb_atom_check.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/zoltra/zoltra_fmt.h"
#include "platform/dev/cdb_atom_definitions.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dsym.h"
#include "platform/mem/mem_initializer.h"

// Answers which atom type realises a basic kind in a device family, and lists all types of a
// family. Two compile-time tables, both filled from the same .def file, link families to tables
// and ranges of basic types to ranges of atom types. The runtime definition catalogue is combined
// with them in opposite orders: the single query asks it first and falls back to the tables, while
// the full listing starts from the tables and lets pure dynamic types override them.
#define CDB_ATOM_SOURCE_UNIT "h/cdb_atom_sys_auto"

namespace {

// This unit's memory-accounting scope, opened when the library is loaded.
MEM_INITIALIZER s_mem_initializer("CDB_ATOM");

// Type rows refer to one of these tables and not to a family, so several families can share a
// table and one family can draw on several.
enum class CATALOGUE_TABLE : std::uint8_t {
    WYVERNEL,
    WYVERNEL_II,
    BRAMBLERIDGE,
    JADEON,
    CORVALE,
    OSSARY,
};

struct FAMILY_ROW {
    int m_family;
    CATALOGUE_TABLE m_table;
};

// Basic types m_first_basic .. m_last_basic map to m_first_atom onwards.
struct TYPE_ROW {
    CATALOGUE_TABLE m_table;
    // Both ends are inclusive. For instance, a row with basic types 10 to 12 and first atom 40
    // maps 10 to 40, 11 to 41 and 12 to 42.
    std::int16_t m_first_basic;
    std::int16_t m_last_basic;
    std::int16_t m_first_atom;
};

// The .def file is included once per table with different macros defined, so it has to drop the
// entries whose macro is not defined in that inclusion.
constexpr FAMILY_ROW s_family_rows[] = {
#define CDB_ATOM_CATALOGUE_FAMILY(family, table) {family, CATALOGUE_TABLE::table},
#include "db/cdb_atom/cdb_atom_type_catalogue.def"
#undef CDB_ATOM_CATALOGUE_FAMILY
};

// Row order carries meaning: among the rows of a family that cover one basic type, the first gives
// the default and later ones add alternatives. A single entry is a range of length one.
constexpr TYPE_ROW s_type_rows[] = {
#define CDB_ATOM_CATALOGUE_RANGE(table, first_basic, last_basic, first_atom) \
    {CATALOGUE_TABLE::table, first_basic, last_basic, first_atom},
#define CDB_ATOM_CATALOGUE_ENTRY(table, basic, atom) CDB_ATOM_CATALOGUE_RANGE(table, basic, basic, atom)
#include "db/cdb_atom/cdb_atom_type_catalogue.def"
#undef CDB_ATOM_CATALOGUE_ENTRY
#undef CDB_ATOM_CATALOGUE_RANGE
};

// Evaluated by the static_assert below, so a bad row stops the build and the queries can cast row
// values to enumerators without range tests.
constexpr bool rows_are_sound() {
    for (const TYPE_ROW& row : s_type_rows) {
        if (row.m_first_basic < 0 || row.m_first_basic > row.m_last_basic) return false;
        if (row.m_last_basic >= CDB_ATOM_BASIC_MAX_ENUM) return false;
        if (row.m_first_atom < 0) return false;
        // Tests the last atom type of the range: first atom 40 with basic types 10 to 12 ends at
        // 42, which must stay below the 'none' value. The earlier test has already ruled out a
        // negative length.
        if (row.m_first_atom + (row.m_last_basic - row.m_first_basic) >= CDB_ATOM_MAX_ENUM) return false;
    }
    return true;
}
static_assert(rows_are_sound(), "catalogue rows must name basic and atom types below the 'none' values");

bool family_uses_table(DEV_FAMILY_ENUM family, CATALOGUE_TABLE table) {
    for (const FAMILY_ROW& row : s_family_rows) {
        if (row.m_family == static_cast<int>(family) && row.m_table == table) return true;
    }
    return false;
}

bool family_has_table(DEV_FAMILY_ENUM family) {
    for (const FAMILY_ROW& row : s_family_rows) {
        if (row.m_family == static_cast<int>(family)) return true;
    }
    return false;
}

// The table default of `basic_type` in `family`: the atom type of the first
// row that covers it (rows of one basic type are in list order).
boost::optional<CDB_ATOM_TYPE> table_default(DEV_FAMILY_ENUM family, CDB_ATOM_BASIC_TYPE basic_type) {
    const int basic = static_cast<int>(basic_type);
    for (const TYPE_ROW& row : s_type_rows) {
        if (basic < row.m_first_basic || basic > row.m_last_basic) continue;
        if (!family_uses_table(family, row.m_table)) continue;
        // The offset into the basic range carries over to the atom range: basic 11 in a row 10 to
        // 12 starting at atom 40 gives 40 + 1 = 41.
        return static_cast<CDB_ATOM_TYPE>(row.m_first_atom + (basic - row.m_first_basic));
    }
    return boost::none;
}

// The part of the current device, DEV_PART_INVALID without a device or
// without basic information.
DEV_PART_ENUM current_part(bool* device_is_valid) {
    const DEV_DEVICE* const device = DMGR_UTILITY::get_current_device();
    const DEV_BASIC_INFO* const info = device != nullptr ? device->get_basic_info() : nullptr;
    // A device enum of 0 counts as not valid, yet the part is still taken from its basic
    // information.
    if (device_is_valid != nullptr) *device_is_valid = info != nullptr && info->get_device_enum() != 0;
    return info != nullptr ? info->get_part_enum() : DEV_PART_INVALID;
}

}  // namespace

CDB_ATOM_TYPE cdb_get_atom_type(DEV_FAMILY_ENUM family, CDB_ATOM_BASIC_TYPE basic_type, bool skip_lookup) {
    const CDB_ATOM_TYPE none = dsym_get_max_cdb_atom_type();
    [[maybe_unused]] const DEV_PART_MANAGER part_manager;
    bool device_is_valid = false;
    const DEV_PART_ENUM part = current_part(&device_is_valid);
    // Only reported: the lookup goes on with whatever part was found. The line also appears for
    // calls that skip the lookup.
    if (!device_is_valid) msg_vdebug_impl(MSG_D_LEVEL_2, "Invalid device");

    if (skip_lookup) {
        if (family == DEV_FAMILY_MAX) msg_vdebug_impl(MSG_D_LEVEL_2, "BAD FAMILY");
        return none;
    }

    const KSYM_SCOPED_SYMBOL<CDB_ATOM_TYPE_NAMESPACE> answer =
        CDB_ATOM_DEFINITIONS::get_instance().get_atom_type_for_basic_type_and_family(
            dsym_enum_to_symbol<CDB_ATOM_BASIC_TYPE>(basic_type), family, part);
    if (!answer.is_null()) {
        const boost::optional<CDB_ATOM_TYPE> type = dsym_symbol_to_enum(answer);
        // A symbol without an enumerator is an internal error; it does not fall back to the table.
        CDB_ATOM_CHECK(type.is_initialized(), "this->is_initialized()");
        return *type;
    }

    if (const boost::optional<CDB_ATOM_TYPE> type = table_default(family, basic_type)) return *type;
    if (family == DEV_FAMILY_MAX) msg_vdebug_impl(MSG_D_LEVEL_2, "BAD FAMILY");
    return none;
}

std::vector<CDB_ATOM_TYPE> cdb_get_all_atom_types(DEV_FAMILY_ENUM family) {
    // The ordered map yields the ascending basic-type order of the result, whatever order the rows
    // and dynamic types arrive in.
    std::map<CDB_ATOM_BASIC_TYPE, std::vector<CDB_ATOM_TYPE>> groups;
    if (!family_has_table(family)) {
        CDB_ATOM_FAIL(ZOLTRA::fmt_sprintf("Unsupported family %d", static_cast<int>(family)));
    }
    for (const TYPE_ROW& row : s_type_rows) {
        if (!family_uses_table(family, row.m_table)) continue;
        // Rows that overlap append in list order: if basic 11 gets 41 from one row and 70 from a
        // later one, its group is 41, 70, and the first is what table_default() returns.
        for (int basic = row.m_first_basic; basic <= row.m_last_basic; ++basic) {
            groups[static_cast<CDB_ATOM_BASIC_TYPE>(basic)].push_back(
                static_cast<CDB_ATOM_TYPE>(row.m_first_atom + (basic - row.m_first_basic)));
        }
    }

    const CDB_ATOM_DEFINITIONS& definitions = CDB_ATOM_DEFINITIONS::get_instance();
    const DEV_PART_ENUM part = current_part(nullptr);
    for (const CDB_ATOM_TYPE type : dsym_get_enums<CDB_ATOM_TYPE>()) {
        const KSYM_SCOPED_SYMBOL<CDB_ATOM_TYPE_NAMESPACE> symbol = dsym_enum_to_symbol(type);
        if (!definitions.is_pure_dynamic(symbol)) continue;
        if (!definitions.is_supported_atom_type_for_family(symbol, family, part)) continue;
        const boost::optional<CDB_ATOM_BASIC_TYPE> basic =
            dsym_symbol_to_enum(definitions.get_basic_type_for_atom_type(symbol));
        CDB_ATOM_CHECK(basic.is_initialized(), "this->is_initialized()");
        // Assigns and does not append, so a group 41, 70 becomes just the dynamic type. A basic
        // type without a table row gets a new group. This pass must therefore follow the table
        // pass.
        groups[*basic] = {type};
    }

    std::vector<CDB_ATOM_TYPE> result;
    for (const auto& [basic, types] : groups) result.insert(result.end(), types.begin(), types.end());
    return result;
}
