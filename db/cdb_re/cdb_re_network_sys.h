// CDB_RE_STITCHED_NETWORK_NODE: the payload of a stitched network.
//
// Model
// =====
// A stitched network is a KGL::FOREST<int, CDB_RE_STITCHED_NETWORK_NODE>
// (CDB_RE_STITCHED_NETWORK below): the routing of a design with the atom
// ports at its ends. In the tree of a driven net the root is an atom output
// port, routing elements lie below it and atom input ports are the leaves:
//
//     Atom 12, Port: DB_OPORT_COMBOUT[0]              output port (root)
//       GID: 2147483668                               routing elements
//         GID: 2147483700
//           Atom 40, Port: DB_IPORT_DATAA[0]          input ports (leaves)
//           Atom 41, Port: DB_IPORT_DATAB[0]
//
// One node is a plain value of three fields and names exactly one of:
//
//   kind               m_id               m_port                      m_literal_index
//   invalid            all ones           all ones                    all ones
//   routing element    its global id      all ones                    65535
//   input atom port    the atom's id      DB_INPUT_PORT_TYPE          the bit of the port
//   output atom port   the atom's id      DB_OUTPUT_PORT_TYPE + N_in  the bit of the port
//
// where N_in = dsym_get_max_enum<DB_INPUT_PORT_TYPE>() (the number of input
// port types, also "no port type"). Folding both port kinds into m_port
// makes every input port value smaller than every output port value, so the
// ordering below puts an atom's input ports before its output ports.
//
// Usage
// =====
//     CDB_RE_STITCHED_NETWORK_NODE wire(dygr_make_gid_from_router_id(20));  // routing element
//     CDB_RE_STITCHED_NETWORK_NODE pin(iterm);                              // input atom port
//     if (pin.is_input_atom_port()) use(pin.get_input_port_type());
//     std::unique_ptr<CDB_RE_STITCHED_NETWORK> net(cdb_re_create_stitched_network_from_array({5, 6, -1}));
//
// Ordering is lexicographic on (m_id, m_port, m_literal_index), unsigned;
// equality compares all three fields. The hash of a routing element is its
// global id, so hash tables of routing-element nodes spread as the ids do.
//
// Errors: the global-id constructor refuses the device's illegal global id
// (internal error "gid != DEV_ILLEGAL_GLOBAL_ID", module "CDB_RE", unit
// "h/cdb_re_network_sys"); the terminal constructors refuse terminals without
// a usage (db/cdb_re/cdb_re_network_stitched_node.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "db/cdb_atom/cdb_atom_fwd.h"
#include "kgl/kgl_fwd.h"
#include "ktl/ktl_fwd.h"
#include "platform/dev/dev_fwd.h"
#include "platform/dev/dsym.h"
#include "platform/msg/msg_internal_error.h"

struct CDB_RE_STITCHED_NETWORK_NODE {
    // All ones: no port (routing element or invalid), no literal index.
    static constexpr std::uint32_t NO_PORT = 0xFFFFFFFFu;
    static constexpr std::uint16_t NO_LITERAL_INDEX = 0xFFFFu;
    // The number of input (output) port types, also the value for "no port type".
    static constexpr std::uint32_t NUM_INPUT_PORT_TYPES =
        static_cast<std::uint32_t>(dsym_get_max_enum<DB_INPUT_PORT_TYPE>());
    static constexpr std::uint32_t NUM_OUTPUT_PORT_TYPES =
        static_cast<std::uint32_t>(dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>());

    std::uint32_t m_id = DEV_ILLEGAL_GLOBAL_ID;
    std::uint32_t m_port = NO_PORT;
    std::uint16_t m_literal_index = NO_LITERAL_INDEX;

