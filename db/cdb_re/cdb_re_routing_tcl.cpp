// The routing Tcl package: the record of the store it edits, the
// modification context, node naming and the commands that open and close a
// context and query the routing (see cdb_re_routing_tcl.h).
#include "db/cdb_re/cdb_re_routing_tcl.h"

#include <boost/regex.hpp>

#include <cctype>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_logical_port.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "db/cdb_re/cdb_re_check.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "db/cdb_re/cdb_re_routing_detail_sys.h"  // after the store: its view templates
#include "platform/dev/dsym.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/gen/gen_string.h"
#include "platform/ksym/ksym.h"
#include "platform/mem/mem_initializer.h"
#include "platform/tcl/atcl.h"
#include "platform/tcl/atcl_args.h"

// Lets Tcl scripts open a modification context over a recorded routing store, ask it for sources,
// sinks, fan-in and fan-out, and close it again. Two unit statics carry the state: the recorded
// store and the open context. The initialize command combines the recorded store with the device's
// routing graph into a context, and the query commands answer an error until that has happened. A
// query turns its -node text into a node id through the context's maps, walks the store in the
// skip view and turns the ids it finds back into names or gids. Tcl results are set after the walk
// is complete, so a failed query leaves an error text rather than a partial list.
#define CDB_RE_SOURCE_UNIT "db/cdb_re/cdb_re_routing_tcl"

namespace {
// This unit's memory-accounting scope, opened when the library is loaded.
MEM_INITIALIZER s_mem_initializer("CDB_RE");

// The store the package edits; not owned.
CDB_RE_ROUTING* s_routing = nullptr;
// The open modification context. A static of this unit, so a context still
// open at process exit is destroyed then like one that was finalized.
std::unique_ptr<CDB_RE_ROUTING_TCL_DATA> s_data;

// Tag argument that selects the skip view in the store's navigation and mapping calls; the queries
// and the name lookup share it, so they agree on which nodes exist.
constexpr CDB_RE_ROUTING_HIPI_SKIP SKIP{};

// Reads an unsigned decimal number the way the system's text conversion
// does (leading white space skipped, digits up to the first other
// character), refusing a text without digits and a value above 32 bits.
bool cdb_re_tcl_parse_u32(const std::string& text, std::size_t begin, std::uint32_t* value) {
    // Text before `begin` is ignored. For example "  12ab" yields 12, while "-5" and "" are
    // refused because no digit is met; on refusal `*value` keeps its old content.
    std::size_t pos = begin;
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])) != 0) ++pos;
    // Wider than the result so that the limit test can follow the arithmetic: `v` is at most
    // 4294967295 before a step, and ten times that plus 9 still fits. "4294967296" is refused at
    // its last digit, when `v` goes from 429496729 to 4294967296.
    std::uint64_t v = 0;
    std::size_t digits = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos, ++digits) {
        v = v * 10u + static_cast<unsigned>(text[pos] - '0');
        if (v > 0xFFFFFFFFull) return false;
    }
    if (digits == 0) return false;
    *value = static_cast<std::uint32_t>(v);
    return true;
}

// The reference of a new empty list for the lifetime of the object.
class CDB_RE_TCL_LIST {
  public:
    // A new Tcl object starts with no references. Taking one here and dropping it in the
    // destructor frees the list on an early return or an exception as well.
    CDB_RE_TCL_LIST() : m_list(Tcl_NewListObj(0, nullptr)) { Tcl_IncrRefCount(m_list); }
    ~CDB_RE_TCL_LIST() { Tcl_DecrRefCount(m_list); }
    CDB_RE_TCL_LIST(const CDB_RE_TCL_LIST&) = delete;
    CDB_RE_TCL_LIST& operator=(const CDB_RE_TCL_LIST&) = delete;
    // Tcl allows appending to an unshared list only, so all appends must come before the list is
    // handed to the interpreter. The list takes its own reference to `value`, which must not be
    // null.
    void append(Tcl_Obj* value) { Tcl_ListObjAppendElement(nullptr, m_list, value); }
    Tcl_Obj* get() const { return m_list; }

  private:
    Tcl_Obj* m_list;
};

// The returned object has no reference yet; the caller must pass it to a list or to the
// interpreter result, which then owns it. The length is passed explicitly, so the text needs no
// terminator.
Tcl_Obj* cdb_re_tcl_string(const std::string& text) {
    return Tcl_NewStringObj(text.data(), static_cast<int>(text.size()));
}

