// DCALC_TIMING_NETLIST: what clients see of a timing netlist, the object
// delay calculation runs on (one common block model seen through one or
// more timing corners).
//
// The interface adds no data to DCALC_TIMING_MODULES_INTERFACE, its base:
// every operation is virtual, implemented over one common model by
// DCALC_TIMING_NETLIST_IMPL and over several netlists, one per corner, by
// the multicorner netlist. Client values cross it in the client types:
// slews in ns (TDB_SLEW), capacitances in farads (TDB_CAP), PI models in
// farads and ohms (KSPC_PI_MODEL_PAIR), all ordered maximum rise, maximum
// fall, minimum rise, minimum fall; scaling offsets in seconds.
//
// Clients may configure instances on demand: a LAZY_CONFIG_CALLBACK set on
// the netlist is asked, the first time an instance's edges are needed,
// whether to resolve the instance now (it may set attributes first).
//
//     netlist->register_pin(port, DCALC_INOUT);
//     netlist->set_input_slew(port, slew, 0);
//     std::vector<DCALC_TIMING_ARC> arcs;
//     netlist->annotate_timing(arcs, false);
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_fwd.h"
#include "ddb/dcalc/dcalc_timing_ids.h"
#include "ddb/dcalc/dcalc_timing_modules_interface.h"
#include "platform/ksym/ksym.h"
#include "tsm/tdb/pti_block_scale_factors.h"

struct TDB_SLEW;
struct TDB_CAP;
struct KSPC_PI_MODEL_PAIR;
class DCALC_WAVEFORM;

// The direction a pin is registered for timing with: input, output or both.
// Registering a pin again adds flags.
struct DCALC_PORT_DIRECTION {
    std::uint8_t m_input = 0;
    std::uint8_t m_output = 0;

    constexpr bool is_input() const { return m_input != 0; }
    constexpr bool is_output() const { return m_output != 0; }
    constexpr DCALC_PORT_DIRECTION& operator|=(const DCALC_PORT_DIRECTION& other) {
        m_input = static_cast<std::uint8_t>(m_input | other.m_input);
        m_output = static_cast<std::uint8_t>(m_output | other.m_output);
        return *this;
    }
    constexpr bool operator==(const DCALC_PORT_DIRECTION&) const = default;
};

inline constexpr DCALC_PORT_DIRECTION DCALC_INPUT{1, 0};
inline constexpr DCALC_PORT_DIRECTION DCALC_OUTPUT{0, 1};
inline constexpr DCALC_PORT_DIRECTION DCALC_INOUT{1, 1};

class DCALC_TIMING_NETLIST : public DCALC_TIMING_MODULES_INTERFACE {
  public:
    // Configures instances on demand; handed over in a shared pointer.
    class LAZY_CONFIG_CALLBACK {
      public:
        virtual ~LAZY_CONFIG_CALLBACK() = default;
        // Called before the instance is first resolved; true when it should
        // be resolved now, false when it stays without edge data.
        virtual bool configure(DCALC_TIMING_NETLIST_IMPL& netlist, DCALC_INSTANCE_ID& instance) = 0;
    };

    using DCALC_TIMING_MODULES_INTERFACE::DCALC_TIMING_MODULES_INTERFACE;
    virtual ~DCALC_TIMING_NETLIST() = default;

    virtual int ncorners() const = 0;
    virtual void set_uid(const char* uid) = 0;
    virtual const char* get_uid() const = 0;

    virtual bool set_bcm_attribute(KSYM attribute, KSYM setting, const DCALC_INSTANCE_ID& instance) = 0;
    virtual bool set_bcm_attribute(KSYM attribute, std::uint64_t value, const DCALC_INSTANCE_ID& instance) = 0;
    virtual void set_lazy_configuration_callback(const std::shared_ptr<LAZY_CONFIG_CALLBACK>& callback) = 0;
    virtual bool is_configured(const DCALC_INSTANCE_ID& instance) const = 0;

    virtual bool set_input_slew(const DCALC_PORT_ID& port, const TDB_SLEW& slew, int icorner) = 0;
    virtual bool get_output_slew(const DCALC_PORT_ID& port, TDB_SLEW& out, int icorner) const = 0;
    virtual bool set_slew(const DCALC_PORT_ID& port, const TDB_SLEW& slew, int icorner) = 0;
    virtual bool get_slew(const DCALC_PORT_ID& port, TDB_SLEW& out, int icorner) const = 0;
    virtual void set_output_cap(const DCALC_PORT_ID& port, const TDB_CAP& cap, int icorner) = 0;
    virtual void get_input_cap(const DCALC_PORT_ID& port, TDB_CAP& out, int icorner) const = 0;
    virtual void get_output_waveform(const DCALC_PORT_ID& port, DCALC_WAVEFORM& out, int icorner) const = 0;

