#include "ddb/dcalc/dcalc_tool_object_collection.h"

#include <cstdio>
#include <cstdlib>

#include "ddb/dcalc/dcalc_timing_liberty_db.h"
#include "ddb/dcalc/dcalc_tool_command_call.h"
#include "ddb/dcalc/dcalc_tool_object_tracker.h"

namespace {
DCALC_TOOL_COMMAND_ARG required(const char* name) { return DCALC_TOOL_COMMAND_ARG(name, nullptr, nullptr); }
}  // namespace

// ---------------------------------------------------------------- collection
DCALC_TOOL_OBJECT_COLLECTION::~DCALC_TOOL_OBJECT_COLLECTION() = default;

void DCALC_TOOL_OBJECT_COLLECTION::add_object(DCALC_TOOL_OBJECT* obj) {
    if (obj == nullptr) return;
    const std::string name = obj->get_name();
    if (auto it = m_names.find(name); it != m_names.end()) {
        it->second = obj;
    } else {
        m_names.insert_impl(name, obj);
    }
    m_elements.push_back(dcalc_tool_share_object(obj));
}

bool DCALC_TOOL_OBJECT_COLLECTION::get_collection(std::vector<std::string>& names) const {
    for (const auto& entry : m_names) names.push_back(entry.first);
    return true;
}

bool DCALC_TOOL_OBJECT_COLLECTION::get_collection(std::vector<DCALC_TOOL_OBJECT*>& objects) const {
    for (const auto& element : m_elements) objects.push_back(element.get());
    return true;
}

void DCALC_TOOL_OBJECT_COLLECTION::add_derived_command_options() {
    m_derived_commands.create_command("print_size", "return size of collection");
    m_derived_commands.create_command("get_size", "return size of collection");
    m_derived_commands.add_command("get_element", "return element based on element name", required("element_name"));
    m_derived_commands.add_command("index", "return element at index", required("index"));
    m_derived_commands.create_command("print", "return element at index");
}

void DCALC_TOOL_OBJECT_COLLECTION::update_valid_derived_cmd_arguments() {
    std::vector<std::string> positions;
    for (int i = 0; i < size(); ++i) positions.push_back(std::to_string(i));
    m_derived_commands.set_valid_args("index", 0, positions);
    std::vector<std::string> names;
    get_collection(names);
    m_derived_commands.set_valid_args("get_element", 0, names);
}

DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT_COLLECTION::process_derived_cmd(DCALC_TOOL_COMMAND_CALL& call,
                                                                     DCALC_OBJECT_CONTEXT_TRACKER*) {
    const std::string& name = call.m_name;
    if (name == "print_size") {
        std::printf("\t%d\n", size());
        return this;
    }
    if (name == "get_size") {
        call.add_output("%d", size());
        return this;
    }
    if (name == "get_element") {
        const char* element_name = call.get_argument(0);
        const auto it = m_names.find(element_name);
        if (it == m_names.end()) {
            call.add_error("\tobject %s does not exist in collection\n", element_name);
            return nullptr;
        }
        return it->second;
    }
    if (name == "index") {
        const int i = std::atoi(call.get_argument(0));
        if (i < 0 || i >= size()) {
            call.add_error("\tobject index: %d is invalid does not exist in collection\n", i);
            return nullptr;
        }
        return m_elements[static_cast<std::size_t>(i)].get();
    }
    if (name == "print") {
        for (const auto& element : m_elements) std::printf("\t%s\n", element->get_name().c_str());
        return this;
    }
    return nullptr;
}

// ---------------------------------------------------------------- Liberty database
DCALC_TOOL_OBJECT_LIBERTY_DB::DCALC_TOOL_OBJECT_LIBERTY_DB(DCALC_LIBERTY_DB_MGR* db) : m_db(db) { initialize(); }

DCALC_TOOL_OBJECT_LIBERTY_DB::~DCALC_TOOL_OBJECT_LIBERTY_DB() = default;

void DCALC_TOOL_OBJECT_LIBERTY_DB::add_derived_command_options() {
    m_derived_commands.add_command("dump_to_file", "dumps all strings loaded into the current database",
                                   required("file_name"));
}

DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT_LIBERTY_DB::process_derived_cmd(DCALC_TOOL_COMMAND_CALL& call,
                                                                     DCALC_OBJECT_CONTEXT_TRACKER*) {
    if (call.m_name != "dump_to_file") {
        call.add_error("command (%s) not supported\n", call.m_name.c_str());
        return nullptr;
    }
    if (call.num_arguments() != 1) return nullptr;
    if (!m_db->dump_to_file(call.get_argument(0))) {
        call.add_error("Failed to dump to %s", call.get_argument(0));
        return nullptr;
    }
    return this;
}