// A node as the query commands report it: its "net " name, its "re " name
// or (by_id) its gid; null for a virtual node.
Tcl_Obj* cdb_re_tcl_node_value(const CDB_RE_ROUTING_TCL_DATA& data, int id, bool by_id) {
    const CDB_RE_ROUTING_NODE node = data.m_routing.get_node(id);
    // Tested before `by_id`, because a port has no gid: it is reported by its "net " name even
    // when gids were asked for.
    if (node.is_atom_port()) return cdb_re_tcl_string(cdb_re_routing_tcl::get_net_name(node));
    // Callers must be ready for this null: they either rule out virtual nodes beforehand or
    // replace it with an empty result.
    if (!node.is_routing_element()) return nullptr;
    if (by_id) return Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(node.get_gid()));
    return cdb_re_tcl_string(cdb_re_routing_tcl::get_gid_name(node.get_gid(), data.m_route_info));
}

int cdb_re_tcl_not_initialized(Tcl_Interp* interp) {
    return atcl_error_msg_impl(interp, "%s", CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_NOT_INITIALIZED);
}

int cdb_re_tcl_invalid_node(Tcl_Interp* interp, const char* text) {
    return atcl_error_msg_impl(interp, CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_INVALID_NODE, text);
}

// The node named by the -node value of a query, or -1.
int cdb_re_tcl_resolve(const ATCL_ARGS& args, bool by_id) {
    // Needs an open context, since `s_data` is dereferenced; the commands test that first. An
    // absent -node value gives the same -1 as an unknown name, so callers have one case to handle.
    const char* const text = args.get_one_arg_option(CDB_RE_AUTO_ARGUMENT_NODE);
    return text != nullptr ? cdb_re_routing_tcl::get_node_id_from_name(text, *s_data, by_id) : -1;
}
}  // namespace

// ---------------------------------------------------------------- the store record
void cdb_re_set_routing_for_tcl_modifications(CDB_RE_ROUTING& routing) { s_routing = &routing; }

CDB_RE_ROUTING* cdb_re_get_routing_for_tcl_modifications() noexcept { return s_routing; }

// Leaves an open context alone; it keeps working on the store it was opened with until it is
// finalized or that store is forgotten.
void cdb_re_clear_routing_for_tcl_modifications() noexcept { s_routing = nullptr; }

void cdb_re_forget_routing_for_tcl_modifications(const CDB_RE_ROUTING* routing) noexcept {
    // The context first: its modifier still reports on the store as it goes.
    if (s_data != nullptr && &s_data->m_routing == routing) s_data.reset();
    // Tested apart from the context, because the record may have been replaced while a context
    // stayed open on the earlier store; either can name `routing` without the other.
    if (s_routing == routing) s_routing = nullptr;
}

// The pointer is valid until the context is finalized or its store is forgotten, so it should be
// fetched anew by each command rather than kept.
CDB_RE_ROUTING_TCL_DATA* cdb_re_get_routing_tcl_data() noexcept { return s_data.get(); }

// ---------------------------------------------------------------- the modification context
CDB_RE_ROUTING_TCL_DATA::CDB_RE_ROUTING_TCL_DATA(CDB_RE_ROUTING& routing, const DYGR_ROUTE_INFO& route_info)
    : m_route_info(route_info), m_modifier(routing, "cdb_re_routing_tcl_modifications"), m_routing(routing) {
    for (const int id : routing.node_ids<CDB_RE_ROUTING_HIPI_SKIP>()) {
        const CDB_RE_ROUTING_NODE node = routing.get_node(id);
        if (node.is_routing_element()) {
            // The first node met with a gid keeps the entry; a later one with the same gid is
            // ignored. The name maps below treat equal names the same way.
            if (!m_gid_to_node.contains(node.get_gid())) m_gid_to_node.insert_impl(node.get_gid(), id);
        } else if (node.is_input_atom_port()) {
            std::string name = cdb_re_routing_tcl::get_net_name(node);
            if (!m_iterm_by_name.contains(name)) {
                // The map holds the terminal, not `id`: edits may change which node stands for a
                // terminal, so the lookup asks the store for the current node each time.
                m_iterm_by_name.insert_impl(std::move(name), routing.get_atom_ports().get_iterm(node.get_id()));
            }
        } else if (node.is_output_atom_port()) {
            std::string name = cdb_re_routing_tcl::get_net_name(node);
            if (!m_oterm_by_name.contains(name)) {
                m_oterm_by_name.insert_impl(std::move(name), routing.get_atom_ports().get_oterm(node.get_id()));
            }
        }
    }
}

