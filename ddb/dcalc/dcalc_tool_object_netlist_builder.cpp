#include "ddb/dcalc/dcalc_tool_object_netlist_builder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_builder.h"
#include "ddb/dcalc/dcalc_msgs.h"
#include "ddb/dcalc/dcalc_output_file.h"
#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_bcm_timing_nets.h"
#include "ddb/dcalc/dcalc_timing_liberty_db.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_tool_command_call.h"
#include "ddb/dcalc/dcalc_tool_command_table.h"
#include "ddb/dcalc/dcalc_tool_object_netlist.h"
#include "ddb/dcalc/dcalc_tool_verilog_reader.h"
#include "platform/fio/fio_text_file.h"
#include "platform/gen/gen_profile_bins.h"
#include "platform/gen/gen_string.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_read_error.h"
#include "ddb/dcalc/dcalc_check.h"

#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_tool_object_netlist_builder"

namespace {

MEM_INITIALIZER s_mem_initializer("DCALC");

DCALC_TOOL_COMMAND_ARG required(const char* name) { return DCALC_TOOL_COMMAND_ARG(name, nullptr, nullptr); }

// The net number of a dump command's first word; false, with the call's
// error, for a word that is no net number (checked before the file is
// opened, so a refused call leaves it as it was).
bool net_number(DCALC_TOOL_COMMAND_CALL& call, std::int32_t& net) {
    long number = 0;
    if (!dcalc_tool_read_whole(call.get_argument(0), 0, INT32_MAX, number)) {
        call.add_error("Invalid net id %s%s", fio_text_excerpt(call.get_argument(0)).c_str(),
                       dcalc_tool_whole_text(0, INT32_MAX).c_str());
        return false;
    }
    net = static_cast<std::int32_t>(number);
    return true;
}

// A command given out of order, or for a design that lacks what it names,
// fails with `text` and changes nothing; the builder's own checks stay for
// its C++ callers.
DCALC_TOOL_OBJECT* refuse(DCALC_TOOL_COMMAND_CALL& call, const std::string& text) {
    call.add_error("%s", text.c_str());
    return nullptr;
}

// Why dump_net_rc or dump_wire_rc (`wire`: the networks of the parasitics
// read, which the build makes) wrote nothing for the net id of the call's
// first argument: the model has no such net, or none of its parasitics.
std::string no_net(const char* command, const DCALC_TOOL_COMMAND_CALL& call, const DCALC_TIMING_NETLIST_LIB_DB& builder,
                   bool wire) {
    const std::size_t nets = builder.m_timing_model->m_net_manager.m_nets.size();
    std::string text = std::string(command) + ": " + call.get_argument(0) + " names no net ";
    text += wire ? "whose parasitics the build read" : "of the model";
    text += nets == 0 ? std::string(" (the model has no nets: link_design builds them)")
                      : " (the model's nets are numbered 0 to " + std::to_string(nets - 1) + ")";
    return text + "; " + call.get_argument(1) + " is not written";
}

// What a builder says once link_design failed after it had begun the model
// (the model's manager then no longer holds it), before what to do.
constexpr const char* WITHDRAWN =
    "link_design failed on this builder's files after its model was begun: the model is incomplete and withdrawn; "
    "create a new netlist builder (create_netlist_builder) and ";

// Why link_design cannot build over a loaded common model yet, or empty: the
// corner needs a library cell for each library module of the common model.
std::string missing_for_link(const DCALC_TIMING_NETLIST_LIB_DB& builder) {
    if (!builder.m_common_model_loaded || !dcalc_builder_settings().m_verify_multicorner_liberty_modules) return {};
    std::set<std::string> cells;
    for (DCALC_LIBERTY_DFS_ITERATOR it(builder.m_liberty_db); !it.at_end(); it.advance()) {
        const DCALC_LIBERTY_LEAF_STRING* group = it.current_group();
        if (group != nullptr && group->leaf_exists("cell"))
            cells.insert(group->get_only_value("cell").m_value->get_string());
    }
    for (const auto& [id, module] : builder.m_timing_modules->get_bcm_timing_modules()) {
        if (module->is_liberty_module() && !cells.contains(module->get_module_name())) {
            return "Multicorner check failed - module " + module->get_module_name() +
                   " missing in corner: read_lib of the libraries of the loaded common model comes before link_design";
        }
    }
    return {};
}

constexpr const char* NO_LIBRARY = "the file holds no library (no Liberty group was read from it)";

// Why read_lib refuses the file whose root group is `root`, or "": its
// outermost groups are libraries, each under the keyword `library` or a
// header of no parentheses (`library {`, whose keyword the reader drops).
std::string outside_library(const DCALC_LIBERTY_LEAF_STRING& root) {
    if (root.m_children.empty()) return NO_LIBRARY;
    for (const DCALC_LIBERTY_KEY_CHILD& child : root.m_children) {
        const std::string type = child.m_key != nullptr ? child.m_key->get_string() : std::string();
        if (type == "library" || type == "GS") continue;
        return "the group " + dcalc_quoted_name(type) +
               " stands outside any library group: a Liberty file's groups go inside its library group, "
               "library (<name>) { ... }";
    }
    return {};
}

}  // namespace

