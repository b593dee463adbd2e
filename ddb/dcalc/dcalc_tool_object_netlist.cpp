#include "ddb/dcalc/dcalc_tool_object_netlist.h"

#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "ddb/dcalc/dcalc_tool_command_call.h"

void DCALC_TOOL_NETLIST_REF::add_gone_error(DCALC_TOOL_COMMAND_CALL& call, const std::string& object_id) {
    call.add_error("Object %s refers to a netlist that no longer exists", object_id.c_str());
}

DCALC_TOOL_OBJECT_NETLIST::DCALC_TOOL_OBJECT_NETLIST(std::shared_ptr<DCALC_TIMING_NETLIST_IMPL> netlist,
                                                     std::optional<std::weak_ptr<const void>> lease)
    : DCALC_TOOL_OBJECT_NETLIST(DCALC_TOOL_NETLIST_REF(std::move(netlist), std::move(lease))) {}

DCALC_TOOL_OBJECT_NETLIST::DCALC_TOOL_OBJECT_NETLIST(DCALC_TOOL_NETLIST_REF netlist) : m_netlist(std::move(netlist)) {
    initialize();
}

DCALC_TOOL_OBJECT_NETLIST::~DCALC_TOOL_OBJECT_NETLIST() = default;

std::string DCALC_TOOL_OBJECT_NETLIST::get_name() const {
    const DCALC_TIMING_NETLIST_IMPL* netlist = m_netlist.get();
    return netlist != nullptr ? netlist->get_uid() : std::string();
}

// The commands follow; until then every call is refused.
void DCALC_TOOL_OBJECT_NETLIST::add_derived_command_options() {}

void DCALC_TOOL_OBJECT_NETLIST::set_valid_cmd_arguments() {}

DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT_NETLIST::process_derived_cmd(DCALC_TOOL_COMMAND_CALL& call,
                                                                  DCALC_OBJECT_CONTEXT_TRACKER*) {
    call.add_error("command: %s not implemented\n", call.m_name.c_str());
    return nullptr;
}

void sort_timing_arcs(const DCALC_TIMING_NETLIST_IMPL&, std::vector<DCALC_TIMING_ARC>&) {}

void print_waveform_vec(const char*, const std::vector<KSPC_WAVEFORM>&, float) {}