// ---------------------------------------------------------------- node names
namespace cdb_re_routing_tcl {

std::string get_net_name(const CDB_RE_ROUTING_NODE& node) {
    // Refuses an invalid id before it is used to index the port tables.
    CDB_RE_CHECK(node.get_id() >= 0, "Node is not an atom port");
    const CDB_RE_ROUTING_ATOM_PORTS& ports = *node.get_atom_ports();
    std::string hpath;
    if (node.is_input_atom_port()) {
        const CDB_ATOM_ITERM* const iterm = ports.get_iterm(node.get_id());
        // An input terminal is named by the path of the atom that owns it, so that atom must exist
        // too; an output terminal below supplies its own path.
        CDB_RE_CHECK(iterm != nullptr && iterm->get_my_node() != nullptr, "iterm != 0");
        hpath = iterm->get_my_node()->get_string_hpath();
    } else if (node.is_output_atom_port()) {
        const CDB_ATOM_OTERM* const oterm = ports.get_oterm(node.get_id());
        CDB_RE_CHECK(oterm != nullptr, "oterm != 0");
        hpath = oterm->get_string_hpath();
    } else {
        CDB_RE_FAIL("Node is not an atom port");
    }
    // With path "top|src_q", port DB_OPORT_REGOUT and literal 0 the result is "net top|src_q
    // DB_OPORT_REGOUT[0]". The index is printed as an unsigned 16-bit number, so -1 would appear
    // as 65535. The context builds its map keys with this same function, so a change of format
    // here changes printed and accepted names together.
    const CDB_RE_ROUTING_PORT_INFO& record = node.get_port_info();
    return "net " + hpath + " " + record.m_port.cname() + "[" +
           std::to_string(static_cast<std::uint16_t>(record.m_literal_index)) + "]";
}

std::string get_gid_name(std::uint32_t gid, const DYGR_ROUTE_INFO& route_info) {
    CDB_RE_CHECK(gid != DEV_ILLEGAL_GLOBAL_ID, "gid != DEV_ILLEGAL_GLOBAL_ID");
    CDB_RE_CHECK(dygr_is_router_id(gid), "dygr_is_router_id(gid)");
    // A gid the routing graph has no element for has no kind either.
    const DYGR_ROUTE_ELEMENT* const element = route_info.get_route_element(gid);
    // Kind 0 stands in for a missing element, so the range check below rejects it before `element`
    // is dereferenced for the coordinates.
    const int kind = element != nullptr ? static_cast<int>(element->get_element_enum()) : 0;
    // The generic element value is an exclusive upper bound: kinds from 1 up to just below it have
    // a printable name.
    if (kind == 0 || kind >= static_cast<int>(dsym_get_generic_dev_element_enum())) {
        CDB_RE_FAIL(ZOLTRA::fmt_sprintf("Invalid element %d", kind));
    }
    return std::string("re ") + dsym_enum_to_symbol(static_cast<DEV_ELEMENT_ENUM>(kind)).cname() + ":X" +
           std::to_string(element->get_x()) + "Y" + std::to_string(element->get_y()) + "Z" +
           std::to_string(element->get_z()) + "I" + std::to_string(element->get_index());
}

std::uint32_t get_gid_by_name(const std::string& name, const DYGR_ROUTE_INFO& route_info) {
    // Perl syntax; compiled at each call.
    const boost::regex pattern("re (\\w+):X(\\d+)Y(\\d+)Z(\\d+)I(\\d+)", boost::regex::perl);
    // The match refers into `name` rather than copying it, so `name` must stay unchanged while the
    // groups are read. A search accepts surrounding text; the caller that resolves nodes checks
    // the "re " prefix itself.
    boost::smatch match;
    if (!boost::regex_search(name, match, pattern)) return DEV_ILLEGAL_GLOBAL_ID;

    // Copied because the conversion works in place; "lcell" becomes "LCELL", the case in which
    // kinds are looked up.
    std::string kind_name = match[1].str();
    gen_toupper(kind_name);
    const KSYM symbol =
        KSYM::get(KSYM_SCOPED_SYMBOL<DEV_LOCATION_ELEMENT_NAMESPACE>::get_namespace_symbol(), kind_name);
    if (symbol.is_null()) return DEV_ILLEGAL_GLOBAL_ID;
    const boost::optional<DEV_ELEMENT_ENUM> kind =
        dsym_symbol_to_enum(KSYM_SCOPED_SYMBOL<DEV_LOCATION_ELEMENT_NAMESPACE>(symbol));
    // Two refusals: a symbol that is no element kind, and the kind with value 0, which
    // `get_gid_name` does not print either.
    if (!kind || *kind == 0) return DEV_ILLEGAL_GLOBAL_ID;

    // The groups are digits only; a number past 32 bits names no place.
    std::uint32_t coordinates[4] = {};
    // Group 1 is the kind, so the numbers are groups 2 to 5: "re LCELL:X1Y0Z0I3" fills the array
    // with 1, 0, 0, 3, in the order x, y, z, index that the call below expects.
    for (int i = 0; i < 4; ++i) {
        if (!cdb_re_tcl_parse_u32(match[i + 2].str(), 0, &coordinates[i])) return DEV_ILLEGAL_GLOBAL_ID;
    }
    return route_info.get_gid(*kind, coordinates[0], coordinates[1], coordinates[2], coordinates[3]);
}

int get_node_id_from_name(const std::string& name, const CDB_RE_ROUTING_TCL_DATA& data, bool by_id) {
    const CDB_RE_ROUTING& routing = data.m_routing;
    // Tried whatever `by_id` says, so a port can be named by its "net " name in a -gid query too.
    // A "net " name found in neither map falls through and ends as invalid: it does not start with
    // a digit, nor with "re ".
    if (name.rfind("net ", 0) == 0) {
        if (!data.m_iterm_by_name.empty()) {
            if (auto it = data.m_iterm_by_name.find(name); it != data.m_iterm_by_name.end()) {
                const CDB_ATOM_ITERM* const iterm = it->second;
                const KTL_TINY_VECTOR<int>& nodes =
                    routing.get_iterm_mappings(iterm, CDB_ATOM_LOGICAL_PORT(iterm), SKIP);
                // An input terminal can map to several nodes, of which the first is taken; a
                // terminal that currently has no node resolves to the invalid id.
                return nodes.empty() ? KGL::INVALID_ID : nodes[0];
            }
        }
        if (!data.m_oterm_by_name.empty()) {
            if (auto it = data.m_oterm_by_name.find(name); it != data.m_oterm_by_name.end()) {
                const CDB_ATOM_OTERM* const oterm = it->second;
                return routing.get_oterm_mapping(oterm, CDB_ATOM_LOGICAL_PORT(oterm), SKIP);
            }
        }
    }
    std::uint32_t gid = DEV_ILLEGAL_GLOBAL_ID;
    if (by_id) {
        // With `by_id` an "re " name is refused here, since it has no leading digits. "0012" and
        // "12" name the same gid.
        if (!cdb_re_tcl_parse_u32(name, 0, &gid)) return KGL::INVALID_ID;
    } else if (name.rfind("re ", 0) == 0) {
        gid = get_gid_by_name(name, data.m_route_info);
        if (gid == DEV_ILLEGAL_GLOBAL_ID) return KGL::INVALID_ID;
    } else {
        return KGL::INVALID_ID;
    }
    // Looks among the elements of the store, not of the device: a well-formed name of an element
    // that the routing does not use is still invalid.
    const auto it = data.m_gid_to_node.find(gid);
    return it != data.m_gid_to_node.end() ? it->second : KGL::INVALID_ID;
}

bool is_connected(std::uint32_t driver, std::uint32_t load, const DYGR_ROUTE_INFO& route_info) {
    DYGR_GID_ITERATOR fanin = route_info.begin_fanin_gids(load);
    const DYGR_GID_ITERATOR fanin_end = route_info.end_fanin_gids(load);
    DYGR_GID_ITERATOR fanout = route_info.begin_fanout_gids(driver);
    const DYGR_GID_ITERATOR fanout_end = route_info.end_fanout_gids(driver);
    // An edge is listed on both sides, so the shorter list is enough.
    for (; !(fanin == fanin_end) && !(fanout == fanout_end); ++fanin, ++fanout) {
        // Both lists advance together and the walk stops when either ends. With 3 fan-ins and 500
        // fan-outs it takes at most 3 rounds: by then the whole fan-in is read, and a driver
        // missing from it settles the answer. An empty list on either side means not connected.
        if (*fanin == driver || *fanout == load) return true;
    }
    return false;
}

}  // namespace cdb_re_routing_tcl