    virtual void set_capacitance_mode(bool on) = 0;
    virtual void set_skip_source_net_delay(bool on) = 0;
    virtual void set_disable_traversal_through_input_pins(bool on) = 0;

    // Scalings: four values ordered maximum rise, minimum rise, maximum
    // fall, minimum fall; offsets in seconds.
    virtual void get_block_scale_factors(PTI_BLOCK_SCALE_FACTORS& out, int icorner) const = 0;
    virtual void add_dynamic_scaling(const std::string& name, PTI_DELAY_SCALE_FACTOR_TYPE type, float max_rise,
                                     float min_rise, float max_fall, float min_fall, bool offset, int icorner) = 0;
    virtual void add_dynamic_cell_scaling(const std::string& name, float max_rise, float min_rise, float max_fall,
                                          float min_fall, int icorner) = 0;
    virtual void add_dynamic_wire_scaling(const std::string& name, float max_rise, float min_rise, float max_fall,
                                          float min_fall, int icorner) = 0;
    virtual void add_dynamic_tsu_scaling(const std::string& name, float max_rise, float min_rise, float max_fall,
                                         float min_fall, int icorner) = 0;
    virtual void add_dynamic_th_scaling(const std::string& name, float max_rise, float min_rise, float max_fall,
                                        float min_fall, int icorner) = 0;
    virtual void add_dynamic_tco_scaling(const std::string& name, float max_rise, float min_rise, float max_fall,
                                         float min_fall, bool offset, int icorner) = 0;
    virtual void add_timing_molecule_scaling(DCALC_INSTANCE_ID instance, PTI_DELAY_SCALE_FACTOR_TYPE type,
                                             const std::string& name, float max_rise, float min_rise, float max_fall,
                                             float min_fall, bool offset, int icorner) = 0;
    virtual void add_timing_molecule_tco_scaling(DCALC_INSTANCE_ID instance, const std::string& name, float max_rise,
                                                 float min_rise, float max_fall, float min_fall, bool offset,
                                                 int icorner) = 0;
    virtual void add_timing_molecule_tsu_scaling(DCALC_INSTANCE_ID instance, const std::string& name, float max_rise,
                                                 float min_rise, float max_fall, float min_fall, int icorner) = 0;
    virtual void add_timing_molecule_th_scaling(DCALC_INSTANCE_ID instance, const std::string& name, float max_rise,
                                                float min_rise, float max_fall, float min_fall, int icorner) = 0;
    virtual bool has_molecule_scalings_for_instance(DCALC_INSTANCE_ID instance, int icorner) const = 0;

    virtual void add_power_port(DCALC_PORT_ID& port) = 0;
    virtual bool is_power_port(const DCALC_PORT_ID& port) const = 0;
    virtual void set_output_pi_model(const DCALC_PORT_ID& port, const KSPC_PI_MODEL_PAIR& pi_models, int icorner) = 0;
    virtual bool register_pin(const DCALC_PORT_ID& port, DCALC_PORT_DIRECTION direction) = 0;
    virtual bool unregister_clock_pin(const DCALC_PORT_ID& port) = 0;
    virtual bool unregister_clock_data(const DCALC_PORT_ID& clock, const DCALC_PORT_ID& data) = 0;
    virtual KSYM get_bcm_attribute(KSYM attribute, const DCALC_INSTANCE_ID& instance) const = 0;

    // Clears `out`, then fills it with the port-to-port arcs of all corners;
    // false when no pin is registered or no arc was made.
    virtual bool annotate_timing(std::vector<DCALC_TIMING_ARC>& out, bool detailed) = 0;
    virtual void reset_all_edge_data() = 0;
    virtual void add_debug_info(const std::vector<const char*>& info) = 0;
    virtual void dump_description(const char* file_name) const = 0;
    // The netlist's record text; false when the file cannot be written.
    virtual bool dump_netlist(const char* file_name) const = 0;
    virtual void dump_netlist_to_debug() const = 0;

  protected:
    DCALC_TIMING_NETLIST() = default;
    DCALC_TIMING_NETLIST(const DCALC_TIMING_NETLIST&) = default;
};
