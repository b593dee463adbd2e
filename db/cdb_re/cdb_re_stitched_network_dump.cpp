// Stitched network labels, dumps and test networks (see cdb_re_stitched_network_dump.h).
#include "db/cdb_re/cdb_re_stitched_network_dump.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <ostream>

#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_re/cdb_re_check.h"
#include "db/cdb_re/cdb_re_network.h"
#include "db/cdb_re/cdb_re_network_stitcher.h"
#include "kgl/kgl_forest.h"
#include "platform/dev/dbs_translator.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/mem/mem_initializer.h"

// Turns stitched nodes into readable labels, writes whole networks as text with them, and builds
// small networks for tests. The writer indexes the netlist's atoms by id when it is made;
// labelling then reads that table for an atom port or asks the route information for a routing
// element. Both dump functions share one path, with a writer for the current device. The test
// builders all end in the overload that takes forests, which stitches twice: once without ports to
// learn the roots and leaves, then with ports chosen from their values.
#define CDB_RE_SOURCE_UNIT "db/cdb_re/cdb_re_stitched_network"

namespace {
// This unit's memory-accounting scope, opened when the library is loaded.
MEM_INITIALIZER s_mem_initializer("CDB_RE");

// A node's m_port holds input port types below N_IN and output port types from N_IN upwards, so an
// output type is stored as type + N_IN.
constexpr std::uint32_t N_IN = CDB_RE_STITCHED_NETWORK_NODE::NUM_INPUT_PORT_TYPES;
constexpr std::uint32_t N_OUT = CDB_RE_STITCHED_NETWORK_NODE::NUM_OUTPUT_PORT_TYPES;
}  // namespace

std::string cdb_re_atom_short_path(const CDB_ATOM_NODE* atom) {
    const HDB_INSTANCE_NAME* const name = atom->get_instance_name();
    return name != nullptr ? name->get_short_hpath(HDB_HPATH_FORMAT_SHORT) : std::string();
}

EXPORT_STITCHED_NETWORK_NODE_FN::EXPORT_STITCHED_NETWORK_NODE_FN(const CDB_ATOM_NETLIST* netlist,
                                                                 const DEV_DEVICE* device) {
    CDB_RE_CHECK(device != nullptr, "device != nullptr");
    m_route_info = dygr_get_route_info(device);
    // Without a netlist m_max_atom_id stays -1, so get_atom turns down every id and ports are
    // labelled by number.
    if (netlist == nullptr) return;
    for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
        // The first pass finds the largest id so that the table can be sized before the second
        // pass stores by index. Ids 2 and 5 give six slots, of which 0, 1, 3 and 4 stay null.
        m_max_atom_id = std::max(m_max_atom_id, static_cast<int>(atom->get_id()));
    }
    m_atoms_by_id.assign(static_cast<std::size_t>(m_max_atom_id + 1), nullptr);
    for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
        m_atoms_by_id[atom->get_id()] = atom;
    }
}

const CDB_ATOM_NODE* EXPORT_STITCHED_NETWORK_NODE_FN::get_atom(std::uint32_t atom_id) const {
    // An id too large for int turns negative here and is refused by the range test, along with ids
    // past the table.
    const int id = static_cast<int>(atom_id);
    if (id < 0 || id > m_max_atom_id) return nullptr;
    return m_atoms_by_id[static_cast<std::size_t>(id)];
}

void EXPORT_STITCHED_NETWORK_NODE_FN::operator()(std::ostream& os, const CDB_RE_STITCHED_NETWORK& network,
                                                 int id) const {
    write_label(os, network.get_node(id));
}

void EXPORT_STITCHED_NETWORK_NODE_FN::write_label(std::ostream& os, const CDB_RE_STITCHED_NETWORK_NODE& node) const {
    if (node.is_atom_port()) {
        if (const CDB_ATOM_NODE* atom = get_atom(node.m_id)) {
            os << "Atom: " << cdb_re_atom_short_path(atom);
        } else {
            os << "Atom Id: " << node.m_id;
        }
        const DBS_TRANSLATOR translator;
        // The subtraction in the second test cannot wrap, as ports below N_IN are taken by the
        // first. When it gives exactly N_OUT, no port text follows the atom.
        if (node.m_port < N_IN) {
            os << " - iport " << translator.get_debug_string_name(node.get_input_port_type()) << "["
               << node.m_literal_index << "]";
        } else if (node.m_port - N_IN != N_OUT) {
            os << " - oport " << translator.get_debug_string_name(node.get_output_port_type()) << "["
               << node.m_literal_index << "]";
        }
        return;
    }
    const DEV_GLOBAL_ID gid = node.m_id;
    // An illegal id leaves the label empty. For others the uid is the gid without its top bit, so
    // 2147483668 gives 20.
    if (gid == DEV_ILLEGAL_GLOBAL_ID) return;
    // Without a routing graph the element has no name; the ids still follow.
    cdb_re_write_element_name(os, m_route_info, gid, static_cast<int>(gid & 0x7fffffffu));
}

