// The BR translator: hyper-register settings and their resolution, and the
// forwarding of the routing work to the owned JD translator.
#include "db/u2b2_routing/u2b2_br_routing.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_group.h>

#include <algorithm>
#include <cstdio>

#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "db/cdb_re/cdb_re_routing_incremental_db.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "db/u2b2_routing/u2b2_routing_check.h"
#include "db/u2b2_routing/u2b2_routing_ksym_auto.h"
#include "db/u2b2_routing/u2b2_routing_hipi_work.h"
#include "db/u2b2_routing/u2b2_routing_loop_error.h"
#include "platform/cfg/cfg.h"
#include "platform/cga/cga_interface.h"
#include "platform/cut/cut_dev_dygr_dbcm_util.h"
#include "platform/dbcm/dbcm_device.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/udm_db.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/dygr/dygr_udm_translator.h"
#include "platform/gen/gen_profile_bins.h"
#include "platform/hipi/hipi_util.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/thr/thr.h"
#include "platform/u2b2/u2b2_port_map_db.h"
#include "platform/zoltra/zoltra_fmt.h"
#include "suite/cut/cut_atom_util.h"
#include "suite/tdc/tdc_pulse_width.h"
#include "suite/u2b2/u2b2_timing_util.h"

// Turns placed and routed hyper-registers into settings and port maps on a DBCM chip. For
// set_hipi, HIPI_PORTS_AND_INSTS first resolves which mux ports and block instances an atom uses,
// then append_hipi_atom converts that into settings and port records, and write_settings applies
// them. unset_hipi goes the other way and puts registers on removed edges into FAST_WIRE mode.
// Both run their work in parallel over small ranges with local buffers, and the chip's symbols are
// written only under m_mutex. The other routing calls pass straight to the JD translator that this
// object owns.
#define U2B2_ROUTING_SOURCE_UNIT "db/u2b2_routing/u2b2_br_routing"

namespace {
MEM_INITIALIZER s_mem_initializer("U2B2_ROUTING");

namespace HS = U2B2_ROUTING_SYMBOLS::HIPI_SYM;

// Read once at load.
const bool s_in_debug_mode = cfg_is_on("u2b2_hipi_routing_debug", false);

constexpr auto HIPI_CLOCK_PORT = static_cast<DB_INPUT_PORT_TYPE>(7);
constexpr auto HIPI_DATA_PORT = static_cast<DB_INPUT_PORT_TYPE>(20);
constexpr auto HIPI_OUTPUT_PORT = static_cast<DB_OUTPUT_PORT_TYPE>(10);
constexpr auto RPI_ELEMENT = static_cast<DEV_ELEMENT_ENUM>(266);
// This element is also a stop marker. It is passed along with the wanted element in each clock
// search, so a clock that is set in another module still yields a legal GID, and the callers can
// tell "set elsewhere" from "nothing found".
constexpr auto LAB_RE_ELEMENT = static_cast<DEV_ELEMENT_ENUM>(282);
constexpr auto DELAY_CHAIN_ELEMENT = static_cast<DEV_ELEMENT_ENUM>(677);
constexpr auto SISTER_HIPI_ELEMENT = static_cast<DEV_ELEMENT_ENUM>(281);
// An edge that carries this value has no mux input. It must be tested before the value is used as
// a port index.
constexpr unsigned INVALID_MUX_INPUT = 255;

// UDM names are written with '/' and ':' and every other option off.
UDM_NAME_STYLE name_style() {
    // Paths built with this style are looked up by string in the DBCM device and port names are
    // compared with literals such as "clk_delayed", so a change of separators or options changes
    // which lookups succeed.
    UDM_NAME_STYLE style;
    style.m_hierarchy_separator = '/';
    style.m_scope_separator = ':';
    return style;
}

// Debug lines need the flag and debug level 2.
bool debug_lines() { return s_in_debug_mode && msg_vdebug_is_enabled(MSG_D_LEVEL_2); }

// Gives an empty string for an unset or invalid instance, so log lines and error texts can be
// built without a check at the call. A plain DBCM_INSTANCE converts to the optional parameter.
std::string instance_text(const std::optional<DBCM_INSTANCE>& instance) {
    if (!instance.has_value() || !instance->is_valid()) return std::string();
    return instance->get_name_symbol().get_symbol().cname();
}

}  // namespace

// --- Resolution ---------------------------------------------------------------

