// The memory and composition report of a timing netlist: memory by
// container, then breakdowns of its nodes, edges and routing hops, printed
// as level-2 debug lines.
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "tsm/tdb/tdb_memory.h"
#include "tsm/tdb/tdb_netlist.h"

#include <string>
#include <vector>

namespace {

// Prints a netlist's composition and returns its memory total. The memory part collects lines in
// one TDB_MEMORY report, to which the owned managers add their own, so they must run before the
// report is printed. The later parts walk the ids of nodes, edges and routing hops, count them by
// kind and print the counts through a local percentage table. Kinds within a table overlap or
// leave gaps, so its percentages need not add up to 100.
MEM_INITIALIZER s_mem_initializer("TDB");

// A breakdown of one count: every line is printed, zeros included.
class TDB_PERCENT_BREAKDOWN {
  public:
    struct LINE {
        std::string m_name;
        std::size_t m_count = 0;
    };
    TDB_PERCENT_BREAKDOWN(std::string title, std::size_t total) : m_title(std::move(title)), m_total(total) {}
    void add_line(const char* name, std::size_t count) { m_lines.push_back(LINE{name, count}); }
    // A share is taken of m_total and not of the sum of the lines: a count of 3 in a total of 8
    // prints as 37.5%.
    void print() const {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Total %s count: %zu", m_title.c_str(), m_total);
        for (const LINE& line : m_lines) {
            // An empty total has no share: 0 %.
            const float share =
                m_total != 0 ? static_cast<float>(line.m_count) / static_cast<float>(m_total) * 100.0f : 0.0f;
            msg_vdebug_impl(MSG_D_LEVEL_2, "%-30s %9zu (%5.1f%%)", line.m_name.c_str(), line.m_count,
                            static_cast<double>(share));
        }
    }

    std::vector<LINE> m_lines;
    std::string m_title;
    std::size_t m_total = 0;
};

// Bytes charged for one page of m_nodes, full or not. It is a literal and not a sizeof, so it does
// not follow a change of the page layout by itself.
constexpr std::size_t s_node_page_bytes = 10248;
constexpr std::size_t s_edge_page_bytes = 11268;

}  // namespace

