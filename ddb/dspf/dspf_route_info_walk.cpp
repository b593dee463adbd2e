// The route-info manager's expected-wire walk, its two edge queries for
// outside callers, and the build driver that writes a route-info archive.
#include <algorithm>
#include <cstdio>
#include <set>
#include <ostream>
#include <sstream>
#include <unordered_set>

#include "ddb/dspf/dspf_check.h"
#include "ddb/dspf/dspf_kdl_translator.h"
#include "ddb/dspf/dspf_route_info_manager.h"
#include "ktl/ktl_regexp.h"
#include "platform/clk/clk_block_db.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dsym.h"
#include "platform/dygr/dygr_kdl.h"
#include "platform/dygr/dygr_route_info.h"

#define DSPF_SOURCE_UNIT "ddb/dspf/dspf_route_info_manager"

namespace {

// Families the fixed rules name.
constexpr DEV_FAMILY_ENUM FAMILY_48 = DEV_FAMILY_JADEON;
constexpr DEV_FAMILY_ENUM FAMILY_28 = DEV_FAMILY_BRAMBLERIDGE;
// In a family with this trait purely redundant edges are not counted as fanouts.
constexpr int FAMILY_TRAIT_UNCOUNTED_REDUNDANT_EDGES = 235;
// A family-28 device with this trait has no VIO buffer of the clock network.
constexpr int DEVICE_TRAIT_NO_CLOCK_VIO_BUFFER = 64;
// The highest clock plane of the lower half.
constexpr int LOW_PLANE_LAST = 15;

// Lets the rules below name a kind by its plain number. The cast does not check that the number is
// a known enumerator.
constexpr DEV_ELEMENT_ENUM kind_of(unsigned value) { return static_cast<DEV_ELEMENT_ENUM>(value); }

// Compares only the low 16 bits, the same part that bit() uses as a table index, so a kind matches
// here exactly when it selects the same table slot.
bool same_kind(DEV_ELEMENT_ENUM a, DEV_ELEMENT_ENUM b) {
    return static_cast<std::uint16_t>(a) == static_cast<std::uint16_t>(b);
}

// Whether `kind` is the named kind (resolved at each call; a name the device
// database does not know matches no kind).
bool is_named_kind(DEV_ELEMENT_ENUM kind, const char* name) {
    const boost::optional<DEV_ELEMENT_ENUM> named = dspf_element_kind_by_name(name);
    return named && same_kind(*named, kind);
}

// An empty list holds no kind. In the fanout filters this means that an empty expected list
// rejects every gid of its kind, while an empty banned list rejects none.
bool in_list(const std::vector<DEV_ELEMENT_ENUM>& kinds, DEV_ELEMENT_ENUM kind) {
    return std::any_of(kinds.begin(), kinds.end(), [kind](DEV_ELEMENT_ENUM k) { return same_kind(k, kind); });
}

// A kind past the end of the table counts as not set, so a table may be empty or shorter than the
// range of kinds.
bool bit(const KTL_BOOL_VECTOR& table, DEV_ELEMENT_ENUM kind) {
    const std::size_t k = static_cast<std::uint16_t>(kind);
    return k < table.size() && table.test(static_cast<std::uint32_t>(k));
}

// "GID_<g>" with g as the global locale groups integers.
std::string gid_name(unsigned gid) {
    // Under a global locale that groups thousands with commas, gid 1234567 becomes
    // "GID_1,234,567"; under the classic locale it becomes "GID_1234567". Debug output therefore
    // depends on the locale of the process.
    std::ostringstream text;
    text.imbue(std::locale());
    text << "GID_" << gid;
    return text.str();
}

// The per-gid values of the walk's rules.
struct DSPF_WALK_COUNTS {
    std::vector<unsigned> m_full_fanouts;  // regular fanouts first, then purely redundant ones
    // Fanouts as the route info's own gid ranges list them, not as the route element does. The
    // filters and the BLC rule read this list, the counts below come from the element's list.
    std::vector<unsigned> m_graph_fanouts;
    // Number of regular fanouts, and so the index in m_full_fanouts where the purely redundant
    // ones begin.
    unsigned m_element_fanout_count = 0;
    // Includes the purely redundant fanouts only in families that count them, so it can be smaller
    // than m_full_fanouts.size().
    unsigned m_fanout_count = 0;
    unsigned m_core_fanout_count = 0;
    unsigned m_fanin_count = 0;
    unsigned m_core_fanin_count = 0;
    unsigned m_illegal_fanin_count = 0;
    // Keeps the illegal id when the gid has no fanin.
    unsigned m_first_fanin = DEV_ILLEGAL_GLOBAL_ID;
};

}  // namespace

// ---------------------------------------------------------------- fanouts

void DSPF_ROUTE_INFO_MANAGER::get_fanouts_incl_purely_redundant_edges(unsigned gid,
                                                                      std::vector<unsigned>& fanouts) const {
    // Clearing first lets a caller pass the same vector for gid after gid without mixing their
    // fanouts.
    fanouts.clear();
    const DYGR_ROUTE_ELEMENT* re = get_dygr_route_element(gid);
    DSPF_CHECK(re != nullptr, "re != nullptr");
    const unsigned size = re->get_fanout_size_incl_purely_redundant_edges();
    for (unsigned i = 0; i < size; ++i) fanouts.push_back(re->get_fanout_incl_purely_redundant_edges(i));
}

