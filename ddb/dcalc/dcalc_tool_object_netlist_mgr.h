// DCALC_TOOL_OBJECT_NETLIST_MANAGER ("NETLIST_MANAGER"): the tool object
// through which a script drives one timing netlist manager
// (DCALC_TIMING_NETLIST_MANAGER_IMPL, dcalc_timing_netlist_mgr.h) of one
// device family. The utility object's create_timing_manager makes it.
//
// Its commands load, save, install and forget block models; create, load,
// save and install the timing database; choose a timing corner; generate or
// load a timing netlist and hand it to a new netlist object; start the
// block-model builder (a new netlist-builder object); check block models
// against a file of expected delays; and run three batch jobs over every
// block type of the timing database, the two dumps in parallel (TBB, one
// task per block model, each fetching its model from the model cache and
// giving back its own reference when done).
//
// Ownership
// ---------
// The manager, and the block models and common models that
// create_netlist_builder makes for building, live in one shared state
// (DCALC_TOOL_MANAGER_STATE). The object holds it, and so does everything
// made from it that refers into it: a timing-database object, a netlist
// (through its deleter, so the netlist object that holds the netlist keeps
// its models alive) and a netlist-builder object (through its models). A
// second create_netlist_builder, a new current netlist or the deletion of
// this object therefore never leaves another object over freed data; the
// data goes with its last holder. A building model stays filed in the
// manager, so it stays alive as long as the manager does.
//
//     -create_timing_manager Jadeon          # this object
//     -create_netlist_builder lab lab_common la_lab
//     ... builder commands, link_design ...
//     &1-save_model lab                      # lab.ddb and lab_common.ddb
//     &1-install_model lab                   # into the family's data folder
//
// Typos are errors on the call, not internal errors: saving or installing a
// name that is no loaded model, a second timing database, a building model
// whose name is filed already.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_timing_database.h"
#include "ddb/dcalc/dcalc_tool_object.h"
#include "platform/dev/dev_fwd.h"
#include "platform/ksym/ksym.h"

class DCALC_TIMING_NETLIST_MANAGER_IMPL;
class DCALC_TIMING_NETLIST_IMPL;
class DCALC_TIMING_MODULES;
class DCALC_PER_CORNER_TIMING_MODULES;
struct DCALC_TOOL_BUILD_STATE;

// What the manager object shares with the objects made from it.
struct DCALC_TOOL_MANAGER_STATE {
    explicit DCALC_TOOL_MANAGER_STATE(DEV_FAMILY_ENUM family);
    ~DCALC_TOOL_MANAGER_STATE();
    DCALC_TOOL_MANAGER_STATE(const DCALC_TOOL_MANAGER_STATE&) = delete;
    DCALC_TOOL_MANAGER_STATE& operator=(const DCALC_TOOL_MANAGER_STATE&) = delete;

    // Every model made for building: filed in the manager by name, so kept
    // while the manager lives.
    std::vector<std::shared_ptr<DCALC_PER_CORNER_TIMING_MODULES>> m_built_models;
    std::vector<std::shared_ptr<DCALC_TIMING_MODULES>> m_built_common_models;
    // Whether each of them was built: link_design of its builder succeeded.
    std::map<const DCALC_PER_CORNER_TIMING_MODULES*, std::shared_ptr<DCALC_TOOL_BUILD_STATE>> m_build_states;
    std::unique_ptr<DCALC_TIMING_NETLIST_MANAGER_IMPL> m_manager;
};

class DCALC_TOOL_OBJECT_NETLIST_MANAGER : public DCALC_TOOL_OBJECT {
  public:
    explicit DCALC_TOOL_OBJECT_NETLIST_MANAGER(DEV_FAMILY_ENUM family);
    ~DCALC_TOOL_OBJECT_NETLIST_MANAGER() override;

    // The debug name of the manager's family.
    std::string get_name() const override;
    const char* get_object_type() const override { return "NETLIST_MANAGER"; }
    DCALC_TOOL_OBJECT* process_derived_cmd(DCALC_TOOL_COMMAND_CALL& call,
                                           DCALC_OBJECT_CONTEXT_TRACKER* tracker) override;
    void add_derived_command_options() override;
    // The manager's commands, one row each (dcalc_tool_command_table.h).
    static const DCALC_TOOL_COMMAND_LIST& command_table();
    // The names of the loaded models become the valid values of argument 0
    // of create_netlist, save_model, install_model and remove_model. The
    // dispatch does not call it.
    void update_valid_derived_cmd_arguments() override;
    void set_valid_cmd_arguments() {}

