// Stitched-network creation: the atom-port mapping of a placed netlist, the
// stitcher run over the component networks, and the HiPI clock inputs.
#include "db/cdb_re/cdb_re_stitched_network.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "db/cdb_atom/cdb_atom_iterators.h"
#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/zoltra/zoltra_fmt.h"
#include "db/cdb_re/cdb_re_check.h"
#include "db/cdb_re/cdb_re_network.h"
#include "db/cdb_re/cdb_re_network_stitcher.h"
#include "db/cdb_re/cdb_re_network_unifier.h"
#include "kgl/kgl_forest.h"
#include "ktl/ktl_dense_hash.h"
#include "platform/cfg/cfg.h"
#include "platform/cut/cut_dev_dygr_dbcm_util.h"
#include "platform/dbcm/dbcm_bundle.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/gen/gen_profile_bins.h"
#include "platform/hipi/hipi_util.h"
#include "platform/mem/mem_initializer.h"
#include "platform/u2b2/u2b2_port_map.h"

// Turns the component networks and a placed netlist into one forest whose nodes are routing
// elements and atom ports. The netlist is first flattened into pairs of port node and element gid,
// with the current device's route information and the optional port map supplying the gids. The
// stitcher then joins the networks with these pairs. The variant with HiPI registers runs that
// whole step first, indexes the ends of the resulting forest by gid, and hangs register clock
// inputs below them. The new forest passes to the caller as a raw owning pointer, null if the
// stitcher gave none.
#define CDB_RE_SOURCE_UNIT "db/cdb_re/cdb_re_stitched_network"