// ---------------------------------------------------------------- the walk

namespace {

// The walk's state over one manager: the device facts, the debug names, the
// per-kind debug lines and the set of gids already in the expected vector.
class DSPF_EXPECTED_WIRE_WALK {
  public:
    using M = DSPF_ROUTE_INFO_MANAGER;

    // Holds a reference to the caller's vector, so that vector must outlive the walk. While the
    // walk runs it may only grow at the end: already_expected() never rereads a prefix it has
    // seen.
    DSPF_EXPECTED_WIRE_WALK(std::vector<unsigned>& expected, std::ostream* debug)
        : m_expected(expected), m_debug(debug) {}

    // Whether `gid` is in the expected vector as filled so far. Every append,
    // by whichever rule, lands in the vector; the set catches up with it.
    bool already_expected(unsigned gid) {
        // If 3 entries were synced and the vector now has 5, this inserts entries 3 and 4 and
        // leaves m_synced at 5. Each entry is read once, so repeated queries do not rescan the
        // vector.
        for (; m_synced < m_expected.size(); ++m_synced) m_appended.insert(m_expected[m_synced]);
        return m_appended.count(gid) != 0;
    }

    std::vector<unsigned>& m_expected;
    // Null when no debug output is wanted; m_emulator and m_nodes then stay empty and debug_name()
    // must not be called.
    std::ostream* m_debug;
    std::shared_ptr<DYGR_KDL::EMULATOR> m_emulator;
    std::unique_ptr<DYGR_KDL::NODE_API> m_nodes;
    // Built by passes_filters() on first need and then kept for the following gids.
    std::unique_ptr<DSPF_KDL_TRANSLATOR> m_translator;
    // Debug lines of the current kind. The set sorts them by text and keeps equal lines, so the
    // output order does not depend on the order in which gids are visited.
    std::multiset<std::string> m_lines;

  private:
    std::unordered_set<unsigned> m_appended;
    std::size_t m_synced = 0;
};

}  // namespace

// The steps of the walk as static functions. walk() drives them for one gid at a time: measure()
// fills the counts, passes_filters() may drop the gid, the tables or else the mode's fallback
// decide, and then invalid edges and important fanins are recorded. What must last from gid to gid
// lives in the manager and in WALK.
struct DSPF_ROUTE_INFO_MANAGER_WALK {
    using M = DSPF_ROUTE_INFO_MANAGER;
    using WALK = DSPF_EXPECTED_WIRE_WALK;

    // Prefers the port path of the gid's mux output; when there is no such output or its path is
    // empty, the "GID_" form is used, so the name is never empty.
    static std::string debug_name(const M& m, WALK& walk, unsigned gid) {
        const DYGR_KDL::EM_GID em = walk.m_emulator->get_emulator_gid(gid, true);
        DSPF_CHECK(em != DYGR_KDL::EM_GID_NONE, "em_gid.valid()");
        std::string name;
        const DYGR_KDL::EM_HIER_NODE out = walk.m_nodes->get_specific_mux_output(em);
        if (out.valid()) name = walk.m_nodes->get_port_path(out);
        if (name.empty()) name = gid_name(gid);
        (void)m;
        return name;
    }

    // Reads the element and the route info once per gid, so that the later steps can mostly work
    // from the counts.
    static void measure(const M& m, unsigned gid, bool count_redundant, DSPF_WALK_COUNTS& c) {
        const DYGR_ROUTE_INFO& ri = m.route_info();
        const DYGR_ROUTE_ELEMENT* re = m.get_dygr_route_element(gid);
        DSPF_CHECK(re != nullptr, "re != nullptr");
        const DSPF_ROUTE_INFO_PARAMETERS& p = m.parameters;
        m.get_fanouts_incl_purely_redundant_edges(gid, c.m_full_fanouts);
        c.m_element_fanout_count = re->get_fanout_size();
        c.m_fanout_count = c.m_core_fanout_count = 0;
        for (std::size_t i = 0; i < c.m_full_fanouts.size(); ++i) {
            // With 2 regular and 1 purely redundant fanout, m_fanout_count becomes 3 when
            // redundant edges count and 2 when they do not. m_full_fanouts keeps all 3 either way,
            // because the invalid-edge steps need them.
            if (i >= c.m_element_fanout_count && !count_redundant) continue;
            ++c.m_fanout_count;
            if (dspf_kind_flag(p.m_core_route_element_types, ri.get_dev_element_from_gid(c.m_full_fanouts[i]))) {
                ++c.m_core_fanout_count;
            }
        }
        c.m_fanin_count = c.m_core_fanin_count = c.m_illegal_fanin_count = 0;
        c.m_first_fanin = DEV_ILLEGAL_GLOBAL_ID;
        for (auto it = ri.begin_fanin_gids(gid); it != ri.end_fanin_gids(gid); ++it) {
            // The test sees the count before the increment, so only the first fanin is stored. It
            // is used by the table that looks one level further back.
            if (c.m_fanin_count++ == 0) c.m_first_fanin = *it;
            const DEV_ELEMENT_ENUM f = ri.get_dev_element_from_gid(*it);
            if (dspf_kind_flag(p.m_core_route_element_types, f)) ++c.m_core_fanin_count;
            if (dspf_kind_flag(p.m_core_illegal_fanin_route_element_types, f)) ++c.m_illegal_fanin_count;
        }
        c.m_graph_fanouts.assign(ri.begin_fanout_gids(gid), ri.end_fanout_gids(gid));
    }

