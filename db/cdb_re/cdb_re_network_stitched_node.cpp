// The terminal constructors of the stitched-network node and the builder of
// stitched networks from the array encoding of routing networks.
#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "db/cdb_re/cdb_re_check.h"
#include "db/cdb_re/cdb_re_network_builder.h"
#include "db/cdb_re/cdb_re_network_sys.h"
#include "kgl/kgl_forest.h"

#define CDB_RE_SOURCE_UNIT "db/cdb_re/cdb_re_network"

// A null terminal, or one that belongs to no atom, names no port: refused
// with an internal error rather than read through a null pointer.
CDB_RE_STITCHED_NETWORK_NODE::CDB_RE_STITCHED_NETWORK_NODE(const CDB_ATOM_ITERM* iterm) {
    CDB_RE_CHECK(iterm != nullptr && iterm->get_my_node() != nullptr, "iterm && iterm->get_my_node()");
    CDB_RE_CHECK(iterm->get_any_usage_as() != dsym_get_max_enum<DB_INPUT_PORT_TYPE>(),
                 "iterm->get_any_usage_as() != dsym_get_max_enum<DB_INPUT_PORT_TYPE>()");
    m_id = iterm->get_my_node()->get_id();
    m_port = static_cast<std::uint32_t>(iterm->get_any_usage_as());
    m_literal_index = iterm->get_literal_index();
}

CDB_RE_STITCHED_NETWORK_NODE::CDB_RE_STITCHED_NETWORK_NODE(const CDB_ATOM_OTERM* oterm) {
    CDB_RE_CHECK(oterm != nullptr && oterm->get_my_node() != nullptr, "oterm && oterm->get_my_node()");
    CDB_RE_CHECK(oterm->get_any_usage_as() != dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>(),
                 "oterm->get_any_usage_as() != dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>()");
    m_id = oterm->get_my_node()->get_id();
    m_port = static_cast<std::uint32_t>(oterm->get_any_usage_as()) + NUM_INPUT_PORT_TYPES;
    m_literal_index = oterm->get_literal_index();
}

CDB_RE_STITCHED_NETWORK* cdb_re_create_stitched_network_from_array(const std::vector<int>& array) {
    // The value is stored as it stands: no top bit, no check against the
    // illegal global id (the global-id constructor would refuse all ones).
    return create_network_from_array<CDB_RE_STITCHED_NETWORK>(array, [](std::int32_t value) {
        return CDB_RE_STITCHED_NETWORK_NODE(static_cast<std::uint32_t>(value), CDB_RE_STITCHED_NETWORK_NODE::NO_PORT,
                                            CDB_RE_STITCHED_NETWORK_NODE::NO_LITERAL_INDEX);
    });
}
