// read_verilog of the tool's netlist builder (see dcalc_tool_verilog_reader.h).
#include "ddb/dcalc/dcalc_tool_verilog_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ddb/dcalc/dcalc_bcm_timing_builder.h"
#include "ddb/dcalc/dcalc_check.h"
#include "ddb/dcalc/dcalc_msgs.h"
#include "ddb/dcalc/dcalc_timing_liberty_db.h"
#include "platform/cfg/cfg.h"
#include "platform/fio/fio_file_system.h"
#include "platform/gen/gen_number.h"
#include "platform/msg/msg_read_error.h"
#include "platform/vfx/vfx_verific_interface.h"

#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_tool_verilog_reader"

namespace {

const bool s_dump_verific_parse_output = cfg_is_on("dcalc_dump_verific_parse_output", false);

// What the walks and the argument checks refuse is the user's libraries or
// command order, not a fault of the system: the read fails with the text and
// the command that asked for it fails (the builder's netlist tree is not
// touched).
[[noreturn]] void refuse(const std::string& text) { msg_read_failed(text); }

// The single value of the attribute on the walk's group or the nearest
// enclosing one that has it; null when none has. Values that contradict each
// other refuse the read.
const std::string* find_value(const DCALC_LIBERTY_DFS_ITERATOR& it, const char* name) {
    if (!it.exists(name)) return nullptr;
    DCALC_LIBERTY_KEY_VALUE only;
    std::string error;
    if (!it[name].find_only_leaf(only, error)) refuse(error);
    return &only.m_value->get_string();
}

const std::string& library_of(const DCALC_LIBERTY_DFS_ITERATOR& it) {
    const std::string* library = find_value(it, "library");
    if (library == nullptr) refuse("library name does not exist");
    return *library;
}

std::int32_t decimal(const std::string& text) {
    return static_cast<std::int32_t>(gen_parse_number<long>(text, gen_number_rules_strtol()).m_value);
}

bool is_keyword(const DCALC_LIBERTY_DFS_ITERATOR& it, const char* keyword) {
    const DCALC_LIBERTY_TOKEN* key = it.current_key();
    return key != nullptr && key->get_string() == keyword;
}

void walk_cells(const DCALC_LIBERTY_DB_MGR& db, DCALC_TOOL_LIBERTY_PIN_TABLES& tables) {
    for (DCALC_LIBERTY_DFS_ITERATOR it(db); !it.at_end(); it.advance()) {
        if (!it.current_group()->leaf_exists("cell")) continue;
        const std::string& library = library_of(it);
        const std::string& cell = *find_value(it, "cell");
        tables.m_library_cell_hash[library].push_back(cell);
        tables.m_liberty_cell_pin_hash[cell].clear();
    }
}

// Only groups entered under the keyword "type" are bus types: other groups
// may carry a "type" attribute of their own (a RAM's `memory () { type : ram; }`).
void walk_bus_types(const DCALC_LIBERTY_DB_MGR& db, DCALC_TOOL_LIBERTY_PIN_TABLES& tables) {
    for (DCALC_LIBERTY_DFS_ITERATOR it(db); !it.at_end(); it.advance()) {
        if (!is_keyword(it, "type")) continue;
        const std::string& library = library_of(it);
        const std::string* from = find_value(it, "bit_from");
        if (from == nullptr) refuse("bit_from specifier is missing in the library " + library);
        const std::string* to = find_value(it, "bit_to");
        if (to == nullptr) refuse("bit_to specifier is missing in the library " + library);
        const DCALC_TOOL_BUS_RANGE range(decimal(*from), decimal(*to));
        const std::string& type = *find_value(it, "type");
        if (const std::string* cell = find_value(it, "cell")) {
            tables.m_cell_bus_type_hash[*cell][type] = range;
            continue;
        }
        const auto cells = tables.m_library_cell_hash.find(library);
        if (cells == tables.m_library_cell_hash.end()) refuse("library_cell_hash.exists(library)");
        for (const std::string& cell : cells->second) tables.m_cell_bus_type_hash[cell][type] = range;
    }
}

void walk_pins(const DCALC_LIBERTY_DB_MGR& db, DCALC_TOOL_LIBERTY_PIN_TABLES& tables) {
    for (DCALC_LIBERTY_DFS_ITERATOR it(db); !it.at_end(); it.advance()) {
        if (!it.current_group()->leaf_exists("pin")) continue;
        const std::string& library = library_of(it);
        const std::string* cell = find_value(it, "cell");
        if (cell == nullptr) refuse("cell specifier is missing in the library " + library);
        const std::string& pin = *find_value(it, "pin");
        const std::string* direction = find_value(it, "direction");
        if (direction == nullptr) {
            refuse("direction specifier is missing in the pin " + pin + " in the cell " + *cell);
        }
        const auto pins = tables.m_liberty_cell_pin_hash.find(*cell);
        // Walk 1 entered every cell a pin can find as its enclosing one.
        DCALC_CHECK(pins != tables.m_liberty_cell_pin_hash.end(), "liberty_cell_pin_hash.exists(cell)");
        if (const std::string* bus = find_value(it, "bus")) {
            const std::string* bus_type = find_value(it, "bus_type");
            const DCALC_TOOL_BUS_RANGE* range = nullptr;
            const auto types = tables.m_cell_bus_type_hash.find(*cell);
            if (bus_type != nullptr && types != tables.m_cell_bus_type_hash.end()) {
                const auto type = types->second.find(*bus_type);
                if (type != types->second.end()) range = &type->second;
            }
            if (range == nullptr) {
                refuse("Pin " + pin + " in bus " + *bus + " in cell " + *cell + " couldn't find a bus_type of " +
                       (bus_type == nullptr ? std::string() : *bus_type) + " in library " + library);
            }
            pins->second[*bus] = {*direction, *range};
        }
        pins->second[pin] = {*direction, {-1, -1}};
    }
}

}  // namespace

