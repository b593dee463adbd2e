// Tool objects over the parts of a timing netlist, for walking a block model
// from the prompt or a script:
//
// - DCALC_TOOL_OBJECT_INSTANCE ("INSTANCE", named by its hierarchical name):
//   one block instance; its pins, sub-instances, block type, attribute and
//   bit-vector settings, registered pins and dot dump.
// - DCALC_TOOL_OBJECT_PIN ("PIN", named by its pin-instance name): one pin
//   instance (port); its direction, fan-in and fan-out (names or arc
//   objects), capacitances, input transition time and extra load.
// - DCALC_TOOL_OBJECT_ARC ("ARC", named by its source pin): one edge of the
//   model's pin graph; its ends, whether the configuration enables it, and
//   its delay and output transition at a given input transition and load.
//
// Each object shares the netlist with the netlist object it came from
// (DCALC_TOOL_NETLIST_REF) and holds nothing else but its identifier; every
// command reads the netlist afresh and works on its first corner. An object
// whose netlist is gone refuses its class's commands. Names given to
// get_pin, get_instance and get_sub_instance that denote nothing are errors
// on the call ("Pin %s was not found on instance %s", "Instance %s was not
// found").
//
//     DCALC_TOOL_OBJECT* top = new DCALC_TOOL_OBJECT_INSTANCE(netlist_ref, netlist->get_top_level_instance_id());
//     // then, from the prompt: -get_pin z, -get_fanout_arcs, -index 0, -get_delay 0.1 0.01
#pragma once

#include <string>

#include "ddb/dcalc/dcalc_timing_ids.h"
#include "ddb/dcalc/dcalc_tool_object.h"
#include "ddb/dcalc/dcalc_tool_object_netlist.h"

class DCALC_TOOL_OBJECT_INSTANCE : public DCALC_TOOL_OBJECT {
  public:
    DCALC_TOOL_OBJECT_INSTANCE(DCALC_TOOL_NETLIST_REF netlist, DCALC_INSTANCE_ID instance);

    std::string get_name() const override;
    const char* get_object_type() const override { return "INSTANCE"; }
    DCALC_TOOL_OBJECT* process_derived_cmd(DCALC_TOOL_COMMAND_CALL& call,
                                           DCALC_OBJECT_CONTEXT_TRACKER* tracker) override;
    void add_derived_command_options() override;
    // The class's commands, one row each (dcalc_tool_command_table.h).
    static const DCALC_TOOL_COMMAND_LIST& command_table();
    // The module's pin names for get_pin, basic attributes for set_attribute
    // and bit-vector attributes for set_bitvec.
    void update_valid_derived_cmd_arguments() override;

    DCALC_INSTANCE_ID get_instance_id() const { return m_instance; }

  private:
    DCALC_TOOL_NETLIST_REF m_netlist;
    DCALC_INSTANCE_ID m_instance;
};

class DCALC_TOOL_OBJECT_PIN : public DCALC_TOOL_OBJECT {
  public:
    DCALC_TOOL_OBJECT_PIN(DCALC_TOOL_NETLIST_REF netlist, DCALC_PORT_ID port);

    std::string get_name() const override;
    const char* get_object_type() const override { return "PIN"; }
    DCALC_TOOL_OBJECT* process_derived_cmd(DCALC_TOOL_COMMAND_CALL& call,
                                           DCALC_OBJECT_CONTEXT_TRACKER* tracker) override;
    void add_derived_command_options() override;
    // The class's commands, one row each (dcalc_tool_command_table.h).
    static const DCALC_TOOL_COMMAND_LIST& command_table();

    DCALC_PORT_ID get_port() const { return m_port; }
    // The timing modules' pin instance of this pin's full name, or -1.
    int get_tinfo_id() const;

  private:
    void print_total_net_cap(DCALC_TOOL_COMMAND_CALL& call, const DCALC_TIMING_NETLIST_IMPL& netlist) const;

    DCALC_TOOL_NETLIST_REF m_netlist;
    DCALC_PORT_ID m_port;
};

class DCALC_TOOL_OBJECT_ARC : public DCALC_TOOL_OBJECT {
  public:
    // `edge`: an edge id of the model's pin graph, as get_fanin_arcs and
    // get_fanout_arcs deliver them.
    DCALC_TOOL_OBJECT_ARC(DCALC_TOOL_NETLIST_REF netlist, int edge);

    std::string get_name() const override;
    const char* get_object_type() const override { return "ARC"; }
    DCALC_TOOL_OBJECT* process_derived_cmd(DCALC_TOOL_COMMAND_CALL& call,
                                           DCALC_OBJECT_CONTEXT_TRACKER* tracker) override;
    void add_derived_command_options() override;
    // The class's commands, one row each (dcalc_tool_command_table.h).
    static const DCALC_TOOL_COMMAND_LIST& command_table();

    int get_edge() const { return m_edge; }

  private:
    DCALC_TOOL_OBJECT* evaluate(DCALC_TOOL_COMMAND_CALL& call, const DCALC_TIMING_NETLIST_IMPL& netlist,
                                bool transition);

    DCALC_TOOL_NETLIST_REF m_netlist;
    int m_edge;
};
