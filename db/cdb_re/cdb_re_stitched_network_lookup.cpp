// Dangling roots and branches of stitched networks, and the terminal-to-node
// lookup (see cdb_re_stitched_network_lookup.h).
#include "db/cdb_re/cdb_re_stitched_network_lookup.h"

#include <algorithm>
#include <sstream>
#include <unordered_map>
#include <utility>
#include <vector>

#include "db/cdb_atom/cdb_atom_netlist.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "db/cdb_re/cdb_re_check.h"
#include "db/cdb_re/cdb_re_stitched_network_dump.h"
#include "kgl/kgl_forest.h"
#include "platform/dev/dbs_translator.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/mem/mem_initializer.h"

// Checks the shape of stitched trees and maps netlist terminals to node ids. The root check flags
// trees not driven by an atom output port. The branch check flags leaves chosen by a predicate
// and, given a netlist, climbs to the root, finds the driving terminal and ticks off its fanout
// against the leaves reached. That comparison demands an output port at the root, so a dangling
// leaf in a tree without one ends in an internal error. The lookup class is filled in its
// constructor by matching node values and only read afterwards.
#define CDB_RE_SOURCE_UNIT "db/cdb_re/cdb_re_stitched_network"

namespace {
// This unit's memory-accounting scope, opened when the library is loaded.
MEM_INITIALIZER s_mem_initializer("CDB_RE");

constexpr std::uint32_t N_IN = CDB_RE_STITCHED_NETWORK_NODE::NUM_INPUT_PORT_TYPES;
constexpr std::uint32_t N_OUT = CDB_RE_STITCHED_NETWORK_NODE::NUM_OUTPUT_PORT_TYPES;

// Posts a report text verbatim (never as a format).
void post_text(const std::string& text) { msg_vdebug_impl(MSG_D_LEVEL_2, "%s", text.c_str()); }

// Climbs parent links until a node has none; a root passed in comes back unchanged.
int root_of(const CDB_RE_STITCHED_NETWORK& network, int id) {
    while (network.get_parent(id) != KGL::INVALID_ID) id = network.get_parent(id);
    return id;
}

// The driver's flattened fanout, in fanout order, with a seen flag per sink.
class EXPECTED_SINKS {
  public:
    void add(const CDB_ATOM_ITERM* iterm) {
        // The stored index is the size before the append, which is the slot the new sink takes. A
        // sink seen before is not inserted again, so it keeps its first place and is listed once.
        if (m_index.emplace(iterm, m_sinks.size()).second) m_sinks.emplace_back(iterm, false);
    }
    // Marks the sink; false when it is not one.
    bool mark(const CDB_ATOM_ITERM* iterm) {
        const auto it = m_index.find(iterm);
        if (it == m_index.end()) return false;
        // A second mark of the same sink also returns true, so several leaves may name one
        // terminal.
        m_sinks[it->second].second = true;
        return true;
    }
    const std::vector<std::pair<const CDB_ATOM_ITERM*, bool>>& sinks() const { return m_sinks; }