    // The version of the block's first corner; VERSION_DEFAULT without a
    // timing database (after trying the installed one) or without a corner.
    DCALC_TIMING_DB_VERSION_ENUM get_default_version_for_block(KSYM block);

    DCALC_TIMING_NETLIST_MANAGER_IMPL& get_manager() const { return *m_state->m_manager; }
    const std::shared_ptr<DCALC_TIMING_NETLIST_IMPL>& get_netlist() const { return m_netlist; }
    const std::shared_ptr<DCALC_PER_CORNER_TIMING_MODULES>& get_builder_model() const { return m_builder_model; }
    const std::shared_ptr<DCALC_TIMING_MODULES>& get_common_model() const { return m_common_model; }

  private:
    // Without a timing database: the installed one, announced on standard
    // output when `announce`; whether there is one then. When there is none,
    // m_no_timing_db says where the installed one was looked for and why it
    // was not taken.
    bool ensure_timing_db(bool announce);
    // Whether the manager can generate a netlist of the block in that
    // version for its operating points (a timing database with one corner per
    // point, their models filed or installed); otherwise the reason is an
    // error on the call (when given) instead of the manager's internal error.
    bool can_generate_netlist(KSYM block, DCALC_TIMING_DB_VERSION_ENUM version, DCALC_TOOL_COMMAND_CALL* call);
    // Takes an owned netlist as the current one; null clears it.
    void set_netlist(DCALC_TIMING_NETLIST_IMPL* netlist);
    DCALC_TOOL_OBJECT* netlist_object();

    // Why `command` refuses the filed model `model`: made by
    // create_netlist_builder here and never built ("" otherwise).
    std::string unbuilt(const char* model, const char* command) const;
    DCALC_TOOL_OBJECT* save_or_install_model(DCALC_TOOL_COMMAND_CALL& call, bool install);
    DCALC_TOOL_OBJECT* load_any_model(DCALC_TOOL_COMMAND_CALL& call);
    DCALC_TOOL_OBJECT* dump_memory(DCALC_TOOL_COMMAND_CALL& call);
    DCALC_TOOL_OBJECT* remove_model(DCALC_TOOL_COMMAND_CALL& call);
    DCALC_TOOL_OBJECT* kload_model(DCALC_TOOL_COMMAND_CALL& call);
    DCALC_TOOL_OBJECT* load_corner(DCALC_TOOL_COMMAND_CALL& call);
    DCALC_TOOL_OBJECT* create_netlist(DCALC_TOOL_COMMAND_CALL& call, bool from_corner);
    DCALC_TOOL_OBJECT* load_netlist(DCALC_TOOL_COMMAND_CALL& call);
    DCALC_TOOL_OBJECT* save_netlist(DCALC_TOOL_COMMAND_CALL& call);
    DCALC_TOOL_OBJECT* timing_db_command(DCALC_TOOL_COMMAND_CALL& call);
    DCALC_TOOL_OBJECT* timing_db_object();
    DCALC_TOOL_OBJECT* verify_models(DCALC_TOOL_COMMAND_CALL& call);
    DCALC_TOOL_OBJECT* create_netlist_builder(DCALC_TOOL_COMMAND_CALL& call);
    DCALC_TOOL_OBJECT* dump_all_union_mode_arcs(DCALC_TOOL_COMMAND_CALL& call);
    DCALC_TOOL_OBJECT* dump_all_top_instance_dots(DCALC_TOOL_COMMAND_CALL& call);
    DCALC_TOOL_OBJECT* print_release_tags(DCALC_TOOL_COMMAND_CALL& call);

    std::shared_ptr<DCALC_TOOL_MANAGER_STATE> m_state;
    std::shared_ptr<DCALC_TIMING_NETLIST_IMPL> m_netlist;
    std::shared_ptr<DCALC_PER_CORNER_TIMING_MODULES> m_builder_model;
    std::shared_ptr<DCALC_TIMING_MODULES> m_common_model;
    // The words of the last load_corner and the operating point they gave,
    // so that a later refusal names the corner as the user typed it.
    std::vector<std::string> m_corner_words;
    DCALC_TIMING_MODEL m_corner_words_model;
    std::string m_no_timing_db;
};

// The union-mode dump of dump_all_union_mode_arcs: for every entry (model
// name -> installed model file) in parallel, one TBB task fetches the model
// from the cache, annotates a netlist over it with all top-level pins
// registered, writes the arcs to "<name>.<suffix>" (the netlist's record
// lines of the first corner) and gives its reference
// back. The setting tdb_dump_sorted_netlists sorts the arcs first.
void dcalc_tool_dump_union_mode_arcs(const std::map<std::string, std::string>& work, DEV_FAMILY_ENUM family,
                                     const std::string& suffix);