namespace {
// This unit's memory-accounting scope, opened when the library is loaded.
MEM_INITIALIZER s_mem_initializer("CDB_RE");

using NODE = CDB_RE_STITCHED_NETWORK_NODE;
using NETWORKS = std::vector<const KGL::FOREST<int, int>*>;

// The physical implementation of a register placed on a routing element.
constexpr DEV_PHYS_IMPL_ENUM HIPI_REGISTER_MODE = static_cast<DEV_PHYS_IMPL_ENUM>(401);

// The i-th component network, or an empty one in place of a missing entry.
const KGL::FOREST<int, int>& component(const NETWORKS& networks, std::size_t i) {
    // Static because the function returns a reference, which must stay valid after the call for a
    // short list or a null entry.
    static const KGL::FOREST<int, int> s_empty;
    return i < networks.size() && networks[i] != nullptr ? *networks[i] : s_empty;
}

// Reserved bytes of the record array plus the forest object; 0 for none.
template <typename FOREST_T>
unsigned memory_of(const FOREST_T* forest) {
    if (forest == nullptr) return 0;
    // Capacity rather than node count, so slots reserved but not yet used are included.
    return static_cast<unsigned>(forest->get_node_data().capacity() * sizeof(typename FOREST_T::node_data_type) +
                                 sizeof(FOREST_T));
}
template <typename FOREST_T>
unsigned nodes_of(const FOREST_T* forest) {
    return forest == nullptr ? 0u : static_cast<unsigned>(forest->num_nodes());
}

// Unlike component(), keeps a missing network as null, so that the statistics show 0 bytes for it
// instead of the size of an empty forest object.
const KGL::FOREST<int, int>* entry(const NETWORKS& networks, std::size_t i) {
    return i < networks.size() ? networks[i] : nullptr;
}

// The first run dumps with 0; runs with the setting off advance it too.
int s_run_counter = 0;

void dump_inputs(const NETWORKS& networks, int run) {
    // The "%s" stays in the text for cdb_re_dump_networks to fill in. Run 0 passes
    // "cdb_re_create_stitched_network.0.-%s.out".
    const std::string pattern = "cdb_re_create_stitched_network." + std::to_string(run) + ".-%s.out";
    msg_vdebug_impl(MSG_D_LEVEL_2, "Dumping to cdb_re_create_stitched_network.%d.-(blc|crf|fcd).out", run);
    cdb_re_dump_networks(pattern, component(networks, 0), component(networks, 1), component(networks, 2));
    const std::unique_ptr<KGL::FOREST<int, int>> unified = cdb_re_create_unified_network(networks);
    cdb_re_dump_network(std::string("unified_network.out"), *unified);
}

// The configuration-to-routing-graph handle of the current device and
// configuration bundle; its die may be null (then no port names an element).
struct PORT_CONTEXT {
    // Null when there is no die; the lookups by location are then skipped for inputs and outputs
    // alike.
    const DYGR_ROUTE_INFO* m_route_info = nullptr;
    std::shared_ptr<CUT_DEV_DYGR_DBCM_UTIL> m_dbcm_util;
};

PORT_CONTEXT obtain_port_context() {
    const DBCM_BUNDLE* bundle = DBCM_BUNDLE_SINGLETON::get_bundle();
    const DBCM_DEVICE* dbcm_device = bundle != nullptr ? bundle->get_device() : nullptr;
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    const DYGR_DIE_INFO* die = dygr_get_die_info(device);
    PORT_CONTEXT context;
    context.m_route_info = die != nullptr ? die->get_route_info() : nullptr;
    context.m_dbcm_util = cut_dev_obtain_dygr_dbcm_util(die, dbcm_device);
    return context;
}

// Appends one pair for each port whose gid is legal, so a terminal can own several entries.
// Nothing is compared with the pair already added from the route information, so the same gid can
// appear twice for one node. The template serves both input and output terminals.
template <typename TERM>
void add_configuration_ports(CDB_RE_NETWORK_STITCHER::ATOM_PORT_MAPPING& mapping, const NODE& node, const TERM* term,
                             const U2B2_PORT_MAP_INTERFACE* port_map, const PORT_CONTEXT& context) {
    if (port_map == nullptr) return;
    for (const std::uint64_t port : port_map->get_port_ids(term, true)) {
        const DEV_GLOBAL_ID gid = context.m_dbcm_util->get_top_level_dygr_port_gid(port);
        if (gid != DEV_ILLEGAL_GLOBAL_ID) mapping.emplace_back(node, gid);
    }
}

// For every placed atom: each connected input, then each output, with the
// element the route information names first, then those of the port map.
CDB_RE_NETWORK_STITCHER::ATOM_PORT_MAPPING build_atom_port_mappings(const CDB_ATOM_NETLIST* netlist,
                                                                    const U2B2_PORT_MAP_INTERFACE* port_map) {
    GEN_PROFILE_BIN_SCOPE bin("CDB_RE", "build_atom_port_mappings");
    CDB_RE_NETWORK_STITCHER::ATOM_PORT_MAPPING mapping;
    // Without a netlist the mapping is empty and the device is not consulted; the stitcher still
    // runs on the networks alone.
    if (netlist == nullptr) return mapping;
    const PORT_CONTEXT context = obtain_port_context();
    for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
        // The signed cast is what makes the test below work: an index of 4294967295 becomes -1,
        // and the atom is passed over as having no location.
        const auto location = static_cast<std::int32_t>(atom->get_location_index());
        if (location < 0) continue;
        for (const CDB_ATOM_ITERM* iterm : atom->citerms()) {
            // Only inputs are filtered by connection; every output terminal of a placed atom is
            // considered.
            if (!iterm->is_connected(false)) continue;
            const NODE node(iterm);
            if (context.m_route_info != nullptr) {
                const DEV_GLOBAL_ID gid =
                    context.m_route_info->get_iport_gid(location, iterm->get_port_type(), iterm->get_literal_index());
                if (gid != DEV_ILLEGAL_GLOBAL_ID) mapping.emplace_back(node, gid);
            }
            add_configuration_ports(mapping, node, iterm, port_map, context);
        }
        for (const CDB_ATOM_OTERM* oterm : atom->coterms()) {
            const NODE node(oterm);
            if (context.m_route_info != nullptr) {
                // Without a port map the terminal is configured as itself.
                const U2B2_OPORT_IDENTITY identity =
                    port_map != nullptr ? port_map->get_oport_identity(atom, oterm)
                                        : U2B2_OPORT_IDENTITY{oterm->get_port_type(),
                                                              static_cast<std::int16_t>(oterm->get_literal_index())};
                // The port map may place the output on another port type or index than the netlist
                // terminal has, so the lookup goes by the identity and not by oterm. The index
                // travels as a signed 16-bit value and is turned back here: 40000 is held as
                // -25536 and becomes 40000 again.
                const DEV_GLOBAL_ID gid = context.m_route_info->get_oport_gid(
                    location, identity.m_port_type, static_cast<std::uint16_t>(identity.m_literal_index));
                if (gid != DEV_ILLEGAL_GLOBAL_ID) mapping.emplace_back(node, gid);
            }
            add_configuration_ports(mapping, node, oterm, port_map, context);
        }
    }
    return mapping;
}

}  // namespace