// ---------------------------------------------------------------- commands
int cdb_re_initialize_routing_modifications(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const* objv) {
    ATCL_ARGS args;
    bool stop = false;
    const int status = cdb_re_init_initialize_routing_modifications(&args, &stop, objc, objv);
    // The parsing entry can also end the command without an error by setting `stop`; its status is
    // then returned as it is. The other commands begin the same way.
    if (status != TCL_OK || stop) return status;
    // Tested before the record, so a second initialize reports the open context even when the
    // record has since been cleared or replaced.
    if (s_data != nullptr) {
        return atcl_error_msg_impl(interp, "%s", CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_ALREADY_INITIALIZED);
    }
    if (s_routing == nullptr) {
        return atcl_error_msg_impl(interp, "%s", CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_ROUTING_MODIFICATION_NOT_SUPPORTED);
    }
    const DYGR_ROUTE_INFO* const route_info = CDB_RE_ROUTING::find_dygr_route_info();
    if (route_info == nullptr) {
        return atcl_error_msg_impl(interp, "%s", CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_DEVICE_NOT_LOADED);
    }
    // The context keeps references to both arguments and indexes the store while being built. If
    // that throws, `s_data` stays null and no context counts as open.
    s_data = std::make_unique<CDB_RE_ROUTING_TCL_DATA>(*s_routing, *route_info);
    Tcl_ResetResult(interp);
    return TCL_OK;
}

