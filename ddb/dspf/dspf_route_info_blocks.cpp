// The route-info manager's block-specific tests (UFI crossings next to clock
// switch blocks, DIB and VIO/CT chains, tied-off SDM outputs) and the rules
// of clock switch blocks and 3VIO bridges that the expected-wire walk asks.
#include <algorithm>
#include <array>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "ddb/dspf/dspf_check.h"
#include "ddb/dspf/dspf_route_info_manager.h"
#include "ktl/ktl_hash_set_lite.h"
#include "platform/clk/clk_block_db.h"
#include "platform/dev/dev_element_desc.h"
#include "platform/dev/dsym.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/ksym/ksym.h"
#include "platform/zoltra/zoltra_fmt.h"

// Decides which gids of the routing graph are expected in the DSPF around clock switch blocks, UFI
// columns, DIB and VIO/CT chains, and finds the bridge gid of a 3VIO connection. The UFI and clock
// switch block rules read the column and plane sets that determine_uib_esram_csb_connectivity
// fills, and the tied-off test reads the names that determine_br_sdm_tied_off_outputs inserts, so
// both have to run before the questions are asked. The DIB and VIO/CT tests share one walker,
// follow_chain, which the clock switch block and VIO/CT rules call in turn. Answers come back as
// booleans or are pushed to m_expected_dspf_gids, while edges to be left out are collected in
// m_invalid_arcs.
#define DSPF_SOURCE_UNIT "ddb/dspf/dspf_route_info_manager"

namespace {

constexpr DEV_ELEMENT_ENUM kind_of(unsigned value) { return static_cast<DEV_ELEMENT_ENUM>(value); }

bool is_in(DEV_ELEMENT_ENUM kind, std::initializer_list<unsigned> kinds) {
    return std::find(kinds.begin(), kinds.end(), static_cast<unsigned>(kind)) != kinds.end();
}

// UFI kind groups: the top group asks the top column sets, the bottom group
// the bottom ones.
constexpr std::initializer_list<unsigned> UFI_TOP_KINDS = {303, 305, 306, 2895, 2896, 2905, 2907};
constexpr std::initializer_list<unsigned> UFI_BOTTOM_KINDS = {302, 304, 307, 2889, 2898, 2899, 2906, 2908};
// Fanout kinds of an RPI that are no VIO fanouts.
constexpr std::initializer_list<unsigned> NOT_VIO_FANOUT_KINDS = {270, 282, 283, 284, 285, 911, 1930, 1931, 2509, 2890};
// Clock planes of the P2C crossings.
constexpr std::array<int, 8> P2C_PLANES = {0, 5, 8, 13, 21, 24, 27, 30};
// Tied-off SDM output port names, in insertion order.
constexpr std::array<const char*, 11> TIED_OFF_SDM_OUTPUTS = {
    "sdm2fpga_ar_qos[0]",  "sdm2fpga_ar_qos[1]",  "sdm2fpga_ar_qos[2]", "sdm2fpga_ar_qos[3]",
    "sdm2fpga_ar_user[4]", "sdm2fpga_aw_qos[0]",  "sdm2fpga_aw_qos[1]", "sdm2fpga_aw_qos[2]",
    "sdm2fpga_aw_qos[3]",  "sdm2fpga_aw_user[4]", "por_fpga_vccl_n"};

// Neighbours of this kind are neither counted nor entered when follow_chain walks towards fanins;
// the next constant does the same for walks towards fanouts.
constexpr DEV_ELEMENT_ENUM KIND_NOT_FOLLOWED_BACKWARD = kind_of(1545);
constexpr DEV_ELEMENT_ENUM KIND_NOT_FOLLOWED_FORWARD = kind_of(1544);
constexpr DEV_ELEMENT_ENUM KIND_VIOCT_BRANCH = kind_of(3286);
constexpr DEV_ELEMENT_ENUM KIND_RPI_LOOK_THROUGH = kind_of(677);
constexpr DEV_ELEMENT_ENUM KIND_SDM_OUTPUT = kind_of(321);
constexpr DEV_ELEMENT_ENUM KIND_3VIO = kind_of(2019);
constexpr DEV_ELEMENT_ENUM KIND_BRIDGE = kind_of(2465);
// Inclusive bound: plane 15 is still a low plane, plane 16 is not.
constexpr int LOW_PLANE_LAST = 15;
// Counts the gids that traverse_to_dev_elem expands, not the depth of the search.
constexpr unsigned BRIDGE_SEARCH_LIMIT = 10;

// The kind of that name in the element-kind symbol namespace.
DEV_ELEMENT_ENUM named_kind(const char* name) {
    const boost::optional<DEV_ELEMENT_ENUM> kind =
        dsym_symbol_to_enum<DEV_ELEMENT_ENUM>(KSYM::use(KSYM::from_id(12), name));
    // A name without a symbol gives DEV_ELEMENT_INVALID instead of a failure.
    return kind ? *kind : DEV_ELEMENT_INVALID;
}

const char* kind_name(DEV_ELEMENT_ENUM kind) {
    const char* name = dsym_enum_to_symbol(kind).cname();
    return name != nullptr ? name : "<unknown>";
}

// Copied into a vector so that callers can take the size, index it and keep iterators into one
// stable range.
std::vector<unsigned> fanins_of(const DYGR_ROUTE_INFO& ri, unsigned gid) {
    return {ri.begin_fanin_gids(gid), ri.end_fanin_gids(gid)};
}
std::vector<unsigned> fanouts_of(const DYGR_ROUTE_INFO& ri, unsigned gid) {
    return {ri.begin_fanout_gids(gid), ri.end_fanout_gids(gid)};
}

bool any_of_kind(const DYGR_ROUTE_INFO& ri, const std::vector<unsigned>& gids, std::initializer_list<unsigned> kinds) {
    return std::any_of(gids.begin(), gids.end(),
                       [&](unsigned g) { return is_in(ri.get_dev_element_from_gid(g), kinds); });
}

// The clock node type of `gid`; -1 when the gid is no clock node.
int node_type_of(const CLK::BLOCK_DB& db, unsigned gid) {
    // A negative node id means that the gid is no clock node, so the type is asked only for ids
    // from 0 up.
    const int node = db.get_node_id(gid);
    return node >= 0 ? db.get_node_type(node) : -1;
}

std::string name_of(const DYGR_ROUTE_INFO& ri, unsigned gid) {
    return gid == DEV_ILLEGAL_GLOBAL_ID ? std::string("<illegal gid>") : ri.get_element_name(gid);
}

}  // namespace

