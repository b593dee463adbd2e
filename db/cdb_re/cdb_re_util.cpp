// Creation of atom nodes from a location, and the upstream search for the
// interconnect that feeds an input terminal's implicit LEIM.
#include "db/cdb_re/cdb_re_util.h"

#include <unordered_set>

#include "db/cdb_re/cdb_re_check.h"
#include "db/cdb_re/cdb_re_loc_sys.h"
#include "platform/mem/mem_initializer.h"

#define CDB_RE_SOURCE_UNIT "db/cdb_re/cdb_re_util"

namespace {

MEM_INITIALIZER s_mem_initializer("CDB_RE");

// The device database's element kinds of the interconnects that drive a
// logic-array block's implicit LEIM.
constexpr DEV_ELEMENT_ENUM s_leim_driver_kinds[] = {static_cast<DEV_ELEMENT_ENUM>(43),
                                                    static_cast<DEV_ELEMENT_ENUM>(279)};

const CDB_RE_DEV_LOCATION* checked_dev_location(const CDB_RE_LOCATION* location) {
    CDB_RE_CHECK(location != nullptr, "location != 0");
    const CDB_RE_DEV_LOCATION* dev_location = location->cast_to_dev_location();
    CDB_RE_CHECK(dev_location != nullptr, "location->cast_to_dev_location() != 0");
    return dev_location;
}

// The node that drives `iterm`, or null when it has no source.
const CDB_RE_NODE* driver_of(const CDB_RE_OBJECT* iterm) {
    const CDB_RE_OBJECT* source = iterm->get_source();
    return source != nullptr ? source->get_my_node() : nullptr;
}

}  // namespace

CDB_RE_ATOM* cdb_re_create_cdb_re_atom(CDB_ATOM_NODE* atom, const CDB_RE_LOCATION* location) {
    return CDB_RE_NETLIST::create_atom(atom, checked_dev_location(location));
}

CDB_RE_ATOM* cdb_re_create_typed_cdb_re_atom(CDB_ATOM_NODE* atom, CDB_RE_TYPE re_type,
                                             const CDB_RE_LOCATION* location) {
    return CDB_RE_NETLIST::create_atom(atom, checked_dev_location(location), re_type);
}

const CDB_RE_NODE* cdb_re_find_interconnect_before_implicit_leim(const CDB_RE_OBJECT* re_iterm) {
    CDB_RE_CHECK(
        re_iterm != nullptr && re_iterm->is_an_iterm_impl() && re_iterm->is_connected() && !re_iterm->is_vcc_or_gnd(),
        "Invalid input");
    // An interconnect without a driver, or a loop of interconnects, ends the
    // walk as one that meets no interconnect does.
    std::unordered_set<const CDB_RE_NODE*> seen;
    const CDB_RE_NODE* node = driver_of(re_iterm);
    for (;;) {
        CDB_RE_CHECK(node != nullptr && node->is_an_interconnect() && seen.insert(node).second,
                     "A suitable interconnect could not be found");
        const DEV_ELEMENT_ENUM kind = node->get_element_enum();
        for (const DEV_ELEMENT_ENUM leim_driver : s_leim_driver_kinds) {
            if (kind == leim_driver) return node;
        }
        node = driver_of(node->get_single_iterm());
    }
}

CDB_RE_NODE* cdb_re_find_interconnect_before_implicit_leim(CDB_RE_OBJECT* re_iterm) {
    return const_cast<CDB_RE_NODE*>(
        cdb_re_find_interconnect_before_implicit_leim(static_cast<const CDB_RE_OBJECT*>(re_iterm)));
}