DBCM_INSTANCE l_get_re_bcm_instance(std::uint32_t gid, DBCM_CHIP& chip, const DYGR_UDM_TRANSLATOR& translator,
                                    const DEV_DEVICE* device) {
    // Maps a routing GID to the matching instance on the chip. It takes the UDM instance behind
    // the GID, swaps the name of its IP root for the root's uid, and looks the resulting path up
    // in the DBCM device. Failed lookups raise an error. The one soft result is a default
    // DBCM_INSTANCE, returned when the GID belongs to a different block than a sparse chip holds,
    // so callers must test get_chip() before use.
    const UDM_DB* udm_db = device != nullptr ? device->get_udm_db() : nullptr;
    U2B2_ROUTING_CHECK(udm_db != nullptr, "udm_db");
    const UDM_LEGACY_API* legacy = udm_db->get_legacy_api();
    U2B2_ROUTING_CHECK(legacy != nullptr, "udm_legacy_api");
    const UDM_ROUTING::UNFOLDED_NODE node = translator.get_udm_routing_unfolded_node(gid);
    U2B2_ROUTING_CHECK(node.is_valid(),
                       ZOLTRA::fmt_sprintf("Could not find UDM_ROUTING::UNFOLDED_NODE for GID: %u", gid));
    const UDM_UNFOLDED_INSTANCE instance = node.get_unfolded_inst_port().get_unfolded_instance();
    const UDM_UNFOLDED_INSTANCE root = instance.get_ip_root_instance();
    const std::string uid = legacy->get_attributes(root).get_uid();
    // A sparse chip is matched by its first instance only: that instance's name has to equal the
    // uid of the GID's root. An empty id list becomes INVALID and fails the check below, rather
    // than reading front() of an empty vector.
    if (chip.get_kind() == DBCM_CHIP_KIND_SPARSE) {
        const std::vector<std::int32_t>& ids = chip.get_instance_ids();
        const std::int32_t id = ids.empty() ? DBCM_TREE::INVALID : ids.front();
        U2B2_ROUTING_CHECK(id != DBCM_TREE::INVALID, "DBCM_CHIP returned invalid DBCM instance ID for sparse chip");
        const DBCM_INSTANCE first = chip.get_instance(id);
        U2B2_ROUTING_CHECK(first.get_chip() != nullptr,
                           ZOLTRA::fmt_sprintf("Could not find valid DBCM instance with instance ID %d", id));
        if (uid != first.get_name_symbol().get_symbol().cname()) {
            if (debug_lines()) msg_vdebug_impl(MSG_D_LEVEL_2, "GID maps to instance not on this sparse chip.\n");
            // A mismatch is an expected outcome here, not an error. The constructor of
            // HIPI_PORTS_AND_INSTS decides through strict_instances whether it is fatal.
            return DBCM_INSTANCE();
        }
    }
    const UDM_NAME_STYLE style = name_style();
    const std::string root_name = root.get_name(style);
    const std::string name = instance.get_name(style);
    // The root's name is cut off the front and the uid put in its place. With root "a/b", instance
    // "a/b/c/d" and uid "x", the substring from position 3 is "/c/d" and the path is "x/c/d". For
    // the root itself the remainder is empty and the path is just "x". The min keeps substr from
    // throwing when the instance name is shorter than the root name.
    const std::string path = uid + name.substr(std::min(root_name.size(), name.size()));
    const std::int32_t id = chip.get_device()->get_instance_id(path);
    U2B2_ROUTING_CHECK(
        id != DBCM_TREE::INVALID,
        ZOLTRA::fmt_sprintf("Could not find valid DBCM instance ID with hierarchy path: %s", path.c_str()));
    DBCM_INSTANCE found = chip.get_instance(id);
    U2B2_ROUTING_CHECK(
        found.get_chip() != nullptr,
        ZOLTRA::fmt_sprintf("Could not find valid DBCM with instance ID %d and hierarchy path: %s", id, path.c_str()));
    return found;
}

std::pair<std::string, std::string> l_get_input_output_port_names_for_mux(std::uint32_t gid,
                                                                          const DYGR_UDM_TRANSLATOR& translator,
                                                                          const CDB_RE_ROUTING& routing, int node,
                                                                          const DYGR_ROUTE_INFO* route_info,
                                                                          bool use_fanin) {
    // Finds the names of the mux input and output that a routed connection uses. The source is
    // taken from the routing tree when the parent of the node is joined to it by a CRF edge, and
    // otherwise, if use_fanin is set, from the first fan-in of the GID. The UDM edge from source
    // to destination then gives the input port. An empty pair means that no source was found,
    // which strict callers later turn into an error.
    const CDB_RE_ROUTING_HIPI_SKIP skip;
    DEV_GLOBAL_ID source = DEV_ILLEGAL_GLOBAL_ID;
    // A node of -1 means the caller found no matching routing node. The source then stays illegal
    // and the fan-in fallback below decides. The same happens when the node has no parent, when
    // either end is not a routing element, or when the edge is not a CRF one.
    if (node != -1) {
        const int parent = routing.get_parent(node, skip);
        if (parent != -1) {
            const CDB_RE_ROUTING_PAYLOAD above = routing.get_payload(parent);
            const CDB_RE_ROUTING_PAYLOAD here = routing.get_payload(node);
            if (above.is_routing_element() && here.is_routing_element() &&
                route_info->get_top_level_graph_from_edge(above.get_gid(), here.get_gid(), 0) == DYGR_GRAPH_TYPE_CRF) {
                source = above.get_gid();
            }
        }
    }
    DYGR_ROUTE_INFO_SINGLETON_MANAGER& graphs = DYGR_ROUTE_INFO_SINGLETON_MANAGER::get_instance();
    if (source == DEV_ILLEGAL_GLOBAL_ID) {
        // Strict callers pass false, so they never get a guessed port: the pair stays empty and
        // their own check reports it with the atom ID and GID.
        if (!use_fanin) return {};
        const int mode = graphs.get_active_kind();
        U2B2_ROUTING_CHECK(mode >= 0 && mode <= 2, "Unhandled mode");
        const auto first = route_info->begin_fanin_gids(gid);
        if (first == route_info->end_fanin_gids(gid)) return {};
        source = *first;
    }
    graphs.check_active();
    const int mode = graphs.get_active_kind();
    U2B2_ROUTING_CHECK(mode == 1 || mode == 2, "Unhandled!");
    const UDM_NAME_STYLE style = name_style();
    const UDM_ROUTING::UNFOLDED_NODE dest_node = translator.get_udm_routing_unfolded_node(gid);
    const UDM_ROUTING::UNFOLDED_NODE source_node = translator.get_udm_routing_unfolded_node(source);
    const std::vector<UDM_ROUTING::EDGE> edges = source_node.iter_all_fanout();
    // The edge is searched among the fan-outs of the source because the edge holds the mux input
    // index. Source and destination nodes alone do not tell which input of the mux is used.
    const auto edge = std::find_if(edges.begin(), edges.end(),
                                   [&](const UDM_ROUTING::EDGE& e) { return e.get_dest_node() == dest_node; });
    U2B2_ROUTING_CHECK(edge != edges.end(),
                       ZOLTRA::fmt_sprintf("Could not find UDM_ROUTING_EDGE corresponding to source '%s' and dest '%s'",
                                           source_node.get_name(style).c_str(), dest_node.get_name(style).c_str()));
    const UDM_UNFOLDED_INST_PORT dest_port = dest_node.get_unfolded_inst_port();
    // The index is resolved on the destination's unfolded instance, as the mux input belongs to
    // the destination. INVALID_MUX_INPUT becomes an empty port, so it ends in the check below
    // instead of being used as an index.
    const UDM_INST_PORT input =
        edge->get_mux_input() == INVALID_MUX_INPUT
            ? UDM_INST_PORT()
            : dest_port.get_unfolded_instance().get_unfolded_inst_port_by_index(edge->get_mux_input());
    U2B2_ROUTING_CHECK(input.is_valid(),
                       ZOLTRA::fmt_sprintf("UDM_ROUTING_EDGE returned an invalid mux input. Edge is "
                                           "between UDM_ROUTING_BUILDER_NODES '%s' (source) and '%s' "
                                           "(dest)",
                                           source_node.get_name(style).c_str(), dest_node.get_name(style).c_str()));
    return {input.get_port().get_name(style), dest_port.get_inst_port().get_port().get_name(style)};
}