// ---------------------------------------------------------------- UFI crossings

void DSPF_ROUTE_INFO_MANAGER::determine_uib_esram_csb_connectivity() {
    // Entries in either set mean the work is done. Each device handled below puts at least one
    // column into the bottom set, so a second call stops here.
    if (!m_p2c_top_ufi_x_re_indicies.empty() || !m_p2c_bot_ufi_x_re_indicies.empty()) return;
    const unsigned device = static_cast<unsigned>(m_dev_device_enum);
    // For any other device the sets stay as they are, and the plane set too.
    if (device != 660 && device != 696 && device != 701) return;
    DSPF_CHECK(m_clk_db != nullptr, "m_clk_db != nullptr");
    // Maps a clock block column to the routing-element x of the first node in its block. The sets
    // must hold these x values and not the column numbers, because is_ufi_p2c_re and is_ufi_c2p_re
    // look up csb->get_x().
    std::vector<int> x_re_coords;
    for (int i = 0; i < m_clk_db->get_nx(); ++i) {
        const std::vector<int>& node_ids = m_clk_db->get_node_ids_in_block(m_clk_db->get_block_at(0, i, 1));
        DSPF_CHECK(!node_ids.empty(), "!node_ids.empty()");
        const DYGR_ROUTE_ELEMENT* re_elem = get_dygr_route_element(m_clk_db->get_node_gid(node_ids.front()));
        DSPF_CHECK(re_elem != nullptr, "re_elem");
        x_re_coords.push_back(re_elem->get_x());
    }
    // Eight columns on this device: columns 1, 3, 5 and 7 go to the C2P set and column 4 to the
    // P2C set, for the bottom only. Top kinds find no column added here.
    if (device == 701) {
        DSPF_CHECK(x_re_coords.size() == 8, "x_re_coords.size() == 8");
        for (const unsigned i : {1u, 3u, 5u, 7u}) m_c2p_bot_ufi_x_re_indicies.insert(x_re_coords[i]);
        m_p2c_bot_ufi_x_re_indicies.insert(x_re_coords[4]);
    } else {
        // Ten columns on the other two devices, with the same columns for top and bottom: 0 and 6
        // are P2C, the odd ones C2P. The size check guards the fixed indices up to 9.
        DSPF_CHECK(x_re_coords.size() == 10, "x_re_coords.size() == 10");
        for (const unsigned i : {0u, 6u}) {
            m_p2c_top_ufi_x_re_indicies.insert(x_re_coords[i]);
            m_p2c_bot_ufi_x_re_indicies.insert(x_re_coords[i]);
        }
        for (const unsigned i : {1u, 3u, 5u, 7u, 9u}) {
            m_c2p_top_ufi_x_re_indicies.insert(x_re_coords[i]);
            m_c2p_bot_ufi_x_re_indicies.insert(x_re_coords[i]);
        }
    }
    m_p2c_ufi_plane_usage.insert(P2C_PLANES.begin(), P2C_PLANES.end());
}