// The jitter, PLL clock, hop and corner managers are dereferenced without a test, so the four must
// exist before this is called.
std::size_t TDB_NETLIST::debug_dump_memory_usage() const {
    // 1. Memory by container.
    TDB_MEMORY report("TDB_NETLIST");
    // Pages plus the page entries: 2 pages and 16 entries give 2 * 10248 + 16 * 8 = 20624 bytes
    // with 8-byte pointers. The info records are added node by node below.
    std::size_t node_bytes =
        s_node_page_bytes * m_nodes.get_pages().num_pages() + m_nodes.get_pages().num_page_entries() * sizeof(void*);
    for (int id = 0; id < m_nodes.size(); ++id) {
        const TDB_NODE* node = get_node(id);
        if (node != nullptr && node->get_info() != nullptr) node_bytes += node->get_info()->get_memory_usage();
    }
    report.add_line("Nodes", static_cast<std::size_t>(m_nodes.size()), node_bytes);
    report.add_line(
        "Edges", static_cast<std::size_t>(m_edges.size()),
        s_edge_page_bytes * m_edges.get_pages().num_pages() + m_edges.get_pages().num_page_entries() * sizeof(void*));
    // Capacity, not size, since reserved slots take memory too. An empty slot costs its pointer; a
    // cell with room for 4 node ids adds 72 + 4 * 4 = 88 bytes with a 4-byte int.
    std::size_t cell_bytes = m_atom_id_to_cell.capacity() * sizeof(TDB_NETLIST_CELL*);
    for (const TDB_NETLIST_CELL* cell : m_atom_id_to_cell)
        if (cell != nullptr) cell_bytes += 72 + cell->get_nodes().capacity() * sizeof(int);
    report.add_line("Cells", m_atom_id_to_cell.size(), cell_bytes);
    // An estimate for both directions of the map: 100 entries and 128 buckets in each make 16 *
    // 200 + 8 * 256 = 5248 bytes. The count shown is that of the gid-to-node direction alone.
    report.add_line(
        "HIPI RE hash", m_re_gid_to_tdb_node_hash.size(),
        16 * (static_cast<std::size_t>(m_re_gid_to_tdb_node_hash.size()) + m_tdb_node_to_re_gid_hash.size()) +
            8 * (static_cast<std::size_t>(m_re_gid_to_tdb_node_hash.bucket_count()) +
                 m_tdb_node_to_re_gid_hash.bucket_count()));
    report.add_line("Transient iterm link hashes", m_pdb_iterm_links.size(),
                    m_pdb_iterm_links.capacity() * sizeof(m_pdb_iterm_links[0]));
    report.add_line("Transient oterm link hashes", m_pdb_oterm_links.size(),
                    m_pdb_oterm_links.capacity() * sizeof(m_pdb_oterm_links[0]));
    m_jitter_info_mgr->get_memory_usage(report);
    m_pll_clock_info_mgr->get_memory_usage(report);
    m_re_hop_mgr->get_memory_usage(report);
    m_corner_mgr->get_memory_usage(report);
    const std::size_t total = report.print();

    // 2. Nodes.
    TDB_PERCENT_BREAKDOWN nodes("node", static_cast<std::size_t>(get_num_nodes()));
    std::size_t iterm_nodes = 0, oterm_nodes = 0, reg_buried = 0, comb_buried = 0, bcm_nodes = 0, buried_bcm = 0,
                disconnected = 0;
    for (int id = 0; id < m_nodes.size(); ++id) {
        const TDB_NODE* node = get_node(id);
        if (node == nullptr) continue;
        const TDB_NODE_INFO* info = node->get_info();
        const bool has_iterm = info != nullptr && node->test_flags(TDB_IPIN_FLAG) && info->get_iterm() != nullptr;
        const bool has_oterm = !has_iterm && info != nullptr && info->get_oterm() != nullptr;
        // At most one of these four counters rises per node. A buried latch without TDB_REG_FLAG
        // raises none, so the four lines can add up to less than the node total.
        if (has_iterm) {
            ++iterm_nodes;
        } else if (has_oterm) {
            ++oterm_nodes;
        } else if (node->test_flags(TDB_REG_FLAG)) {
            ++reg_buried;
        } else if (!node->test_flags(TDB_LATCH_FLAG)) {
            ++comb_buried;
        }
        // Counted on top of the kind above; -1 means no BCM port.
        if (node->m_bcm_port != -1) {
            ++bcm_nodes;
            if (!has_iterm && !has_oterm) ++buried_bcm;
        }
        if (node->m_fanout_edges.m_first_edge == TDB_ILLEGAL_ID && node->m_fanin_edges.m_first_edge == TDB_ILLEGAL_ID)
            ++disconnected;
    }
    nodes.add_line("iterm nodes", iterm_nodes);
    nodes.add_line("oterm nodes", oterm_nodes);
    nodes.add_line("register buried nodes", reg_buried);
    nodes.add_line("non-register buried nodes", comb_buried);
    nodes.add_line("BCM port nodes", bcm_nodes);
    nodes.add_line("Buried BCM port nodes", buried_bcm);
    nodes.add_line("Disconnected nodes", disconnected);
    nodes.print();

    // 3. Edges.
    TDB_PERCENT_BREAKDOWN edges("edge", static_cast<std::size_t>(get_num_edges()));
    std::size_t cell_edges = 0, ic_edges = 0, pos = 0, neg = 0, non_unate = 0, zero_pos = 0;
    // Zero delay is judged in the first corner alone; without corners that count stays 0.
    const TDB_CORNER* first_corner =
        m_corner_mgr->get_corners().empty() ? nullptr : m_corner_mgr->get_corners().front().second;
    for (int id = 0; id < m_edges.size(); ++id) {
        const TDB_EDGE* edge = get_edge(id);
        if (edge == nullptr) continue;
        ++(edge->get_delay_element() == TDB_CELL ? cell_edges : ic_edges);
        switch (edge->get_unateness()) {
            case CDB_POS_UNATE:
                ++pos;
                if (first_corner != nullptr && edge->get_delay(TDB_MIN, TDB_UNDEF, first_corner) == 0 &&
                    edge->get_delay(TDB_MAX, TDB_UNDEF, first_corner) == 0)
                    ++zero_pos;
                break;
            case CDB_NEG_UNATE:
                ++neg;
                break;
            default:
                ++non_unate;
        }
    }
    edges.add_line("cell edges", cell_edges);
    edges.add_line("IC edges", ic_edges);
    // The cell and IC counters take every edge between them, so none is left for this line.
    edges.add_line("other edges", 0);
    edges.add_line("pos unate edges", pos);
    edges.add_line("neg unate edges", neg);
    edges.add_line("non unate edges", non_unate);
    edges.add_line("zero delay pos edges", zero_pos);
    edges.print();

    // 4. Routing hops.
    const TDB_RE_HOP_MANAGER::FOREST& forest = m_re_hop_mgr->m_re_hops;
    TDB_PERCENT_BREAKDOWN hops("re", static_cast<std::size_t>(forest.num_nodes()));
    std::size_t roots = 0, leafs = 0, single = 0, delays = 0;
    for (int id = 0; id < forest.num_node_ids(); ++id) {
        if (forest.is_free(id)) continue;
        // In this order a root with a single child counts as a root only, and a non-root with
        // several children falls in none of the three.
        if (forest.is_root(id)) {
            ++roots;
        } else if (forest.is_leaf(id)) {
            ++leafs;
        } else if (forest.get_first_child(id) == forest.get_last_child(id)) {
            ++single;
        }
        if (forest.get_node(id).m_unateness != CDB_NON_UNATE) ++delays;
    }
    hops.add_line("RE roots", roots);
    hops.add_line("RE leafs", leafs);
    hops.add_line("RE single fanin/fanout", single);
    // The size of a map, not a count from the walk above, though its share is still taken of the
    // number of hops.
    hops.add_line("RE oterms", m_re_hop_mgr->m_oterm_to_re_hop.size());
    hops.add_line("RE iterms", m_re_hop_mgr->m_iterm_to_re_hop.size());
    hops.add_line("RE delays populated", delays);
    hops.print();
    return total;
}