void cdb_re_dump_stitched_network(const CDB_RE_STITCHED_NETWORK& network, std::ostream& os,
                                  const CDB_ATOM_NETLIST* netlist) {
    KGL::export_forest(os, network, EXPORT_STITCHED_NETWORK_NODE_FN(netlist, DMGR_UTILITY::get_current_device()));
}

void cdb_re_dump_stitched_network(const CDB_RE_STITCHED_NETWORK& network, const std::string& file_name,
                                  const CDB_ATOM_NETLIST* netlist) {
    std::ofstream file(file_name, std::ios::out | std::ios::trunc);
    if (!file.is_open()) return;
    cdb_re_dump_stitched_network(network, file, netlist);
}

namespace {

// The routing-element payload of a test network node; an atom port or the
// illegal id is an internal error.
std::uint32_t test_element_id(const CDB_RE_STITCHED_NETWORK_NODE& node) {
    CDB_RE_CHECK(node.is_routing_element(), "node.is_routing_element()");
    return node.m_id;
}

}  // namespace

CDB_RE_STITCHED_NETWORK* cdb_re_create_test_stitched_network(
    const std::vector<const KGL::FOREST<int, int>*>& networks) {
    CDB_RE_NETWORK_STITCHER stitcher([](int value) { return static_cast<unsigned int>(value); });
    // This first stitching attaches no ports, so its roots and leaves are routing elements whose
    // values can be classified. It is only read and is freed on return.
    const std::unique_ptr<CDB_RE_STITCHED_NETWORK> plain(stitcher.work(networks, {}));

    CDB_RE_NETWORK_STITCHER::ATOM_PORT_MAPPING mapping;
    for (const int root : plain->root_ids()) {
        const std::uint32_t id = test_element_id(plain->get_node(root));
        switch (id % 10) {
            case 0:
                break;
            case 1:
                // Value 1101 ends in 1 and so gets the REGOUT port of atom 101, since 1101 % 1000
                // is 101. The pair ties that port to the element with the full value.
                mapping.emplace_back(CDB_RE_STITCHED_NETWORK_NODE(id % 1000, DB_OPORT_REGOUT + N_IN, 0), id);
                break;
            default:
                CDB_RE_FAIL("Unexpected classification");
        }
    }
    for (const int leaf : plain->leaf_ids()) {
        const std::uint32_t id = test_element_id(plain->get_node(leaf));
        switch (id % 10) {
            case 0:
                break;
            case 2:
                mapping.emplace_back(CDB_RE_STITCHED_NETWORK_NODE(id % 1000, DB_IPORT_DATAIN, 0), id);
                break;
            case 3:
                for (std::uint16_t literal = 0; literal < 3; ++literal) {
                    mapping.emplace_back(CDB_RE_STITCHED_NETWORK_NODE(id % 1000, DB_IPORT_DATAIN, literal), id);
                }
                break;
            default:
                CDB_RE_FAIL("Unexpected classification");
        }
    }
    return stitcher.work(networks, mapping);
}

CDB_RE_STITCHED_NETWORK* cdb_re_create_test_stitched_network(const std::vector<int>& array) {
    const std::unique_ptr<CDB_RE_NETWORK> network(cdb_re_create_test_re_network(array));
    return cdb_re_create_test_stitched_network(std::vector<const KGL::FOREST<int, int>*>{network.get()});
}

CDB_RE_STITCHED_NETWORK* cdb_re_create_test_stitched_network(const std::vector<std::vector<int>>& arrays) {
    std::vector<std::unique_ptr<CDB_RE_NETWORK>> networks;
    std::vector<const KGL::FOREST<int, int>*> inputs;
    // inputs borrows raw pointers from networks, which owns the forests until the call below
    // returns. Growth of the owning vector moves only the unique_ptrs, so pointers taken earlier
    // stay valid.
    for (const std::vector<int>& array : arrays) {
        networks.emplace_back(cdb_re_create_test_re_network(array));
        inputs.push_back(networks.back().get());
    }
    return cdb_re_create_test_stitched_network(inputs);
}