// The kind chooses the top or the bottom column set and the x of the clock switch block is looked
// up in it. The two kind groups share no value, so the order of the tests does not matter. A kind
// in neither group gives false, but csb must be non-null even then.
bool DSPF_ROUTE_INFO_MANAGER::is_ufi_p2c_re(DEV_ELEMENT_ENUM kind, const DYGR_ROUTE_ELEMENT* csb) const {
    DSPF_CHECK(csb != nullptr, "re_elem");
    if (is_in(kind, UFI_TOP_KINDS)) return m_p2c_top_ufi_x_re_indicies.count(csb->get_x()) != 0;
    if (is_in(kind, UFI_BOTTOM_KINDS)) return m_p2c_bot_ufi_x_re_indicies.count(csb->get_x()) != 0;
    return false;
}

bool DSPF_ROUTE_INFO_MANAGER::is_ufi_c2p_re(DEV_ELEMENT_ENUM kind, const DYGR_ROUTE_ELEMENT* csb) const {
    DSPF_CHECK(csb != nullptr, "re_elem");
    if (is_in(kind, UFI_TOP_KINDS)) return m_c2p_top_ufi_x_re_indicies.count(csb->get_x()) != 0;
    if (is_in(kind, UFI_BOTTOM_KINDS)) return m_c2p_bot_ufi_x_re_indicies.count(csb->get_x()) != 0;
    return false;
}

// Expected when the first clock segment mux among the fanouts stands in a P2C column for this kind
// and on a P2C plane. On device 701, kind 302 with a mux in column 4 gives true on plane 13 and
// false on plane 14. A gid without such a fanout breaks the precondition and trips a check.
bool DSPF_ROUTE_INFO_MANAGER::ufi_expected_dspf_gids(unsigned gid, DEV_ELEMENT_ENUM kind) const {
    DSPF_CHECK(m_clk_db != nullptr, "m_clk_db != nullptr");
    const DYGR_ROUTE_INFO& ri = route_info();
    const std::vector<unsigned> fanouts = fanouts_of(ri, gid);
    const auto csb = std::find_if(fanouts.begin(), fanouts.end(), [&](unsigned f) {
        return ri.get_dev_element_from_gid(f) == DEV_ELEMENT_CLOCK_SEGMENT_MUX;
    });
    DSPF_CHECK(!fanouts.empty(), "csb_fanout_gid != DEV_ILLEGAL_GLOBAL_ID");
    DSPF_CHECK(csb != fanouts.end(), "csb_element_enum == DEV_ELEMENT_CLOCK_SEGMENT_MUX");
    if (!is_ufi_p2c_re(kind, get_dygr_route_element(*csb))) return false;
    const int node = m_clk_db->get_node_id(*csb);
    return node >= 0 && m_p2c_ufi_plane_usage.count(m_clk_db->get_node_plane(node)) != 0;
}

// ---------------------------------------------------------------- chains