DCALC_TOOL_OBJECT_NETLIST_BUILDER::DCALC_TOOL_OBJECT_NETLIST_BUILDER(
    std::shared_ptr<DCALC_PER_CORNER_TIMING_MODULES> timing_model, std::shared_ptr<DCALC_TIMING_MODULES> common_model,
    DEV_FAMILY_ENUM family, bool load_common_model, std::shared_ptr<DCALC_TOOL_BUILD_STATE> build_state)
    : m_timing_model(std::move(timing_model)),
      m_common_model(std::move(common_model)),
      m_build_state(build_state != nullptr ? std::move(build_state) : std::make_shared<DCALC_TOOL_BUILD_STATE>()) {
    m_builder = std::make_unique<DCALC_TIMING_NETLIST_LIB_DB>(m_timing_model.get(), family, load_common_model);
    initialize();
}

DCALC_TOOL_OBJECT_NETLIST_BUILDER::~DCALC_TOOL_OBJECT_NETLIST_BUILDER() = default;

namespace {
using BUILDER_TABLE = DCALC_TOOL_COMMAND_TABLE<DCALC_TOOL_OBJECT_NETLIST_BUILDER, DCALC_TIMING_NETLIST_LIB_DB>;
}  // namespace

// add_build_msg and set_reference_operating_condition are declared without a
// handler: the builder keeps neither build messages nor a reference
// operating condition, and a call is refused as unknown names are.
const DCALC_TOOL_COMMAND_LIST& DCALC_TOOL_OBJECT_NETLIST_BUILDER::command_table() {
    using SELF = DCALC_TOOL_OBJECT_NETLIST_BUILDER;
    using CALL = DCALC_TOOL_COMMAND_CALL;
    using BUILDER = DCALC_TIMING_NETLIST_LIB_DB;
    using RESULT = DCALC_TOOL_OBJECT*;
    // The object when the operation succeeded, else no object.
    static constexpr auto result = [](SELF& self, bool ok) -> RESULT { return ok ? &self : nullptr; };
    // The same for a dump into `file`: a file it could not write is the
    // write failure, naming the file and why.
    static constexpr auto written = [](SELF& self, bool ok, const char* file, const std::string& failure) -> RESULT {
        if (!ok && !failure.empty()) dcalc_write_failed(file, failure);
        return ok ? &self : nullptr;
    };
    // dump_wire_rc (`wire`) or dump_net_rc: the net numbered by the first
    // argument, into the file the second names.
    static constexpr auto dump_rc = [](SELF& self, CALL& call, BUILDER& builder, bool wire) -> RESULT {
        std::int32_t net = 0;
        if (!net_number(call, net)) return nullptr;
        std::string failure;
        const bool ok = wire ? builder.dump_wire_rc(call.get_argument(1), net, &failure)
                             : builder.dump_net_rc(call.get_argument(1), net, &failure);
        if (!ok && failure.empty()) {
            call.add_returned_null(no_net(wire ? "dump_wire_rc" : "dump_net_rc", call, builder, wire));
            return nullptr;
        }
        return written(self, ok, call.get_argument(1), failure);
    };
    static const BUILDER_TABLE s_table({
        {"read_lib",
         "reads liberty file",
         {required("lib_file")},
         [](SELF& self, CALL& call, BUILDER& builder) -> RESULT {
             // read_verilog expanded the libraries' buses for its pin table:
             // a library read after it would not be.
             if (builder.m_bit_blasted) {
                 return refuse(call,
                               "Liberty files must be loaded before verilog: read_lib comes before read_verilog; "
                               "to read " +
                                   std::string(call.get_argument(0)) + " as well, " +
                                   self.build_again({"read_lib", call.get_argument(0)}, "read_verilog"));
             }
             // "read_lib -min" names no file: another timer's option.
             if (const char* words = dcalc_tool_another_timers_words("read_lib", call.m_arguments); *words != '\0')
                 return refuse(call, std::string("read_lib takes a Liberty file, not ") + call.get_argument(0) + words);
             GEN_PROFILE_BIN_SCOPE bin("DCALC", "DCALC READ LIB");
             DCALC_LIBERTY_DB_MGR& liberty = builder.m_liberty_db;
             const std::size_t before = liberty.m_roots.size();
             const std::size_t strings = liberty.m_strings.size();
             if (!builder.load_liberty(call.get_argument(0))) return nullptr;
             // An empty file, or one of another kind (a SPEF file), gives no
             // group: its mistake would show only as cells the design lacks.
             // A group outside any library has no library to be checked
             // against, nor a cell for its pins. A refused file is not kept.
             const std::string refusal =
                 liberty.m_roots.size() == before ? std::string(NO_LIBRARY) : outside_library(*liberty.m_roots.back());
             if (!refusal.empty()) {
                 liberty.truncate_strings(strings, before);
                 dcalc_read_failed(call.get_argument(0), 0, refusal);
             }
             return &self;
         }},
        {"read_parasitics",
         "reads SPEF file",
         {required("spef_file")},
         [](SELF& self, CALL& call, BUILDER& builder) -> RESULT {
             // The build takes the parasitics read before it: read after it,
             // they would annotate nothing. After a build that failed part
             // way there is no model to annotate: it was withdrawn.
             if (self.m_link_failed) {
                 return refuse(call, "read_parasitics of " + std::string(call.get_argument(0)) +
                                         " comes too late: " + WITHDRAWN +
                                         "give read_lib, read_verilog and read_parasitics of the mended files "
                                         "before link_design; with the files mended, type:\n" +
                                         self.rebuild_steps(false));
             }
             if (self.m_linked) {
                 return refuse(call,
                               "read_parasitics comes before link_design: this builder's model is built already, "
                               "without the parasitics of " +
                                   std::string(call.get_argument(0)) + "; " +
                                   self.build_again({"read_parasitics", call.get_argument(0)}));
             }
             GEN_PROFILE_BIN_SCOPE bin("DCALC", "DCALC READ PARASITICS");
             return result(self, builder.load_spef(call.get_argument(0)));
         }},
        {"read_verilog",
         "reads_verilog",
         {},
         [](SELF& self, CALL& call, BUILDER& builder) -> RESULT {
             // The netlist tree links the records of one read: a second read
             // into it cannot be linked.
             if (self.m_verilog_read) {
                 return refuse(call,
                               "read_verilog has read this builder's netlist already: give every Verilog file of the "
                               "design to one read_verilog");
             }
             const bool expanded = builder.m_bit_blasted;
             try {
                 dcalc_tool_read_verilog(builder, call.m_arguments);
             } catch (const MSG_READ_ERROR_EXCEPTION&) {
                 // A refused read leaves the builder as it was: the libraries'
                 // buses stay expanded, but read_lib is taken again (a later
                 // read_verilog expands the libraries read since).
                 if (!expanded && DCALC_LIBERTY_DFS_ITERATOR(builder.m_netlist_db).at_end())
                     builder.m_bit_blasted = false;
                 throw;
             } catch (const std::bad_alloc&) {
                 // What the read made of the tree cannot be linked: a later
                 // read_verilog is refused as a second one is.
                 self.m_verilog_read = true;
                 std::string files;
                 for (const std::string& file : call.m_arguments) files += (files.empty() ? "" : " ") + file;
                 msg_read_failed("read_verilog " + files + ": out of memory while reading the files");
             }
             self.m_verilog_read = true;
             return &self;
         },
         {"verilog_file", DCALC_TOOL_ANY_MORE}},
        {"link_design",
         "build the bcm timing netlist",
         {required("top_level_module")},
         [](SELF& self, CALL& call, BUILDER& builder) -> RESULT {
             const std::string top = call.get_argument(0);
             if (builder.m_op_cond.empty()) {
                 return refuse(call,
                               "!m_op_cond.empty(): set_operating_condition comes before link_design: type "
                               "dcalc_tool -set_operating_condition <the name of the libraries' "
                               "operating_conditions>, then dcalc_tool -link_design " +
                                   top);
             }
             if (self.m_link_failed) {
                 return refuse(call, std::string(WITHDRAWN) +
                                         "read the mended files into it; with the files mended, type:\n" +
                                         self.rebuild_steps(false));
             }
             if (self.m_linked) {
                 return refuse(call,
                               "link_design has built this builder's model already: create a new netlist builder "
                               "(create_netlist_builder) to build it again: " +
                                   self.build_again());
             }
             if (const std::string missing = missing_for_link(builder); !missing.empty()) {
                 return refuse(call, missing);
             }
             // With nothing read the build would only refuse the top, after
             // expanding the (no) libraries' buses, which ends read_lib.
             if (!builder.m_common_model_loaded && DCALC_LIBERTY_DFS_ITERATOR(builder.m_liberty_db).at_end() &&
                 DCALC_LIBERTY_DFS_ITERATOR(builder.m_netlist_db).at_end()) {
                 msg_read_failed("module '" + dcalc_quoted_name(top) +
                                 "' does not exist: read_lib and read_verilog of a design with this module come before "
                                 "link_design");
             }
             std::printf("building: %s\n", top.c_str());
             self.m_linked_top = top;
             // A build refused before it changed the model (a library check,
             // a top the design lacks) can be given again.
             const std::size_t modules = builder.m_timing_modules->get_bcm_timing_modules().size();
             self.m_linked = true;
             try {
                 self.m_build_state->m_built = builder.build(top.c_str());
                 return result(self, self.m_build_state->m_built);
             } catch (const MSG_READ_ERROR_EXCEPTION&) {
                 self.m_linked = builder.m_timing_modules->get_bcm_timing_modules().size() != modules ||
                                 builder.m_timing_modules->get_top_level_instance_id().is_valid();
                 self.m_link_failed = self.m_linked;
                 if (self.m_link_failed && self.m_withdraw_model) self.m_withdraw_model();
                 throw;
             }
         }},
        {"add_observable_ports",
         "load list of observable ports from a file",
         {required("file_name")},
         [](SELF& self, CALL& call, BUILDER& builder) -> RESULT {
             builder.add_observable_ports(call.get_argument(0));
             return &self;
         }},
        {"dump_observable_ports",
         "dump list of observable ports to a file",
         {required("file_name")},
         [](SELF& self, CALL& call, BUILDER& builder) {
             std::string failure;
             const bool ok = builder.dump_observable_ports(call.get_argument(0), &failure);
             return written(self, ok, call.get_argument(0), failure);
         }},
        {"add_bcm_traits",
         "load list of bcm type traits from a file",
         {required("file_name")},
         [](SELF& self, CALL& call, BUILDER& builder) -> RESULT {
             builder.add_bcm_traits(call.get_argument(0));
             return &self;
         }},
        {"load_logical_ports",
         "load list of logical (TINFO) ports from a file",
         {required("file_name")},
         [](SELF& self, CALL& call, BUILDER& builder) -> RESULT {
             const char* file = call.get_argument(0);
             if (!builder.load_logical_ports_string(file)) {
                 msg_read_failed(std::string("Logical ports file ") + file + " cannot be found or read properly");
             }
             return &self;
         }},
        {"load_derate_report",
         "load instance-level tcl derating report",
         {required("file_name")},
         [](SELF& self, CALL& call, BUILDER& builder) -> RESULT {
             const char* file = call.get_argument(0);
             if (!builder.load_derate_report(file)) {
                 msg_read_failed(std::string("Derate report file ") + file + " cannot be found or read properly");
             }
             return &self;
         }},
        {"add_build_msg",
         "add a message to the build messages report (used to add warnings etc...)",
         {required("message"), required("message_type")},
         nullptr},
        {"dump_dot_file",
         "dumps dot descriptions of everything in the timing module",
         {required("file_name")},
         [](SELF& self, CALL& call, BUILDER& builder) -> RESULT {
             // The dot file shows the model's top instance, which link_design makes.
             if (!builder.m_timing_modules->get_top_level_instance_id().is_valid()) {
                 return refuse(call, "dump_dot_file needs a built model: link_design comes before dump_dot_file");
             }
             return result(self, builder.dump_dot_file(call.get_argument(0)));
         }},
        {"dump_nets",
         "dump all nets/capacitances that exist for this timing model to a file",
         {required("file_name")},
         [](SELF& self, CALL& call, BUILDER& builder) {
             std::string failure;
             const bool ok = builder.dump_nets(call.get_argument(0), &failure);
             return written(self, ok, call.get_argument(0), failure);
         }},
        {"report_annotated_parasitics",
         "reports annotated parasitics",
         {},
         [](SELF& self, CALL&, BUILDER& builder) { return result(self, builder.report_annotated_parasitics(false)); }},
        {"report_annotated_parasitics_pt",
         "reports annotated parasitics",
         {required("file_name")},
         [](SELF& self, CALL& call, BUILDER& builder) {
             std::string failure;
             const bool ok = builder.report_annotated_parasitics_pt(call.get_argument(0), &failure);
             return written(self, ok, call.get_argument(0), failure);
         }},
        {"report_detailed_annotated_parasitics",
         "report_detailed_annotated_parasitics",
         {},
         [](SELF& self, CALL&, BUILDER& builder) { return result(self, builder.report_annotated_parasitics(true)); }},
        {"dump_wire_rc",
         "dump the raw rc network built for the given net to a dot file",
         {required("net_id"), required("file_name")},
         [](SELF& self, CALL& call, BUILDER& builder) { return dump_rc(self, call, builder, true); }},
        {"dump_net_rc",
         "dump the modified rc network built for the given net to a dot file",
         {required("net_id"), required("file_name")},
         [](SELF& self, CALL& call, BUILDER& builder) { return dump_rc(self, call, builder, false); }},
        {"load_check_waiver_file",
         "read in the waiver file and enable error check waiver for this block",
         {required("block_level_waiver_file")},
         [](SELF& self, CALL& call, BUILDER& builder) -> RESULT {
             builder.create_check_waiver(call.get_argument(0));
             return &self;
         }},
        {"load_decoupling_factor_file",
         "read in the capacitance decoupling factor",
         {required("block_level_decoupling_factor_file")},
         [](SELF& self, CALL& call, BUILDER& builder) -> RESULT {
             builder.initialize_decoupling_factor(call.get_argument(0));
             return &self;
         }},
        {"load_spef_hierarchy",
         "read in the spef hierarchies",
         {required("block_level_hierarchy_line")},
         [](SELF& self, CALL& call, BUILDER& builder) -> RESULT {
             builder.initialize_spef_hierarchy(call.get_argument(0));
             return &self;
         }},
        {"load_spef_droplist",
         "read in the list of nets to drop from spef",
         {required("spef_droplist_file")},
         [](SELF& self, CALL& call, BUILDER& builder) -> RESULT {
             builder.initialize_spef_droplist(call.get_argument(0));
             return &self;
         }},
        {"set_operating_condition",
         "set operating condition for lib and spef parser use",
         {required("operating_condition")},
         [](SELF& self, CALL& call, BUILDER& builder) -> RESULT {
             // Refused now, not first at link_design.
             if (*call.get_argument(0) == '\0') {
                 return refuse(call,
                               "set_operating_condition needs a name: the empty name names no operating "
                               "condition of the libraries");
             }
             builder.m_op_cond = call.get_argument(0);
             return &self;
         }},
        {"set_reference_operating_condition",
         "set reference operating condition for lib and spef parser use",
         {required("reference_operating_condition")},
         nullptr},
        {"set_top_module",
         "set top module for lib parser use",
         {required("top_module")},
         [](SELF& self, CALL& call, BUILDER& builder) -> RESULT {
             if (*call.get_argument(0) == '\0') {
                 return refuse(call, "set_top_module needs a module name: the empty name names no module");
             }
             builder.m_top_module = call.get_argument(0);
             return &self;
         }},
        {"set_delay_type",
         "set delay type for spef parser",
         {required("delay_type")},
         [](SELF& self, CALL& call, BUILDER& builder) -> RESULT {
             builder.m_delay_type = call.get_argument(0);
             return &self;
         }},
        {"set_family",
         "set family name for lib parsing",
         {required("family")},
         [](SELF& self, CALL& call, BUILDER& builder) -> RESULT {
             builder.set_family(call.get_argument(0));
             return &self;
         }},
    });
    return s_table;
}