    // Step 5: whether g passes every filter that applies to it.
    static bool passes_filters(M& m, WALK& walk, unsigned gid, DEV_ELEMENT_ENUM kind, const DSPF_WALK_COUNTS& c) {
        const DYGR_ROUTE_INFO& ri = m.route_info();
        const DSPF_ROUTE_INFO_PARAMETERS& p = m.parameters;
        if (const auto it = p.m_elem_expected_fanout_count.find(kind); it != p.m_elem_expected_fanout_count.end()) {
            // Compares the graph's fanout number, which the family's treatment of redundant edges
            // does not change. The number must match exactly.
            if (c.m_graph_fanouts.size() != it->second) return false;
        }
        const auto any_fanout_in = [&](const std::vector<DEV_ELEMENT_ENUM>& kinds) {
            return std::any_of(c.m_graph_fanouts.begin(), c.m_graph_fanouts.end(),
                               [&](unsigned f) { return in_list(kinds, ri.get_dev_element_from_gid(f)); });
        };
        if (const auto it = p.m_elem_expected_fanout_res.find(kind); it != p.m_elem_expected_fanout_res.end()) {
            // One fanout of a listed kind is enough; a gid without fanouts fails. The edges to
            // other kinds are marked invalid later, in walk().
            if (!any_fanout_in(it->second)) return false;
        }
        if (const auto it = p.m_elem_banned_fanout_res.find(kind); it != p.m_elem_banned_fanout_res.end()) {
            // One banned fanout is enough to reject the gid; a gid without fanouts passes.
            if (any_fanout_in(it->second)) return false;
        }
        if (m.m_mode == DSPF_DATA_MODE_CHAIN && m.m_dev_family_enum == FAMILY_28) {
            if (!walk.m_translator) walk.m_translator = std::make_unique<DSPF_KDL_TRANSLATOR>();
            // In this mode and family a gid that the translator cannot take is left out.
            if (!walk.m_translator->set_gid(gid, true)) return false;
        }
        return true;
    }

    // Table 10: whether the chain of single fanouts from g ends in an element
    // with two or more fanouts. A chain longer than the die has elements has
    // come back to an element it passed: a cycle, which does not dangle.
    static bool single_fanout_chain_does_not_dangle(const M& m, unsigned gid, unsigned element_fanout_count) {
        const std::size_t limit = m.route_info().get_num_elements();
        // Starts from the regular count, not from m_fanout_count. If the single counted fanout is
        // purely redundant, n is 0, the loop does not run and the result is false.
        unsigned n = element_fanout_count;
        for (std::size_t steps = 0; n == 1; ++steps) {
            // Without this bound a ring of single-fanout elements would keep the loop running
            // forever.
            if (steps > limit) return true;
            const DYGR_ROUTE_ELEMENT* re = m.get_dygr_route_element(gid);
            DSPF_CHECK(re != nullptr, "re != nullptr");
            // Regular fanouts come first in this list, so with n at 1, index 0 is the one regular
            // fanout.
            gid = re->get_fanout_incl_purely_redundant_edges(0);
            DSPF_CHECK(gid != DEV_ILLEGAL_GLOBAL_ID, "next_gid != DEV_ILLEGAL_GLOBAL_ID");
            const DYGR_ROUTE_ELEMENT* next = m.get_dygr_route_element(gid);
            DSPF_CHECK(next != nullptr, "re != nullptr");
            n = next->get_fanout_size();
        }
        return n != 0;
    }

    // Table 11: the clock BLC rule.
    static bool blc_expected(M& m, unsigned gid, DEV_ELEMENT_ENUM kind, const DSPF_WALK_COUNTS& c) {
        const DYGR_ROUTE_INFO& ri = m.route_info();
        for (const unsigned f : c.m_graph_fanouts) {
            const DEV_ELEMENT_ENUM fk = ri.get_dev_element_from_gid(f);
            // A fanout of the same kind, or of another clock BLC kind, rejects the gid.
            if (same_kind(fk, kind) || m.is_clock_blc_re(fk)) return false;
            const bool to_csb = same_kind(fk, DEV_ELEMENT_CLOCK_SEGMENT_MUX);
            const bool case_48 = m.m_dev_family_enum == FAMILY_48 && same_kind(kind, kind_of(319)) && to_csb;
            const bool case_28 = m.m_dev_family_enum == FAMILY_28 && same_kind(kind, kind_of(320)) && to_csb;
            if (case_48 || case_28) {
                // Rows and planes come from the clock-block database, which
                // only a clock-mode manager holds.
                DSPF_CHECK(m.m_clk_db != nullptr, "m_clk_db != nullptr");
                const DYGR_ROUTE_ELEMENT* csb = m.get_dygr_route_element(f);
                DSPF_CHECK(csb != nullptr, "re != nullptr");
                const int y = csb->get_y();
                const int plane = m.m_clk_db->get_node_plane(m.m_clk_db->get_node_id(f));
                // Planes 0 to 15 belong to the lower half, so plane 15 in the lowest row is
                // rejected, while plane 16 in that row is not.
                const bool low = y == m.m_clk_db->get_min_re_y() && plane <= LOW_PLANE_LAST;
                const bool high = y == m.m_clk_db->get_max_re_y() && plane > LOW_PLANE_LAST;
                // The upper edge matters only for family 28: plane 16 in the highest row rejects
                // the gid there but not in family 48.
                if (low || (case_28 && high)) return false;
                continue;
            }
            if (m.m_dev_family_enum == FAMILY_28 && same_kind(kind, kind_of(318)) &&
                is_named_kind(fk, "BRICA_WRAPPER_RE")) {
                // Only this edge is marked; the fanout does not stop the gid from being expected.
                m.set_fanout_of_expected_dspf_gid_invalid(gid, f);
            }
        }
        return !c.m_graph_fanouts.empty();
    }