bool DSPF_ROUTE_INFO_MANAGER::follow_chain(unsigned gid, CHAIN which) const {
    // Steps from gid to its single counted neighbour again and again, towards fanins for the two
    // output chains and towards fanouts for the two input chains. The walk ends at a port (VIO/CT
    // only), at a branch, at a loop or at a dead end, and each ending has its own answer.
    const DYGR_ROUTE_INFO& ri = route_info();
    const bool backward = which == CHAIN::DIB_OUTPUT || which == CHAIN::VIOCT_OUTPUT;
    const DEV_ELEMENT_ENUM left_out = backward ? KIND_NOT_FOLLOWED_BACKWARD : KIND_NOT_FOLLOWED_FORWARD;
    KTL_HASH_SET_LITE<unsigned> visited;
    // The start counts as seen, so a chain that leads back to gid itself is also recognised as a
    // loop.
    visited.insert(gid);
    unsigned current = gid;
    for (;;) {
        std::string name;
        std::uint16_t number = 0;
        // Asked for the starting gid as well, before any neighbour is looked at. Reaching an
        // output port means expected, unless the port's name contains "dft_out_spare_out"; a port
        // without a name counts as expected.
        if (which == CHAIN::VIOCT_OUTPUT &&
            ri.get_output_port_of_gid(current, &name, &number) != DYGR_INVALID_PORT_ID) {
            const DYGR_ROUTE_ELEMENT* re_elem = get_dygr_route_element(current);
            DSPF_CHECK(re_elem != nullptr, "re_elem");
            std::string port;
            if (!ri.get_port_name(re_elem->get_element_enum(), re_elem->get_index(), 0, 0, &port)) return true;
            return port.find("dft_out_spare_out") == std::string::npos;
        }
        if (which == CHAIN::VIOCT_INPUT && ri.get_input_port_of_gid(current, &name, &number) != DYGR_INVALID_PORT_ID) {
            return true;
        }
        const bool branch_kind =
            which == CHAIN::VIOCT_INPUT && ri.get_dev_element_from_gid(current) == KIND_VIOCT_BRANCH;
        bool only_ignored_kinds = true;
        unsigned counted = 0;
        unsigned last = DEV_ILLEGAL_GLOBAL_ID;
        for (const unsigned n : backward ? fanins_of(ri, current) : fanouts_of(ri, current)) {
            const DEV_ELEMENT_ENUM kind = ri.get_dev_element_from_gid(n);
            // Skipped before counting, so one such neighbour beside one ordinary neighbour still
            // makes a plain chain and not a branch.
            if (kind == left_out) continue;
            DSPF_CHECK(get_dygr_route_element(n) != nullptr, "re_elem");
            ++counted;
            last = n;
            // Neighbours of these kinds are counted and followed like others; the flag matters
            // only at a branch of the special kind below.
            if (!is_in(kind, {677, 267})) only_ignored_kinds = false;
        }
        // A branch normally means expected. The exception is a VIO/CT input chain standing on
        // KIND_VIOCT_BRANCH: fanouts of kinds 677 and 267 alone give false, while 677 together
        // with 320 gives true.
        if (counted >= 2) return branch_kind ? !only_ignored_kinds : true;
        if (counted == 1) {
            // A chain back to an element already seen is a loop, not an end.
            if (!visited.insert(last).second) return true;
            current = last;
            continue;
        }
        // Reached only with no counted neighbour, so current is the dead end of the chain.
        switch (which) {
            case CHAIN::DIB_OUTPUT: {
                const DYGR_ROUTE_ELEMENT* re_elem = get_dygr_route_element(current);
                DSPF_CHECK(re_elem != nullptr, "re_elem");
                std::string driver;
                // Without driver information the text is emptied, neither constant is found in it,
                // and the dead end counts as expected. Only a driver naming LOGICAL_ONE or
                // LOGICAL_ZERO gives false.
                if (!ri.get_driver_info(re_elem->get_element_enum(), re_elem->get_index(), &number, &name, &driver)) {
                    driver.clear();
                }
                return driver.find("LOGICAL_ONE") == std::string::npos &&
                       driver.find("LOGICAL_ZERO") == std::string::npos;
            }
            case CHAIN::DIB_INPUT: {
                const DEV_ELEMENT_DESC* desc = die_info().get_element_desc(current);
                // A missing descriptor or category is a plain false, not an error; the category is
                // read only after has_int_data has confirmed it.
                if (desc == nullptr || !desc->has_int_data(DEV_ELEMENT_DESC_INT_CATEGORY)) return false;
                const int value = desc->get_int_data(DEV_ELEMENT_DESC_INT_CATEGORY);
                return value == 2 || value == 3;
            }
            // A VIO/CT chain that meets its port has already returned at the top of the loop, so a
            // dead end here has no port and is not expected.
            default:
                return false;
        }
    }
}

