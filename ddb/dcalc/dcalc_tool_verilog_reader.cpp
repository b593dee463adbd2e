// read_verilog of the tool's netlist builder (see dcalc_tool_verilog_reader.h).
#include "ddb/dcalc/dcalc_tool_verilog_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ddb/dcalc/dcalc_bcm_timing_builder.h"
#include "ddb/dcalc/dcalc_bcm_timing_common.h"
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

using STOP = DCALC_TOOL_LIBERTY_STOP;

// What the walks and the argument checks refuse is the user's libraries or
// command order, not a fault of the system: the read fails with the text and
// the command that asked for it fails (the builder's netlist tree is not
// touched).
[[noreturn]] void refuse(const std::string& text) { msg_read_failed(text); }

// The values the walks read, each the single value of the attribute on
// the innermost group in scope that has it; values that contradict each
// other refuse the read. Consecutive stops mostly share their library and
// cell: the last value read of each slot is kept (a group's value does not
// change during the walks). A walk refuses the read at its first fault.
class VALUES {
  public:
    // Null when no enclosing group has the attribute.
    const std::string* find(const STOP& stop, STOP::SLOT slot, const char* name) {
        const DCALC_LIBERTY_LEAF_STRING* holder = stop.m_holder[slot];
        if (holder == nullptr) return nullptr;
        if (holder != m_holder[slot]) {
            m_value[slot] = value_of(*holder, name);
            m_holder[slot] = holder;
        }
        return m_value[slot];
    }
    // The library file of the stops read next ("" when none is recorded).
    void set_file(const std::string& file) { m_file = &file; }
    // The walk's fault `text`: the read refused, naming the library file
    // (the store keeps no lines).
    [[noreturn]] void fail(const std::string& text) {
        if (m_file != nullptr && !m_file->empty()) dcalc_read_failed(*m_file, 0, text);
        refuse(text);
    }

  private:
    // The single value of `name` on `holder`, which has it: the value of a
    // name given once, else that of its lookup entry when its values agree.
    const std::string* value_of(const DCALC_LIBERTY_LEAF_STRING& holder, const char* name) {
        static const std::string s_none;
        const DCALC_LIBERTY_KEY_VALUE* only = nullptr;
        bool repeated = false;
        for (const DCALC_LIBERTY_KEY_VALUE& kv : holder.m_key_values) {
            if (std::strcmp(kv.m_key->c_str(), name) != 0) continue;
            repeated = only != nullptr;
            if (repeated) break;
            only = &kv;
        }
        if (!repeated) return only == nullptr ? &s_none : &only->m_value->get_string();
        DCALC_LIBERTY_KEY_VALUE first;
        std::string error;
        if (holder.get_leaf(name)->find_only_leaf(first, error)) return &first.m_value->get_string();
        fail(error);
    }

    const std::string* m_file = nullptr;
    const DCALC_LIBERTY_LEAF_STRING* m_holder[STOP::SLOTS] = {};
    const std::string* m_value[STOP::SLOTS] = {};
};

const std::string* library_of(VALUES& values, const STOP& stop) {
    const std::string* library = values.find(stop, STOP::LIBRARY, "library");
    if (library == nullptr) values.fail("library name does not exist");
    return library;
}

std::int32_t decimal(const std::string& text) {
    return static_cast<std::int32_t>(gen_parse_number<long>(text, gen_number_rules_strtol()).m_value);
}

// The store's tokens of the names the scan looks for (null for a name no
// file read holds). Attribute and group names are interned text tokens, so
// that a name is recognised by its token alone, without reading its text.
struct KEYS {
    explicit KEYS(const DCALC_LIBERTY_DB_MGR& db)
        : m_slots{db.find_token("library"),   db.find_token("cell"),     db.find_token("pin"),
                  db.find_token("direction"), db.find_token("bus"),      db.find_token("bus_type"),
                  db.find_token("type"),      db.find_token("bit_from"), db.find_token("bit_to")},
          m_related_pin(db.find_token("related_pin")) {}

    // The slot an attribute name fills, or SLOTS for the names no walk reads.
    STOP::SLOT slot_of(const DCALC_LIBERTY_TOKEN* key) const {
        for (int slot = 0; slot < STOP::SLOTS; ++slot)
            if (key == m_slots[slot] && key != nullptr) return static_cast<STOP::SLOT>(slot);
        return STOP::SLOTS;
    }