    // Step 6: the first decision table with K's bit decides; false in
    // `decided` when none has it.
    static bool decide_by_tables(M& m, unsigned gid, DEV_ELEMENT_ENUM kind, const DSPF_WALK_COUNTS& c, bool& decided) {
        const DSPF_ROUTE_INFO_PARAMETERS& p = m.parameters;
        // True when a core element sits on either side; one side is enough.
        const bool core = c.m_core_fanin_count > 0 || c.m_core_fanout_count > 0;
        decided = true;
        if (bit(p.m_elem_has_fanin_and_fanout, kind)) return c.m_fanin_count > 0 && c.m_fanout_count > 0;
        if (bit(p.m_elem_has_fanout_only, kind)) return c.m_fanout_count > 0;
        // A gid with exactly one counted fanout is not expected under this table.
        if (bit(p.m_elem_has_fanout_only_ignore_single_fanout_case, kind)) return c.m_fanout_count >= 2;
        if (bit(p.m_elem_has_fanin_from_or_fanout_to_core_routing, kind)) return core;
        if (bit(p.m_elem_has_fanin_from_or_fanout_to_core_routing_and_has_fanout, kind)) {
            return core && c.m_fanout_count > 0;
        }
        if (bit(p.m_elem_has_fanin_from_core_routing_and_fanout, kind)) {
            return c.m_core_fanin_count > 0 && c.m_fanout_count > 0;
        }
        if (bit(p.m_elem_has_fanout_to_core_routing, kind)) return c.m_core_fanout_count > 0;
        if (bit(p.m_elem_has_fanout_and_no_illegal_fanin, kind)) {
            return c.m_illegal_fanin_count == 0 && c.m_fanout_count > 0;
        }
        // With two or more fanins the gid is accepted at once. With one fanin, that fanin must
        // itself have a fanin, so a gid fed only by an element without fanins is rejected.
        if (bit(p.m_elem_has_fanin_and_fanout_but_single_fanin_has_fanin, kind)) {
            if (c.m_fanout_count == 0) return false;
            if (c.m_fanin_count >= 2) return true;
            if (c.m_fanin_count != 1) return false;
            DSPF_CHECK(c.m_first_fanin != DEV_ILLEGAL_GLOBAL_ID, "first_fanin_gid != DEV_ILLEGAL_GLOBAL_ID");
            const DYGR_ROUTE_INFO& ri = m.route_info();
            return ri.begin_fanin_gids(c.m_first_fanin) != ri.end_fanin_gids(c.m_first_fanin);
        }
        // Two or more counted fanouts are accepted without following them; only a single fanout is
        // traced forward to see where it ends.
        if (bit(p.m_elem_has_fanin_and_fanout_but_single_fanout_does_not_dangle, kind)) {
            if (c.m_fanin_count == 0) return false;
            if (c.m_fanout_count >= 2) return true;
            return c.m_fanout_count == 1 && single_fanout_chain_does_not_dangle(m, gid, c.m_element_fanout_count);
        }
        if (bit(p.m_elem_is_blc_type, kind)) return blc_expected(m, gid, kind, c);
        // Reached only when no table has the kind's bit. The returned false then has no meaning
        // and walk() asks fallback() instead.
        decided = false;
        return false;
    }

    // A kind marked for the walk needs a decision table or a branch in its mode's fallback. Being
    // noreturn, this can end a branch of fallback() that has no return value.
    [[noreturn]] static void unspecified() { DSPF_FAIL("Unspecified fanin/fanout requirements for this wire type."); }