bool DSPF_ROUTE_INFO_MANAGER::dib_expected_output_dspf_gids(unsigned gid) const {
    return follow_chain(gid, CHAIN::DIB_OUTPUT);
}
bool DSPF_ROUTE_INFO_MANAGER::dib_expected_input_dspf_gids(unsigned gid) const {
    return follow_chain(gid, CHAIN::DIB_INPUT);
}
bool DSPF_ROUTE_INFO_MANAGER::vioct_expected_output_dspf_gids(unsigned gid) const {
    return follow_chain(gid, CHAIN::VIOCT_OUTPUT);
}
bool DSPF_ROUTE_INFO_MANAGER::vioct_expected_input_dspf_gids(unsigned gid) const {
    return follow_chain(gid, CHAIN::VIOCT_INPUT);
}

// ---------------------------------------------------------------- VIO/CT gids, tied-off SDM outputs

bool l_has_vio_fanout(const DYGR_ROUTE_INFO& route_info, const CLK::BLOCK_DB& clk_db, unsigned gid, unsigned depth) {
    // Callers start at depth 0, so one look-through element is entered at depth 1 and a second one
    // in a row, at depth 2, gives false.
    if (depth > 1) return false;
    unsigned vio = DEV_ILLEGAL_GLOBAL_ID;
    for (auto it = route_info.begin_fanout_gids(gid); it != route_info.end_fanout_gids(gid); ++it) {
        const DEV_ELEMENT_ENUM kind = route_info.get_dev_element_from_gid(*it);
        // The first look-through fanout settles the answer alone; fanouts before or after it are
        // not weighed.
        if (kind == KIND_RPI_LOOK_THROUGH) return l_has_vio_fanout(route_info, clk_db, *it, depth + 1);
        if (!is_in(kind, NOT_VIO_FANOUT_KINDS)) vio = *it;
    }
    if (vio == DEV_ILLEGAL_GLOBAL_ID) return false;
    // After a look-through, gid is the look-through element, so the position tested is that of the
    // direct driver of the VIO.
    const DYGR_ROUTE_ELEMENT* re_elem = route_info.get_route_element(gid);
    DSPF_CHECK(re_elem != nullptr, "re_elem");
    const int y = re_elem->get_y();
    // Accepts the two lowest y values, anything below them, and exactly the highest one. With a
    // minimum of 0 and a maximum of 100, y values 0, 1 and 100 pass, while 2 and 99 end in the
    // failure below.
    if (y <= clk_db.get_min_re_y() + 1 || y == clk_db.get_max_re_y()) return true;
    DSPF_FAIL(ZOLTRA::fmt_sprintf("%u %s fans out to VIO %u %s but is not at the top or bottom of the chip", gid,
                                  name_of(route_info, gid).c_str(), vio, name_of(route_info, vio).c_str()));
}

// A VIO buffer or VIO_TO_CORE element contributes its fanins, whereas an RPI contributes itself.
// Any other kind is a caller's error and fails. Nothing here tests for duplicates, so a fanin
// shared by two buffers is pushed for each.
void DSPF_ROUTE_INFO_MANAGER::add_vioct_dspf_gid(unsigned gid, DEV_ELEMENT_ENUM kind) {
    const DYGR_ROUTE_INFO& ri = route_info();
    if (kind == DEV_ELEMENT_VIO_BUFFER || kind == named_kind("VIO_TO_CORE")) {
        for (const unsigned f : fanins_of(ri, gid)) {
            if (!vioct_expected_output_dspf_gids(f)) continue;
            // Only SDM outputs are compared with the tied-off names; a fanin of another kind is
            // kept even if its port has such a name.
            if (ri.get_dev_element_from_gid(f) == KIND_SDM_OUTPUT &&
                is_tied_off_br_sdm_output(get_dygr_route_element(f))) {
                continue;
            }
            m_expected_dspf_gids.push_back(f);
        }
        return;
    }
    if (kind == DEV_ELEMENT_RPI) {
        DSPF_CHECK(m_clk_db != nullptr, "m_clk_db != nullptr");
        // The fanout test comes first: it rules out an RPI without a VIO behind it before the
        // longer chain walk is made.
        if (l_has_vio_fanout(ri, *m_clk_db, gid, 0) && vioct_expected_input_dspf_gids(gid)) {
            m_expected_dspf_gids.push_back(gid);
        }
        return;
    }
    DSPF_FAIL(
        "(element_enum == DEV_ELEMENT_VIO_BUFFER) || (element_enum == DEV_ELEMENT_RPI) || (element_enum == "
        "dsym_symbol_to_enum(LOCATION_ELEMENT_SYMBOL(\"VIO_TO_CORE\")))");
}

