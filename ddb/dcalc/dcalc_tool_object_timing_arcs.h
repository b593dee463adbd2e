// DCALC_TOOL_OBJECT_TIMING_ARCS ("TIMING_ARCS"): the result of one timing
// annotation, as a tool object.
//
// The object keeps the annotated arcs in a set keyed by source pin,
// destination pin and timing type (the first arc of a key wins), and
// computes per delay slot (min rr, rf, fr, ff, max RR, RF, FR, FF) the
// minimum, maximum, mean, population variance and count over every corner of
// every arc. Its commands read the statistics (get_metric), list the arcs
// (get_arcs), compare two results (compare_arcs: a new object of the delay
// ratios), dump or walk one arc's detailed timing graph (dump_detailed_arc,
// dump_detailed_critical_arc, get_arc_detail) and check the detailed graphs
// against the arc delays (verify_detailed_arcs).
//
// The arcs name pins of a netlist that the object shares with the netlist
// object that made it (DCALC_TOOL_NETLIST_REF); once that netlist is gone
// every command of the class is refused. The arc set is fixed at
// construction and the statistics are computed there.
//
//     std::vector<DCALC_TIMING_ARC> arcs;
//     netlist->annotate_timing(arcs, false);
//     return new DCALC_TOOL_OBJECT_TIMING_ARCS(arcs, netlist_ref);   // the command's result
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_timing_arc.h"
#include "ddb/dcalc/dcalc_tool_object.h"
#include "ddb/dcalc/dcalc_tool_object_netlist.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "ktl/ktl_hash_set_lite.h"

// Arcs are equal when source, destination and timing type are.
struct DCALC_TIMING_ARC_KEY {
    static std::uint32_t hash(const DCALC_TIMING_ARC& arc) noexcept;
    static bool equal(const DCALC_TIMING_ARC& a, const DCALC_TIMING_ARC& b) noexcept;
};

class DCALC_TOOL_OBJECT_TIMING_ARCS : public DCALC_TOOL_OBJECT {
  public:
    using ARC_SET = KTL_HASH_SET_LITE<DCALC_TIMING_ARC, DCALC_TIMING_ARC_KEY>;
    static constexpr int NUM_SLOTS = 8;

    DCALC_TOOL_OBJECT_TIMING_ARCS(const std::vector<DCALC_TIMING_ARC>& arcs, DCALC_TOOL_NETLIST_REF netlist);
    DCALC_TOOL_OBJECT_TIMING_ARCS(const ARC_SET& arcs, DCALC_TOOL_NETLIST_REF netlist);
    ~DCALC_TOOL_OBJECT_TIMING_ARCS() override;

    std::string get_name() const override { return "TIMING_ARCS"; }
    const char* get_object_type() const override { return "TIMING_ARCS"; }
    DCALC_TOOL_OBJECT* process_derived_cmd(DCALC_TOOL_COMMAND_CALL& call,
                                           DCALC_OBJECT_CONTEXT_TRACKER* tracker) override;
    void add_derived_command_options() override;
    // The class's commands, one row each (dcalc_tool_command_table.h).
    static const DCALC_TOOL_COMMAND_LIST& command_table();
    // The five metric names as the valid values of get_metric's argument.
    void update_valid_derived_cmd_arguments() override;

    // Recomputes every statistic from the arc set.
    void compute_metrics();

    const ARC_SET& get_arcs() const { return m_arcs; }
    // The metric's eight values, or null for a name that is no metric.
    const double* get_metric(const std::string& name) const;

    // The label of a delay slot ("min rr" ... "max FF"; "INVALID" outside 0-7).
    static const char* get_slot_label(int slot);

  private:
    DCALC_TOOL_OBJECT* get_metric_cmd(DCALC_TOOL_COMMAND_CALL& call);
    DCALC_TOOL_OBJECT* get_arcs_cmd(DCALC_TOOL_COMMAND_CALL& call, const DCALC_TIMING_NETLIST_IMPL& netlist);
    DCALC_TOOL_OBJECT* compare_arcs(DCALC_TOOL_COMMAND_CALL& call, DCALC_OBJECT_CONTEXT_TRACKER* tracker);
    // The arc the call's pin and type arguments (from `first`) name; null,
    // with the error on the call, when there is none.
    const DCALC_TIMING_ARC* find_arc(DCALC_TOOL_COMMAND_CALL& call, const DCALC_TIMING_NETLIST_IMPL& netlist,
                                     int expected_args, int first);
    DCALC_TOOL_OBJECT* dump_detailed_arc(DCALC_TOOL_COMMAND_CALL& call, const DCALC_TIMING_NETLIST_IMPL& netlist,
                                         bool critical);
    DCALC_TOOL_OBJECT* get_arc_detail(DCALC_TOOL_COMMAND_CALL& call, const DCALC_TIMING_NETLIST_IMPL& netlist);
    DCALC_TOOL_OBJECT* verify_detailed_arcs(DCALC_TOOL_COMMAND_CALL& call, const DCALC_TIMING_NETLIST_IMPL& netlist);

    double m_min[NUM_SLOTS];
    double m_max[NUM_SLOTS];
    double m_mean[NUM_SLOTS];
    double m_var[NUM_SLOTS];
    double m_sum[NUM_SLOTS];
    double m_sum_sq[NUM_SLOTS];
    double m_count[NUM_SLOTS];
    DCALC_TOOL_NETLIST_REF m_netlist;
    KTL_HASH_LITE<std::string, double*> m_metrics;
    ARC_SET m_arcs;
};

// The timing type of a name the timing-type parser accepts; false for any
// other text (the parser itself treats such text as an internal error).
bool dcalc_tool_parse_timing_type(const char* text, DCALC_TIMING_TYPE_ENUM& type);
// The names dcalc_tool_parse_timing_type takes, separated by ", ".
std::string dcalc_tool_timing_types();