    // Whether the bus expansion may change anything at `group`: a bus, or a
    // pin or related_pin that is repeated or holds a list of names or a bit
    // range.
    bool expansion_may_change(const DCALC_LIBERTY_LEAF_STRING& group) const {
        int pins = 0;
        int related_pins = 0;
        for (const DCALC_LIBERTY_KEY_VALUE& kv : group.m_key_values) {
            if (kv.m_key == nullptr) continue;
            if (kv.m_key == m_slots[STOP::BUS]) return true;
            const bool pin = kv.m_key == m_slots[STOP::PIN];
            const bool related_pin = !pin && kv.m_key == m_related_pin;
            if (!pin && !related_pin) continue;
            if (++(pin ? pins : related_pins) > 1) return true;
            if (kv.m_value->get_string().find_first_of(" [") != std::string::npos) return true;
        }
        return false;
    }

    const DCALC_LIBERTY_TOKEN* m_slots[STOP::SLOTS];
    const DCALC_LIBERTY_TOKEN* m_related_pin;
};

// One walk over the tree of `root`, in the order of DCALC_LIBERTY_DFS_ITERATOR
// (pre-order, each child entry followed), recording the stops of the three
// walks; with `check_expansion`, false as soon as a group is found that the
// bus expansion may change (the scan is then of no use).
bool scan_root(const DCALC_LIBERTY_LEAF_STRING* root, const KEYS& keys, DCALC_TOOL_LIBERTY_ROOT_SCAN& scan,
               bool check_expansion) {
    struct FRAME {
        const DCALC_LIBERTY_LEAF_STRING* m_group;
        std::size_t m_next;  // the next child entry to enter
        STOP m_scope;        // the innermost holders, this group included
    };
    std::vector<FRAME> stack;
    // Enters `group` under `key` (null for the root), inside `outer`.
    auto enter = [&](const DCALC_LIBERTY_LEAF_STRING* group, const DCALC_LIBERTY_TOKEN* key, const STOP* outer) {
        FRAME frame{group, 0, {}};
        if (outer != nullptr) frame.m_scope = *outer;
        bool has[STOP::SLOTS] = {};
        for (const DCALC_LIBERTY_KEY_VALUE& kv : group->m_key_values) {
            const STOP::SLOT slot = keys.slot_of(kv.m_key);
            if (slot != STOP::SLOTS) has[slot] = true;
        }
        for (int slot = 0; slot < STOP::SLOTS; ++slot)
            if (has[slot]) frame.m_scope.m_holder[slot] = group;
        if (has[STOP::CELL]) scan.m_cells.push_back(frame.m_scope);
        if (key != nullptr && key == keys.m_slots[STOP::TYPE]) scan.m_bus_types.push_back(frame.m_scope);
        if (has[STOP::PIN]) scan.m_pins.push_back(frame.m_scope);
        stack.push_back(frame);
    };
    if (check_expansion && keys.expansion_may_change(*root)) return false;
    enter(root, nullptr, nullptr);
    while (!stack.empty()) {
        FRAME& top = stack.back();
        if (top.m_next == top.m_group->m_children.size()) {
            stack.pop_back();
            continue;
        }
        const DCALC_LIBERTY_KEY_CHILD& child = top.m_group->m_children[top.m_next++];
        if (child.m_value == nullptr) continue;
        if (check_expansion && keys.expansion_may_change(*child.m_value)) return false;
        const STOP outer = top.m_scope;
        enter(child.m_value, child.m_key, &outer);
    }
    return true;
}

// The scan of one root and its library file.
struct ROOT_SCAN {
    const DCALC_TOOL_LIBERTY_ROOT_SCAN* m_scan;
    std::string m_file;
};

void walk_cells(const std::vector<ROOT_SCAN>& scans, DCALC_TOOL_LIBERTY_PIN_TABLES& tables, VALUES& values) {
    for (const ROOT_SCAN& root : scans) {
        values.set_file(root.m_file);
        for (const STOP& stop : root.m_scan->m_cells) {
            const std::string* library = library_of(values, stop);
            const std::string* cell = values.find(stop, STOP::CELL, "cell");
            tables.m_library_cell_hash[*library].push_back(*cell);
            tables.m_liberty_cell_pin_hash[*cell].clear();
        }
    }
}