void DSPF_ROUTE_INFO_MANAGER::determine_br_sdm_tied_off_outputs() {
    for (const char* name : TIED_OFF_SDM_OUTPUTS) m_tied_off_br_sdm_outputs.insert(name);
}

bool DSPF_ROUTE_INFO_MANAGER::is_tied_off_br_sdm_output(const DYGR_ROUTE_ELEMENT* re) const {
    DSPF_CHECK(re != nullptr, "re_elem");
    std::string name;
    // An element without a port name cannot be matched, so it counts as not tied off and its gid
    // stays expected.
    if (!route_info().get_port_name(re->get_element_enum(), re->get_index(), 0, 0, &name)) return false;
    return m_tied_off_br_sdm_outputs.count(name) != 0;
}

// ---------------------------------------------------------------- clock switch blocks

DSPF_ROUTE_INFO_MANAGER::CSB_FACTS DSPF_ROUTE_INFO_MANAGER::csb_facts(unsigned gid) const {
    // Gathers what both clock switch block rules need. The gid must be a clock node, since its
    // node id is handed on without a test for a negative value. Bottom and top mean that the
    // element's y equals the clock database's minimum or maximum.
    DSPF_CHECK(m_clk_db != nullptr, "m_clk_db");
    const int node = m_clk_db->get_node_id(gid);
    const DYGR_ROUTE_ELEMENT* re = get_dygr_route_element(gid);
    DSPF_CHECK(re != nullptr, "re_elem");
    const int y = re->get_y();
    return {m_clk_db->get_node_type(node), m_clk_db->get_node_plane(node), m_clk_db->get_node_direction(node),
            y == m_clk_db->get_min_re_y(), y == m_clk_db->get_max_re_y()};
}

// Besides answering, this records invalid arcs, so it should be asked once per gid: a second call
// appends the same arcs again. The early returns come before any arc is recorded. The fanout count
// is the caller's figure and is not compared with the fanouts read here.
bool DSPF_ROUTE_INFO_MANAGER::clock_switch_block_expected_dspf_gids(unsigned gid, unsigned fanout_count) {
    const CSB_FACTS facts = csb_facts(gid);
    const DYGR_ROUTE_INFO& ri = route_info();
    const std::vector<unsigned> fanouts = fanouts_of(ri, gid);
    if (facts.m_bottom && facts.m_plane <= LOW_PLANE_LAST && any_of_kind(ri, fanins_of(ri, gid), {319, 320})) {
        return false;
    }
    bool single = false;
    if (fanout_count == 4 && facts.m_type == 2) return false;
    // A type 0 node with one fanout is judged by what lies behind that fanout. Four gids there, or
    // one of kind 320, give false; three gids without kind 320 let the tests go on, with single
    // set for the last step.
    if (fanout_count == 1 && facts.m_type == 0) {
        const std::vector<unsigned> next = fanouts.empty() ? std::vector<unsigned>() : fanouts_of(ri, fanouts[0]);
        if (next.size() == 4 || any_of_kind(ri, next, {320})) return false;
        single = true;
    }
    // Only direction 2 in the bottom row and direction 0 in the top row need the UFI tests; every
    // other node is expected at this point.
    if (!(facts.m_direction == 2 && facts.m_bottom) && !(facts.m_direction == 0 && facts.m_top)) return true;

    const DYGR_ROUTE_ELEMENT* re = get_dygr_route_element(gid);
    bool result = true;
    bool c2p = false;
    for (const unsigned f : fanouts) {
        const DEV_ELEMENT_ENUM kind = ri.get_dev_element_from_gid(f);
        if (is_ufi_p2c_re(kind, re)) {
            // On a P2C plane the block itself can stay expected and just the arc to this fanout is
            // dropped. The loop stops here, so later fanouts are not examined, and a false set by
            // an earlier UFI fanout remains.
            if (m_p2c_ufi_plane_usage.count(facts.m_plane) != 0) {
                set_fanout_of_expected_dspf_gid_invalid(gid, f);
                break;
            }
            result = false;
            // With a C2P fanout already seen, the loop is left by break instead, because the arcs
            // to the clock segment muxes must still be recorded below. The result is false either
            // way.
            if (!c2p) return false;
            break;
        }
        if (is_ufi_c2p_re(kind, re)) {
            c2p = true;
        } else if (is_ufi_re(kind)) {
            result = false;
        }
    }
    // Runs even when the result is false, so the arcs are dropped regardless of the answer.
    if (c2p) {
        for (const unsigned f : fanouts) {
            if (ri.get_dev_element_from_gid(f) == DEV_ELEMENT_CLOCK_SEGMENT_MUX) {
                set_fanout_of_expected_dspf_gid_invalid(gid, f);
            }
        }
    }
    if (!single || !result) return result;
    if (facts.m_type != 0) return true;
    // For a single-fanout node the first UFI element behind the fanout decides: true in a C2P
    // column for its kind, false elsewhere. With no UFI element there the node is expected.
    for (const unsigned h : fanouts.empty() ? std::vector<unsigned>() : fanouts_of(ri, fanouts[0])) {
        const DEV_ELEMENT_ENUM kind = ri.get_dev_element_from_gid(h);
        if (is_ufi_re(kind)) return is_ufi_c2p_re(kind, re);
    }
    return true;
}