std::string dcalc_tool_typed_command(const std::string& object, const std::vector<std::string>& words) {
    std::string text = "    dcalc_tool " + object + "-" + words.front();
    for (std::size_t k = 1; k < words.size(); ++k) text += " " + gen_tcl_word(words[k]);
    return text + "\n";
}

std::string DCALC_TOOL_OBJECT_NETLIST_BUILDER::rebuild_steps(bool remove, const std::vector<std::string>& added,
                                                             const char* before) const {
    const std::string manager = m_manager_id.empty() ? std::string("<manager>") : m_manager_id;
    const std::string model = m_model_name.empty() ? std::string("<model>") : m_model_name;
    const auto line = dcalc_tool_typed_command;
    std::string text;
    if (remove) text += line(manager, {"remove_model", model});
    std::vector<std::string> creation{"create_netlist_builder", model};
    creation.insert(creation.end(), m_creation.begin(), m_creation.end());
    text += line(manager, creation);
    bool placed = added.empty();
    for (const std::vector<std::string>& step : m_steps) {
        if (!placed && before != nullptr && step.front() == before) {
            text += line("", added);
            placed = true;
        }
        text += line("", step);
    }
    if (!placed) text += line("", added);
    const std::string top = !m_linked_top.empty()              ? m_linked_top
                            : !m_builder->m_top_module.empty() ? m_builder->m_top_module
                                                               : std::string("<top module>");
    text += line("", {"link_design", top});
    text.pop_back();
    return text;
}

