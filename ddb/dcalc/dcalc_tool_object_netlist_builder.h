// DCALC_TOOL_OBJECT_NETLIST_BUILDER ("NETLIST_BUILDER"): the tool object
// through which a script builds one block timing model from design files.
//
// The object owns a Liberty builder (DCALC_TIMING_NETLIST_LIB_DB,
// dcalc_bcm_timing_builder.h) over one per-corner block model and forwards
// each command to one builder operation; only read_verilog has logic of its
// own (dcalc_tool_verilog_reader.h). A command returns the object when the
// operation succeeds and null when it fails; the messages are the builder's.
//
// Ownership: the netlist-manager object that makes the builder object
// (create_netlist_builder) shares the per-corner model and, when it created
// it, the common model with it. The builder object holds both for as long
// as it lives, so a later create_netlist_builder or the deletion of the
// manager object never leaves it writing into a freed model. A common model
// loaded from the installed models belongs to the model cache, which keeps
// it until the whole cache goes.
//
// A build from a script:
//
//     -create_netlist_builder lab lab_common la_lab
//     -set_top_module top -set_operating_condition tt
//     -load_check_waiver_file waivers.txt
//     -read_lib cells.lib
//     -read_verilog top.v
//     -read_parasitics top.spef
//     -link_design top
//
// Commands given out of order fail and change nothing: read_lib after
// read_verilog, a second read_verilog, link_design without an operating
// condition, a second time or over a loaded common model that the libraries
// read do not cover, read_parasitics after link_design (the build took the
// parasitics read before it) and dump_dot_file before link_design. The
// builder's own checks of these stay internal errors for its C++ callers; a
// top module the design lacks is the build's refusal (a read error) before
// the model changes. read_lib refuses a file that holds no library, or a
// group outside any library group, and keeps nothing of it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_tool_object.h"
#include "platform/dev/dev_fwd.h"

class DCALC_PER_CORNER_TIMING_MODULES;
class DCALC_TIMING_MODULES;
class DCALC_TIMING_NETLIST_LIB_DB;

// Whether link_design built a builder object's model: shared with the
// netlist-manager object that made the builder, which refuses to save,
// install or install a timing database naming a model of nothing.
struct DCALC_TOOL_BUILD_STATE {
    bool m_built = false;
};

class DCALC_TOOL_OBJECT_NETLIST_BUILDER : public DCALC_TOOL_OBJECT {
  public:
    // `timing_model` must not be null (internal error "timing_model!=NULL");
    // `common_model` is the common model the object keeps alive with it, null
    // for one the model cache owns. `load_common_model`: the common model was
    // loaded from the installed models and is left as loaded. A successful
    // link_design sets `build_state` (one of the object's own when null).
    DCALC_TOOL_OBJECT_NETLIST_BUILDER(std::shared_ptr<DCALC_PER_CORNER_TIMING_MODULES> timing_model,
                                      std::shared_ptr<DCALC_TIMING_MODULES> common_model, DEV_FAMILY_ENUM family,
                                      bool load_common_model,
                                      std::shared_ptr<DCALC_TOOL_BUILD_STATE> build_state = nullptr);
    ~DCALC_TOOL_OBJECT_NETLIST_BUILDER() override;

    std::string get_name() const override { return "NETLIST_BUILDER"; }
    const char* get_object_type() const override { return "NETLIST_BUILDER"; }
    DCALC_TOOL_OBJECT* process_derived_cmd(DCALC_TOOL_COMMAND_CALL& call,
                                           DCALC_OBJECT_CONTEXT_TRACKER* tracker) override;
    void add_derived_command_options() override;
    void update_valid_derived_cmd_arguments() override;
    // The builder's commands, one row each (dcalc_tool_command_table.h).
    static const DCALC_TOOL_COMMAND_LIST& command_table();

    DCALC_TIMING_NETLIST_LIB_DB& get_builder() const { return *m_builder; }
    const DCALC_PER_CORNER_TIMING_MODULES* get_timing_model() const { return m_timing_model.get(); }
    // What withdraws the model from its manager when link_design fails after
    // it had begun the model: the incomplete model is then neither saved nor
    // installed under its name, and a new builder may take the name.
    void set_model_withdrawal(std::function<void()> withdraw) { m_withdraw_model = std::move(withdraw); }
    // The name the model is filed under with its manager, for the advice of
    // the commands that refuse to build it again.
    void set_model_name(std::string name) { m_model_name = std::move(name); }
    const std::string& get_model_name() const { return m_model_name; }
    // The id of the netlist-manager object that made the builder and the
    // arguments of its create_netlist_builder: the advice of a refusal to
    // build again gives the commands that build the model anew, typed as a
    // user types them.
    void set_creation(std::string manager_id, std::vector<std::string> arguments) {
        m_manager_id = std::move(manager_id);
        m_creation = std::move(arguments);
    }

  private:
    // Declared first: the builder, which points into them, goes before them.
    std::shared_ptr<DCALC_PER_CORNER_TIMING_MODULES> m_timing_model;
    std::shared_ptr<DCALC_TIMING_MODULES> m_common_model;
    std::unique_ptr<DCALC_TIMING_NETLIST_LIB_DB> m_builder;
    // read_verilog read the netlist, link_design ran: each runs once.
    bool m_verilog_read = false;
    bool m_linked = false;
    std::shared_ptr<DCALC_TOOL_BUILD_STATE> m_build_state;
    // A link_design that failed after the build had changed the model: the
    // model is incomplete and the builder builds no more.
    bool m_link_failed = false;
    std::function<void()> m_withdraw_model;
    std::string m_model_name;
    std::string m_manager_id;
    std::vector<std::string> m_creation;
    // The commands that set up the build, as given and in order (each with
    // its arguments), and the top module of link_design: what a new builder
    // is given to build the same model.
    std::vector<std::vector<std::string>> m_steps;
    std::string m_linked_top;

    // The commands that build the model anew, one per line (the last without its newline): remove_model
    // when `remove` (the model is still filed with its manager), the
    // builder's creation, its steps with `added` inserted before the first
    // step named `before` (at the end when none is), and link_design.
    std::string rebuild_steps(bool remove, const std::vector<std::string>& added = {},
                              const char* before = nullptr) const;
    // How to build the model anew once the builder has built it or read its
    // netlist, with those commands.
    std::string build_again(const std::vector<std::string>& added = {}, const char* before = nullptr) const;
};

// One command as a user types it at the Tcl prompt, for the advice of a
// refusal: "    dcalc_tool <object>-<words[0]>", the other words as Tcl words,
// and a newline.
std::string dcalc_tool_typed_command(const std::string& object, const std::vector<std::string>& words);