    // Step 7: the mode's fallback. Appends what it decides itself (the
    // bridge, the VIO/CT gids); returns whether g is expected.
    static bool fallback(M& m, WALK& walk, unsigned gid, DEV_ELEMENT_ENUM kind, const std::string& name,
                         const DSPF_WALK_COUNTS& c) {
        const DYGR_ROUTE_INFO& ri = m.route_info();
        const DEV_FAMILY_ENUM family = m.m_dev_family_enum;
        // The fanout half uses the counted fanouts, so purely redundant edges matter here only in
        // families that count them.
        const bool has_both = c.m_fanin_count > 0 && c.m_fanout_count > 0;
        switch (m.m_mode) {
            case DSPF_DATA_MODE_CLOCKS: {
                const bool csb = same_kind(kind, DEV_ELEMENT_CLOCK_SEGMENT_MUX);
                if (family == FAMILY_48 && csb) {
                    // The switch-block routine runs only when the gid has both a fanin and a
                    // counted fanout.
                    return has_both && m.clock_switch_block_expected_dspf_gids(gid, c.m_fanout_count);
                }
                if (family == FAMILY_28 && csb) {
                    return has_both && m.clock_switch_block_expected_dspf_gids_br(gid, c.m_fanout_count);
                }
                const bool vio_buffer = family == FAMILY_28 && same_kind(kind, DEV_ELEMENT_VIO_BUFFER);
                // Must come before the next branch, which would otherwise accept the VIO buffer on
                // a device with this trait.
                if (vio_buffer &&
                    DEV_PART_MANAGER().test_device_trait_of(m.m_dev_device_enum, DEVICE_TRAIT_NO_CLOCK_VIO_BUFFER)) {
                    return false;
                }
                if (family == FAMILY_28 &&
                    (vio_buffer || same_kind(kind, DEV_ELEMENT_RPI) || is_named_kind(kind, "VIO_TO_CORE"))) {
                    // The gid is handed to add_vioct_dspf_gid() and false is returned, so that
                    // walk() does not append it a second time.
                    if (has_both) {
                        if (walk.m_debug != nullptr)
                            walk.m_lines.insert(kind_debug_name(kind) + " " + name + " VIOCT_DSPF_GID");
                        m.add_vioct_dspf_gid(gid, kind);
                    }
                    return false;
                }
                // The kind is not expected in this branch; what it leaves in the manager is the
                // invalid mark on edges to the named kind.
                if (family == FAMILY_28 && same_kind(kind, kind_of(318))) {
                    std::printf("A %u\n", gid);
                    for (const unsigned f : c.m_graph_fanouts) {
                        std::printf("B %u %u\n", gid, f);
                        if (is_named_kind(ri.get_dev_element_from_gid(f), "BRICA_WRAPPER_RE")) {
                            m.set_fanout_of_expected_dspf_gid_invalid(gid, f);
                        }
                    }
                    return false;
                }
                unspecified();
            }
            case DSPF_DATA_MODE_DUNMIST: {
                // The walk may expect a different gid than the one it visits: the bridge is
                // appended here, and false keeps walk() from also appending the visited gid. An
                // illegal id means that there is no bridge and nothing is recorded.
                const auto [bridge, bridge_kind] = m.get_3vio_vexl_bridge_gid(gid, kind);
                if (bridge == DEV_ILLEGAL_GLOBAL_ID) return false;
                m.m_expected_dspf_gids.push_back(bridge);
                const std::vector<unsigned> fanouts(ri.begin_fanout_gids(bridge), ri.end_fanout_gids(bridge));
                // When the bridge is of the visited kind, every edge that does not lead to kind
                // 2465 is marked invalid. If both kinds are 2465, this block and the next one both
                // apply.
                if (same_kind(bridge_kind, kind)) {
                    for (const unsigned f : fanouts) {
                        if (!same_kind(ri.get_dev_element_from_gid(f), kind_of(2465))) {
                            m.set_fanout_of_expected_dspf_gid_invalid(bridge, f);
                        }
                    }
                }
                if (same_kind(bridge_kind, kind_of(2465))) {
                    for (const unsigned f : fanouts) {
                        if (is_tile_re_with_no_3vio(ri.get_dev_element_from_gid(f), family)) {
                            m.set_fanout_of_expected_dspf_gid_invalid(bridge, f);
                        }
                    }
                }
                return false;
            }
            case DSPF_DATA_MODE_UFICT:
                return c.m_fanout_count > 0 && c.m_core_fanout_count > 0;
            // Other modes have no fallback, so there every walked kind must be covered by a
            // decision table.
            default:
                unspecified();
        }
    }

