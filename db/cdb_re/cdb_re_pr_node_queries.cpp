#include "db/cdb_re/cdb_re_pr_node_queries.h"

#include "db/cdb_re/cdb_re_check.h"
#include "platform/dev/dev_element_desc.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/mem/mem_initializer.h"

#define CDB_RE_SOURCE_UNIT "db/cdb_re/cdb_re_pr_node_queries"

namespace {

MEM_INITIALIZER s_mem_initializer("CDB_RE");

// The family whose category-9 elements are global routing.
constexpr DEV_FAMILY_ENUM s_global_category_9_family = static_cast<DEV_FAMILY_ENUM>(50);

constexpr int s_category_global = 8;
constexpr int s_category_global_in_family = 9;

bool is_global_category(int category, DEV_FAMILY_ENUM family) {
    return category == s_category_global ||
           (category == s_category_global_in_family && family == s_global_category_9_family);
}

// Categories of elements that stay inside a block.
bool is_intra_block_category(int category) {
    switch (category) {
        case 2:
        case 3:
        case 6:
        case 7:
        case 10:
        case 16:
            return true;
        default:
            return false;
    }
}

// Kinds that never connect blocks, whatever their category.
bool is_intra_block_kind(unsigned kind) {
    if (kind == 310) return true;
    if ((kind >= 1870 && kind <= 1902) || (kind >= 1918 && kind <= 1925) || (kind >= 3516 && kind <= 3536)) {
        return true;
    }
    switch (kind) {
        case 321:
        case 945:
        case 1024:
        case 1383:
        case 1384:
        case 1533:
        case 1534:
        case 1536:
        case 1537:
        case 1544:
        case 1545:
        case 1547:
        case 1548:
        case 1963:
        case 1967:
        case 1971:
        case 1975:
        case 1979:
        case 2015:
        case 2084:
        case 2088:
        case 2092:
        case 2111:
        case 2112:
        case 2119:
        case 2122:
        case 2147:
        case 2151:
        case 2155:
        case 2159:
        case 2167:
        case 2175:
        case 2179:
        case 2191:
        case 2210:
        case 2267:
        case 2295:
        case 2437:
        case 2439:
        case 2471:
        case 2472:
        case 2473:
        case 2474:
        case 2488:
        case 2495:
        case 2502:
            return true;
        default:
            return false;
    }
}

}  // namespace

int CDB_RE_PR_NODE_QUERIES::get_element_category(const DEV_BASIC_INFO& info, DEV_ELEMENT_ENUM kind) {
    // A kind without a description has no category, like a description
    // without the datum.
    const DEV_ELEMENT_DESC* desc = info.get_element_by_enum(kind);
    if (desc == nullptr) return 0;
    return desc->get_int_data(DEV_ELEMENT_DESC_INT_CATEGORY);
}

bool CDB_RE_PR_NODE_QUERIES::get_is_node_global(const DEV_BASIC_INFO& info, DEV_FAMILY_ENUM family,
                                                DEV_ELEMENT_ENUM kind) {
    return is_global_category(get_element_category(info, kind), family);
}

DEV_ELEMENT_ENUM CDB_RE_PR_NODE_QUERIES::get_element_enum(const DYGR_ROUTE_INFO& route_info, std::uint32_t gid) {
    const DYGR_ROUTE_ELEMENT* rt_el = route_info.get_route_element(gid);
    CDB_RE_CHECK(rt_el != nullptr, "rt_el != NULL");
    // The active representation decides where the kind is read from; the
    // synthetic die has only its own element records (kind 0), which carry
    // the kind of their type.
    const int active_kind = DYGR_ROUTE_INFO_SINGLETON_MANAGER::get_instance().get_active_kind();
    (void)active_kind;
    return rt_el->get_element_enum();
}

bool CDB_RE_PR_NODE_QUERIES::is_inter_block_gid(const DEV_BASIC_INFO& info, const CDB_RE_GLOBAL_NODE_SET* global_nodes,
                                                DEV_FAMILY_ENUM family, DEV_ELEMENT_ENUM kind, std::uint32_t gid) {
    const int category = get_element_category(info, kind);
    if (is_intra_block_category(category)) return false;
    if (category == s_category_global_in_family && family != s_global_category_9_family) return false;
    if (is_intra_block_kind(static_cast<std::uint16_t>(kind))) return false;
    if (global_nodes == nullptr || global_nodes->empty()) return true;
    return !global_nodes->contains(gid);
}

bool CDB_RE_PR_NODE_QUERIES::is_hipi_type(DEV_ELEMENT_ENUM kind) {
    const std::uint16_t k = kind;
    return k == 1929 || k == 1930 || k == 1931;
}

bool CDB_RE_PR_NODE_QUERIES::is_inter_block_element(DEV_ELEMENT_ENUM kind) {
    const std::uint16_t k = kind;
    return !(is_hipi_type(kind) || k == 270 || k == 311);
}