int cdb_re_finalize_routing_modifications(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const* objv) {
    ATCL_ARGS args;
    bool stop = false;
    const int status = cdb_re_init_finalize_routing_modifications(&args, &stop, objc, objv);
    if (status != TCL_OK || stop) return status;
    if (s_data == nullptr) return cdb_re_tcl_not_initialized(interp);
    // Destroys the modifier and the name maps but leaves the store record, so a new context can be
    // opened on the same store, with freshly built maps.
    s_data.reset();
    Tcl_ResetResult(interp);
    return TCL_OK;
}

int cdb_re_get_routing_sources(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const* objv) {
    ATCL_ARGS args;
    bool stop = false;
    const int status = cdb_re_init_get_routing_sources(&args, &stop, objc, objv);
    if (status != TCL_OK || stop) return status;
    if (s_data == nullptr) return cdb_re_tcl_not_initialized(interp);
    const bool by_id = args.get_no_arg_option(CDB_RE_AUTO_ARGUMENT_GID);
    const CDB_RE_ROUTING& routing = s_data->m_routing;
    CDB_RE_TCL_LIST list;
    for (const int root : routing.root_ids<CDB_RE_ROUTING_HIPI_SKIP>()) {
        const CDB_RE_ROUTING_NODE node = routing.get_node(root);
        // A real root, port or element, is reported itself. With -gid a port root still appears by
        // its "net " name, so the list can mix names and numbers.
        if (!node.is_virtual()) {
            list.append(cdb_re_tcl_node_value(*s_data, root, by_id));
            continue;
        }
        // A virtual source stands for the elements it drives.
        for (int child = routing.get_first_child(root, SKIP); child != KGL::INVALID_ID;
             child = routing.get_next_sibling(child, SKIP)) {
            // Children that are not routing elements are left out, so a port directly below a
            // virtual source does not appear.
            if (routing.get_node(child).is_routing_element()) list.append(cdb_re_tcl_node_value(*s_data, child, by_id));
        }
    }
    // The interpreter takes its own reference to the list, which therefore outlives the local
    // holder.
    Tcl_SetObjResult(interp, list.get());
    return TCL_OK;
}