CDB_RE_STITCHED_NETWORK* cdb_re_create_stitched_network(const NETWORKS& networks, const CDB_ATOM_NETLIST* netlist,
                                                        const U2B2_PORT_MAP_INTERFACE* port_map) {
    GEN_PROFILE_BIN_SCOPE bin("CDB_RE", "cdb_re_create_stitched_network");
    if (cfg_is_on("cdb_re_stitched_network_debug", false)) dump_inputs(networks, s_run_counter);
    ++s_run_counter;

    const CDB_RE_NETWORK_STITCHER::ATOM_PORT_MAPPING mapping = build_atom_port_mappings(netlist, port_map);
    CDB_RE_NETWORK_STITCHER stitcher(dygr_make_gid_from_router_id);
    // May be null: the statistics below count that as 0, and the HiPI variant tests for it.
    CDB_RE_STITCHED_NETWORK* const stitched = stitcher.work(networks, mapping);

    msg_vdebug_impl(MSG_D_LEVEL_2,
                    "cdb_re_create_stitched_network: memory usage of stitched_network=%u (%u nodes), components: "
                    "%u + %u + %u (%u + %u + %u)",
                    memory_of(stitched), nodes_of(stitched), memory_of(entry(networks, 0)),
                    memory_of(entry(networks, 1)), memory_of(entry(networks, 2)), nodes_of(entry(networks, 0)),
                    nodes_of(entry(networks, 1)), nodes_of(entry(networks, 2)));
    return stitched;
}

CDB_RE_STITCHED_NETWORK* cdb_re_create_stitched_network_with_hipi(const NETWORKS& networks,
                                                                  const CDB_ATOM_NETLIST* netlist,
                                                                  const U2B2_PORT_MAP_INTERFACE* port_map) {
    // Held by a unique_ptr while registers are added; each later return hands it over with
    // release().
    std::unique_ptr<CDB_RE_STITCHED_NETWORK> stitched(cdb_re_create_stitched_network(networks, netlist, port_map));
    if (stitched == nullptr) return nullptr;

    // The ends of the routing: a routing-element leaf, or the element right
    // above a port leaf; the first entry of a gid wins.
    KTL::DENSE_HASH<DEV_GLOBAL_ID, int> ends;
    // The index is complete before anything is appended. A mux that was a leaf gets a child below,
    // yet stays findable for the next register on the same clock.
    for (const int leaf : stitched->leaf_ids()) {
        const NODE& node = stitched->get_node(leaf);
        if (node.is_routing_element()) {
            ends.insert_impl(node.m_id, leaf);
        } else if (const int parent = stitched->get_parent(leaf); parent != KGL::INVALID_ID) {
            // Two port leaves under element 70 both offer gid 70 with the same parent id, so the
            // second changes nothing. A port leaf without a parent adds no end.
            ends.insert_impl(stitched->get_node(parent).m_id, parent);
        }
    }

    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    const DYGR_DIE_INFO* die_info = dygr_get_die_info(device);
    CDB_RE_CHECK(die_info != nullptr, "die_info");
    const DYGR_PLACE_INFO* place_info = die_info->get_place_info();
    CDB_RE_CHECK(place_info != nullptr, "place_info");
    const std::shared_ptr<HIPI::UTIL> hipi = HIPI::UTIL::obtain(device);
    CDB_RE_CHECK(hipi != nullptr, "hipi");

    // Comes after the device checks, so those must hold even when there is no netlist and the
    // network is returned unchanged.
    if (netlist == nullptr) return stitched.release();
    for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
        const auto location = static_cast<std::int32_t>(atom->get_location_index());
        if (location == -1 || !atom->is_ff() || atom->get_mode() != HIPI_REGISTER_MODE) continue;
        // For a register in this mode the location index is itself the gid of the routing element
        // it sits on, so no lookup is needed.
        const auto gid = static_cast<DEV_GLOBAL_ID>(location);
        if (hipi->is_lab_hipi(gid, place_info)) continue;
        const std::vector<DEV_GLOBAL_ID> clock_muxes = hipi->get_hipi_clk_muxes(gid);
        // Must precede the front() call below, which needs at least one entry.
        if (clock_muxes.empty()) {
            CDB_RE_FAIL(ZOLTRA::fmt_sprintf("HiPI UTIL did not find any clock muxes for hipi at GID %u", gid));
        }
        // Only the first mux is looked up. If no routing ends there, the register is left out
        // without a message.
        const auto end = ends.find(clock_muxes.front());
        if (end == ends.end()) continue;
        const CDB_ATOM_ITERM* clock = atom->get_input_term_by_type(DB_IPORT_CLK, 0);
        if (clock == nullptr) {
            // No clock input: there is no port to hang below the clock mux.
            msg_vdebug_impl(MSG_D_LEVEL_2, "HiPI register (atom %u) at GID %u has no clock input; skipped",
                            static_cast<unsigned>(atom->get_id()), gid);
            continue;
        }
        // The index stores node ids and not references, so it stays usable while the forest grows.
        // Two registers with the same first mux become siblings below it. These nodes come after
        // the memory message, whose counts therefore do not include them.
        stitched->append_child(end->second, NODE(clock));
    }
    return stitched.release();
}
