// The routing-hop delays of one timing corner.
//
// Model
// -----
// A corner keeps, for the hops of its netlist's hop store
// (TDB_RE_HOP_MANAGER), everything that differs from corner to corner: one
// delay record per hop id, in pages of 256 records (a page exists only once a
// record on it is needed); the slew at each input-term id and output-term id
// (flat tables indexed by the dense term ids of the hop store); an optional
// detailed timing graph and up to nine spreads per hop (hashes by hop id,
// since most hops have none); and one corner-wide high-frequency derate. The
// store holds no topology: operations that need parents, subtrees or term ids
// read them from the hop store passed in.
//
// A record is normally the hop's partial sum, the delay from the root of its
// tree through the hop; get_re_hop gives back the hop's own delay from the
// partial sums of the hop and its parent (TDB_RE_HOP::sum_with_unateness is
// the rule that built them). Values are float seconds; DTM_ILLEGAL_FLOAT_DELAY
// is unset, and a hop "has a delay" when its page exists and its maximum rise
// delay is set.
//
// Dense mode (the hop store's m_re_delays_are_sparse clear): resize gives
// every live hop a record of zeros and new subtrees get records. Sparse mode:
// hops get records only through populate_re_hop, under a parent that has one,
// or by a merge.
//
//     delays.resize(hops);                          // dense: every hop 0, 0, 0, 0
//     delays.set_partial_sum(hop, own_delay);       // a producer stores a delay
//     TDB_RE_HOP own = delays.get_re_hop(hops, hop);
//
// Threads: none; one store is used by one caller at a time.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "ktl/ktl_hash_lite_sys.h"
#include "ktl/ktl_paged_vector_sys.h"
#include "platform/pdb/pdb_fwd.h"
#include "platform/pdb/pdb_object.h"
#include "tsm/tdb/tdb_delay_types.h"
#include "tsm/tdb/tdb_detailed_timing_graph.h"
#include "tsm/tdb/tdb_fwd.h"

class TDB_RE_HOP_MANAGER;

// The slew at a hop term; all unset by default.
struct TDB_SLEW {
    float max_rise = DTM_ILLEGAL_FLOAT_DELAY;
    float max_fall = DTM_ILLEGAL_FLOAT_DELAY;
    float min_rise = DTM_ILLEGAL_FLOAT_DELAY;
    float min_fall = DTM_ILLEGAL_FLOAT_DELAY;

    // Stored form: an object of the four floats in member order.
    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<TDB_SLEW> s_thunk;
};

// Four capacitances (farads) in the order of TDB_SLEW. Its stored form
// belongs to the library that stores it (the delay-calculation models).
struct TDB_CAP {
    float max_rise = 0.0f;
    float max_fall = 0.0f;
    float min_rise = 0.0f;
    float min_fall = 0.0f;
};

// The rise and fall spread of one hop for one spread type.
struct TDB_RE_MIN_MAX_SPREAD {
    float m_rise_spread = 0.0f;
    float m_fall_spread = 0.0f;

    // Stored form: an object of the two floats in member order.
    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<TDB_RE_MIN_MAX_SPREAD> s_thunk;
};

// A hop's delays as they are read and written (not stored): a unateness
// (CDB_UNATENESS_ENUM: 0 positive, 1 negative, 2 non-unate, 3 independent)
// and four delays.
struct TDB_RE_HOP {
    std::uint8_t m_unateness = 0;
    float m_max_rise_delay = DTM_ILLEGAL_FLOAT_DELAY;
    float m_max_fall_delay = DTM_ILLEGAL_FLOAT_DELAY;
    float m_min_rise_delay = DTM_ILLEGAL_FLOAT_DELAY;
    float m_min_fall_delay = DTM_ILLEGAL_FLOAT_DELAY;

    // Adds a hop below this one: a hop that is not positive-unate inverts the
    // transition, so this value first swaps rise and fall and flips between
    // positive (0) and negative (1) unateness; then the delays add up.
    void sum_with_unateness(const TDB_RE_HOP& other);
};

class TDB_RE_HOP_DELAYS : public PDB_OBJECT {
  public:
    // The stored delay of one hop; all unset by default.
    struct RE_DELAY {
        float m_max_rise_delay = DTM_ILLEGAL_FLOAT_DELAY;
        float m_max_fall_delay = DTM_ILLEGAL_FLOAT_DELAY;
        float m_min_rise_delay = DTM_ILLEGAL_FLOAT_DELAY;
        float m_min_fall_delay = DTM_ILLEGAL_FLOAT_DELAY;

        // Stored form: an object of the four floats in member order.
        void operator<<(PDB_BASE_SEGMENT& segment);
        static const PDB_CLASS_THUNK<RE_DELAY> s_thunk;
    };
    using SPREADS = KTL_HASH_LITE<int, TDB_RE_MIN_MAX_SPREAD>;