int cdb_re_get_routing_sinks(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const* objv) {
    ATCL_ARGS args;
    bool stop = false;
    const int status = cdb_re_init_get_routing_sinks(&args, &stop, objc, objv);
    if (status != TCL_OK || stop) return status;
    if (s_data == nullptr) return cdb_re_tcl_not_initialized(interp);
    const bool by_id = args.get_no_arg_option(CDB_RE_AUTO_ARGUMENT_GID);
    const CDB_RE_ROUTING& routing = s_data->m_routing;
    CDB_RE_TCL_LIST list;
    for (auto it = routing.begin_leaf_ids(SKIP); it != routing.end_leaf_ids(SKIP); ++it) {
        const int leaf = *it;
        if (!routing.get_node(leaf).is_virtual()) {
            list.append(cdb_re_tcl_node_value(*s_data, leaf, by_id));
            continue;
        }
        // A virtual sink marks a dangling end: the element above it is reported.
        const int parent = routing.get_parent(leaf, SKIP);
        // A virtual leaf without a parent, or below something other than a routing element, adds
        // nothing. Duplicates are kept: an element with two virtual leaves below it is listed
        // twice.
        if (parent != KGL::INVALID_ID && routing.get_node(parent).is_routing_element()) {
            list.append(cdb_re_tcl_node_value(*s_data, parent, by_id));
        }
    }
    Tcl_SetObjResult(interp, list.get());
    return TCL_OK;
}

int cdb_re_get_routing_fanin(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const* objv) {
    ATCL_ARGS args;
    bool stop = false;
    const int status = cdb_re_init_get_routing_fanin(&args, &stop, objc, objv);
    if (status != TCL_OK || stop) return status;
    if (s_data == nullptr) return cdb_re_tcl_not_initialized(interp);
    const bool by_id = args.get_no_arg_option(CDB_RE_AUTO_ARGUMENT_GID);
    const char* const text = args.get_one_arg_option(CDB_RE_AUTO_ARGUMENT_NODE);
    const CDB_RE_ROUTING& routing = s_data->m_routing;
    int parent = KGL::INVALID_ID;
    try {
        // Inside the try block together with the parent lookup, because resolving a "net " name
        // also navigates the store in the skip view.
        const int id = cdb_re_tcl_resolve(args, by_id);
        if (id == KGL::INVALID_ID) return cdb_re_tcl_invalid_node(interp, text);
        parent = routing.get_parent(id, SKIP);
    } catch (const std::out_of_range&) {
        // A routing register above the node whose pair is missing: the node
        // cannot be placed in the routing.
        return cdb_re_tcl_invalid_node(interp, text);
    }
    // A node without a parent, or with a virtual one, is not an error: the command succeeds with
    // an empty result. A port parent is given by name even with -gid.
    Tcl_Obj* const value = parent != KGL::INVALID_ID ? cdb_re_tcl_node_value(*s_data, parent, by_id) : nullptr;
    Tcl_SetObjResult(interp, value != nullptr ? value : Tcl_NewObj());
    return TCL_OK;
}

int cdb_re_get_routing_fanout(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const* objv) {
    ATCL_ARGS args;
    bool stop = false;
    const int status = cdb_re_init_get_routing_fanout(&args, &stop, objc, objv);
    if (status != TCL_OK || stop) return status;
    if (s_data == nullptr) return cdb_re_tcl_not_initialized(interp);
    const bool by_id = args.get_no_arg_option(CDB_RE_AUTO_ARGUMENT_GID);
    const char* const text = args.get_one_arg_option(CDB_RE_AUTO_ARGUMENT_NODE);
    const CDB_RE_ROUTING& routing = s_data->m_routing;
    CDB_RE_TCL_LIST list;
    try {
        const int id = cdb_re_tcl_resolve(args, by_id);
        if (id == KGL::INVALID_ID) return cdb_re_tcl_invalid_node(interp, text);
        for (int child = routing.get_first_child(id, SKIP); child != KGL::INVALID_ID;
             child = routing.get_next_sibling(child, SKIP)) {
            const CDB_RE_ROUTING_NODE node = routing.get_node(child);
            // Unlike the other queries, -gid drops ports here instead of naming them, so the list
            // then holds gids only. Virtual children are skipped in both modes, which also keeps
            // their null value out of the list.
            if (node.is_virtual() || (by_id && !node.is_routing_element())) continue;
            list.append(cdb_re_tcl_node_value(*s_data, child, by_id));
        }
    } catch (const std::out_of_range&) {
        // Children collected before the exception are discarded with the list, and the caller sees
        // just the error.
        return cdb_re_tcl_invalid_node(interp, text);
    }
    Tcl_SetObjResult(interp, list.get());
    return TCL_OK;
}