HIPI_PORTS_AND_INSTS::HIPI_PORTS_AND_INSTS(const CDB_ATOM_NODE* atom, const HIPI::UTIL& hipi_util,
                                           const U2B2_TIMING_UTIL* timing_util, const CUT_DEV_DYGR_DBCM_UTIL* dbcm_util,
                                           const DYGR_UDM_TRANSLATOR& translator, const CDB_RE_ROUTING& routing,
                                           DBCM_CHIP& chip, const DYGR_ROUTE_INFO* route_info, const DEV_DEVICE* device,
                                           bool strict_port_maps, bool strict_instances) {
    // Resolves everything append_hipi_atom needs for one atom, in this order: data mux ports,
    // clock port, register, RPI, delay chain, sister. The instance checks come last, so each
    // optional is either unset or usable when the constructor returns. The two strict flags act
    // separately: one covers port names, the other instances.
    const DEV_GLOBAL_ID gid = atom->get_location_index();
    const std::uint32_t atom_id = atom->get_id();
    const bool debug = debug_lines();

    // The hyper-register node below the output's split root.
    const CDB_ATOM_OTERM* hipi_oterm = atom->get_output_term_by_type(HIPI_OUTPUT_PORT, 0);
    U2B2_ROUTING_CHECK(hipi_oterm != nullptr, "hipi_oterm");
    const CDB_RE_ROUTING_HIPI_SPLIT split;
    const CDB_RE_ROUTING_HIPI_SKIP skip;
    int hipi_node = -1;
    // The split view is needed here because one output can have several children under its root.
    // The child whose GID equals the atom's location is the register's own node, and the search
    // stops at the first match. Without a root or a match hipi_node stays -1.
    const int root = routing.get_oterm_mapping(hipi_oterm, CDB_ATOM_LOGICAL_PORT(hipi_oterm), split);
    if (root != -1) {
        for (int child = routing.get_first_child(root, split); child != -1;
             child = routing.get_next_sibling(child, split)) {
            const CDB_RE_ROUTING_PAYLOAD payload = routing.get_payload(child);
            if (payload.is_routing_element() && payload.get_gid() == gid) {
                hipi_node = child;
                break;
            }
        }
    }
    // When strict_port_maps is off, the fan-in fallback is allowed, so the names can be filled
    // even if the routing holds no node for this register.
    std::tie(m_input_port, m_output_port) =
        l_get_input_output_port_names_for_mux(gid, translator, routing, hipi_node, route_info, !strict_port_maps);

    // The clock mux and the clock input the routing uses.
    const std::vector<DEV_GLOBAL_ID> clk_gids = hipi_util.get_hipi_clk_muxes(gid);
    U2B2_ROUTING_CHECK(clk_gids.size() == 1, "clk_gids.size() == 1");
    const CDB_ATOM_ITERM* clock = atom->get_input_term_by_type(HIPI_CLOCK_PORT, 0);
    U2B2_ROUTING_CHECK(clock != nullptr, "hipi_clk_iterm");
    // The clock is followed backwards from the first sink of the clock input to its parent, and
    // that parent has to be the register's one clock mux. If it is another element, clock_node
    // returns to -1, so that the source of an unrelated node is not taken for the clock input.
    const auto& sinks = routing.get_iterm_mappings(clock, CDB_ATOM_LOGICAL_PORT(clock), skip);
    const int sink = sinks.empty() ? -1 : sinks[0];
    int clock_node = sink == -1 ? -1 : routing.get_parent(sink, skip);
    if (clock_node != -1) {
        const CDB_RE_ROUTING_PAYLOAD payload = routing.get_payload(clock_node);
        if (!payload.is_routing_element() || payload.get_gid() != clk_gids.front()) clock_node = -1;
    }
    // Only the input name matters: which input of the clock mux is in use tells whether the clock
    // is delayed. append_hipi_atom compares it with "clk_delayed" to choose the flop mode and to
    // decide on the delay chain.
    m_clock_port = l_get_input_output_port_names_for_mux(clk_gids.front(), translator, routing, clock_node, route_info,
                                                         !strict_port_maps)
                       .first;

    // This optional is set in every case, even when the GID is not on a sparse chip. The instance
    // checks at the end therefore look at get_chip() as well as has_value().
    m_hipi_instance = l_get_re_bcm_instance(gid, chip, translator, device);

    const DEV_GLOBAL_ID rpi = hipi_util.get_any_clk_re_gid_for_hipi(gid, {RPI_ELEMENT, LAB_RE_ELEMENT}, 10);
    U2B2_ROUTING_CHECK(rpi != DEV_ILLEGAL_GLOBAL_ID,
                       ZOLTRA::fmt_sprintf("Found a HiPI clock port that doesn't reach an RPI module or LAB_RE. The "
                                           "offending HiPI GID is: [%u]",
                                           gid));
    // Reaching LAB_RE means the clock polarity is set in another module, so m_rpi_instance stays
    // unset. That is a normal result even with strict_instances, unlike an instance that was
    // looked up and not found.
    if (route_info->get_dev_element_from_gid(rpi) == LAB_RE_ELEMENT) {
        if (debug) msg_vdebug_impl(MSG_D_LEVEL_2, "HiPI at GID [%u] gets its RPI set in another module.\n", gid);
    } else {
        m_rpi_instance = l_get_re_bcm_instance(rpi, chip, translator, device);
    }

    // Only a register with a flavour has a delay chain. Without this test the search below would
    // raise an error for registers that have none.
    if (!hipi_util.get_hipi_flavour(gid).has_value()) {
        if (debug) msg_vdebug_impl(MSG_D_LEVEL_2, "HiPI at GID [%u] doesn't have an associated delay chain\n", gid);
    } else {
        const DEV_GLOBAL_ID chain =
            hipi_util.get_any_clk_re_gid_for_hipi(gid, {DELAY_CHAIN_ELEMENT, LAB_RE_ELEMENT}, 10);
        U2B2_ROUTING_CHECK(
            chain != DEV_ILLEGAL_GLOBAL_ID,
            ZOLTRA::fmt_sprintf("Found a HiPI clock port that doesn't reach a DELAY_CHAIN or LAB_RE. The "
                                "offending HiPI GID is: [%u]",
                                gid));
        if (route_info->get_dev_element_from_gid(chain) == LAB_RE_ELEMENT) {
            if (debug) {
                msg_vdebug_impl(MSG_D_LEVEL_2, "HiPI at GID [%u] gets its delay chain set in another module.\n", gid);
            }
        } else {
            m_delay_chain_instance = l_get_re_bcm_instance(chain, chip, translator, device);
        }
    }

    // The 6-LUT sister: the other hyper-register in front of the one LUT
    // input that this register drives.
    if (route_info->get_dev_element_from_gid(gid) == SISTER_HIPI_ELEMENT &&
        cdb_is_connected(hipi_oterm, CDB_TRAVERSE::FLATTEN) &&
        hipi_oterm->has_fanout_exactly(1, CDB_TRAVERSE::FLATTEN)) {
        const CDB_ATOM_ITERM* dest_iterm = hipi_oterm->get_first_fanout(CDB_TRAVERSE::FLATTEN);
        U2B2_ROUTING_CHECK(dest_iterm != nullptr && dest_iterm->is_connected(false), "::cdb_is_connected(dest_iterm)");
        const std::int64_t port = timing_util->get_ihc_port_id(dest_iterm);
        // A port ID of -1 leaves the sister unset without an error. The test has to come before
        // the cast to an unsigned type, which would turn -1 into a huge port number.
        if (port != -1) {
            const DEV_GLOBAL_ID lut_gid = dbcm_util->get_top_level_dygr_port_gid(static_cast<std::uint64_t>(port));
            U2B2_ROUTING_CHECK(lut_gid != DEV_ILLEGAL_GLOBAL_ID,
                               ZOLTRA::fmt_sprintf("The 6-LUT atom being driven by the HiPI atom with ID %u has an "
                                                   "illegal GID.",
                                                   atom_id));
            DEV_GLOBAL_ID sister_hipi_gid = DEV_ILLEGAL_GLOBAL_ID;
            for (auto it = route_info->begin_fanin_gids(lut_gid); it != route_info->end_fanin_gids(lut_gid); ++it) {
                U2B2_ROUTING_CHECK(*it != DEV_ILLEGAL_GLOBAL_ID, "*it != DEV_ILLEGAL_GLOBAL_ID");
                // Exactly one fan-in is accepted. On a second one sister_hipi_gid is already set
                // and this check fails, and with none the check after the loop fails.
                U2B2_ROUTING_CHECK(sister_hipi_gid == DEV_ILLEGAL_GLOBAL_ID,
                                   "sister_hipi_gid == DEV_ILLEGAL_GLOBAL_ID");
                sister_hipi_gid = *it;
            }
            U2B2_ROUTING_CHECK(
                sister_hipi_gid != DEV_ILLEGAL_GLOBAL_ID,
                ZOLTRA::fmt_sprintf("The sister 6-LUT HiPI for atom with ID %u has an illegal GID", atom_id));
            m_sister_hipi_instance = l_get_re_bcm_instance(sister_hipi_gid, chip, translator, device);
        }
    }

    // Port checks.
    if (strict_port_maps) {
        U2B2_ROUTING_CHECK(
            !m_input_port.empty() && !m_output_port.empty() && !m_clock_port.empty(),
            ZOLTRA::fmt_sprintf("Failed to get portmaps for HiPI with atom ID [%u] at GID [%u]:\n\tInput: "
                                "%s\n\tOutput: %s\n\tClock: %s",
                                atom_id, gid, m_input_port.c_str(), m_output_port.c_str(), m_clock_port.c_str()));
        // append_hipi_atom treats every name other than "clk_delayed" as the plain clock, so an
        // unknown name would silently select FLOP. In strict mode it is stopped here.
        U2B2_ROUTING_CHECK(m_clock_port == "clk_delayed" || m_clock_port == "clk" || m_clock_port == "nclk",
                           ZOLTRA::fmt_sprintf("Invalid clock portmap: %s\n for HiPI with atom ID [%u] at GID [%u]",
                                               m_clock_port.c_str(), atom_id, gid));
    } else if (s_in_debug_mode) {
        if (m_input_port.empty()) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "WARNING: Input port for HiPI with atom ID [%u] not found.\n", atom_id);
        }
        if (m_output_port.empty()) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "WARNING: Output port for HiPI with atom ID [%u] not found.\n", atom_id);
        }
        if (m_clock_port.empty()) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "WARNING: Clock port for HiPI with atom ID [%u] not found.\n", atom_id);
        }
    }

    // Instance checks: HiPI, RPI, delay chain, sister.
    struct CHECK {
        // A pointer to the member, not a copy, so that the reset in the loop below clears the
        // member itself and append_hipi_atom sees it as unset.
        std::optional<DBCM_INSTANCE>* m_instance;
        bool m_required;
        // Both texts are format strings that receive the atom ID and then the GID. Any new entry
        // in the table needs two %u in that order.
        const char* m_strict;
        const char* m_lenient;
    };
    const CHECK checks[] = {
        {&m_hipi_instance, true, "Expected HiPI BCM instance to exist for HiPI with atom ID [%u] at GID [%u]",
         "WARNING: Expected HiPI DBCM instance to exist but did not find it in DBCM_CHIP for HiPI atom ID [%u] at GID "
         "[%u].\n"},
        {&m_rpi_instance, false, "Expected RPI BCM instance to exist for HiPI with atom ID [%u] at GID [%u]",
         "WARNING: Expected RPI DBCM instance to exist but did not find it in DBCM_CHIP for HiPI atom ID [%u] at GID "
         "[%u].\n"},
        {&m_delay_chain_instance, false,
         "Expected Delay Chain BCM instance to exist for HiPI with atom ID [%u] at GID [%u]",
         "WARNING: Expected delay chain DBCM instance to exist but did not find it in DBCM_CHIP for HiPI atom ID [%u] "
         "at GID [%u].\n"},
        {&m_sister_hipi_instance, false,
         "Expected 6-LUT sister HiPI BCM instance to exist for HiPI with atom ID [%u] at GID [%u]",
         "WARNING: Expected 6LUT sister HiPI DBCM instance to exist but did not find it in DBCM_CHIP for HiPI atom ID "
         "[%u] at GID [%u].\n"},
    };
    for (const CHECK& check : checks) {
        std::optional<DBCM_INSTANCE>& instance = *check.m_instance;
        // Missing covers two states: never looked up, or looked up without getting a chip. With
        // strict_instances, an RPI that is set in another module has no value and passes, an RPI
        // with a value but no chip fails, and the register fails in both states because it is
        // required.
        const bool missing = !instance.has_value() || instance->get_chip() == nullptr;
        if (strict_instances) {
            if (missing && (check.m_required || instance.has_value())) {
                U2B2_ROUTING_FAIL(ZOLTRA::fmt_sprintf(check.m_strict, atom_id, gid));
            }
        } else if (instance.has_value() && instance->get_chip() == nullptr) {
            if (debug) msg_vdebug_impl(MSG_D_LEVEL_2, check.m_lenient, atom_id, gid);
            // Clearing the optional is what makes lenient mode work: append_hipi_atom tests only
            // has_value(), and write_settings raises an error for an instance without a chip.
            instance.reset();
        }
    }

    if (s_in_debug_mode) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "HiPI BCM instance is: %s\n", instance_text(m_hipi_instance).c_str());
        msg_vdebug_impl(MSG_D_LEVEL_2, "\tInput: %s\n", m_input_port.c_str());
        msg_vdebug_impl(MSG_D_LEVEL_2, "\tOutput: %s\n", m_output_port.c_str());
        msg_vdebug_impl(MSG_D_LEVEL_2, "\tClock: %s\n", m_clock_port.c_str());
        msg_vdebug_impl(MSG_D_LEVEL_2, "RPI BCM instance driving this HiPI: %s\n",
                        instance_text(m_rpi_instance).c_str());
        msg_vdebug_impl(MSG_D_LEVEL_2, "Delay Chain BCM instance driving this HiPI: %s\n",
                        instance_text(m_delay_chain_instance).c_str());
        msg_vdebug_impl(MSG_D_LEVEL_2, "6-LUT sister HiPI instance: %s\n",
                        instance_text(m_sister_hipi_instance).c_str());
    }
}