// Answers without recording arcs, unlike the rule above. Type 0 nodes are judged by their fanouts
// and type 2 nodes by their fanins; other types are expected once the fanin test for kind 320 has
// passed.
bool DSPF_ROUTE_INFO_MANAGER::clock_switch_block_expected_dspf_gids_br(unsigned gid, unsigned /*fanout_count*/) const {
    const CSB_FACTS facts = csb_facts(gid);
    const DYGR_ROUTE_INFO& ri = route_info();
    const bool low_plane = facts.m_plane <= LOW_PLANE_LAST;
    // Top blocks are tested on planes from 16 up and bottom blocks on planes up to 15. A bottom
    // block on plane 15 with a fanin of kind 320 is refused; on plane 16 this test does not apply.
    if ((facts.m_top && !low_plane) || (facts.m_bottom && low_plane)) {
        if (any_of_kind(ri, fanins_of(ri, gid), {320})) return false;
    }
    if (facts.m_type == 0) {
        const std::vector<unsigned> fanouts = fanouts_of(ri, gid);
        if (any_of_kind(ri, fanouts, {319, 320})) return false;
        // One fanout that could be a VIO/CT arc but whose input chain is not expected is enough to
        // refuse the node.
        return std::none_of(fanouts.begin(), fanouts.end(), [&](unsigned f) {
            return is_possible_vioct_arc(ri.get_dev_element_from_gid(f)) && !vioct_expected_input_dspf_gids(f);
        });
    }
    if (facts.m_type == 2) {
        for (const unsigned f : fanins_of(ri, gid)) {
            const DEV_ELEMENT_ENUM kind = ri.get_dev_element_from_gid(f);
            // SDM outputs are exempt from the chain test, so they do not refuse the node here.
            if (kind != KIND_SDM_OUTPUT && is_possible_vioct_arc(kind) && !vioct_expected_output_dspf_gids(f)) {
                return false;
            }
        }
    }
    return true;
}

// Drops the arc to each fanout of kind 320. For a bottom block it also drops one arc further up,
// from a type 1 node into the type 0 fanin of this block.
void DSPF_ROUTE_INFO_MANAGER::set_clock_switch_block_invalid_fanout(unsigned gid) {
    const DYGR_ROUTE_INFO& ri = route_info();
    for (const unsigned f : fanouts_of(ri, gid)) {
        if (ri.get_dev_element_from_gid(f) != kind_of(320)) continue;
        set_fanout_of_expected_dspf_gid_invalid(gid, f);
        // csb_facts also checks m_clk_db, which the loop below dereferences.
        if (!csb_facts(gid).m_bottom) continue;
        const std::vector<unsigned> fanins = fanins_of(ri, gid);
        unsigned t0 = DEV_ILLEGAL_GLOBAL_ID;
        for (const unsigned h : fanins) {
            if (node_type_of(*m_clk_db, h) == 0) t0 = h;
        }
        // Exactly two fanins are required, except in the BRAMBLERIDGE family, where another count
        // just skips the upstream arc. The arc to f is already recorded by then.
        if (fanins.size() != 2) {
            if (m_dev_family_enum == DEV_FAMILY_BRAMBLERIDGE) continue;
            DSPF_FAIL("num_fanin == 2");
        }
        // Neither fanin of node type 0: there is no edge into t0 to record.
        if (t0 == DEV_ILLEGAL_GLOBAL_ID) continue;
        // Only the first type 1 fanin of t0 is recorded.
        for (const unsigned h : fanins_of(ri, t0)) {
            if (node_type_of(*m_clk_db, h) == 1) {
                set_fanout_of_expected_dspf_gid_invalid(h, t0);
                break;
            }
        }
    }
}

