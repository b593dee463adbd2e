// The node table of the script queries and the queries themselves.
#include "db/cdb_re/cdb_re_tcl.h"

#include <strings.h>
#include <tcl.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "db/cdb_atom/cdb_atom_tcl.h"
#include "db/cdb_re/cdb_re_check.h"
#include "db/cdb_re/cdb_re_netlist.h"
#include "db/cdb_re/cdb_re_sys.h"
#include "platform/dev/dbs_translator.h"
#include "platform/mem/mem_initializer.h"

#define CDB_RE_SOURCE_UNIT "db/cdb_re/cdb_re_tcl"

namespace {

MEM_INITIALIZER s_mem_initializer("CDB_RE");

const std::string CDB_RE_TCL_LOCATION = "location";
const std::string CDB_RE_TCL_TYPE = "type";
const std::string CDB_RE_TCL_SRC_OR_DST = "is_src_or_dst";
const std::string CDB_RE_TCL_IPORTS = "iports";
const std::string CDB_RE_TCL_OPORTS = "oports";
const std::string CDB_RE_TCL_ATOM = "atom_node";
const std::string CDB_RE_TCL_FANIN = "fanin";
const std::string CDB_RE_TCL_ATOM_IPORT = "atom_iport";
const std::string CDB_RE_TCL_FANOUT = "fanout";
const std::string CDB_RE_TCL_ATOM_OPORT = "atom_oport";
const std::string CDB_RE_TCL_ZERO = "0";
const std::string CDB_RE_TCL_ONE = "1";
const std::string CDB_RE_TCL_SINGLE_BRACE_BEGIN = "{";
const std::string CDB_RE_TCL_SINGLE_BRACE_END = "} ";
const std::string CDB_RE_TCL_DOUBLE_BRACE_BEGIN = "{ {";
const std::string CDB_RE_TCL_DOUBLE_BRACE_MIDDLE = "} {";
const std::string CDB_RE_TCL_DOUBLE_BRACE_END = "} } ";

// The numbering. Destroyed at exit; nodes destroyed after it find it gone.
struct CDB_RE_TCL_TABLE {
    std::vector<CDB_RE_NODE*> m_array;                  // cdb_re_array: position k holds node k
    std::map<const CDB_RE_NODE*, std::uint32_t> m_map;  // cdb_re_map: node -> number
    bool m_has_repeats = false;                         // some node holds more than one position
    CDB_RE_TCL_TABLE();
    ~CDB_RE_TCL_TABLE();
};
bool s_table_alive = false;  // constant-initialised, so valid before and after the table
CDB_RE_TCL_TABLE s_table;
CDB_RE_TCL_TABLE::CDB_RE_TCL_TABLE() { s_table_alive = true; }
CDB_RE_TCL_TABLE::~CDB_RE_TCL_TABLE() { s_table_alive = false; }

// Appends `text` to the result, or replaces the result with a copy the
// interpreter owns.
void cdb_re_tcl_output(Tcl_Interp* interp, const std::string& text, bool append) {
    if (append) {
        Tcl_AppendResult(interp, text.c_str(), static_cast<char*>(nullptr));
        return;
    }
    char* res = Tcl_Alloc(static_cast<unsigned>(text.size() + 1));
    CDB_RE_CHECK(res != nullptr, "res == 0");
    std::memcpy(res, text.c_str(), text.size() + 1);
    Tcl_SetResult(interp, res, TCL_DYNAMIC);
}

std::string cdb_re_tcl_list_item(const std::string& value) {
    return CDB_RE_TCL_SINGLE_BRACE_BEGIN + value + CDB_RE_TCL_SINGLE_BRACE_END;
}

std::string cdb_re_tcl_pair_item(const std::string& first, const std::string& second) {
    return CDB_RE_TCL_DOUBLE_BRACE_BEGIN + first + CDB_RE_TCL_DOUBLE_BRACE_MIDDLE + second +
           CDB_RE_TCL_DOUBLE_BRACE_END;
}

bool cdb_re_tcl_key_is(const char* key, const std::string& name) { return ::strcasecmp(key, name.c_str()) == 0; }

// The node named by a number text; null for an empty text, a text the Tcl
// parser rejects, a number outside the table or a position whose node was
// deleted.
CDB_RE_NODE* cdb_re_find_re_node(const char* node_text, Tcl_Interp* interp) {
    if (node_text == nullptr || *node_text == '\0') return nullptr;
    int number = 0;
    if (Tcl_GetInt(interp, node_text, &number) != TCL_OK) return nullptr;
    if (number < 0 || static_cast<std::size_t>(number) >= s_table.m_array.size()) return nullptr;
    return s_table.m_array[static_cast<std::size_t>(number)];
}

// The port position named by a port text (empty: 0); false for a text the
// parser rejects and for a negative number.
bool cdb_re_port_position(const char* port_text, Tcl_Interp* interp, unsigned* position) {
    if (port_text == nullptr || *port_text == '\0') {
        *position = 0;
        return true;
    }
    int number = 0;
    if (Tcl_GetInt(interp, port_text, &number) != TCL_OK || number < 0) return false;
    *position = static_cast<unsigned>(number);
    return true;
}

CDB_RE_OBJECT* cdb_re_find_re_iport(const char* port_text, CDB_RE_NODE* re, Tcl_Interp* interp) {
    CDB_RE_CHECK(re != nullptr, "re != 0");
    unsigned position = 0;
    if (!cdb_re_port_position(port_text, interp, &position) || position >= re->get_input_count()) return nullptr;
    return re->get_input_term(position);
}

CDB_RE_OBJECT* cdb_re_find_re_oport(const char* port_text, CDB_RE_NODE* re, Tcl_Interp* interp) {
    CDB_RE_CHECK(re != nullptr, "re != 0");
    unsigned position = 0;
    if (!cdb_re_port_position(port_text, interp, &position) || position >= re->get_output_count()) return nullptr;
    return re->get_output_term(position);
}

}  // namespace

