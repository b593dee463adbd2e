// TDB_BORROW_DB: the time-borrowing database of one timing corner.
//
// Model
// -----
//   m_clocks    clock key (name, period, rise, fall) -> clock id; ids are
//               dense from 0 in order of addition, and no clock is removed
//   m_entries   timing node id -> (clock id -> four arrival values)
//
// The four values of a (node, clock) entry, by index:
//   0 rising data arrival against the clock's regular edge
//   1 rising data arrival against the inverted clock
//   2 falling data arrival against the regular clock
//   3 falling data arrival against the inverted clock
//
// Every corner holds one (`TDB_CORNER::m_borrow_db`). The programs that use
// the timing netlist fill and read it through add_clock / find_clock and
// set_arrivals / get_arrivals; inside the library only merge and the
// reading of a stored corner write node entries. Both tables iterate bucket
// by bucket; every order named here is that one.
//
//     TDB_BORROW_DB& db = netlist.get_borrow_db(corner);
//     int clk = db.find_clock({"clk", 1000, 0, 500});
//     if (clk < 0) clk = db.add_clock({"clk", 1000, 0, 500});
//     db.set_arrivals(node_id, clk, {120, 80, 130, 90});
//
// Merge folds another corner's database in: clocks are matched by key (new
// ones added), node ids go through the node mapper (unmapped nodes are
// dropped) and each value becomes the larger of the two. Adding a clock that
// is already held is the internal error "pair.second".
#pragma once

#include "ktl/ktl_hash_lite_sys.h"
#include "platform/pdb/pdb_fwd.h"
#include "platform/pdb/pdb_object.h"
#include "tsm/tdb/tdb_id_mapper.h"
#include "tsm/tdb/tdb_memory.h"
#include "tsm/tdb/tdb_permutation.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

// Hash and equality of a clock key: the name's shift-add-xor hash, then
// period, rise and fall folded in, in unsigned 32-bit arithmetic.
struct TDB_BORROW_CLOCK_OPS {
    using KEY = std::tuple<std::string, int, int, int>;
    static std::uint32_t hash(const KEY& key) noexcept {
        std::uint32_t h = 0;
        for (char ch : std::get<0>(key)) {
            const std::uint32_t c = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(ch)));
            h ^= (h << 5) + (h >> 2) + c;
        }
        std::uint32_t seed = h + 0x9e3779b9u;
        for (const int v : {std::get<1>(key), std::get<2>(key), std::get<3>(key)})
            seed ^= static_cast<std::uint32_t>(v) + 0x9e3779b9u + (seed << 6) + (seed >> 2);
        return seed;
    }
    static bool equal(const KEY& a, const KEY& b) noexcept { return a == b; }
};

class TDB_BORROW_DB {
  public:
    using CLOCK_KEY = std::tuple<std::string, int, int, int>;
    using ARRIVALS = std::array<int, 4>;
    using CLOCK_ENTRIES = KTL_HASH_LITE<int, ARRIVALS>;

    // Adds a clock the table does not hold and returns its id.
    int add_clock(const CLOCK_KEY& clock);
    // The id of a clock, or -1 when the table does not hold it.
    int find_clock(const CLOCK_KEY& clock) const {
        const auto it = m_clocks.find(clock);
        return it == m_clocks.end() ? -1 : it->second;
    }
    // The four values of (node, clock); false (and `out` untouched) when
    // there is no such entry.
    bool get_arrivals(int node_id, int clock_id, ARRIVALS& out) const;
    // Sets the four values of (node, clock), creating the entry.
    void set_arrivals(int node_id, int clock_id, const ARRIVALS& values) { m_entries[node_id][clock_id] = values; }
    // Drops every entry of a node (its node was deleted).
    void erase_node(int node_id) { m_entries.erase(node_id); }
    void clear() {
        m_entries.clear();
        m_clocks.clear();
    }

    // Writes the whole database to the debug output of "TDB", level 2.
    void debug_dump() const;
    // One line "Corner borrow db"; nothing for an empty database.
    void get_memory_usage(TDB_MEMORY& report) const;
    void merge(const TDB_BORROW_DB& other, const TDB_ID_MAPPER& nodes);
    void reorder(const TDB_FULL_PERMUTATION& nodes);
    void reorder(const TDB_PARTIAL_PERMUTATION& nodes);

    // Stored form: "m_entries" (per node its clock table, each clock entry
    // the clock id and the four values as one 16-byte block), then
    // "m_clocks" (per clock its key and id).
    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<TDB_BORROW_DB> s_thunk;

    KTL_HASH_LITE<int, CLOCK_ENTRIES> m_entries;
    KTL_HASH_LITE<CLOCK_KEY, int, TDB_BORROW_CLOCK_OPS> m_clocks;
};