  private:
    std::vector<std::pair<const CDB_ATOM_ITERM*, bool>> m_sinks;
    std::unordered_map<const CDB_ATOM_ITERM*, std::size_t> m_index;
};

// Appends the comparison of the tree of `leaf` with the atom netlist to
// `text` (see cdb_re_find_dangling_branches).
void compare_with_netlist(std::ostringstream& text, const CDB_RE_STITCHED_NETWORK& network, int leaf,
                          const std::function<bool(const CDB_RE_STITCHED_NETWORK_NODE&)>& is_dangling,
                          const EXPORT_STITCHED_NETWORK_NODE_FN& writer) {
    const int root_id = root_of(network, leaf);
    const CDB_RE_STITCHED_NETWORK_NODE& root = network.get_node(root_id);
    CDB_RE_CHECK(root.is_output_atom_port(), "root.is_output_atom_port()");
    text << " Root node: ";
    writer.write_label(text, root);
    // A port of N_IN + N_OUT gives no output type to look a terminal up by, so the comparison ends
    // after the root's label.
    if (root.m_port - N_IN == N_OUT) return;

    // The writer's table holds the netlist's atoms, so null here means that the network names an
    // atom the netlist does not have.
    const CDB_ATOM_NODE* const driver = writer.get_atom(root.m_id);
    CDB_RE_CHECK(driver != nullptr, "atom");
    // The terminal of the node's own bit: a bus port has one terminal per
    // literal index.
    const CDB_ATOM_OTERM* const oterm =
        driver->get_output_term_by_type(root.get_output_port_type(), root.m_literal_index);
    CDB_RE_CHECK(oterm != nullptr, "oterm");

    EXPECTED_SINKS expected;
    // For a virtual terminal the fanout is not read and the set stays empty, so no sink can be
    // listed as missing.
    if (!oterm->is_virtual()) {
        for (const CDB_ATOM_ITERM* sink : oterm->fanout(CDB_TRAVERSE::FLATTEN)) expected.add(sink);
    }
    // The leaves of the whole tree are walked, not just the branch of the given leaf, because a
    // sink counts as reached wherever it hangs. Dangling leaves and routing elements stand for no
    // reached sink and are passed over.
    for (auto it = network.leaf_ids_begin(root_id); it != network.leaf_ids_end(); ++it) {
        const CDB_RE_STITCHED_NETWORK_NODE& node = network.get_node(*it);
        if (is_dangling(node) || node.is_routing_element()) continue;
        const CDB_ATOM_NODE* const atom = writer.get_atom(node.m_id);
        CDB_RE_CHECK(atom != nullptr, "atom");
        // An output-port leaf names no input terminal.
        const CDB_ATOM_ITERM* const iterm =
            node.is_input_atom_port() ? atom->get_input_term_by_type(node.get_input_port_type(), node.m_literal_index)
                                      : nullptr;
        CDB_RE_CHECK(iterm != nullptr, "iterm");
        if (!expected.mark(iterm)) {
            text << " Can't find this iterm in CDB_ATOM_NETLIST: ";
            writer.write_label(text, node);
            // The text is posted before the failure, since the caller posts it only after a normal
            // return.
            post_text(text.str());
            post_text("\n");
            CDB_RE_FAIL("iterm_list.exists(iterm)");
        }
    }
    text << " *** Missing atoms: ";
    const DBS_TRANSLATOR translator;
    // A sink left unmarked is missing: with fanout A, B, C and leaves at A and C, only B is
    // written.
    for (const auto& [sink, seen] : expected.sinks()) {
        if (seen) continue;
        text << cdb_re_atom_short_path(sink->get_my_node()) << " "
             << translator.get_debug_string_name(sink->get_port_type()) << "[" << sink->get_port_index() << "] --- ";
    }
}

}  // namespace

bool cdb_re_find_dangling_roots(const CDB_RE_STITCHED_NETWORK& network, const CDB_ATOM_NETLIST* netlist,
                                std::string* result) {
    bool found = false;
    for (const int root : network.root_ids()) {
        if (network.get_node(root).is_output_atom_port()) continue;
        // Made only once a dangling root turns up, so a network without one needs neither the
        // current device nor the atom table.
        const EXPORT_STITCHED_NETWORK_NODE_FN writer(netlist, DMGR_UTILITY::get_current_device());
        std::ostringstream text;
        text << "Found dangling root: ";
        writer(text, network, root);
        if (!found) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "Warning: Malformed CDB_RE_STITCHED_NETWORK!");
            // Taken before the leaves are appended below, so the result holds the head line alone,
            // while the posted text goes on to list the leaves.
            if (result != nullptr) *result = text.str();
        }
        found = true;
        for (auto it = network.leaf_ids_begin(root); it != network.leaf_ids_end(); ++it) {
            text << "\n    Feeding leaf node: ";
            writer(text, network, *it);
        }
        post_text(text.str());
    }
    return found;
}