void dcalc_tool_walk_liberty(const DCALC_LIBERTY_DB_MGR& liberty_db, DCALC_TOOL_LIBERTY_PIN_TABLES& tables) {
    walk_cells(liberty_db, tables);
    walk_bus_types(liberty_db, tables);
    walk_pins(liberty_db, tables);
}

std::vector<const char*> dcalc_tool_verilog_file_names(const std::vector<std::string>& arguments) {
    std::vector<const char*> files;
    for (const std::string& argument : arguments) {
        if (!argument.empty()) files.push_back(argument.c_str());
    }
    std::sort(files.begin(), files.end(), [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
    return files;
}

bool dcalc_dump_verific_parse_output() { return s_dump_verific_parse_output; }

void dcalc_tool_read_verilog(DCALC_TIMING_NETLIST_LIB_DB& builder, const std::vector<std::string>& arguments,
                             bool dump_parse_output) {
    const std::vector<const char*> files = dcalc_tool_verilog_file_names(arguments);
    if (files.empty()) refuse("verilog file name needs to be provided");
    const std::string top = builder.m_top_module;
    if (top.empty()) refuse("top module name needs to be provided (set_top_module before read_verilog)");

    builder.bit_blast_liberty();
    DCALC_TOOL_LIBERTY_PIN_TABLES tables;
    dcalc_tool_walk_liberty(builder.m_liberty_db, tables);

    const bool allow_missing_liberty_pins = builder.has_bcm_trait(DCALC_TRAIT_ALLOW_MISSING_LIBERTY_PINS);
    std::vector<std::string> waived_missing_modules;
    builder.get_waiver_args("waived_missing_modules", waived_missing_modules);
    std::string netlist_text;
    try {
        VFX_VERIFIC_INTERFACE::parse_verilog(files, top.c_str(), netlist_text, tables.m_liberty_cell_pin_hash,
                                             allow_missing_liberty_pins, builder.m_wyvernel_family,
                                             waived_missing_modules);
    } catch (const VFX_READ_ERROR& e) {
        // The front end names the file and line; the read fails as every
        // reader's does (the builder's netlist tree is not touched).
        dcalc_read_failed(e.file(), static_cast<int>(e.line()), e.reason());
    }

    if (dump_parse_output) {
        // A debugging aid: an unwritable dump is said and the read goes on.
        const std::string dump_file = top + ".verific_dump";
        std::FILE* dump = FIO_FILE_SYSTEM::fopen(dump_file, "wb");
        if (dump == nullptr) {
            std::printf("Could not open file: %s\n", dump_file.c_str());
        } else {
            std::fwrite(netlist_text.data(), 1, netlist_text.size(), dump);
            std::fclose(dump);
        }
    }
    builder.load_parsed_verilog(netlist_text);
}