// ---------------------------------------------------------------- 3VIO bridges

bool DSPF_ROUTE_INFO_MANAGER::traverse_to_dev_elem(unsigned start, bool backward, DEV_ELEMENT_ENUM target,
                                                   unsigned limit) const {
    // Breadth-first search that expands at most limit gids. Without this return a limit of 0 would
    // never equal taken, which is 1 at the first comparison, and the search would be unbounded. No
    // visited set is kept, so a gid reached by two paths is expanded twice and uses up the limit
    // twice; the limit is also what ends a loop.
    if (limit == 0) return false;
    const DYGR_ROUTE_INFO& ri = route_info();
    std::deque<unsigned> queue = {start};
    unsigned taken = 0;
    for (;;) {
        const unsigned current = queue.front();
        queue.pop_front();
        ++taken;
        bool found = false;
        for (const unsigned n : backward ? fanins_of(ri, current) : fanouts_of(ri, current)) {
            const DEV_ELEMENT_ENUM kind = ri.get_dev_element_from_gid(n);
            // The target is tested first, so it is found even if is_dunmist_re holds for its kind;
            // other such elements are not entered. The kind of start itself is never compared.
            if (kind == target) {
                found = true;
            } else if (!is_dunmist_re(kind)) {
                queue.push_back(n);
            }
        }
        if (found) return true;
        // Guarantees a non-empty queue for the next front(). With limit 10, a target at the end of
        // a plain chain is found up to 10 steps from start.
        if (queue.empty() || taken == limit) return false;
    }
}

// Looks forward first: if gid leads to a 3VIO, the answer is its bridge fanin. Otherwise, if a
// 3VIO leads to gid, the answer is gid with its own kind. With neither, the pair is the illegal
// gid and the invalid kind, which callers must test for.
std::pair<unsigned, DEV_ELEMENT_ENUM> DSPF_ROUTE_INFO_MANAGER::get_3vio_vexl_bridge_gid(unsigned gid,
                                                                                        DEV_ELEMENT_ENUM kind) const {
    const DYGR_ROUTE_INFO& ri = route_info();
    const auto followed = [&](unsigned n) {
        const DEV_ELEMENT_ENUM k = ri.get_dev_element_from_gid(n);
        return k != KIND_BRIDGE && !is_dunmist_re(k);
    };
    const std::vector<unsigned> fanins = fanins_of(ri, gid);
    for (const unsigned f : fanouts_of(ri, gid)) {
        // The search compares the neighbours of f and not f itself, so a 3VIO that is a direct
        // fanout of gid is no hit by itself.
        if (!followed(f) || !traverse_to_dev_elem(f, false, KIND_3VIO, BRIDGE_SEARCH_LIMIT)) continue;
        const auto bridge = std::find_if(fanins.begin(), fanins.end(),
                                         [&](unsigned h) { return ri.get_dev_element_from_gid(h) == KIND_BRIDGE; });
        // The bridge must be a direct fanin of gid; a gid that feeds a 3VIO without one is a
        // failure, not an empty answer.
        if (bridge == fanins.end() || *bridge == DEV_ILLEGAL_GLOBAL_ID) {
            DSPF_FAIL(ZOLTRA::fmt_sprintf(
                "GID %u with element type %s that feeds 3VIO output doesn't have W2200 RE connected to it", gid,
                kind_name(kind)));
        }
        return {*bridge, KIND_BRIDGE};
    }
    for (const unsigned h : fanins) {
        if (!followed(h) || !traverse_to_dev_elem(h, true, KIND_3VIO, BRIDGE_SEARCH_LIMIT)) continue;
        DSPF_CHECK(gid != DEV_ILLEGAL_GLOBAL_ID, "connection_gid != DEV_ILLEGAL_GLOBAL_ID");
        return {gid, kind};
    }
    return {DEV_ILLEGAL_GLOBAL_ID, DEV_ELEMENT_INVALID};
}

void DSPF_ROUTE_INFO_MANAGER::set_fanout_of_expected_dspf_gid_invalid(unsigned from, unsigned to) {
    // Keyed by the source gid, with an entry made on first use; repeated arcs are appended again.
    m_invalid_arcs[from].push_back(to);
}
