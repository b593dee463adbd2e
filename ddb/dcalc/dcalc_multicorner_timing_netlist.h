// DCALC_MULTICORNER_TIMING_NETLIST: a timing netlist over corners whose
// per-corner models do not share one common model.
//
// It owns one single-corner DCALC_TIMING_NETLIST_IMPL per corner, each over
// that corner's own common model, and shows them as one netlist of corners
// 0 .. n-1. Its own ids are those of the common model it was made with,
// which are corner netlist 0's: ids crossing into another corner netlist,
// or coming back from one, are translated through their full hierarchical
// names (a name a corner lacks is an internal error "Multicorner check
// failed - ...").
//
// Per-corner operations go to that corner's netlist as its corner 0;
// settings go to every corner netlist in corner order; queries of the
// netlist as a whole answer from corner netlist 0. annotate_timing runs
// every corner netlist and merges their arcs into one list with one corner
// record per arc, after checking that the corners produced the same arcs
// with the same transitions.
//
//     std::unique_ptr<DCALC_TIMING_NETLIST_IMPL> generated = ...;   // common_model_is_shared() false
//     DCALC_MULTICORNER_TIMING_NETLIST netlist(*generated);
//     generated.reset();
//     netlist.register_pin(pin, DCALC_INOUT);
//     std::vector<DCALC_TIMING_ARC> arcs;
//     netlist.annotate_timing(arcs, false);    // arcs[k].corners.size() == netlist.ncorners()
//
// Takes no lock: callers serialise every call, const ones included (the
// corner netlists fill memos inside queries).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_timing_arc.h"
#include "ddb/dcalc/dcalc_timing_netlist.h"

class DCALC_TIMING_NETLIST_IMPL;

// The key of the arc table the merge uses: source pin, destination pin and
// timing type.
struct DCALC_TIMING_ARC_OPS {
    static std::uint32_t hash(const DCALC_TIMING_ARC& arc) noexcept;
    static bool equal(const DCALC_TIMING_ARC& a, const DCALC_TIMING_ARC& b) noexcept {
        return a.src_pin == b.src_pin && a.dst_pin == b.dst_pin && a.timing_type == b.timing_type;
    }
};

class DCALC_MULTICORNER_TIMING_NETLIST : public DCALC_TIMING_NETLIST {
  public:
    // One single-corner netlist per corner of `source`, which the caller
    // may delete afterwards: each shares what keeps the source's models
    // alive (DCALC_TIMING_NETLIST_IMPL::kept_alive). Internal error
    // "Multicorner check failed - mismatched pin instance count ..." when a
    // corner's common model has pin instances and corner 0's has none, or
    // the other way round.
    explicit DCALC_MULTICORNER_TIMING_NETLIST(const DCALC_TIMING_NETLIST_IMPL& source);
    ~DCALC_MULTICORNER_TIMING_NETLIST() override;
    DCALC_MULTICORNER_TIMING_NETLIST(const DCALC_MULTICORNER_TIMING_NETLIST&) = delete;
    DCALC_MULTICORNER_TIMING_NETLIST& operator=(const DCALC_MULTICORNER_TIMING_NETLIST&) = delete;

    int ncorners() const override { return static_cast<int>(m_corner_netlists.size()); }
    void set_uid(const char* uid) override;
    const char* get_uid() const override;

    bool set_bcm_attribute(KSYM attribute, KSYM setting, const DCALC_INSTANCE_ID& instance) override;
    bool set_bcm_attribute(KSYM attribute, std::uint64_t value, const DCALC_INSTANCE_ID& instance) override;
    void set_lazy_configuration_callback(const std::shared_ptr<LAZY_CONFIG_CALLBACK>& callback) override;
    bool is_configured(const DCALC_INSTANCE_ID& instance) const override;

    bool set_input_slew(const DCALC_PORT_ID& port, const TDB_SLEW& slew, int icorner) override;
    bool get_output_slew(const DCALC_PORT_ID& port, TDB_SLEW& out, int icorner) const override;
    bool set_slew(const DCALC_PORT_ID& port, const TDB_SLEW& slew, int icorner) override;
    bool get_slew(const DCALC_PORT_ID& port, TDB_SLEW& out, int icorner) const override;
    void set_output_cap(const DCALC_PORT_ID& port, const TDB_CAP& cap, int icorner) override;
    void get_input_cap(const DCALC_PORT_ID& port, TDB_CAP& out, int icorner) const override;
    void get_output_waveform(const DCALC_PORT_ID& port, DCALC_WAVEFORM& out, int icorner) const override;

