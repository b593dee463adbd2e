// DCALC_PER_CORNER_TIMING_MODULES: what one timing corner adds to a block's
// common timing model.
//
// Model
// -----
// A block model is split in two. The common model (DCALC_TIMING_MODULES)
// holds what every corner shares: modules, pins, edges, instances, pin
// instances, traits and the full graph. A per-corner model holds, for one
// corner:
// - m_per_corner_timing_arcs: the arc data of every module, keyed by the
//   module's id (DCALC_PER_CORNER_TIMING_ARCS), so one module's data serves
//   all its instances;
// - m_net_manager: the interconnect nets with their parasitics;
// - m_conn_net_manager: the nets of the parasitics' connectivity section,
//   kept only while the parasitics report is on;
// - m_vcc: the corner's nominal supply voltage (-3e38 while unset).
//
//     DCALC_PER_CORNER_TIMING_MODULES pcm;
//     pcm.create_all_per_corner_timing_arcs(&modules);   // after filling the arcs
//     modules.post_process("top");
//     pcm.post_process();                                 // the nets exist now
//     pcm.add_net_total_capacitance("n1", 0.3f);          // per instance of the net
//     pcm.add_net_capacitor("n1", "top", "u1:A", 0.1f);
//     pcm.add_net_resistor("n1", "top", "u1:A", "n1:2", 0.5f, 25, 0.0f, 0.0f);
//     pcm.generate_detailed_nets();
//
// Parasitic node names are SPEF names: "inst:pin" or a plain name, resolved
// under a hierarchical prefix to the pin instances of the common model.
//
// Internal errors carry module "DCALC" and the unit named in each check.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "ddb/dcalc/dcalc_bcm_timing_nets.h"
#include "ddb/dcalc/dcalc_per_corner_timing_arcs.h"
#include "ddb/dcalc/dcalc_timing_data.h"
#include "ddb/dcalc/dcalc_timing_ids.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "platform/dev/dev_fwd.h"
#include "platform/pdb/pdb_fwd.h"

class DCALC_TIMING_MODULES;

// The loads added to top-level outputs of blocks of two families, and the
// default loads of others (pF; min rise, min fall, max rise, max fall).
extern const DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF> DEFAULT_OUTPUT_CAPACITIVE_LOAD;
extern const DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF> LAB_OUTPUT_CAPACITIVE_LOAD;
extern const DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF> PERIPHERY_OUTPUT_CAPACITIVE_LOAD;
extern const DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF> JD_CLOCK_IO_CAPACITIVE_LOAD;

// Resolves a parasitic node name under `prefix`: "i:p" names prefix/i/p
// (with '/' in p turned into '_'), a plain name prefix/name, each part as the
// netlist spells it (the escapes of the SPEF name dropped, see
// find_parasitic_pin_delimiter). `name` is set in every case; true (with the
// pin instance's id and net id) when a pin instance of that name exists,
// else pin and net are -1. A name of no or more than two parts is an
// internal error.
bool match_net_node_to_pin(const DCALC_TIMING_MODULES* modules, const std::string& prefix, const std::string& node_name,
                           std::string& name, std::int32_t& pin, std::int32_t& net);

class DCALC_PER_CORNER_TIMING_MODULES {
  public:
    DCALC_PER_CORNER_TIMING_MODULES() = default;
    DCALC_PER_CORNER_TIMING_MODULES(const DCALC_PER_CORNER_TIMING_MODULES&) = delete;
    DCALC_PER_CORNER_TIMING_MODULES& operator=(const DCALC_PER_CORNER_TIMING_MODULES&) = delete;

    const DCALC_TIMING_MODULES* get_timing_modules() const { return m_timing_modules; }

    // ---- pins
    // The load of a top-level output of a block of this family and traits.
    const DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>& get_default_output_capacitance(DEV_FAMILY_ENUM family) const;
    // The pin's capacitance in this corner (zero when none is stored); top
    // outputs of blocks of families 15 and 50 add the default output load.
    void get_pin_cap(DCALC_PORT_ID pin, DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>& cap) const;
    bool is_pin_moded(DCALC_PORT_ID pin) const;
    int get_pin_moded_cap_count(DCALC_PORT_ID pin) const;
    // Whether the pin carries receiver capacitances of a current-source
    // model in any mode.
    bool is_pin_ccs_receiver_in_any_mode(DCALC_PORT_ID pin) const;

