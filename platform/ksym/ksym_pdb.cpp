// The stored form of symbols.
//
// A symbol's id means nothing in another process (ids are handed out in
// per-thread blocks), so a segment keeps a table of the symbols it has
// transferred, kept with the segment as an extension:
//
//   0                      the null symbol
//   n (1 .. table size)    the n-th symbol of the table
//   table size + 1         a new symbol, entered as that number; then its
//                          namespace (in this same form; null for a
//                          namespace symbol) and its name as a text
//
// Reading resolves a new entry by name: a namespace symbol by
// KSYM::use_namespace, any other by KSYM::use in its namespace (KSYM::get
// when the namespace is finalized, where a name the process does not know is
// a corrupt archive).
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ksym/ksym.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_stl.h"

namespace {

// The key of the table among the segment's extensions.
const char s_symbol_table_key = 0;

class KSYM_PDB_TABLE final : public PDB_USER_CLASS_INFO_BASE {
  public:
    void finalise() override {}

    // Writing: symbol id -> number; the last symbol looked up, which most
    // transfers repeat (a netlist's terminals share few port symbols).
    std::unordered_map<std::uint32_t, std::uint32_t> m_numbers;
    std::uint32_t m_last_id = 0;
    std::uint32_t m_last_number = 0;
    // Reading: the symbol of each number - 1.
    std::vector<KSYM> m_symbols;
};

KSYM_PDB_TABLE& table_of(PDB_BASE_SEGMENT& segment) {
    PDB_USER_CLASS_INFO_BASE* info = segment.find_user_class_info(&s_symbol_table_key);
    if (info == nullptr) {
        info = new KSYM_PDB_TABLE;
        segment.attach_user_class_info(&s_symbol_table_key, info);
    }
    return static_cast<KSYM_PDB_TABLE&>(*info);
}

void write_symbol(PDB_BASE_SEGMENT& segment, KSYM_PDB_TABLE& table, KSYM sym);

void write_new_symbol(PDB_BASE_SEGMENT& segment, KSYM_PDB_TABLE& table, KSYM sym, std::uint32_t number) {
    segment.xfr_enum32(&number);
    // A namespace symbol has no namespace: the nesting ends there.
    write_symbol(segment, table, sym.get_namespace());
    std::string name = sym.cname();
    name << segment;
}

void write_symbol(PDB_BASE_SEGMENT& segment, KSYM_PDB_TABLE& table, KSYM sym) {
    std::uint32_t number = 0;
    if (!sym.is_null()) {
        if (sym.get_id() == table.m_last_id && table.m_last_number != 0) {
            number = table.m_last_number;
        } else {
            const auto [it, inserted] =
                table.m_numbers.try_emplace(sym.get_id(), static_cast<std::uint32_t>(table.m_numbers.size() + 1));
            if (inserted) {
                write_new_symbol(segment, table, sym, it->second);
                return;
            }
            number = it->second;
            table.m_last_id = sym.get_id();
            table.m_last_number = number;
        }
    }
    segment.xfr_enum32(&number);
}

// `depth` 0 for the symbol itself, 1 for its namespace (whose own namespace
// must be null).
KSYM read_symbol(PDB_BASE_SEGMENT& segment, KSYM_PDB_TABLE& table, int depth) {
    std::uint32_t number = 0;
    segment.xfr_enum32(&number);
    if (number == 0) return KSYM::NULL_VALUE;
    const std::size_t known = table.m_symbols.size();
    if (number <= known) {
        const KSYM sym = table.m_symbols[number - 1];
        if (sym.is_null()) pdb_internal_error("symbol %u is used within its own definition", number);
        return sym;
    }
    if (number != known + 1) {
        pdb_internal_error("symbol %u is stored where at most %zu symbols can be referred to", number, known + 1);
    }
    if (depth > 1) pdb_internal_error("the namespace of a symbol's namespace is not null");
    // Entered first, as the writer does, so that a new namespace takes the next number.
    table.m_symbols.push_back(KSYM::NULL_VALUE);
    const KSYM ns = read_symbol(segment, table, depth + 1);
    std::string name;
    name << segment;
    KSYM sym;
    if (ns.is_null()) {
        if (name.empty()) pdb_internal_error("a namespace symbol without a name");
        sym = KSYM::use_namespace(name);
    } else if (!ns.is_namespace()) {
        pdb_internal_error("the namespace of symbol \"%s\" is not a namespace symbol", name.c_str());
    } else if (KSYM::namespace_is_finalized(ns)) {
        sym = KSYM::get(ns, name);
        if (sym.is_null()) {
            pdb_internal_error("symbol \"%s::%s\" is not in its finalized namespace", ns.cname(), name.c_str());
        }
    } else {
        sym = KSYM::use(ns, name);
    }
    table.m_symbols[number - 1] = sym;
    return sym;
}

}  // namespace

void KSYM::operator<<(PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>& segment) {
    KSYM_PDB_TABLE& table = table_of(segment);
    if (segment.is_reading()) {
        *this = read_symbol(segment, table, 0);
    } else {
        write_symbol(segment, table, *this);
    }
}