    void set_capacitance_mode(bool on) override;
    void set_skip_source_net_delay(bool on) override;
    void set_disable_traversal_through_input_pins(bool on) override;

    void get_block_scale_factors(PTI_BLOCK_SCALE_FACTORS& out, int icorner) const override;
    void add_dynamic_scaling(const std::string& name, PTI_DELAY_SCALE_FACTOR_TYPE type, float max_rise, float min_rise,
                             float max_fall, float min_fall, bool offset, int icorner) override;
    void add_dynamic_cell_scaling(const std::string& name, float max_rise, float min_rise, float max_fall,
                                  float min_fall, int icorner) override;
    void add_dynamic_wire_scaling(const std::string& name, float max_rise, float min_rise, float max_fall,
                                  float min_fall, int icorner) override;
    void add_dynamic_tsu_scaling(const std::string& name, float max_rise, float min_rise, float max_fall,
                                 float min_fall, int icorner) override;
    void add_dynamic_th_scaling(const std::string& name, float max_rise, float min_rise, float max_fall, float min_fall,
                                int icorner) override;
    void add_dynamic_tco_scaling(const std::string& name, float max_rise, float min_rise, float max_fall,
                                 float min_fall, bool offset, int icorner) override;
    void add_timing_molecule_scaling(DCALC_INSTANCE_ID instance, PTI_DELAY_SCALE_FACTOR_TYPE type,
                                     const std::string& name, float max_rise, float min_rise, float max_fall,
                                     float min_fall, bool offset, int icorner) override;
    void add_timing_molecule_tco_scaling(DCALC_INSTANCE_ID instance, const std::string& name, float max_rise,
                                         float min_rise, float max_fall, float min_fall, bool offset,
                                         int icorner) override;
    void add_timing_molecule_tsu_scaling(DCALC_INSTANCE_ID instance, const std::string& name, float max_rise,
                                         float min_rise, float max_fall, float min_fall, int icorner) override;
    void add_timing_molecule_th_scaling(DCALC_INSTANCE_ID instance, const std::string& name, float max_rise,
                                        float min_rise, float max_fall, float min_fall, int icorner) override;
    bool has_molecule_scalings_for_instance(DCALC_INSTANCE_ID instance, int icorner) const override;

    // Corner netlist 0 only, the id as it is.
    void add_power_port(DCALC_PORT_ID& port) override;
    bool is_power_port(const DCALC_PORT_ID& port) const override;
    void set_output_pi_model(const DCALC_PORT_ID& port, const KSPC_PI_MODEL_PAIR& pi_models, int icorner) override;
    bool register_pin(const DCALC_PORT_ID& port, DCALC_PORT_DIRECTION direction) override;
    bool unregister_clock_pin(const DCALC_PORT_ID& port) override;
    bool unregister_clock_data(const DCALC_PORT_ID& clock, const DCALC_PORT_ID& data) override;
    KSYM get_bcm_attribute(KSYM attribute, const DCALC_INSTANCE_ID& instance) const override;

    // The arcs of corner netlist 0, one per (source, destination, timing
    // type) in the order they first appear there, each with one corner
    // record per corner; corner 0's result.
    bool annotate_timing(std::vector<DCALC_TIMING_ARC>& out, bool detailed) override;
    void reset_all_edge_data() override;
    void add_debug_info(const std::vector<const char*>& info) override;
    void dump_description(const char* file_name) const override;
    bool dump_netlist(const char* file_name) const override;
    void dump_netlist_to_debug() const override;

    // The version of corner netlist 0's modules.
    virtual DCALC_TIMING_DB_VERSION_ENUM get_version() const;

    // The id of the same pin in `corner` (one of the corner netlists).
    DCALC_PORT_ID change_id_to_corner(const DCALC_PORT_ID& port, const DCALC_TIMING_NETLIST& corner) const;

    // One single-corner netlist per corner; entry 0's ids are this netlist's.
    std::vector<std::unique_ptr<DCALC_TIMING_NETLIST_IMPL>> m_corner_netlists;

  private:
    DCALC_INSTANCE_ID change_instance_to_corner(const DCALC_INSTANCE_ID& instance,
                                                const DCALC_TIMING_NETLIST& corner) const;
    DCALC_PORT_ID change_id_from_corner(const DCALC_PORT_ID& port, const DCALC_TIMING_NETLIST& corner) const;
    DCALC_TIMING_NETLIST_IMPL& corner_netlist(int icorner) const;
};
