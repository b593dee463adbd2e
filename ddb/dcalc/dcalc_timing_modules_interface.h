// DCALC_TIMING_MODULES_INTERFACE: name and id lookups over one common block
// model (DCALC_TIMING_MODULES), for code that holds a model with or without
// a timing netlist. The timing netlist derives from it.
//
// A plain copyable value of two members: the model (not owned, outliving
// the value) and the timing-database version of the corner the value was
// made for (VERSION_DEFAULT without a corner). Every query forwards to the
// model; the special-port queries read the model's table of observable
// ports.
//
//     DCALC_TIMING_MODULES_INTERFACE modules(model, VERSION_DEFAULT);
//     DCALC_PORT_ID pin = modules.get_dcalc_port_id("top/u1/z");   // invalid id when unknown
//     if (modules.is_retimer_node(pin)) ...;
//
// Lookups by name return the invalid id for unknown names; ids outside the
// model are the model's internal errors ("pin_exists(id)",
// "instance_exists(id)").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_fwd.h"
#include "ddb/dcalc/dcalc_timing_ids.h"
#include "platform/ksym/ksym.h"

class DCALC_TIMING_MODULES;

class DCALC_TIMING_MODULES_INTERFACE {
  public:
    // One setting that enables an edge: attribute, setting, and the instance
    // it is set on (-1 until filled).
    struct ATTRIBUTE_SETTING {
        KSYM m_attribute;
        KSYM m_value;
        int m_instance_id = -1;
    };

    DCALC_TIMING_MODULES_INTERFACE() = default;
    explicit DCALC_TIMING_MODULES_INTERFACE(const DCALC_TIMING_MODULES* modules,
                                            DCALC_TIMING_DB_VERSION_ENUM version = VERSION_DEFAULT)
        : m_timing_modules(modules), m_version(version) {}

    // The model's IP type (its atom type), interned in the namespace "BCM".
    KSYM get_ip_type() const;
    // False for a trait beyond the model's trait set.
    bool has_bcm_trait(DCALC_TRAIT_ENUM trait) const;
    DCALC_INSTANCE_ID get_top_level_instance_id() const;

    DCALC_PORT_ID get_dcalc_port_id(const std::string& name) const;
    std::string get_dcalc_port_name(const DCALC_PORT_ID& port) const;
    DCALC_INSTANCE_ID get_dcalc_instance_id(const char* name) const;
    // Internal error "m_instance_name_db.has_id(id.get_id_in_str_db())" for
    // an instance without a name.
    const char* get_dcalc_instance_name(const DCALC_INSTANCE_ID& instance) const;
    bool shares_same_net(const DCALC_PORT_ID& a, const DCALC_PORT_ID& b) const;
    float get_dir_derate(DCALC_INSTANCE_ID instance) const;

    // Special ports.
    bool is_preserve_node(const DCALC_PORT_ID& port) const;
    bool is_dont_touch_node(const DCALC_PORT_ID& port) const;
    bool is_retimer_node(const DCALC_PORT_ID& port) const;
    bool is_clock_pulse_port(const DCALC_PORT_ID& port) const;
    bool is_carry_skip_node(const DCALC_PORT_ID& port) const;
    std::string get_user_visible_port_name_for_preserve_port(const DCALC_PORT_ID& port) const;
    std::string get_user_visible_port_name(const DCALC_PORT_ID& port) const;  // DONT_TOUCH
    std::string get_user_visible_retimer_port_name(const DCALC_PORT_ID& port) const;
    std::string get_neighbour_pulse_port_name(const DCALC_PORT_ID& port) const;
    bool has_any_retimer_nodes() const;
    DCALC_CARRY_SKIP_TYPE_ENUM get_carry_skip_type(const DCALC_PORT_ID& port) const;
    std::vector<DCALC_PORT_ID> get_all_preserve_port_ids() const;

    // Appends, for every edge from `from` to `to` in the model's edge-list
    // order, the alternatives of settings that enable it, each setting
    // carrying the edge's instance. Invalid pins and pins without such edges
    // post debug messages and leave `out` as it was.
    void find_attributes_to_enable_timing_arc(const DCALC_PORT_ID& from, const DCALC_PORT_ID& to,
                                              std::vector<std::vector<ATTRIBUTE_SETTING>>& out) const;

    const DCALC_TIMING_MODULES* m_timing_modules = nullptr;
    DCALC_TIMING_DB_VERSION_ENUM m_version = VERSION_DEFAULT;
};