// --- The translator -------------------------------------------------------------

U2B2_BR_ROUTING::U2B2_BR_ROUTING(const DYGR_ROUTE_INFO* route_info, const DBCM_DEVICE& dbcm_device)
    : m_dbcm_device(&dbcm_device),
      m_route_info(route_info),
      m_device(DMGR_UTILITY::get_current_device()),
      m_mutex(thr_mutex_create()),
      m_jd_routing(new U2B2_JD_ROUTING(route_info, dbcm_device)) {
    U2B2_ROUTING_CHECK(m_route_info != nullptr, "m_route_info");
    U2B2_ROUTING_CHECK(m_device != nullptr, "m_device");
}

U2B2_BR_ROUTING::~U2B2_BR_ROUTING() {
    // The JD translator is created in the constructor and owned through a raw pointer, so this
    // object has to release it, along with the mutex.
    delete m_jd_routing;
    thr_mutex_destroy(m_mutex);
}

void U2B2_BR_ROUTING::traverse(DBCM_CHIP& chip, const CDB_RE_ROUTING& routing,
                               const CDB_RE_ROUTING_INCREMENTAL_DB* difference) {
    m_jd_routing->traverse(chip, routing, difference);
}

void U2B2_BR_ROUTING::enable_routing_mux(DBCM_CHIP& chip, std::uint32_t src_gid, std::uint32_t dst_gid) {
    m_jd_routing->enable_routing_mux(chip, src_gid, dst_gid);
}

