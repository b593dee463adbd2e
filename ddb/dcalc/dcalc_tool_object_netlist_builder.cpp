#include "ddb/dcalc/dcalc_tool_object_netlist_builder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "ddb/dcalc/dcalc_bcm_timing_builder.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_tool_command_call.h"
#include "ddb/dcalc/dcalc_tool_verilog_reader.h"
#include "platform/gen/gen_profile_bins.h"
#include "platform/mem/mem_initializer.h"
#include "ddb/dcalc/dcalc_check.h"

#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_tool_object_netlist_builder"

namespace {

MEM_INITIALIZER s_mem_initializer("DCALC");

DCALC_TOOL_COMMAND_ARG required(const char* name) { return DCALC_TOOL_COMMAND_ARG(name, nullptr, nullptr); }

// A net number as strtol reads it in base 10: text without digits is net 0.
std::int32_t net_number(const char* text) { return static_cast<std::int32_t>(std::strtol(text, nullptr, 10)); }

}  // namespace

DCALC_TOOL_OBJECT_NETLIST_BUILDER::DCALC_TOOL_OBJECT_NETLIST_BUILDER(
    std::shared_ptr<DCALC_PER_CORNER_TIMING_MODULES> timing_model, std::shared_ptr<DCALC_TIMING_MODULES> common_model,
    DEV_FAMILY_ENUM family, bool load_common_model)
    : m_timing_model(std::move(timing_model)), m_common_model(std::move(common_model)) {
    m_builder = std::make_unique<DCALC_TIMING_NETLIST_LIB_DB>(m_timing_model.get(), family, load_common_model);
    initialize();
}

DCALC_TOOL_OBJECT_NETLIST_BUILDER::~DCALC_TOOL_OBJECT_NETLIST_BUILDER() = default;

void DCALC_TOOL_OBJECT_NETLIST_BUILDER::add_derived_command_options() {
    DCALC_TOOL_COMMAND_DB& db = m_derived_commands;
    db.add_command("read_lib", "reads liberty file", required("lib_file"));
    db.add_command("read_parasitics", "reads SPEF file", required("spef_file"));
    db.create_command("read_verilog", "reads_verilog");
    db.add_command("link_design", "build the bcm timing netlist", required("top_level_module"));
    db.add_command("add_observable_ports", "load list of observable ports from a file", required("file_name"));
    db.add_command("dump_observable_ports", "dump list of observable ports to a file", required("file_name"));
    db.add_command("add_bcm_traits", "load list of bcm type traits from a file", required("file_name"));
    db.add_command("load_logical_ports", "load list of logical (TINFO) ports from a file", required("file_name"));
    db.add_command("load_derate_report", "load instance-level tcl derating report", required("file_name"));
    db.add_command("add_build_msg", "add a message to the build messages report (used to add warnings etc...)",
                   required("message"), required("message_type"));
    db.add_command("dump_dot_file", "dumps dot descriptions of everything in the timing module", required("file_name"));
    db.add_command("dump_nets", "dump all nets/capacitances that exist for this timing model to a file",
                   required("file_name"));
    db.create_command("report_annotated_parasitics", "reports annotated parasitics");
    db.add_command("report_annotated_parasitics_pt", "reports annotated parasitics", required("file_name"));
    db.create_command("report_detailed_annotated_parasitics", "report_detailed_annotated_parasitics");
    db.add_command("dump_wire_rc", "dump the raw rc network built for the given net to a dot file", required("net_id"),
                   required("file_name"));
    db.add_command("dump_net_rc", "dump the modified rc network built for the given net to a dot file",
                   required("net_id"), required("file_name"));
    db.add_command("load_check_waiver_file", "read in the waiver file and enable error check waiver for this block",
                   required("block_level_waiver_file"));
    db.add_command("load_decoupling_factor_file", "read in the capacitance decoupling factor",
                   required("block_level_decoupling_factor_file"));
    db.add_command("load_spef_hierarchy", "read in the spef hierarchies", required("block_level_hierarchy_line"));
    db.add_command("load_spef_droplist", "read in the list of nets to drop from spef", required("spef_droplist_file"));
    db.add_command("set_operating_condition", "set operating condition for lib and spef parser use",
                   required("operating_condition"));
    db.add_command("set_reference_operating_condition", "set reference operating condition for lib and spef parser use",
                   required("reference_operating_condition"));
    db.add_command("set_top_module", "set top module for lib parser use", required("top_module"));
    db.add_command("set_delay_type", "set delay type for spef parser", required("delay_type"));
    db.add_command("set_family", "set family name for lib parsing", required("family"));
    update_valid_derived_cmd_arguments();
}