    // The invalid node.
    constexpr CDB_RE_STITCHED_NETWORK_NODE() noexcept = default;
    // The routing element `gid`; the illegal global id is an internal error.
    explicit CDB_RE_STITCHED_NETWORK_NODE(DEV_GLOBAL_ID gid) : m_id(gid) {
        if (!(gid != DEV_ILLEGAL_GLOBAL_ID)) [[unlikely]] {
            ::MSG_INTERNAL_ERROR::report("gid != DEV_ILLEGAL_GLOBAL_ID", "CDB_RE", "h/cdb_re_network_sys", __LINE__);
        }
    }
    // The input port of `iterm`: its atom's id, its usage and its literal
    // index; a terminal without a usage is an internal error.
    explicit CDB_RE_STITCHED_NETWORK_NODE(const CDB_ATOM_ITERM* iterm);
    // The output port of `oterm`: its atom's id, its usage + N_in and its
    // literal index; a terminal used as no port type is an internal error.
    explicit CDB_RE_STITCHED_NETWORK_NODE(const CDB_ATOM_OTERM* oterm);
    // Exactly these fields (port records that have no terminal).
    constexpr CDB_RE_STITCHED_NETWORK_NODE(std::uint32_t id, std::uint32_t port, std::uint16_t literal_index) noexcept
        : m_id(id), m_port(port), m_literal_index(literal_index) {}

    constexpr bool is_routing_element() const noexcept { return m_port == NO_PORT && m_id != DEV_ILLEGAL_GLOBAL_ID; }
    constexpr bool is_atom_port() const noexcept { return m_port != NO_PORT; }
    constexpr bool is_input_atom_port() const noexcept { return m_port < NUM_INPUT_PORT_TYPES; }
    constexpr bool is_output_atom_port() const noexcept { return m_port >= NUM_INPUT_PORT_TYPES && m_port != NO_PORT; }
    // The port type of an input (output) atom port.
    constexpr DB_INPUT_PORT_TYPE get_input_port_type() const noexcept {
        return static_cast<DB_INPUT_PORT_TYPE>(m_port);
    }
    constexpr DB_OUTPUT_PORT_TYPE get_output_port_type() const noexcept {
        return static_cast<DB_OUTPUT_PORT_TYPE>(m_port - NUM_INPUT_PORT_TYPES);
    }

    friend constexpr bool operator==(const CDB_RE_STITCHED_NETWORK_NODE& a,
                                     const CDB_RE_STITCHED_NETWORK_NODE& b) noexcept {
        return a.m_id == b.m_id && a.m_port == b.m_port && a.m_literal_index == b.m_literal_index;
    }
    // Lexicographic on (m_id, m_port, m_literal_index); std::less uses it.
    friend constexpr bool operator<(const CDB_RE_STITCHED_NETWORK_NODE& a,
                                    const CDB_RE_STITCHED_NETWORK_NODE& b) noexcept {
        if (a.m_id != b.m_id) return a.m_id < b.m_id;
        if (a.m_port != b.m_port) return a.m_port < b.m_port;
        return a.m_literal_index < b.m_literal_index;
    }

    // A routing element (or the invalid node) hashes to its id; a port
    // combines its three fields in the golden-ratio style, wrapping.
    constexpr std::uint32_t hash() const noexcept {
        if (m_port == NO_PORT) return m_id;
        return m_id ^
               (m_port + 0x9E3779B9u + (m_id << 6) + (m_id >> 2) + (static_cast<std::uint32_t>(m_literal_index) << 16));
    }
};

template <>
struct KTL_OPS<CDB_RE_STITCHED_NETWORK_NODE, void> {
    static std::uint32_t hash(const CDB_RE_STITCHED_NETWORK_NODE& node) noexcept { return node.hash(); }
    static bool equal(const CDB_RE_STITCHED_NETWORK_NODE& a, const CDB_RE_STITCHED_NETWORK_NODE& b) noexcept {
        return a == b;
    }
};

template <>
struct std::hash<CDB_RE_STITCHED_NETWORK_NODE> {
    std::size_t operator()(const CDB_RE_STITCHED_NETWORK_NODE& node) const noexcept { return node.hash(); }
};

// A stitched network: one tree per net, atom ports at the ends of the routing.
using CDB_RE_STITCHED_NETWORK = KGL::FOREST<int, CDB_RE_STITCHED_NETWORK_NODE>;

// A new stitched network from the array encoding of routing networks (-1
// ends a net; a value not yet seen in the net makes a node under the node of
// the value before it, a value already seen moves back to its node). Every
// node is the routing element {value, all ones, 65535}, the value stored as
// it is. The caller owns the result.
CDB_RE_STITCHED_NETWORK* cdb_re_create_stitched_network_from_array(const std::vector<int>& array);