    // Step 9: the fixed invalid edges of the mode and family.
    static void fixed_invalid_edges(M& m, unsigned gid, DEV_ELEMENT_ENUM kind, const DSPF_WALK_COUNTS& c) {
        const DYGR_ROUTE_INFO& ri = m.route_info();
        const DEV_FAMILY_ENUM family = m.m_dev_family_enum;
        // Marks the edge from gid to each fanout for which the test holds; the test gets both the
        // fanout's gid and its kind.
        const auto record_if = [&](const std::vector<unsigned>& fanouts, auto&& test) {
            for (const unsigned f : fanouts) {
                if (test(f, ri.get_dev_element_from_gid(f))) m.set_fanout_of_expected_dspf_gid_invalid(gid, f);
            }
        };
        const auto is = [](DEV_ELEMENT_ENUM k, unsigned value) { return same_kind(k, kind_of(value)); };
        if (m.m_mode == DSPF_DATA_MODE_XTALK || m.m_mode == DSPF_DATA_MODE_RED_TAX) {
            if (family == FAMILY_48 && is(kind, 310)) {
                // For this kind, XTALK and RED_TAX mark every edge except those to 279, while the
                // CLOCKS branch below marks exactly those to 279. The two conditions mirror each
                // other and should be changed together; family 28 does the same with 279 and 3238.
                record_if(c.m_graph_fanouts, [&](unsigned, DEV_ELEMENT_ENUM f) { return !is(f, 279); });
            } else if (family == FAMILY_48 && is(kind, 281)) {
                record_if(c.m_graph_fanouts, [&](unsigned f, DEV_ELEMENT_ENUM fk) {
                    if (!is(fk, 285)) return false;
                    const DYGR_ROUTE_ELEMENT* re = m.get_dygr_route_element(f);
                    DSPF_CHECK(re != nullptr, "re != nullptr");
                    // Marks only fanouts that lead nowhere, with purely redundant edges counted as
                    // leading somewhere.
                    return re->get_fanout_size_incl_purely_redundant_edges() == 0;
                });
            } else if (family == FAMILY_48 && is(kind, 282)) {
                record_if(c.m_graph_fanouts, [&](unsigned, DEV_ELEMENT_ENUM f) { return is(f, 282); });
            } else if (family == FAMILY_48 && is(kind, 285)) {
                record_if(c.m_graph_fanouts, [&](unsigned, DEV_ELEMENT_ENUM f) {
                    const unsigned v = static_cast<std::uint16_t>(f);
                    // Holds for 1904, 1906 and so on up to 1916; 1905 and the other odd numbers
                    // between them are not marked.
                    return v >= 1904 && v <= 1916 && v % 2 == 0;
                });
            } else if (family == FAMILY_28 && is(kind, 310)) {
                record_if(c.m_graph_fanouts, [&](unsigned, DEV_ELEMENT_ENUM f) { return !is(f, 279) && !is(f, 3238); });
            }
        } else if (m.m_mode == DSPF_DATA_MODE_CLOCKS) {
            if (family == FAMILY_48 && is(kind, 310)) {
                record_if(c.m_full_fanouts, [&](unsigned, DEV_ELEMENT_ENUM f) { return is(f, 279); });
            } else if (family == FAMILY_48 && same_kind(kind, DEV_ELEMENT_CLOCK_SEGMENT_MUX)) {
                m.set_clock_switch_block_invalid_fanout(gid);
            } else if (family == FAMILY_48 && is(kind, 312)) {
                record_if(c.m_full_fanouts, [&](unsigned f, DEV_ELEMENT_ENUM fk) {
                    return is_dib_re(fk) && !m.dib_expected_input_dspf_gids(f);
                });
            } else if (family == FAMILY_28 && is(kind, 310)) {
                record_if(c.m_full_fanouts, [&](unsigned, DEV_ELEMENT_ENUM f) { return is(f, 279) || is(f, 3238); });
            } else if (family == FAMILY_28 && same_kind(kind, DEV_ELEMENT_RPI)) {
                record_if(c.m_full_fanouts, [&](unsigned, DEV_ELEMENT_ENUM f) { return !is_possible_vioct_arc(f); });
            }
        }
    }

    // Step 11: the important fanins of g.
    static void important_fanins(M& m, WALK& walk, unsigned gid, DEV_ELEMENT_ENUM kind) {
        const DYGR_ROUTE_INFO& ri = m.route_info();
        const std::vector<unsigned> fanins(ri.begin_fanin_gids(gid), ri.end_fanin_gids(gid));
        for (const unsigned f : fanins) {
            const DEV_ELEMENT_ENUM fk = ri.get_dev_element_from_gid(f);
            if (m.is_clock_re(fk) || m.is_clock_blc_re(fk) || m.is_core_re(fk)) continue;
            // Sees appends made earlier in this same loop too, so a fanin that is listed twice is
            // appended once.
            if (walk.already_expected(f)) continue;
            bool append = false;
            if (is_ufi_re(fk)) {
                append = m.ufi_expected_dspf_gids(f, fk);
            } else if (is_dib_re(fk)) {
                append = m.dib_expected_output_dspf_gids(f);
            } else if (same_kind(fk, kind_of(321)) || !is_possible_vioct_arc(fk)) {
                // Kind 321 and kinds that cannot form a VIO/CT arc are taken without a further
                // question. What remains is possible VIO/CT arcs, and those are checked only when
                // they feed kind 312 or a clock segment mux.
                append = true;
            } else if (same_kind(kind, kind_of(312)) || same_kind(kind, DEV_ELEMENT_CLOCK_SEGMENT_MUX)) {
                append = m.vioct_expected_output_dspf_gids(f);
            } else {
                append = true;
            }
            if (append) m.m_expected_dspf_gids.push_back(f);
        }
    }

    // The kind's name in the device database; its number when it has none.
    static std::string kind_debug_name(DEV_ELEMENT_ENUM kind) {
        const char* name = dsym_enum_to_symbol(kind).cname();
        return name != nullptr && *name != '\0' ? std::string(name) : std::to_string(static_cast<std::uint16_t>(kind));
    }