void U2B2_BR_ROUTING::load_translation() { m_jd_routing->load_translation(); }

void U2B2_BR_ROUTING::validate_routing_settings(DBCM_CHIP& /*chip*/) {
    GEN_PROFILE_BIN_SCOPE bin("U2B2_ROUTING::validate_routing_settings", "U2B2_ROUTING");
}

void U2B2_BR_ROUTING::disable_unused_routing_muxes(DBCM_CHIP& chip) {
    m_jd_routing->disable_unused_routing_muxes(chip);
}

bool U2B2_BR_ROUTING::disable_unused_routing_muxes_for_instance(DBCM_INSTANCE& instance) const {
    return m_jd_routing->disable_unused_routing_muxes_for_instance(instance);
}

void U2B2_BR_ROUTING::write_settings(const std::vector<HIPI_BCM_ATTRIBUTE>& settings) {
    // Applies one batch under the mutex, since the loop bodies of set_hipi and unset_hipi call
    // this from several threads on the same chip. If an entry fails, the mutex is released and the
    // error passed on, but the entries before it stay applied. An empty batch changes nothing.
    thr_mutex_lock(m_mutex);
    try {
        for (const HIPI_BCM_ATTRIBUTE& setting : settings) {
            // The batch is const, so the symbol is set through a local, non-const copy of the
            // instance.
            DBCM_INSTANCE instance = setting.m_instance;
            U2B2_ROUTING_CHECK(instance.is_valid() && instance.get_chip() != nullptr,
                               "attribute.m_instance.is_valid() && attribute.m_instance.get_chip()");
            instance.set_symbol(setting.m_attribute, setting.m_value);
        }
    } catch (...) {
        thr_mutex_unlock(m_mutex);
        throw;
    }
    thr_mutex_unlock(m_mutex);
}

