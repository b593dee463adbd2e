// DCALC_TOOL_COMMAND_TABLE: the commands of one tool class, one row each:
// name, help, declared arguments and the handler that runs the command. The
// same rows declare the commands into the object's command database (which
// checks each call's arguments, dcalc_tool_command_db.h) and dispatch the
// checked call, so a command's name is written once.
//
// A handler takes the object, the call and a context of the class's own
// (the tracker, or what every command of the class needs first, such as the
// netlist the object refers to). A row with a null handler is declared but
// not carried out: the class answers it as it answers a name it does not
// know. A row names the positional arguments its handler reads beyond the
// declared ones (`m_more`, DCALC_TOOL_ANY_MORE last for any number); a call
// given more than that is refused before the handler runs.
//
//     const DCALC_TOOL_COMMAND_TABLE<DCALC_TOOL_OBJECT_UTIL, DCALC_OBJECT_CONTEXT_TRACKER*> s_table({
//         {"pwd", "returns the current directory", {},
//          [](DCALC_TOOL_OBJECT_UTIL& self, DCALC_TOOL_COMMAND_CALL& call, DCALC_OBJECT_CONTEXT_TRACKER*&) ... },
//     });
//     s_table.declare(m_derived_commands);                             // when the object is set up
//     if (auto handler = s_table.find(call.m_name)) return handler(*this, call, tracker);  // dispatch
//
// The rows are fixed when the table is built; a table is read by any
// number of threads.
#pragma once

#include <strings.h>

#include <string>
#include <utility>
#include <vector>

#include "ddb/dcalc/dcalc_tool_command_db.h"
#include "ddb/dcalc/dcalc_tool_fwd.h"

// What every table answers, whatever its class: for the tests and for help.
class DCALC_TOOL_COMMAND_LIST {
  public:
    virtual ~DCALC_TOOL_COMMAND_LIST() = default;
    // The names of the rows, in order.
    virtual std::vector<std::string> get_names() const = 0;
    // Whether a call of that name reaches a handler.
    virtual bool dispatches(const std::string& name) const = 0;
    // Declares every row into `db` in order (as flow-control commands with
    // `flow_control`).
    virtual void declare(DCALC_TOOL_COMMAND_DB& db, bool flow_control = false) const = 0;
};

// How a dispatched name is compared with the rows' names.
enum class DCALC_TOOL_NAME_MATCH { EXACT, ANY_CASE };

template <typename OBJECT, typename CONTEXT>
class DCALC_TOOL_COMMAND_TABLE final : public DCALC_TOOL_COMMAND_LIST {
  public:
    using HANDLER = DCALC_TOOL_OBJECT* (*)(OBJECT& self, DCALC_TOOL_COMMAND_CALL& call, CONTEXT& context);

    struct ROW {
        ROW(const char* name, const char* help, std::vector<DCALC_TOOL_COMMAND_ARG> args, HANDLER handler,
            std::vector<std::string> more = {})
            : m_name(name), m_help(help), m_args(std::move(args)), m_handler(handler), m_more(std::move(more)) {}

        const char* m_name;
        const char* m_help;
        std::vector<DCALC_TOOL_COMMAND_ARG> m_args;
        HANDLER m_handler;
        // The further positional arguments the handler reads
        // (DCALC_TOOL_COMMAND::m_more); none by default.
        std::vector<std::string> m_more;
    };

    explicit DCALC_TOOL_COMMAND_TABLE(std::vector<ROW> rows, DCALC_TOOL_NAME_MATCH match = DCALC_TOOL_NAME_MATCH::EXACT)
        : m_rows(std::move(rows)), m_match(match) {}

    // The handler of the first row of that name; null for a row declared
    // without one and for a name no row has.
    HANDLER find(const std::string& name) const {
        for (const ROW& row : m_rows) {
            const bool same = m_match == DCALC_TOOL_NAME_MATCH::EXACT ? name == row.m_name
                                                                      : strcasecmp(name.c_str(), row.m_name) == 0;
            if (same) return row.m_handler;
        }
        return nullptr;
    }

    std::vector<std::string> get_names() const override {
        std::vector<std::string> names;
        for (const ROW& row : m_rows) names.emplace_back(row.m_name);
        return names;
    }
    bool dispatches(const std::string& name) const override { return find(name) != nullptr; }
    void declare(DCALC_TOOL_COMMAND_DB& db, bool flow_control = false) const override {
        for (const ROW& row : m_rows) {
            DCALC_TOOL_COMMAND* command =
                flow_control ? db.flow_control(row.m_name, row.m_help) : db.create_command(row.m_name, row.m_help);
            for (const DCALC_TOOL_COMMAND_ARG& arg : row.m_args) command->add_argument(arg);
            command->m_more = row.m_more;
        }
    }

  private:
    std::vector<ROW> m_rows;
    DCALC_TOOL_NAME_MATCH m_match;
};
