// DCALC_TOOL_OBJECT: everything the delay-calculation tool language works on.
//
// A tool object answers two sets of commands, each declared in a command
// database of its own (dcalc_tool_command_db.h): the base commands every
// object answers (is_type, type, name, id, context, set_id) and the commands
// of its class (`add_derived_command_options`). Each class keeps its commands
// in one table (dcalc_tool_command_table.h) whose rows both declare and run
// them, so a command's name is written once. `process_cmd` asks the base
// database first and the derived one second; the first that accepts the call
// (its name is declared and the argument checks pass) runs it.
//
// Result protocol of every command:
//   - the object itself: success; the results are the call's outputs;
//   - another object (a new one, or an existing one such as a collection
//     element): success; the command context hands it to the tracker, which
//     owns it from then on and makes it current;
//   - null: failure, normally with an error on the call.
//
// Objects are owned through shared pointers: the tracker
// (dcalc_tool_object_tracker.h) and any collection that holds an object share
// it, so neither may delete an object the other still uses. Subclasses call
// `initialize` as the last step of their constructor.
//
// DCALC_TOOL_OBJECT_DUMMY_OBJECT ("TOP") is the root object of a command
// context: it answers the base commands only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_tool_command_db.h"
#include "ddb/dcalc/dcalc_tool_fwd.h"

class DCALC_TOOL_OBJECT : public std::enable_shared_from_this<DCALC_TOOL_OBJECT> {
  public:
    DCALC_TOOL_OBJECT() = default;
    virtual ~DCALC_TOOL_OBJECT();
    DCALC_TOOL_OBJECT(const DCALC_TOOL_OBJECT&) = delete;
    DCALC_TOOL_OBJECT& operator=(const DCALC_TOOL_OBJECT&) = delete;

    // The names, or the objects, of the object's elements appended; false
    // (vector untouched) for an object without elements.
    virtual bool get_collection(std::vector<std::string>& names) const;
    virtual bool get_collection(std::vector<DCALC_TOOL_OBJECT*>& objects) const;
    virtual int get_int() const { return -1; }
    virtual std::string get_name() const = 0;
    virtual const char* get_object_type() const = 0;
    virtual DCALC_TOOL_OBJECT* process_derived_cmd(DCALC_TOOL_COMMAND_CALL& call,
                                                   DCALC_OBJECT_CONTEXT_TRACKER* tracker) = 0;
    virtual void add_derived_command_options() = 0;
    virtual void update_valid_derived_cmd_arguments() {}

    const std::string& get_id() const { return m_id; }
    void set_id(const std::string& id) { m_id = id; }

    // Declares both command sets; the last step of every subclass constructor.
    void initialize();
    void add_base_command_options();
    // The base commands, one row each (dcalc_tool_command_table.h).
    static const DCALC_TOOL_COMMAND_LIST& base_command_table();
    void update_valid_cmd_arguments() {}

    // The dispatch: base commands first, then the class's commands.
    DCALC_TOOL_OBJECT* process_cmd(DCALC_TOOL_COMMAND_CALL& call, DCALC_OBJECT_CONTEXT_TRACKER* tracker);
    DCALC_TOOL_OBJECT* process_base_cmd(DCALC_TOOL_COMMAND_CALL& call, DCALC_OBJECT_CONTEXT_TRACKER* tracker);
    // Runs a command from code without a tracker; outputs and errors are dropped.
    DCALC_TOOL_OBJECT* process_cmd(const char* command, const char* arg0 = nullptr, const char* arg1 = nullptr,
                                   const char* arg2 = nullptr);

    // Whether either database declares a command of that exact name.
    bool declares_command(const std::string& name) const;
    // What process_cmd tells a user who sends this object a command that
    // it does not declare but another object does: which object has it and
    // what makes that object ("" when there is nothing more to say). By
    // default the commands of a timing database.
    virtual std::string undeclared_command_hint(const std::string& name) const;

    const DCALC_TOOL_COMMAND_DB& get_base_commands() const { return m_base_commands; }
    const DCALC_TOOL_COMMAND_DB& get_derived_commands() const { return m_derived_commands; }

  protected:
    std::string m_id;
    DCALC_TOOL_COMMAND_DB m_derived_commands;
    DCALC_TOOL_COMMAND_DB m_base_commands;
};

class DCALC_TOOL_OBJECT_DUMMY_OBJECT : public DCALC_TOOL_OBJECT {
  public:
    DCALC_TOOL_OBJECT_DUMMY_OBJECT() { initialize(); }

    std::string get_name() const override { return "TOP"; }
    const char* get_object_type() const override { return "TOP"; }
    DCALC_TOOL_OBJECT* process_derived_cmd(DCALC_TOOL_COMMAND_CALL&, DCALC_OBJECT_CONTEXT_TRACKER*) override {
        return nullptr;
    }
    void add_derived_command_options() override {}
};