void U2B2_BR_ROUTING::set_hipi(DBCM_CHIP& chip, const CDB_ATOM_NETLIST* netlist, const CDB_RE_ROUTING* routing,
                               U2B2_PORT_MAP_DB* port_maps, const std::map<std::uint32_t, CDB_ATOM_NODE*>& atoms_by_id,
                               bool strict_port_maps, bool strict_instances) {
    // Collects the hyper-register atoms, resolves them in parallel, and writes settings and port
    // maps once per range. The shared helpers are obtained once before the loop and are kept alive
    // by locals until it has ended. An error in one range does not undo what other ranges have
    // already written.
    GEN_PROFILE_BIN_SCOPE bin("U2B2_ROUTING::set_hipi", "U2B2_ROUTING");
    const DEV_DIE_INFO* die_info = m_device->get_die_info();
    U2B2_ROUTING_CHECK(die_info != nullptr, "dev_die_info");
    const DYGR_DIE_INFO* dygr_die_info = die_info->get_dygr_die_info();
    U2B2_ROUTING_CHECK(dygr_die_info != nullptr, "dygr_die_info");
    const CGA_INTERFACE* cga = cga_current_interface();
    U2B2_ROUTING_CHECK(cga != nullptr, "cga_interface");

    const std::shared_ptr<HIPI::UTIL> hipi_util = HIPI::UTIL::obtain(m_device);
    U2B2_ROUTING_CHECK(hipi_util != nullptr, "hipi_util");
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    U2B2_ROUTING_CHECK(device != nullptr, "device != nullptr");
    const DEV_BASIC_INFO* basic = device->get_basic_info();
    const std::unique_ptr<U2B2_TIMING_UTIL> timing =
        U2B2_TIMING_UTIL::create_util(basic != nullptr ? basic->get_family_enum() : DEV_FAMILY_ENUM{});
    const std::shared_ptr<CUT_DEV_DYGR_DBCM_UTIL> dbcm_util =
        cut_dev_obtain_dygr_dbcm_util(dygr_die_info, m_dbcm_device);

    const std::vector<const CDB_ATOM_NODE*> atoms = u2b2_hipi_atoms(netlist, atoms_by_id);
    // This return comes before the check of routing, so a null routing is accepted as long as
    // there are no hyper-register atoms to translate.
    if (atoms.empty()) return;
    U2B2_ROUTING_CHECK(routing != nullptr, "routing != nullptr");

    tbb::task_group_context loop_context;
    LOOP_ERROR error(loop_context);
    // The grain size of 1 lets the work be split down to single atoms, while the auto partitioner
    // may hand over larger ranges. The body therefore loops over its range, and a range of five
    // atoms takes the mutex once instead of five times.
    tbb::parallel_for(
        tbb::blocked_range<std::size_t>(0, atoms.size(), 1),
        [&](const tbb::blocked_range<std::size_t>& range) {
            error.run([&] {
                const DYGR_PLACE_INFO* place_info = dygr_die_info->get_place_info();
                U2B2_ROUTING_CHECK(place_info != nullptr, "place_info");
                // Both buffers belong to this one call of the body, so append_hipi_atom can fill
                // them without a lock. Moving them out of the lambda would share them between
                // threads.
                std::vector<HIPI_BCM_ATTRIBUTE> settings;
                std::vector<HIPI_PORT_MAPPING> records;
                for (std::size_t i = range.begin(); i != range.end(); ++i) {
                    append_hipi_atom(chip, *atoms[i], *hipi_util, timing.get(), dbcm_util.get(), *cga, place_info,
                                     *routing, strict_port_maps, strict_instances, settings, records);
                }
                // Settings are written before the port maps are looked at, so a null port_maps
                // drops only the records and the chip is still configured.
                write_settings(settings);
                if (port_maps == nullptr) {
                    msg_vdebug_impl(MSG_D_LEVEL_2,
                                    "WARNING: U2B2 portmap database is not being used. No portmaps will be set in this "
                                    "U2B2_ROUTING::set_hipi call.\n");
                    // Leaves only the lambda for this range. The other ranges and the final
                    // rethrow still run.
                    return;
                }
                port_maps->map(records, 0);
            });
        },
        tbb::auto_partitioner(), loop_context);
    // Called after parallel_for has returned, when no body still uses the locals it captured by
    // reference.
    error.rethrow();
}