bool cdb_re_find_dangling_branches(const CDB_RE_STITCHED_NETWORK& network,
                                   std::function<bool(const CDB_RE_STITCHED_NETWORK_NODE&)> is_dangling,
                                   bool report_all, const CDB_ATOM_NETLIST* netlist, std::string* result) {
    bool found = false;
    for (const int leaf : network.leaf_ids()) {
        if (!is_dangling(network.get_node(leaf))) continue;
        const EXPORT_STITCHED_NETWORK_NODE_FN writer(netlist, DMGR_UTILITY::get_current_device());
        std::ostringstream text;
        text << "Warning in CDB_RE_STITCHED_NETWORK: Found dangling branch ending at the following node. ";
        writer(text, network, leaf);
        // The comparison runs for each dangling leaf, so with report_all two loose ends in one
        // tree both repeat its root and missing sinks.
        if (netlist != nullptr) compare_with_netlist(text, network, leaf, is_dangling, writer);
        post_text(text.str());
        post_text("\n");
        if (!report_all) {
            if (result != nullptr) *result = text.str();
            return true;
        }
        found = true;
    }
    return found;
}

bool cdb_re_find_dangling_branches(const CDB_RE_STITCHED_NETWORK& network, bool report_all,
                                   const CDB_ATOM_NETLIST* netlist, std::string* result) {
    return cdb_re_find_dangling_branches(
        network,
        [](const CDB_RE_STITCHED_NETWORK_NODE& node) { return node.m_port == CDB_RE_STITCHED_NETWORK_NODE::NO_PORT; },
        report_all, netlist, result);
}

CDB_RE_STITCHED_NETWORK_LOOKUP::CDB_RE_STITCHED_NETWORK_LOOKUP(const CDB_ATOM_NETLIST* netlist,
                                                               const CDB_RE_STITCHED_NETWORK* network) {
    // Keyed by node value, so that a node built from a terminal finds the id of an equal node in
    // the network. This table lives only during construction.
    KTL_HASH_LITE<CDB_RE_STITCHED_NETWORK_NODE, int> node_ids(
        static_cast<std::uint32_t>(std::max<int>(network->num_nodes(), 24)));
    for (const int id : network->node_ids()) {
        const CDB_RE_STITCHED_NETWORK_NODE& node = network->get_node(id);
        // Terminals can match only atom ports, so routing elements are left out.
        if (!node.is_atom_port()) continue;
        node_ids.insert_impl(node, id);  // the lowest id stays
    }
    for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
        for (const CDB_ATOM_OTERM* oterm : atom->oterms()) {
            const auto found = node_ids.find(CDB_RE_STITCHED_NETWORK_NODE(oterm));
            // A terminal without a node gets no entry, and get_node_id answers KGL::INVALID_ID for
            // it.
            if (found != node_ids.end()) m_oterm_to_node.insert_impl(oterm, found->second);
        }
        for (const CDB_ATOM_ITERM* iterm : atom->iterms()) {
            const auto found = node_ids.find(CDB_RE_STITCHED_NETWORK_NODE(iterm));
            if (found != node_ids.end()) m_iterm_to_node.insert_impl(iterm, found->second);
        }
    }
}

int CDB_RE_STITCHED_NETWORK_LOOKUP::get_node_id(const CDB_ATOM_OTERM* oterm) const {
    const auto found = m_oterm_to_node.find(oterm);
    return found != m_oterm_to_node.end() ? found->second : KGL::INVALID_ID;
}

int CDB_RE_STITCHED_NETWORK_LOOKUP::get_node_id(const CDB_ATOM_ITERM* iterm) const {
    const auto found = m_iterm_to_node.find(iterm);
    return found != m_iterm_to_node.end() ? found->second : KGL::INVALID_ID;
}
