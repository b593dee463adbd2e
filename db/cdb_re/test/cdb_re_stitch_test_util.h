// Helpers shared by the stitcher and stitched-network tests:
//
//   CDB_RE_STITCH_EXPECT_INTERNAL_ERROR(stmt, "text", "unit")   stmt ends in that internal error
//                                                               (module "CDB_RE", that source unit)
//   cdb_re_stitch_test::in_port(7) / out_port(7)                the DATAIN input / COMBOUT output of atom 7
//   cdb_re_stitch_test::text(node)                              "20" for the routing element of route-graph
//                                                               id 20, "I7.20[0]" / "O7.9[0]" for ports
//   cdb_re_ops_test::shape(net, cdb_re_stitch_test::text)       the forest's shape in that text
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "db/cdb_re/cdb_re_network_sys.h"
#include "db/cdb_re/test/cdb_re_network_ops_test_util.h"
#include "platform/dev/dev_fwd.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/test/msg_expect_internal_error.h"

#define CDB_RE_STITCH_EXPECT_INTERNAL_ERROR(statement, text, unit) \
    MSG_EXPECT_INTERNAL_ERROR_IN(statement, "CDB_RE", text, unit)

namespace cdb_re_stitch_test {

using NODE = CDB_RE_STITCHED_NETWORK_NODE;

inline NODE in_port(std::uint32_t atom, DB_INPUT_PORT_TYPE type = DB_IPORT_DATAIN, std::uint16_t literal = 0) {
    return NODE(atom, static_cast<std::uint32_t>(type), literal);
}
inline NODE out_port(std::uint32_t atom, DB_OUTPUT_PORT_TYPE type = DB_OPORT_COMBOUT, std::uint16_t literal = 0) {
    return NODE(atom, static_cast<std::uint32_t>(type) + NODE::NUM_INPUT_PORT_TYPES, literal);
}

inline std::string text(const NODE& node) {
    if (node.is_input_atom_port()) {
        return "I" + std::to_string(node.m_id) + "." + std::to_string(node.get_input_port_type()) + "[" +
               std::to_string(node.m_literal_index) + "]";
    }
    if (node.is_output_atom_port()) {
        return "O" + std::to_string(node.m_id) + "." + std::to_string(node.get_output_port_type()) + "[" +
               std::to_string(node.m_literal_index) + "]";
    }
    if (node.is_routing_element()) return std::to_string(node.m_id & 0x7fffffffu);
    return "Invalid";
}

}  // namespace cdb_re_stitch_test