    // ------------------------------------------------------------ queries
    // The hop's page exists and its maximum rise delay is set.
    bool has_re_hop(int id) const {
        const RE_DELAY* record = m_re_delays.find(id);
        return record != nullptr && record->m_max_rise_delay != DTM_ILLEGAL_FLOAT_DELAY;
    }
    // The stored record with the unateness of the hop's node (2 for a free hop).
    TDB_RE_HOP get_partial_sum(const TDB_RE_HOP_MANAGER& hops, int id) const;
    // The hop's own delay, from its partial sum and its parent's.
    TDB_RE_HOP get_re_hop(const TDB_RE_HOP_MANAGER& hops, int id) const;
    // The spread of the hop; type 0 is computed from the own maximum delays
    // while the derate is set (-1.0 is unset); 0, 0 without an entry.
    TDB_RE_MIN_MAX_SPREAD get_min_max_spread_for_type(const TDB_RE_HOP_MANAGER& hops, int id,
                                                      TDB_MIN_MAX_SPREAD_TYPE type) const;
    // The slew of a term id; unset beyond the table.
    TDB_SLEW get_re_iterm_slew(int id) const { return get_slew(m_re_iterm_slews, id); }
    TDB_SLEW get_re_oterm_slew(int id) const { return get_slew(m_re_oterm_slews, id); }
    // A copy of the hop's graph (sharing it), or an empty graph.
    TAPI_DETAILED_TIMING_GRAPH get_re_hop_detailed_graph(int id) const;
    // "Corner RE hop delays", "Corner RE hop slews", "Corner RE hop spreads",
    // each only when it has entries.
    void get_memory_usage(TDB_MEMORY& report) const;

    // ------------------------------------------------------------ updates
    // Overwrites the four delays of a hop that has a delay.
    void set_partial_sum(int id, const TDB_RE_HOP& value);
    // Creates the hop's page when needed and gives an unset record zeros.
    void populate_re_hop(int id);
    void set_min_max_spread_for_type(int id, TDB_MIN_MAX_SPREAD_TYPE type, const TDB_RE_MIN_MAX_SPREAD& spread);
    void set_re_iterm_slew(int id, const TDB_SLEW& slew);
    void set_re_oterm_slew(int id, const TDB_SLEW& slew);
    // Unsets a term's slew; nothing beyond the table.
    void reset_re_iterm_slew(int id) { reset_slew(m_re_iterm_slews, id); }
    void reset_re_oterm_slew(int id) { reset_slew(m_re_oterm_slews, id); }
    // Attaches a detailed timing graph to a hop (sharing it), replacing the one it had.
    void set_re_hop_detailed_graph(int id, const TAPI_DETAILED_TIMING_GRAPH& graph) {
        m_re_hop_to_detailed_graph[id] = graph;
    }
    void set_global_high_frequency_derate(float derate) { m_global_high_frequency_derate = derate; }
    // Sizes the slew tables to the hop store's term ids and, in dense mode,
    // gives every live hop a delay (pages beyond the forest are freed).
    void resize(const TDB_RE_HOP_MANAGER& hops);
    // Gives the hops of a new subtree delays (in sparse mode only under a
    // parent that has one) and sizes the slew tables.
    void populate_re_subtree(const TDB_RE_HOP_MANAGER& hops, int root);
    // Forgets the delays, term slews, graphs and spreads of a subtree's hops
    // (their pages stay).
    void delete_re_subtree(const TDB_RE_HOP_MANAGER& hops, int root);
    // Frees every page.
    void clear_re_delays() { m_re_delays.clear(); }
    // Empties everything but the derate.
    void clear();
    void incr_reserve(double fraction);
    void shrink_to_fit() {
        m_re_iterm_slews.shrink_to_fit();
        m_re_oterm_slews.shrink_to_fit();
    }
    // Copies the other corner's records, slews, graphs and spreads under the
    // new ids that the hop store's merge recorded.
    void merge(const TDB_RE_HOP_DELAYS& other, const TDB_ID_MAPPER& hops, const TDB_ID_MAPPER& iterm_ids,
               const TDB_ID_MAPPER& oterm_ids);

    // Kept for callers that store a record as it is: sets the hop's record
    // (its page created when missing), or unsets it when it exists.
    void set_re_delay(int id, const RE_DELAY& delay) {
        m_re_delays.create_page(decltype(m_re_delays)::page_index(id));
        m_re_delays[id] = delay;
    }
    void erase_re_delay(int id) {
        if (RE_DELAY* record = m_re_delays.find(id)) *record = RE_DELAY();
    }

    KTL_PAGED_VECTOR<RE_DELAY, 8> m_re_delays;
    std::vector<TDB_SLEW> m_re_iterm_slews;
    std::vector<TDB_SLEW> m_re_oterm_slews;
    KTL_HASH_LITE<int, TAPI_DETAILED_TIMING_GRAPH> m_re_hop_to_detailed_graph;
    std::array<SPREADS, TDB_MIN_MAX_SPREAD_MAX> m_min_max_spreads;
    // -1.0 when unset; above 1.0 the type-0 spreads are computed from it.
    float m_global_high_frequency_derate = -1.0f;

    // Stored form: "m_re_delays", "m_re_iterm_slews", "m_re_oterm_slews",
    // "m_re_hop_to_detailed_graph", "m_min_max_spreads" (nine hashes in type
    // order), "m_global_high_frequency_derate".
    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<TDB_RE_HOP_DELAYS> s_thunk;

  private:
    static TDB_SLEW get_slew(const std::vector<TDB_SLEW>& slews, int id);
    static void reset_slew(std::vector<TDB_SLEW>& slews, int id);
    void size_slew_tables(const TDB_RE_HOP_MANAGER& hops);
    // The hop's record; "has_re_hop(id)" (or the given text) when it has no delay.
    const RE_DELAY& checked_record(int id, const char* text, int line) const;
};