void U2B2_BR_ROUTING::append_hipi_atom(DBCM_CHIP& chip, const CDB_ATOM_NODE& atom, const HIPI::UTIL& hipi_util,
                                       const U2B2_TIMING_UTIL* timing_util, const CUT_DEV_DYGR_DBCM_UTIL* dbcm_util,
                                       const CGA_INTERFACE& cga, const DYGR_PLACE_INFO* place_info,
                                       const CDB_RE_ROUTING& routing, bool strict_port_maps, bool strict_instances,
                                       std::vector<HIPI_BCM_ATTRIBUTE>& settings,
                                       std::vector<HIPI_PORT_MAPPING>& records) const {
    // Adds the settings and port records of one atom to the caller's buffers and does not write to
    // the chip itself. A fully resolved atom with a delayed clock adds up to four settings (own
    // flop mode, sister, RPI, delay chain) and four records (data input, output, clock input,
    // register). It runs on several threads at once, so it must not change members.
    const DEV_GLOBAL_ID gid = atom.get_location_index();
    U2B2_ROUTING_CHECK(
        gid != DEV_ILLEGAL_GLOBAL_ID,
        ZOLTRA::fmt_sprintf("Found HiPI atom with illegal GID. HiPI atom hpath: %s", atom.get_hpath().c_str()));
    // The test of the flag also avoids building the element name for each atom in normal runs.
    if (s_in_debug_mode) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Translating HIPI [GID: %u] %s\n", gid,
                        m_route_info->get_element_name(gid).c_str());
    }
    const int location_type = hipi_util.get_hipi_loc_type(gid, m_route_info, place_info);
    // Location type 1 is skipped without settings or records and is not an error. Any type other
    // than 0 and 1 fails the check below.
    if (location_type == 1) return;
    U2B2_ROUTING_CHECK(location_type == 0,
                       ZOLTRA::fmt_sprintf("HiPI [GID: %u] %s is not placed in ROUTING or LAB location.", gid,
                                           m_route_info->get_element_name(gid).c_str()));
    const std::shared_ptr<const DYGR_UDM_TRANSLATOR> translator = DYGR_UDM_TRANSLATOR::obtain(m_device, nullptr);
    U2B2_ROUTING_CHECK(translator != nullptr, "udm_translator");
    const HIPI_PORTS_AND_INSTS resolved(&atom, hipi_util, timing_util, dbcm_util, *translator, routing, chip,
                                        m_route_info, m_device, strict_port_maps, strict_instances);
    const bool debug = debug_lines();
    // This one flag drives both the flop mode and the delay chain, so the two settings agree. An
    // empty clock port, possible in lenient mode, counts as not delayed.
    const bool delayed = resolved.m_clock_port == "clk_delayed";

    // Flop mode of the register and of its sister.
    if (resolved.m_hipi_instance.has_value()) {
        const U2B2_BCM_SYMBOL flop = delayed ? HS::FLOP_DELAYED : HS::FLOP;
        if (debug) msg_vdebug_impl(MSG_D_LEVEL_2, "HiPI flop mode set to: %s\n", flop.get_symbol().cname());
        settings.emplace_back(*resolved.m_hipi_instance, HS::flop_mode, flop);
        // The sister gets the same mode as this register, so the two registers in front of the LUT
        // do not end up in different modes. It is reached only when the register's own instance is
        // known.
        if (resolved.m_sister_hipi_instance.has_value()) {
            settings.emplace_back(*resolved.m_sister_hipi_instance, HS::flop_mode, flop);
        }
    }
    // Clock polarity at the RPI block.
    if (resolved.m_rpi_instance.has_value()) {
        const CDB_ATOM_ITERM* clock = atom.get_input_term_by_type(HIPI_CLOCK_PORT, 0);
        U2B2_ROUTING_CHECK(clock != nullptr,
                           ZOLTRA::fmt_sprintf("Couldn't find clock ITERM for HiPI atom at GID %u", gid));
        // The polarity comes from the inversion of the atom's clock input, not from the port name.
        // A clock port "nclk" by itself does not select INV.
        const U2B2_BCM_SYMBOL polarity = clock->is_inverted() ? HS::INV : HS::NON_INV;
        if (debug) msg_vdebug_impl(MSG_D_LEVEL_2, "HiPI RPI set to: %s\n", polarity.get_symbol().cname());
        settings.emplace_back(*resolved.m_rpi_instance, HS::rpi_sel, polarity);
    }
    // The delay of the clock delay chain, from the register's pulse width.
    if (delayed && resolved.m_delay_chain_instance.has_value()) {
        KTL_ENUM_BASE value;
        U2B2_ROUTING_CHECK(cga.get_enum_data(&atom, CGA_ENUM_PULSE_WIDTH, &value),
                           ZOLTRA::fmt_sprintf("Expected a PULSE_WIDTH atom parameter to be set for HiPI using delay "
                                               "chain but didn't find anything. HiPI GID: %u",
                                               gid));
        const auto width = static_cast<TDC_PULSE_WIDTH_ENUM>(value.get_value());
        U2B2_BCM_SYMBOL delay;
        // Each accepted width maps to one fixed delay, for example TDC_PULSE_WIDTH_2 to DELAY_225,
        // nominally 225 ps. There is no rounding or default: any other width raises an error
        // before a delay is added.
        if (width == TDC_PULSE_WIDTH_1) {
            delay = HS::DELAY_100;
        } else if (width == TDC_PULSE_WIDTH_2) {
            delay = HS::DELAY_225;
        } else if (width == TDC_PULSE_WIDTH_3) {
            delay = HS::DELAY_350;
        } else {
            U2B2_ROUTING_FAIL(ZOLTRA::fmt_sprintf(
                "Delay chain value set to %s. Expected one of three delay chain values {TDC_PULSE_WIDTH_1 , "
                "TDC_PULSE_WIDTH_2 , TDC_PULSE_WIDTH_3} which correspond to nominal delays {100,225,350}ps. "
                "Offending HiPI atom: %u",
                tdc_pulse_width_name(width), atom.get_id()));
        }
        if (debug) msg_vdebug_impl(MSG_D_LEVEL_2, "HiPI delay chain set to: %s\n", delay.get_symbol().cname());
        settings.emplace_back(*resolved.m_delay_chain_instance, HS::delay_mode, delay);
    }

    // Port maps of the data input, the output and the clock, then the register.
    if (!resolved.m_hipi_instance.has_value()) return;
    const DBCM_INSTANCE& hipi = *resolved.m_hipi_instance;
    U2B2_ROUTING_CHECK(hipi.get_id() != DBCM_TREE::INVALID,
                       ZOLTRA::fmt_sprintf("HiPI mux instance %s does not exist", instance_text(hipi).c_str()));
    const DBCM_DEVICE& config = *chip.get_device();
    const auto port_id = [&](const std::string& name) {
        return config.get_port_id(hipi.get_id(), U2B2_BCM_SYMBOL(name));
    };
    // In lenient mode each name can be empty by itself. Such a port is skipped, while the others
    // are still mapped.
    if (!resolved.m_input_port.empty()) {
        records.emplace_back(U2B2_LOGICAL_PORT_FACTORY::create(atom.get_input_term_by_type(HIPI_DATA_PORT, 0)),
                             port_id(resolved.m_input_port));
    }
    if (!resolved.m_output_port.empty()) {
        records.emplace_back(U2B2_LOGICAL_PORT_FACTORY::create(atom.get_output_term_by_type(HIPI_OUTPUT_PORT, 0)),
                             port_id(resolved.m_output_port));
    }
    if (!resolved.m_clock_port.empty()) {
        const std::int64_t clock_id = port_id(resolved.m_clock_port);
        records.emplace_back(U2B2_LOGICAL_PORT_FACTORY::create(atom.get_input_term_by_type(HIPI_CLOCK_PORT, 0)),
                             clock_id);
        // The clock port is recorded twice with the same ID: once for the atom's clock input and
        // once for the register, which is identified by the atom ID. Looking the ID up once keeps
        // both records on the same port.
        records.emplace_back(U2B2_LOGICAL_PORT_FACTORY::create_register_port(atom.get_id(), "", 0), clock_id);
    }
}

