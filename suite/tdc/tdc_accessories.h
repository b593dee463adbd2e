// The timing-driven-compile layer's accessories object and clock utility, as
// the atom modification manager's timing checks read them.
//
// Model
// -----
// A compilation that runs timing analysis keeps one accessories object (the
// current timing netlist, which nodes carry a timing assignment, the
// synchronizer chains timing analysis found, the edges left out of the
// register-to-output check) and one clock utility (the design's clocks, the
// source nodes of each, the clocks of each register, and which pairs of
// clocks cross clock domains). tdc_get_accessories() and tdc_get_clock_util()
// answer the current ones, or null when the compilation has none; neither is
// owned by the caller.
//
// Here both hold answers that a test (or a program) sets, keyed by the
// timing records' addresses, so the layer itself never reads a timing
// netlist:
//
//     TDC_ACCESSORIES accessories;
//     accessories.set_tdb_netlist(netlist);
//     accessories.set_node_timing_assignment(node);
//     TDC_CLOCK_UTIL clocks;
//     clocks.add_clock(1, {clock_pin});
//     clocks.set_register_clocks(reg, {1});
//     clocks.set_clocks_cross_domains(1, 2);        // both directions
//     tdc_set_accessories(&accessories);
//     tdc_set_clock_util(&clocks);
//     ...                                           // the checks run
//     tdc_set_accessories(nullptr);
//     tdc_set_clock_util(nullptr);
//
// Threads: the answers are set before the checks run; every query is const
// and reads only, so clocks_cross_domains may be called from several
// threads at once.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class TDB_EDGE;
class TDB_NETLIST;
class TDB_NODE;

// One synchronizer register that timing analysis reported, in chain order:
// its timing-node id, and whether it is the first register (the head) of
// its chain; the registers after a head, up to the next head, are its chain.
struct TDC_SYNCHRONIZER_ENTRY {
    int m_node_id = -1;
    bool m_head = false;
};
using TDC_SYNCHRONIZER_LIST = std::vector<TDC_SYNCHRONIZER_ENTRY>;

class TDC_ACCESSORIES {
  public:
    TDB_NETLIST* get_tdb_netlist() const { return m_tdb_netlist; }
    bool node_has_timing_assignment(const TDB_NODE* node) const { return m_assigned.count(node) != 0; }
    // A new list owned by the caller; null while no synchronizer data was set.
    TDC_SYNCHRONIZER_LIST* get_synchronizer_data(bool /*include_marked*/) const {
        return m_synchronizers ? new TDC_SYNCHRONIZER_LIST(*m_synchronizers) : nullptr;
    }
    bool is_excluded_edge(const TDB_EDGE* edge) const { return m_excluded.count(edge) != 0; }

    void set_tdb_netlist(TDB_NETLIST* netlist) { m_tdb_netlist = netlist; }
    void set_node_timing_assignment(const TDB_NODE* node) { m_assigned.insert(node); }
    void set_synchronizer_data(std::optional<TDC_SYNCHRONIZER_LIST> list) { m_synchronizers = std::move(list); }
    void exclude_edge(const TDB_EDGE* edge) { m_excluded.insert(edge); }

  private:
    TDB_NETLIST* m_tdb_netlist = nullptr;
    std::unordered_set<const TDB_NODE*> m_assigned;
    std::optional<TDC_SYNCHRONIZER_LIST> m_synchronizers;
    std::unordered_set<const TDB_EDGE*> m_excluded;
};

class TDC_CLOCK_UTIL {
  public:
    // Every clock of the design, in ascending id order.
    void get_clock_ids(std::vector<int>& ids) const {
        ids.clear();
        for (const auto& [id, sources] : m_clocks) ids.push_back(id);
    }
    // The source nodes of a clock (none for an unknown clock).
    void get_clock_nodes(int clock_id, std::vector<TDB_NODE*>& nodes) const {
        nodes.clear();
        const auto it = m_clocks.find(clock_id);
        if (it != m_clocks.end()) nodes = it->second;
    }
    // The clocks that clock a register node (none for another node).
    void get_register_clock_ids(const TDB_NODE* node, std::vector<int>& ids) const {
        ids.clear();
        const auto it = m_register_clocks.find(node);
        if (it != m_register_clocks.end()) ids = it->second;
    }
    // Whether a transfer between the two clocks crosses clock domains.
    bool clocks_cross_domains(int first, int second) const { return m_crossing.count({first, second}) != 0; }

    void add_clock(int clock_id, std::vector<TDB_NODE*> sources) { m_clocks[clock_id] = std::move(sources); }
    void set_register_clocks(const TDB_NODE* node, std::vector<int> clock_ids) {
        m_register_clocks[node] = std::move(clock_ids);
    }
    // Transfers between the two clocks cross domains, in both directions.
    void set_clocks_cross_domains(int first, int second) {
        m_crossing.insert({first, second});
        m_crossing.insert({second, first});
    }

  private:
    std::map<int, std::vector<TDB_NODE*>> m_clocks;
    std::unordered_map<const TDB_NODE*, std::vector<int>> m_register_clocks;
    std::set<std::pair<int, int>> m_crossing;
};

// The current objects of the compilation (null when none is set). The
// pointers are vague-linkage statics, one per process whichever library
// reads them.
struct TDC_CURRENT {
    static inline TDC_ACCESSORIES* s_accessories = nullptr;
    static inline TDC_CLOCK_UTIL* s_clock_util = nullptr;
};

inline TDC_ACCESSORIES* tdc_get_accessories() { return TDC_CURRENT::s_accessories; }
inline TDC_CLOCK_UTIL* tdc_get_clock_util() { return TDC_CURRENT::s_clock_util; }
inline void tdc_set_accessories(TDC_ACCESSORIES* accessories) { TDC_CURRENT::s_accessories = accessories; }
inline void tdc_set_clock_util(TDC_CLOCK_UTIL* clock_util) { TDC_CURRENT::s_clock_util = clock_util; }