void DCALC_TOOL_OBJECT_NETLIST_BUILDER::update_valid_derived_cmd_arguments() {
    DCALC_CHECK(m_builder != nullptr, "m_builder != NULL");
}

DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT_NETLIST_BUILDER::process_derived_cmd(DCALC_TOOL_COMMAND_CALL& call,
                                                                          DCALC_OBJECT_CONTEXT_TRACKER*) {
    DCALC_TIMING_NETLIST_LIB_DB& builder = *m_builder;
    const std::string& name = call.m_name;
    const char* arg0 = call.get_argument(0);
    auto result = [this](bool ok) -> DCALC_TOOL_OBJECT* { return ok ? this : nullptr; };

    if (name == "read_lib") {
        GEN_PROFILE_BIN_SCOPE bin("DCALC", "DCALC READ LIB");
        return result(builder.load_liberty(arg0));
    }
    if (name == "read_parasitics") {
        GEN_PROFILE_BIN_SCOPE bin("DCALC", "DCALC READ PARASITICS");
        return result(builder.load_spef(arg0));
    }
    if (name == "read_verilog") {
        dcalc_tool_read_verilog(builder, call.m_arguments);
        return this;
    }
    if (name == "link_design") {
        std::printf("building: %s\n", arg0);
        return result(builder.build(arg0));
    }
    if (name == "add_observable_ports") {
        builder.add_observable_ports(arg0);
        return this;
    }
    if (name == "dump_observable_ports") return result(builder.dump_observable_ports(arg0));
    if (name == "add_bcm_traits") {
        builder.add_bcm_traits(arg0);
        return this;
    }
    if (name == "load_logical_ports") {
        if (!builder.load_logical_ports_string(arg0)) {
            DCALC_FAIL(std::string("Logical ports file ") + arg0 + " cannot be found or read properly");
        }
        return this;
    }
    if (name == "load_derate_report") {
        if (!builder.load_derate_report(arg0)) {
            DCALC_FAIL(std::string("Derate report file ") + arg0 + " cannot be found or read properly");
        }
        return this;
    }
    if (name == "dump_dot_file") return result(builder.dump_dot_file(arg0));
    if (name == "dump_nets") return result(builder.dump_nets(arg0));
    if (name == "report_annotated_parasitics_pt") return result(builder.report_annotated_parasitics_pt(arg0));
    if (name == "report_annotated_parasitics") return result(builder.report_annotated_parasitics(false));
    if (name == "report_detailed_annotated_parasitics") return result(builder.report_annotated_parasitics(true));
    if (name == "dump_wire_rc") return result(builder.dump_wire_rc(call.get_argument(1), net_number(arg0)));
    if (name == "dump_net_rc") return result(builder.dump_net_rc(call.get_argument(1), net_number(arg0)));
    if (name == "load_check_waiver_file") {
        builder.create_check_waiver(arg0);
        return this;
    }
    if (name == "load_decoupling_factor_file") {
        builder.initialize_decoupling_factor(arg0);
        return this;
    }
    if (name == "load_spef_hierarchy") {
        builder.initialize_spef_hierarchy(arg0);
        return this;
    }
    if (name == "load_spef_droplist") {
        builder.initialize_spef_droplist(arg0);
        return this;
    }
    if (name == "set_top_module") {
        builder.m_top_module = arg0;
        return this;
    }
    if (name == "set_operating_condition") {
        builder.m_op_cond = arg0;
        return this;
    }
    if (name == "set_delay_type") {
        builder.m_delay_type = arg0;
        return this;
    }
    if (name == "set_family") {
        builder.set_family(arg0);
        return this;
    }
    call.add_error("command: %s not implemented\n", name.c_str());
    return nullptr;
}