    // Visits kinds in rising number and the gids of each kind in the route info's order, appending
    // to the manager's expected vector. Sorting and the summary of included kinds wait until all
    // kinds are done.
    static void walk(M& m, std::ostream* debug) {
        WALK walk(m.m_expected_dspf_gids, debug);
        if (debug != nullptr) {
            // The emulator and its node interface serve only the debug names, so a run without a
            // debug stream does not obtain them.
            walk.m_emulator = DYGR_KDL::EMULATOR::obtain(DMGR_UTILITY::get_current_device(), false);
            walk.m_nodes = walk.m_emulator->get_node_api();
        }
        // The trait switches counting off, hence the negation.
        const bool count_redundant = !DEV_FAMILY_MANAGER::test_trait_of(
            m.m_dev_family_enum, static_cast<DEV_FAMILY_TRAIT_ENUM>(FAMILY_TRAIT_UNCOUNTED_REDUNDANT_EDGES));
        DSPF_ROUTE_INFO_PARAMETERS& p = m.parameters;
        const DYGR_ROUTE_INFO& ri = m.route_info();
        DSPF_WALK_COUNTS c;
        for (unsigned k = 1; k < static_cast<unsigned>(dsym_get_max_dev_element_enum()); ++k) {
            const DEV_ELEMENT_ENUM kind = kind_of(k);
            // Stands before the test for walked kinds, so naming flags are also set for kinds that
            // the walk then skips. The two name tables have no effect on a kind without this bit.
            if (bit(p.m_elem_adjust_rtl_type, kind)) {
                const bool mux_name = bit(p.m_elem_use_input_mux_name_types, kind);
                const bool top_name = bit(p.m_elem_use_top_level_name_types, kind);
                if (mux_name || top_name) {
                    for (const unsigned g : ri.gids(kind)) {
                        if (mux_name) p.m_elem_use_input_mux_name[g] = true;
                        if (top_name) p.m_elem_use_top_level_name[g] = true;
                    }
                }
            }
            if (!bit(p.m_elem_is_dspf_type, kind)) continue;
            walk.m_lines.clear();
            for (const unsigned g : ri.gids(kind)) {
                const std::string name = debug != nullptr ? debug_name(m, walk, g) : std::string();
                measure(m, g, count_redundant, c);
                if (!passes_filters(m, walk, g, kind, c)) continue;
                bool decided = false;
                bool expected = decide_by_tables(m, g, kind, c, decided);
                if (!decided) expected = fallback(m, walk, g, kind, name, c);
                if (expected) m.m_expected_dspf_gids.push_back(g);
                // Looks at the last entry instead of `expected`, so a gid that fallback() appended
                // itself, such as a bridge equal to g, is reported too.
                if (debug != nullptr && !m.m_expected_dspf_gids.empty() && m.m_expected_dspf_gids.back() == g) {
                    walk.m_lines.insert(kind_debug_name(kind) + " " + name + " EXPECTED");
                }
                fixed_invalid_edges(m, g, kind, c);
                // Second use of the list from the filter. With only kind A listed, a gid with
                // fanouts of kinds A and B passes the filter because of A, and its edge to B is
                // marked invalid here.
                if (const auto it = p.m_elem_expected_fanout_res.find(kind); it != p.m_elem_expected_fanout_res.end()) {
                    for (const unsigned f : c.m_full_fanouts) {
                        if (!in_list(it->second, ri.get_dev_element_from_gid(f))) {
                            m.set_fanout_of_expected_dspf_gid_invalid(g, f);
                        }
                    }
                }
                if (bit(p.m_elem_important_fanin, kind)) important_fanins(m, walk, g, kind);
            }
            if (debug != nullptr) {
                for (const std::string& line : walk.m_lines) *debug << line << "\n";
            }
        }
        // Must stay after the loop: already_expected() relies on the order of appending, and the
        // debug test above on the newest entry being last.
        std::sort(m.m_expected_dspf_gids.begin(), m.m_expected_dspf_gids.end());
        // Going through size zero drops the bits of an earlier run; the second resize makes room
        // for every kind below the maximum.
        m.m_dev_elems_included.resize(0);
        m.m_dev_elems_included.resize(static_cast<std::size_t>(dsym_get_max_dev_element_enum()));
        for (const unsigned g : m.m_expected_dspf_gids) {
            m.m_dev_elems_included.set(static_cast<std::uint16_t>(ri.get_dev_element_from_gid(g)));
        }
    }
};

// A null stream runs the same walk without debug lines.
void DSPF_ROUTE_INFO_MANAGER::set_vector_of_expected_dspf_gids(std::ostream* debug) {
    DSPF_ROUTE_INFO_MANAGER_WALK::walk(*this, debug);
}

// ---------------------------------------------------------------- edge queries

bool DSPF_ROUTE_INFO_MANAGER::zero_delays_are_allowed(unsigned from, unsigned to) const {
    if (m_mode != DSPF_DATA_MODE_CLOCKS) return true;
    const DYGR_ROUTE_INFO& ri = route_info();
    const DEV_ELEMENT_ENUM s = ri.get_dev_element_from_gid(from);
    const DEV_ELEMENT_ENUM d = ri.get_dev_element_from_gid(to);
    const bool s_csb = same_kind(s, DEV_ELEMENT_CLOCK_SEGMENT_MUX);
    const bool d_csb = same_kind(d, DEV_ELEMENT_CLOCK_SEGMENT_MUX);
    if (m_dev_family_enum == FAMILY_48) {
        // A global setting that lifts the restriction for this family only.
        if (dspf_zero_delays_allowed_for_clocks()) return true;
        if (s_csb && is_ufi_re(d)) return true;
        const unsigned sv = static_cast<std::uint16_t>(s);
        // The direction matters: these source kinds qualify only when the edge ends in a clock
        // segment mux.
        return d_csb && (is_ufi_re(s) || sv == 314 || sv == 319 || sv == 320 || sv == 321);
    }
    if (m_dev_family_enum == FAMILY_28) return same_kind(s, kind_of(3299)) && d_csb;
    return true;
}