std::string DCALC_TOOL_OBJECT_NETLIST_BUILDER::build_again(const std::vector<std::string>& added,
                                                           const char* before) const {
    // The model's name stays filed with its manager: a new builder takes it
    // only after remove_model, or takes another name.
    const std::string name = m_model_name.empty() ? std::string("<model>") : m_model_name;
    return "remove the model from its netlist manager (remove_model " + name +
           ") and create a new netlist builder of that name (create_netlist_builder " + name +
           " ...), or create one of another model name, then give read_lib, read_verilog and read_parasitics before "
           "link_design; typed, the commands that build model " +
           name + " anew are:\n" + rebuild_steps(true, added, before) + "\n(to keep model " + name +
           ", leave out remove_model and give create_netlist_builder a model name and a common model name of their "
           "own)";
}

void DCALC_TOOL_OBJECT_NETLIST_BUILDER::add_derived_command_options() {
    command_table().declare(m_derived_commands);
    update_valid_derived_cmd_arguments();
}

void DCALC_TOOL_OBJECT_NETLIST_BUILDER::update_valid_derived_cmd_arguments() {
    DCALC_CHECK(m_builder != nullptr, "m_builder != NULL");
}

DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT_NETLIST_BUILDER::process_derived_cmd(DCALC_TOOL_COMMAND_CALL& call,
                                                                          DCALC_OBJECT_CONTEXT_TRACKER*) {
    if (const auto handler = static_cast<const BUILDER_TABLE&>(command_table()).find(call.m_name)) {
        DCALC_TOOL_OBJECT* result = handler(*this, call, *m_builder);
        // What a new builder of the model is given again: the commands that
        // set up the build, not link_design nor those that only write or
        // report.
        const std::string& name = call.m_name;
        if (result != nullptr && call.m_success && name != "link_design" && !name.starts_with("dump_") &&
            !name.starts_with("report_")) {
            std::vector<std::string> step{name};
            step.insert(step.end(), call.m_arguments.begin(), call.m_arguments.end());
            m_steps.push_back(std::move(step));
        }
        return result;
    }
    call.add_error("command: %s not implemented\n", call.m_name.c_str());
    return nullptr;
}