void U2B2_BR_ROUTING::unset_hipi(DBCM_CHIP& chip, const CDB_RE_ROUTING_INCREMENTAL_DB* routing_diff) {
    // Sets the destination register of every removed edge to FAST_WIRE. It writes the same
    // flop_mode attribute as set_hipi, so for a register touched by both calls the later one
    // decides. A null diff or one without removed hyper-register edges changes nothing.
    GEN_PROFILE_BIN_SCOPE bin("U2B2_ROUTING::unset_hipi", "U2B2_ROUTING");
    if (routing_diff == nullptr) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "No routing diff passed in.\n");
        return;
    }
    const bool debug = debug_lines();
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs =
        u2b2_removed_hipi_edges(*m_route_info, *routing_diff, debug);
    if (pairs.empty()) return;
    tbb::task_group_context context;
    LOOP_ERROR error(context);
    tbb::parallel_for(
        tbb::blocked_range<std::size_t>(0, pairs.size(), 1),
        [&](const tbb::blocked_range<std::size_t>& range) {
            error.run([&] {
                std::vector<HIPI_BCM_ATTRIBUTE> settings;
                for (std::size_t i = range.begin(); i != range.end(); ++i) {
                    // Only the destination is reconfigured, because the register sits at the end
                    // of the edge. The source GID is just checked. If two removed edges share a
                    // destination, the same value is written twice, which does no harm.
                    const auto [src_gid, dest_gid] = pairs[i];
                    U2B2_ROUTING_CHECK(src_gid != DEV_ILLEGAL_GLOBAL_ID, "src_gid != DEV_ILLEGAL_GLOBAL_ID");
                    U2B2_ROUTING_CHECK(dest_gid != DEV_ILLEGAL_GLOBAL_ID, "dest_gid != DEV_ILLEGAL_GLOBAL_ID");
                    const std::shared_ptr<const DYGR_UDM_TRANSLATOR> translator =
                        DYGR_UDM_TRANSLATOR::obtain(m_device, nullptr);
                    U2B2_ROUTING_CHECK(translator != nullptr, "udm_translator");
                    const DBCM_INSTANCE instance = l_get_re_bcm_instance(dest_gid, chip, *translator, m_device);
                    // There is no lenient mode here: a destination that is not on a sparse chip is
                    // an error. The check is made before anything of this range is written.
                    U2B2_ROUTING_CHECK(instance.get_chip() != nullptr,
                                       "Re-run with u2b2_hipi_routing_debug for more info.");
                    settings.emplace_back(instance, HS::flop_mode, HS::FAST_WIRE);
                }
                write_settings(settings);
            });
        },
        tbb::auto_partitioner(), context);
    error.rethrow();
}