// Answers false for edges expected to invert. Outside CLOCKS, and in families other than 48 and
// 28, every edge is expected to be positive unate.
bool DSPF_ROUTE_INFO_MANAGER::expected_pos_unate(unsigned from, unsigned to, DSPF_KDL_TRANSLATOR& translator) const {
    DSPF_CHECK(!m_sparse_load, "!m_sparse_load");
    if (m_mode != DSPF_DATA_MODE_CLOCKS) return true;
    const DYGR_ROUTE_INFO& ri = route_info();
    const DEV_ELEMENT_ENUM s = ri.get_dev_element_from_gid(from);
    const DEV_ELEMENT_ENUM d = ri.get_dev_element_from_gid(to);
    const unsigned sv = static_cast<std::uint16_t>(s);
    const unsigned dv = static_cast<std::uint16_t>(d);
    const bool s_csb = same_kind(s, DEV_ELEMENT_CLOCK_SEGMENT_MUX);
    const bool d_csb = same_kind(d, DEV_ELEMENT_CLOCK_SEGMENT_MUX);
    // The database is checked only when a rule needs a node type, so the other edges can be
    // answered without it.
    const auto node_type_of = [&](unsigned gid) {
        DSPF_CHECK(m_clk_db != nullptr, "m_clk_db != nullptr");
        return m_clk_db->get_node_type(m_clk_db->get_node_id(gid));
    };
    if (m_dev_family_enum == FAMILY_48) {
        if (m_dev_device_enum == 597 || m_dev_device_enum == 603) return true;
        // Between two clock segment muxes the destination decides: node type 0 gives false, any
        // other type true.
        if (s_csb && d_csb) return node_type_of(to) != 0;
        return dv != 323;
    }
    if (m_dev_family_enum != FAMILY_28) return true;
    // The one source kind with a closed list of destinations: 316, 312, 318 and the clock segment
    // mux. Any other destination, 317 for example, ends in the failure below.
    if (sv == 316) {
        if (dv == 316) return node_type_of(to) != 6;
        if (dv == 312 || dv == 318) return true;
        if (d_csb) return false;
        DSPF_FAIL("Unexpected edge");
    }
    if (sv == 312 || sv == 322) {
        // The translator holds one gid at a time, so the source port is copied out before the
        // destination is set. The caller's translator is left on `to`.
        DSPF_CHECK(translator.set_gid(from, true), "gid_is_valid");
        const std::string src_port = translator.get_port();
        DSPF_CHECK(translator.set_gid(to, true), "gid_is_valid");
        const std::string dst_port = translator.get_port();
        std::vector<KTL_REGEXP>& src = dspf_src_dcm_regex();
        std::vector<KTL_REGEXP>& dst = dspf_dst_dcm_regex();
        // Patterns work in pairs by index: a source port matching pattern 0 and a destination port
        // matching only pattern 1 is no hit. Entries beyond the shorter list are ignored.
        for (std::size_t i = 0; i < src.size() && i < dst.size(); ++i) {
            if (src[i].search(src_port.c_str(), 0, src_port.size()) != KTL_REGEXP::not_found() &&
                dst[i].search(dst_port.c_str(), 0, dst_port.size()) != KTL_REGEXP::not_found()) {
                return false;
            }
        }
        return true;
    }
    // From a clock segment mux, edges to another such mux, to 316 and to 317 are positive unate;
    // edges to the remaining kinds are not.
    if (s_csb) return d_csb || dv == 316 || dv == 317;
    return true;
}

// ---------------------------------------------------------------- the build driver

void DSPF_ROUTE_INFO_MANAGER::create_dspf_route_info_manager_ddb(DSPF_DATA_MODE mode,
                                                                 DSPF_ROUTE_INFO_PARAMETERS parameters,
                                                                 const char* path, std::ostream* debug) {
    // Everything happens in a local manager, which is gone once the archive has been written.
    DSPF_ROUTE_INFO_MANAGER manager;
    DSPF_CHECK(path != nullptr, "PDB filename not specified");
    manager.m_mode = mode;
    manager.load_helpers(true);
    // The walk writes naming flags into these parameters. They were passed by value, so a caller's
    // own copy is not changed, and they must be in place before the walk starts.
    manager.parameters = std::move(parameters);
    // Heading, walk lines and a closing blank line form one block, so several modes can be written
    // to the same stream.
    if (debug != nullptr) *debug << "ROUTE MODE " << get_data_mode_string(mode) << "\n";
    manager.set_vector_of_expected_dspf_gids(debug);
    if (debug != nullptr) *debug << "\n";
    // Saving comes last because the expected gids and invalid edges exist only after the walk.
    manager.raw_save_dspf_route_info_manager(path);
}