void cdb_re_initialize_re_arrays(CDB_RE_NETLIST* re_netlist) {
    CDB_RE_CHECK(re_netlist != nullptr, "re_netlist != 0");
    s_table.m_array.clear();
    s_table.m_map.clear();
    s_table.m_has_repeats = false;
    for (CDB_RE_NODE* node : re_netlist->get_re_list()) {
        if (node == nullptr) continue;
        const auto number = static_cast<std::uint32_t>(s_table.m_array.size());
        s_table.m_array.push_back(node);
        if (!s_table.m_map.emplace(node, number).second) s_table.m_has_repeats = true;
    }
}

int cdb_re_get_re_nodes(CDB_RE_NETLIST* re_netlist, Tcl_Interp* interp) {
    CDB_RE_CHECK(re_netlist != nullptr, "re_netlist != 0");
    CDB_RE_CHECK(interp != nullptr, "interp != 0");
    cdb_re_initialize_re_arrays(re_netlist);
    for (const auto& [node, number] : s_table.m_map) {
        cdb_re_tcl_output(interp, cdb_re_tcl_list_item(std::to_string(number)), true);
    }
    return TCL_OK;
}

std::string cdb_get_re_node_id(const CDB_RE_NODE* re_node) {
    CDB_RE_CHECK(re_node != nullptr, "re_node != 0");
    const auto it = s_table.m_map.find(re_node);
    return it == s_table.m_map.end() ? std::string() : std::to_string(it->second);
}

void cdb_re_tcl_forget_node(const CDB_RE_NODE* re_node) noexcept {
    if (!s_table_alive) return;
    const auto it = s_table.m_map.find(re_node);
    if (it == s_table.m_map.end()) return;
    // Only this node's positions: the other nodes keep their numbers.
    s_table.m_array[it->second] = nullptr;
    if (s_table.m_has_repeats) {
        for (std::size_t k = it->second + 1; k < s_table.m_array.size(); ++k) {
            if (s_table.m_array[k] == re_node) s_table.m_array[k] = nullptr;
        }
    }
    s_table.m_map.erase(it);
}

int cdb_re_get_re_node_info(const char* key, const char* node_text, Tcl_Interp* interp) {
    CDB_RE_CHECK(interp != nullptr, "interp != 0");
    CDB_RE_NODE* const re = cdb_re_find_re_node(node_text, interp);
    if (re == nullptr || key == nullptr) return TCL_ERROR;

    if (cdb_re_tcl_key_is(key, CDB_RE_TCL_LOCATION)) {
        cdb_re_tcl_output(interp, re->get_string_type_name(), true);
    } else if (cdb_re_tcl_key_is(key, CDB_RE_TCL_TYPE)) {
        const CDB_RE_TYPE type = re->get_re_type();
        if (type < dev_get_illegal_cdb_re_type()) {
            cdb_re_tcl_output(interp, DBS_TRANSLATOR().get_debug_string_name(type), true);
        }
    } else if (cdb_re_tcl_key_is(key, CDB_RE_TCL_SRC_OR_DST)) {
        cdb_re_tcl_output(interp, re->is_src_or_dest() ? CDB_RE_TCL_ONE : CDB_RE_TCL_ZERO, true);
    } else if (cdb_re_tcl_key_is(key, CDB_RE_TCL_IPORTS)) {
        for (auto it = re->begin_iterm(), end = re->end_iterm(); !(it == end); ++it) {
            const CDB_RE_OBJECT* const iterm = *it;
            if (iterm == nullptr || !iterm->is_connected()) continue;
            cdb_re_tcl_output(interp, cdb_re_tcl_list_item(std::to_string(iterm->get_port_index())), true);
        }
    } else if (cdb_re_tcl_key_is(key, CDB_RE_TCL_OPORTS)) {
        for (auto it = re->begin_oterm(), end = re->end_oterm(); !(it == end); ++it) {
            const CDB_RE_OBJECT* const oterm = *it;
            if (oterm == nullptr) continue;
            cdb_re_tcl_output(interp, cdb_re_tcl_list_item(std::to_string(oterm->get_port_index())), true);
        }
    } else if (cdb_re_tcl_key_is(key, CDB_RE_TCL_ATOM)) {
        const CDB_ATOM_NODE* const atom = re->get_atom();
        cdb_re_tcl_output(interp, atom != nullptr ? std::to_string(atom->get_id()) : std::string("NO_ATOM"), false);
    } else {
        return TCL_ERROR;
    }
    return TCL_OK;
}