    // ---- nets (ids index m_net_manager.m_nets)
    void generate_detailed_nets() { m_net_manager.generate_detailed_nets(this); }
    void dump_nets(std::FILE* file) const { m_net_manager.dump_nets(file, this); }
    void report_annotated_parasitics_pt(std::FILE* file) const {
        m_net_manager.report_annotated_parasitics_pt(file, this);
    }
    void report_all_nets_count(DCALC_PARASITICS_COUNTS& counts) const {
        counts = m_net_manager.report_annotated_parasitics(this);
    }
    // Checks the connectivity section's parasitic nets, then counts the nets
    // it names only in part (listing their missing pins when verbose).
    void report_all_conn_nets_count(bool verbose) const;
    bool is_net_with_moded_caps(std::int32_t net) const;
    bool build_runtime_pi_model(std::int32_t net) const;
    void get_total_wire_cap(std::int32_t net, DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>& cap) const;
    void get_net_cap(std::int32_t net, DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>& cap) const;
    // The pin's pi model entry; three invalid values for a pin that drives
    // no pi model.
    PI_MODEL get_pi_model(std::int32_t net, DCALC_PORT_ID pin, DCALC_MIN_MAX_ENUM mm,
                          DCALC_WAVEFORM_TYPE_ENUM rf) const;
    bool has_wire_rc_info(std::int32_t net) const;
    const KTL_SMALL_VECTOR<std::int32_t>& get_endpoint_pins_connected_to_net(std::int32_t net) const;

    // ---- model-wide
    // Links the common model and gives every one of its modules arc data.
    void create_all_per_corner_timing_arcs(DCALC_TIMING_MODULES* modules);
    // Sets up the arc data of every module and generates the nets.
    void post_process();
    void build_dummy_arcs_only(DCALC_TIMING_MODULES* modules);
    void build_dummy_nets_only(DCALC_TIMING_MODULES* modules);
    void build_dummy_arcs_and_nets(DCALC_TIMING_MODULES* modules);
    // A hash of all arc data that does not depend on the table order.
    std::uint64_t hash_timing_arcs() const;
    // A failed check goes to `refuse` (DCALC_PER_CORNER_TIMING_ARCS::REFUSAL).
    void verify_multicorner_completeness(KTL_HASH_LITE<std::string, bool>& results,
                                         const DCALC_PER_CORNER_TIMING_ARCS::REFUSAL& refuse = {}) const;
    // Shrinks the NLDM tables to the part the design uses when the block has
    // the trait; true in every case.
    bool reduce_nldm_tables(const std::string& unused);
    // The memory report of this model and its common model; prints the
    // common total and the memory of net details kept only for debugging.
    std::string dump_memory_usage(bool detailed) const;

    // ---- parasitics
    bool add_net_capacitor(const std::string& net_name, const std::string& prefix, const std::string& node,
                           DCALC_CAPACITANCE_PF capacitance);
    bool add_net_resistor(const std::string& net_name, const std::string& prefix, const std::string& node1,
                          const std::string& node2, DCALC_RESISTANCE_KOHM resistance, int temperature, float tc1,
                          float tc2);
    bool add_net_internal_connection(const std::string& net_name, const std::string& prefix, const std::string& node1,
                                     const std::string& node2);
    // The declared total capacitance of one instance of the parasitic net;
    // the totals of all instances add up, and building the net compares
    // them with the sum of its capacitances.
    void add_net_total_capacitance(const std::string& net_name, DCALC_CAPACITANCE_PF total);

    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DCALC_PER_CORNER_TIMING_MODULES> s_thunk;

    DCALC_TIMING_MODULES* m_timing_modules = nullptr;
    std::string m_model_name;
    std::string m_common_model_name;
    std::string m_common_model_key;
    KTL_HASH_LITE<int, DCALC_PER_CORNER_TIMING_ARCS> m_per_corner_timing_arcs;
    DCALC_TIMING_NET_MANAGER m_net_manager;
    std::unique_ptr<DCALC_TIMING_NET_MANAGER> m_conn_net_manager;
    float m_vcc = DCALC_TIMING_DATA_INVALID_VALUE;

  private:
    const DCALC_PER_CORNER_TIMING_ARCS& pin_arcs(DCALC_PORT_ID pin, const DCALC_TIMING_PIN_HANDLE*& handle) const;
    const DCALC_TIMING_NET& checked_net(std::int32_t net) const;
    void build_dummy_arcs();
};