// Only groups entered under the keyword "type" are bus types: other groups
// may carry a "type" attribute of their own (a RAM's `memory () { type : ram; }`).
void walk_bus_types(const std::vector<ROOT_SCAN>& scans, DCALC_TOOL_LIBERTY_PIN_TABLES& tables, VALUES& values) {
    for (const ROOT_SCAN& root : scans) {
        values.set_file(root.m_file);
        for (const STOP& stop : root.m_scan->m_bus_types) {
            const std::string* library = library_of(values, stop);
            const std::string* from = values.find(stop, STOP::BIT_FROM, "bit_from");
            if (from == nullptr)
                return values.fail("bit_from specifier is missing in the library " + dcalc_quoted_name(*library));
            const std::string* to = values.find(stop, STOP::BIT_TO, "bit_to");
            if (to == nullptr)
                return values.fail("bit_to specifier is missing in the library " + dcalc_quoted_name(*library));
            const std::string* type = values.find(stop, STOP::TYPE, "type");
            const std::string* cell = values.find(stop, STOP::CELL, "cell");
            const DCALC_TOOL_BUS_RANGE range(decimal(*from), decimal(*to));
            if (cell != nullptr) {
                tables.m_cell_bus_type_hash[*cell][*type] = range;
                continue;
            }
            const auto cells = tables.m_library_cell_hash.find(*library);
            if (cells == tables.m_library_cell_hash.end()) return values.fail("library_cell_hash.exists(library)");
            for (const std::string& name : cells->second) tables.m_cell_bus_type_hash[name][*type] = range;
        }
    }
}

void walk_pins(const std::vector<ROOT_SCAN>& scans, DCALC_TOOL_LIBERTY_PIN_TABLES& tables, VALUES& values) {
    const DCALC_LIBERTY_LEAF_STRING* cell_holder = nullptr;
    liberty_cell_pin_hash::mapped_type* cell_pins = nullptr;
    for (const ROOT_SCAN& root : scans) {
        values.set_file(root.m_file);
        for (const STOP& stop : root.m_scan->m_pins) {
            const std::string* library = library_of(values, stop);
            const std::string* cell = values.find(stop, STOP::CELL, "cell");
            if (cell == nullptr)
                return values.fail("cell specifier is missing in the library " + dcalc_quoted_name(*library));
            const std::string* pin = values.find(stop, STOP::PIN, "pin");
            const std::string* direction = values.find(stop, STOP::DIRECTION, "direction");
            if (direction == nullptr) {
                return values.fail("direction specifier is missing in the pin " + dcalc_quoted_name(*pin) +
                                   " in the cell " + dcalc_quoted_name(*cell));
            }
            // The table of the cell of the last stop, when it is the same cell.
            if (stop.m_holder[STOP::CELL] != cell_holder) {
                const auto found = tables.m_liberty_cell_pin_hash.find(*cell);
                // Walk 1 entered every cell a pin can find as its enclosing one.
                DCALC_CHECK(found != tables.m_liberty_cell_pin_hash.end(), "liberty_cell_pin_hash.exists(cell)");
                cell_pins = &found->second;
                cell_holder = stop.m_holder[STOP::CELL];
            }
            if (const std::string* bus = values.find(stop, STOP::BUS, "bus")) {
                const std::string* bus_type = values.find(stop, STOP::BUS_TYPE, "bus_type");
                const DCALC_TOOL_BUS_RANGE* range = nullptr;
                const auto types = tables.m_cell_bus_type_hash.find(*cell);
                if (bus_type != nullptr && types != tables.m_cell_bus_type_hash.end()) {
                    const auto type = types->second.find(*bus_type);
                    if (type != types->second.end()) range = &type->second;
                }
                if (range == nullptr) {
                    return values.fail("Pin " + dcalc_quoted_name(*pin) + " in bus " + dcalc_quoted_name(*bus) +
                                       " in cell " + dcalc_quoted_name(*cell) + " couldn't find a bus_type of " +
                                       (bus_type == nullptr ? std::string() : dcalc_quoted_name(*bus_type)) +
                                       " in library " + dcalc_quoted_name(*library));
                }
                (*cell_pins)[*bus] = {*direction, *range};
            }
            (*cell_pins)[*pin] = {*direction, {-1, -1}};
        }
    }
}

