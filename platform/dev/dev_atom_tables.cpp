// Builds the per-atom-type records from dev_atom_types.def and dev_atom_ports.def.
#include "platform/dev/dev_atom_tables.h"

namespace {

struct DEV_ATOM_TYPE_ROW {
    CDB_ATOM_TYPE m_type;
    const char* m_text;
    CDB_ATOM_BASIC_TYPE m_basic_type;
    CDB_WYSIWYG_TYPE m_wysiwyg_type;
    bool m_peripheral;
    bool m_pure_dynamic;
};

constexpr DEV_ATOM_TYPE_ROW s_type_rows[] = {
#define DEV_ATOM_TYPE(name, value, text, basic, wysiwyg, peripheral, pure_dynamic) \
    {name, text, basic, wysiwyg, peripheral, pure_dynamic},
#include "platform/dev/dev_atom_types.def"
#undef DEV_ATOM_TYPE
};

constexpr bool ORDERED = true;
constexpr bool UNORDERED = false;

const DEV_ATOM_PORT_ROW s_port_rows[] = {
#define DEV_ATOM_IPORT(atom, port, kind, wys, is_virtual) {atom, true, port, kind, wys, is_virtual},
#define DEV_ATOM_OPORT(atom, port, kind, wys, is_virtual) {atom, false, port, kind, wys, is_virtual},
#include "platform/dev/dev_atom_ports.def"
#undef DEV_ATOM_IPORT
#undef DEV_ATOM_OPORT
};

struct DEV_ATOM_TABLES {
    std::vector<DEV_ATOM_TYPE_INFO> m_by_type;  // indexed by atom type value
    std::vector<CDB_ATOM_TYPE> m_types;
    std::vector<DEV_ATOM_PORT_ROW> m_rows;
    DEV_ATOM_TYPE_INFO m_unknown;
};

void add_port(DEV_ATOM_PORT_TABLE& table, const DEV_ATOM_PORT_ROW& row) {
    const auto port = static_cast<std::size_t>(row.m_port_type);
    if (port >= table.m_order_by_port.size()) {
        table.m_order_by_port.resize(port + 1, -1);
        table.m_name_by_port.resize(port + 1, nullptr);
    }
    // A port listed twice keeps its first row.
    if (table.m_order_by_port[port] >= 0) return;
    table.m_name_by_port[port] = row.m_wysiwyg_name;
    table.m_order_by_port[port] = 0;  // numbered below, once all rows are in
}

// Ordered ports take 0 .. n-1 in row order, unordered ports follow.
void number_ports(DEV_ATOM_PORT_TABLE& table, CDB_ATOM_TYPE type, bool is_input) {
    for (int pass = 0; pass < 2; ++pass) {
        const bool want_ordered = pass == 0;
        for (const DEV_ATOM_PORT_ROW& row : s_port_rows) {
            if (row.m_atom_type != type || row.m_is_input != is_input || row.m_ordered != want_ordered) continue;
            const auto port = static_cast<std::size_t>(row.m_port_type);
            bool already_numbered = false;
            for (std::int32_t p : table.m_port_by_order) already_numbered = already_numbered || p == row.m_port_type;
            if (already_numbered) continue;
            table.m_order_by_port[port] = static_cast<std::int32_t>(table.m_port_by_order.size());
            table.m_port_by_order.push_back(row.m_port_type);
            if (want_ordered) ++table.m_num_ordered;
        }
    }
}

DEV_ATOM_TABLES* build() {
    auto* t = new DEV_ATOM_TABLES();
    int max_type = 0;
    for (const DEV_ATOM_TYPE_ROW& row : s_type_rows) max_type = row.m_type > max_type ? row.m_type : max_type;
    t->m_by_type.resize(static_cast<std::size_t>(max_type + 1));
    for (const DEV_ATOM_TYPE_ROW& row : s_type_rows) {
        DEV_ATOM_TYPE_INFO& info = t->m_by_type[static_cast<std::size_t>(row.m_type)];
        info.m_known = true;
        info.m_text = row.m_text;
        info.m_basic_type = row.m_basic_type;
        info.m_wysiwyg_type = row.m_wysiwyg_type;
        info.m_peripheral = row.m_peripheral;
        info.m_pure_dynamic = row.m_pure_dynamic;
        t->m_types.push_back(row.m_type);
    }
    for (const DEV_ATOM_PORT_ROW& row : s_port_rows) {
        t->m_rows.push_back(row);
        if (row.m_atom_type < 0 || static_cast<std::size_t>(row.m_atom_type) >= t->m_by_type.size()) continue;
        DEV_ATOM_TYPE_INFO& info = t->m_by_type[static_cast<std::size_t>(row.m_atom_type)];
        if (!info.m_known) continue;  // rows of a value that is no atom type are ignored
        add_port(row.m_is_input ? info.m_inputs : info.m_outputs, row);
    }
    for (CDB_ATOM_TYPE type : t->m_types) {
        DEV_ATOM_TYPE_INFO& info = t->m_by_type[static_cast<std::size_t>(type)];
        number_ports(info.m_inputs, type, true);
        number_ports(info.m_outputs, type, false);
    }
    return t;
}

// Built on first use and never destroyed.
const DEV_ATOM_TABLES& tables() {
    static const DEV_ATOM_TABLES* s_tables = build();
    return *s_tables;
}

}  // namespace

const DEV_ATOM_TYPE_INFO& dev_get_atom_type_info(CDB_ATOM_TYPE type) {
    const DEV_ATOM_TABLES& t = tables();
    if (type < 0 || static_cast<std::size_t>(type) >= t.m_by_type.size()) return t.m_unknown;
    return t.m_by_type[static_cast<std::size_t>(type)];
}

const std::vector<CDB_ATOM_TYPE>& dev_get_atom_types() { return tables().m_types; }

const std::vector<DEV_ATOM_PORT_ROW>& dev_get_atom_port_rows() { return tables().m_rows; }