int cdb_re_get_re_iport_info(const char* key, const char* node_text, const char* port_text, Tcl_Interp* interp) {
    CDB_RE_CHECK(interp != nullptr, "interp != 0");
    CDB_RE_NODE* const re = cdb_re_find_re_node(node_text, interp);
    if (re == nullptr) return TCL_ERROR;
    const CDB_RE_OBJECT* const iterm = cdb_re_find_re_iport(port_text, re, interp);
    if (iterm == nullptr || key == nullptr) return TCL_ERROR;

    if (cdb_re_tcl_key_is(key, CDB_RE_TCL_FANIN)) {
        const CDB_RE_OBJECT* const source = iterm->get_source();
        if (source != nullptr) {
            const CDB_RE_NODE* const src_re = source->get_my_node();
            CDB_RE_CHECK(src_re != nullptr, "src_re != 0");
            cdb_re_tcl_output(
                interp, cdb_re_tcl_pair_item(cdb_get_re_node_id(src_re), std::to_string(source->get_port_index())),
                true);
        }
    } else if (cdb_re_tcl_key_is(key, CDB_RE_TCL_ATOM_IPORT)) {
        const CDB_ATOM_ITERM* const atom_iterm = iterm->get_equivalent_atom_iterm();
        if (atom_iterm != nullptr) {
            const CDB_ATOM_NODE* const atom_node = atom_iterm->get_my_node();
            CDB_RE_CHECK(atom_node != nullptr, "atom_node != 0");
            cdb_re_tcl_output(interp,
                              cdb_re_tcl_pair_item(std::to_string(atom_node->get_id()),
                                                   std::to_string(cdb_atom_get_port_index(atom_iterm))),
                              true);
        }
    } else {
        return TCL_ERROR;
    }
    return TCL_OK;
}

int cdb_re_get_re_oport_info(const char* key, const char* node_text, const char* port_text, Tcl_Interp* interp) {
    CDB_RE_CHECK(interp != nullptr, "interp != 0");
    CDB_RE_NODE* const re = cdb_re_find_re_node(node_text, interp);
    if (re == nullptr) return TCL_ERROR;
    const CDB_RE_OBJECT* const oterm = cdb_re_find_re_oport(port_text, re, interp);
    if (oterm == nullptr || key == nullptr) return TCL_ERROR;

    if (cdb_re_tcl_key_is(key, CDB_RE_TCL_FANOUT)) {
        for (auto it = oterm->begin_iterm_fanout(), end = oterm->end_iterm_fanout(); !(it == end); ++it) {
            const CDB_RE_OBJECT* const iterm = *it;
            const CDB_RE_NODE* const dst_re = iterm->get_my_node();
            CDB_RE_CHECK(dst_re != nullptr, "dst_re != 0");
            cdb_re_tcl_output(interp,
                              cdb_re_tcl_pair_item(cdb_get_re_node_id(dst_re), std::to_string(iterm->get_port_index())),
                              true);
        }
    } else if (cdb_re_tcl_key_is(key, CDB_RE_TCL_ATOM_OPORT)) {
        const CDB_ATOM_OTERM* const atom_oterm = oterm->get_equivalent_atom_oterm();
        if (atom_oterm != nullptr) {
            const CDB_ATOM_NODE* const atom_node = atom_oterm->get_my_node();
            CDB_RE_CHECK(atom_node != nullptr, "atom_node != 0");
            cdb_re_tcl_output(interp,
                              cdb_re_tcl_pair_item(std::to_string(atom_node->get_id()),
                                                   std::to_string(cdb_atom_get_port_index(atom_oterm))),
                              true);
        }
    } else {
        return TCL_ERROR;
    }
    return TCL_OK;
}