// The three walks in their order, over the scans of every root in root order.
void walk_scans(const std::vector<ROOT_SCAN>& scans, DCALC_TOOL_LIBERTY_PIN_TABLES& tables) {
    VALUES cells;
    VALUES bus_types;
    VALUES pins;
    walk_cells(scans, tables, cells);
    walk_bus_types(scans, tables, bus_types);
    walk_pins(scans, tables, pins);
}

// The scans of every root of `cache` with their files, in root order; empty
// when one is missing.
std::vector<ROOT_SCAN> scans_of(const DCALC_TOOL_LIBERTY_CACHE& cache, const DCALC_LIBERTY_DB_MGR& liberty_db) {
    std::vector<ROOT_SCAN> order;
    for (std::size_t i = 0; i < cache.m_roots.size(); ++i) {
        if (!cache.m_roots[i].m_scanned) return {};
        order.push_back({&cache.m_roots[i].m_scan,
                         i < liberty_db.m_roots.size() ? liberty_db.root_file(liberty_db.m_roots[i]) : ""});
    }
    return order;
}

}  // namespace

void dcalc_tool_walk_liberty(const DCALC_LIBERTY_DB_MGR& liberty_db, DCALC_TOOL_LIBERTY_PIN_TABLES& tables) {
    std::vector<DCALC_TOOL_LIBERTY_ROOT_SCAN> scans(liberty_db.m_roots.size());
    std::vector<ROOT_SCAN> order;
    const KEYS keys(liberty_db);
    for (std::size_t i = 0; i < scans.size(); ++i) {
        scan_root(liberty_db.m_roots[i], keys, scans[i], false);
        order.push_back({&scans[i], liberty_db.root_file(liberty_db.m_roots[i])});
    }
    walk_scans(order, tables);
}

std::vector<bool> dcalc_tool_expansion_free_roots(DCALC_TOOL_LIBERTY_CACHE& cache,
                                                  const DCALC_LIBERTY_DB_MGR& liberty_db) {
    cache.m_tables.reset();
    cache.m_roots.resize(std::min(cache.m_roots.size(), liberty_db.m_roots.size()));
    const KEYS keys(liberty_db);
    for (std::size_t i = cache.m_roots.size(); i < liberty_db.m_roots.size(); ++i) {
        DCALC_TOOL_LIBERTY_CACHE::ROOT& root = cache.m_roots.emplace_back();
        root.m_expansion_free = scan_root(liberty_db.m_roots[i], keys, root.m_scan, true);
        root.m_scanned = root.m_expansion_free;
        if (!root.m_scanned) root.m_scan = {};
    }
    std::vector<bool> free(liberty_db.m_roots.size(), false);
    for (std::size_t i = 0; i < std::min(free.size(), cache.m_roots.size()); ++i)
        free[i] = cache.m_roots[i].m_expansion_free;
    return free;
}

const DCALC_TOOL_LIBERTY_PIN_TABLES& dcalc_tool_liberty_pin_tables(DCALC_TOOL_LIBERTY_CACHE& cache,
                                                                   const DCALC_LIBERTY_DB_MGR& liberty_db) {
    if (cache.m_tables != nullptr) return *cache.m_tables;
    // Roots the cache does not know (read into the store some other way) and
    // roots the expansion may have changed are scanned now, as they stand.
    cache.m_roots.resize(liberty_db.m_roots.size());
    const KEYS keys(liberty_db);
    for (std::size_t i = 0; i < cache.m_roots.size(); ++i) {
        DCALC_TOOL_LIBERTY_CACHE::ROOT& root = cache.m_roots[i];
        if (!root.m_scanned) {
            scan_root(liberty_db.m_roots[i], keys, root.m_scan, false);
            root.m_scanned = true;
        }
    }
    auto tables = std::make_unique<DCALC_TOOL_LIBERTY_PIN_TABLES>();
    walk_scans(scans_of(cache, liberty_db), *tables);
    cache.m_tables = std::move(tables);
    return *cache.m_tables;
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
    const DCALC_TOOL_LIBERTY_PIN_TABLES& tables = builder.liberty_pin_tables();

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
        // reader's does (the builder's netlist tree is not touched). Before
        // any read_lib no cell is known, which is the likelier mistake.
        std::string reason = e.reason();
        if (tables.m_liberty_cell_pin_hash.empty())
            reason += "; no cell library has been read: read_lib of the design's libraries comes before read_verilog";
        dcalc_read_failed(e.file(), static_cast<int>(e.line()), reason);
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
