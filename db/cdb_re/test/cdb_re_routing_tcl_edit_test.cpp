// The routing package's edit commands remove_routing and insert_routing in a
// real Tcl interpreter, on stores written in a small tree notation:
//
//     "src(e1(e2(a))) s2(e5(b))"
//
// Atom names are registers of the package fixture's netlist (s2 is its
// hsrc): at a root that register's q output, elsewhere its d input; e<N> is
// the N-th wire of a connected path on the synthetic die (e<N> drives
// e<N+1>), "pin" a logic-cell input pin (it drives nothing), "far" a wire
// none of the path's first wires drives, and V a virtual node.
// The same notation renders a store (skip view) for the expectations.
#include <gtest/gtest.h>
#include <tcl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_logical_port.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "db/cdb_re/cdb_re_routing_modifier.h"
#include "db/cdb_re/cdb_re_routing_state_sys.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "db/cdb_re/cdb_re_routing_tcl.h"
#include "db/cdb_re/cdb_re_tcl_args_auto.h"
#include "db/cdb_re/test/cdb_re_routing_tcl_fixture.h"
#include "platform/cfg/cfg.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/tcl/atcl.h"

namespace {

constexpr CDB_RE_ROUTING_HIPI_SKIP SKIP{};

using RESULT = cdb_re_routing_tcl_test::TCL_RESULT;

// What a failing command must leave as it was.
struct SNAPSHOT {
    std::string skip_dump;
    std::string split_dump;
    std::uint32_t count;
    std::vector<std::pair<unsigned int, int>> index;
    bool elements_changed;
    bool modified;
    bool operator==(const SNAPSHOT&) const = default;
};

// An error text with its %s placeholders filled in order.
std::string format(const char* pattern, const std::vector<std::string>& args) {
    std::string out;
    std::size_t next = 0;
    for (const char* p = pattern; *p != '\0'; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            out += args.at(next++);
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

// The package fixture's device, netlist and interpreter, with stores built
// from the notation in place of the fixture's own.
class CdbReRoutingTclEdit : public cdb_re_routing_tcl_test::CDB_RE_ROUTING_TCL_FIXTURE {
  protected:
    using FIXTURE = cdb_re_routing_tcl_test::CDB_RE_ROUTING_TCL_FIXTURE;

    void SetUp() override {
        m_echo = msg_set_stderr_echo(false);
        FIXTURE::SetUp();
        if (HasFatalFailure()) return;
        m_atoms = {{"src", src}, {"s2", hsrc}, {"a", a}, {"b", b}, {"c", c}, {"d", FIXTURE::d}, {"hipi", hipi}};
        m_route_info = route_info;

        // e1 .. e12: a path of wires, each driving the next (depth first, as
        // wires running off the die drive nothing).
        std::vector<std::uint32_t> path;
        ASSERT_TRUE(find_wire_path(m_route_info->get_gid(DEV_ELEMENT_H_WIRE, 0, 0, 0, 0), 12, path));
        for (std::size_t i = 0; i < path.size(); ++i) m_gids["e" + std::to_string(i + 1)] = path[i];
        m_gids["pin"] = m_route_info->get_gid(DEV_ELEMENT_LCELL, 0, 0, 0, 0);
        ASSERT_EQ(m_route_info->get_role(m_gids["pin"]), DYGR_ROLE_LCELL_INPUT);
        for (std::uint32_t id = 0; id < m_route_info->get_num_elements(); ++id) {
            const std::uint32_t gid = dygr_make_gid_from_router_id(static_cast<int>(id));
            if (m_route_info->get_role(gid) != DYGR_ROLE_WIRE) continue;
            if (std::find(path.begin(), path.end(), gid) != path.end()) continue;
            bool driven = false;
            for (std::size_t i = 0; i < 6 && !driven; ++i) {
                driven = cdb_re_routing_tcl::is_connected(path[i], gid, *m_route_info);
            }
            if (!driven) {
                m_gids["far"] = gid;
                break;
            }
        }
        ASSERT_TRUE(m_gids.count("far"));
        for (const auto& [label, gid] : m_gids) m_labels[gid] = label;
    }

    bool find_wire_path(std::uint32_t wire, std::size_t length, std::vector<std::uint32_t>& path) const {
        if (wire == DEV_ILLEGAL_GLOBAL_ID || std::find(path.begin(), path.end(), wire) != path.end()) return false;
        path.push_back(wire);
        if (path.size() == length) return true;
        for (auto it = m_route_info->begin_fanout_gids(wire); it != m_route_info->end_fanout_gids(wire); ++it) {
            if (m_route_info->get_role(*it) == DYGR_ROLE_WIRE && find_wire_path(*it, length, path)) return true;
        }
        path.pop_back();
        return false;
    }

    void TearDown() override {
        m_routing.reset();  // drops a context still open on it
        FIXTURE::TearDown();
        cfg_clear_value("cdb_re_routing_tcl_debug");
        msg_set_stderr_echo(m_echo);
    }

    // ------------------------------------------------------------ scripts
    // A command with its words as they are (names hold spaces and brackets).
    RESULT call(const std::vector<std::string>& words) {
        Tcl_Obj* const cmd = Tcl_NewListObj(0, nullptr);
        Tcl_IncrRefCount(cmd);
        for (const std::string& w : words) {
            Tcl_ListObjAppendElement(nullptr, cmd, Tcl_NewStringObj(w.data(), static_cast<int>(w.size())));
        }
        const int code = Tcl_EvalObjEx(interp, cmd, TCL_EVAL_DIRECT);
        Tcl_DecrRefCount(cmd);
        return {code, Tcl_GetStringResult(interp)};
    }
    // A Tcl list of the given words.
    static std::string tcl_list(const std::vector<std::string>& words) {
        Tcl_Obj* const list = Tcl_NewListObj(0, nullptr);
        Tcl_IncrRefCount(list);
        for (const std::string& w : words) {
            Tcl_ListObjAppendElement(nullptr, list, Tcl_NewStringObj(w.data(), static_cast<int>(w.size())));
        }
        std::string text = Tcl_GetString(list);
        Tcl_DecrRefCount(list);
        return text;
    }
    void initialize() {
        const RESULT r = eval("initialize_routing_modifications");
        ASSERT_EQ(r.code, TCL_OK) << r.text;
    }
    CDB_RE_ROUTING_TCL_DATA& data() { return *cdb_re_get_routing_tcl_data(); }

    // ------------------------------------------------------------ stores
    // A new store from the notation, attached and recorded for the package.
    void build(const std::string& text) {
        m_routing = std::make_unique<CDB_RE_ROUTING>();
        cdb_re_routing_state(*m_routing).m_atom_netlist = &netlist;
        std::size_t pos = 0;
        while (pos < text.size()) {
            if (text[pos] == ' ') {
                ++pos;
                continue;
            }
            parse_node(text, pos, KGL::INVALID_ID);
        }
        cdb_re_set_routing_for_tcl_modifications(*m_routing);
    }
    void parse_node(const std::string& text, std::size_t& pos, int parent) {
        std::size_t end = pos;
        while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) != 0)) ++end;
        const std::string label = text.substr(pos, end - pos);
        ASSERT_FALSE(label.empty()) << "at " << pos << " of " << text;
        pos = end;
        CDB_RE_ROUTING& routing = *m_routing;
        int id;
        if (label == "V") {
            id = parent == KGL::INVALID_ID ? routing.insert_virtual_source() : routing.insert_virtual_sink(parent);
        } else if (m_gids.count(label) != 0) {
            id = routing.append_child(parent, static_cast<int>(m_gids.at(label)));
        } else if (parent == KGL::INVALID_ID) {
            id = routing.insert_source(cdb_atom_test::out(m_atoms.at(label))).first;
        } else {
            id = routing.insert_sink(parent, d_of(label));
        }
        m_nodes[label] = id;
        if (pos < text.size() && text[pos] == '(') {
            ++pos;
            while (text.at(pos) != ')') {
                if (text[pos] == ' ') {
                    ++pos;
                    continue;
                }
                parse_node(text, pos, id);
            }
            ++pos;
        }
    }
    CDB_ATOM_ITERM* d_of(const std::string& atom) { return cdb_atom_test::in(m_atoms.at(atom), DB_IPORT_DATAIN); }

    // The store in the notation, skip view, trees in root order.
    std::string shape() const {
        std::string out;
        for (const int root : m_routing->root_ids<CDB_RE_ROUTING_HIPI_SKIP>()) {
            if (!out.empty()) out += ' ';
            render(root, out);
        }
        return out;
    }
    void render(int id, std::string& out) const {
        const CDB_RE_ROUTING_NODE node = m_routing->get_node(id);
        if (node.is_virtual()) {
            out += 'V';
        } else if (node.is_routing_element()) {
            const auto it = m_labels.find(node.get_gid());
            out += it != m_labels.end() ? it->second : "?";
        } else {
            for (const auto& [name, atom] : m_atoms) {
                if (atom->get_id() == node.get_port_info().m_atom_id) out += name;
            }
        }
        const int first = m_routing->get_first_child(id, SKIP);
        if (first == KGL::INVALID_ID) return;
        out += '(';
        for (int c = first; c != KGL::INVALID_ID; c = m_routing->get_next_sibling(c, SKIP)) {
            if (c != first) out += ' ';
            render(c, out);
        }
        out += ')';
    }

    // The name a command accepts for a label: "re " names of elements, the
    // "net " name of an atom's node in the built store ("net nothere ..."
    // for a label that names nothing).
    std::string name(const std::string& label) {
        if (m_gids.count(label) != 0) return cdb_re_routing_tcl::get_gid_name(m_gids.at(label), *m_route_info);
        if (m_atoms.count(label) == 0) return "net " + label + " DATAIN[0]";
        CDB_ATOM_NODE* const atom = m_atoms.at(label);
        const CDB_ATOM_OTERM* const q = cdb_atom_test::out(atom);
        int id = m_routing->get_oterm_mapping(q, CDB_ATOM_LOGICAL_PORT(q), SKIP);
        if (id == KGL::INVALID_ID) {
            const auto& sinks = m_routing->get_iterm_mappings(d_of(label), CDB_ATOM_LOGICAL_PORT(d_of(label)), SKIP);
            if (!sinks.empty()) id = sinks[0];
        }
        if (id == KGL::INVALID_ID) return "net " + label + " DATAIN[0]";
        return cdb_re_routing_tcl::get_net_name(m_routing->get_node(id));
    }
    std::vector<std::string> names(const std::vector<std::string>& labels) {
        std::vector<std::string> out;
        for (const std::string& l : labels) out.push_back(name(l));
        return out;
    }

    SNAPSHOT snapshot() {
        SNAPSHOT s;
        std::ostringstream skip;
        std::ostringstream split;
        m_routing->debug_dump(skip, SKIP);
        m_routing->debug_dump(split, CDB_RE_ROUTING_HIPI_SPLIT());
        s.skip_dump = skip.str();
        s.split_dump = split.str();
        s.count = m_routing->get_count();
        for (const auto& entry : data().m_gid_to_node) s.index.emplace_back(entry.first, entry.second);
        std::sort(s.index.begin(), s.index.end());
        s.elements_changed = data().m_modifier.routing_elements_changed();
        s.modified = data().m_modifier.is_modified();
        return s;
    }

    bool m_echo = true;
    const DYGR_ROUTE_INFO* m_route_info = nullptr;
    std::map<std::string, CDB_ATOM_NODE*> m_atoms;
    std::map<std::string, std::uint32_t> m_gids;
    std::map<std::uint32_t, std::string> m_labels;
    std::map<std::string, int> m_nodes;
    std::unique_ptr<CDB_RE_ROUTING> m_routing;
};

// The road of a gap: removing a chain leaves a virtual node that keeps the
// load; inserting a new chain fills it; finalize keeps the edits.
TEST_F(CdbReRoutingTclEdit, RemoveLeavesGapThatInsertFillsAndFinalizeKeeps) {
    build("src(e1(e2(a))) s2(e9(b))");
    initialize();
    const std::uint32_t count = m_routing->get_count();
    const std::string e1_name = name("e1");
    const std::string e2_name = name("e2");
    const std::string src_name = name("src");
    const std::string a_name = name("a");

    RESULT r = call({"remove_routing", "-from", e1_name});
    ASSERT_EQ(r.code, TCL_OK) << r.text;
    EXPECT_EQ(r.text, "");
    EXPECT_EQ(shape(), "src(V(a)) s2(e9(b))");
    EXPECT_EQ(m_routing->get_count(), count + 2);
    EXPECT_FALSE(data().m_gid_to_node.contains(m_gids["e1"]));
    EXPECT_FALSE(data().m_gid_to_node.contains(m_gids["e2"]));
    EXPECT_TRUE(data().m_gid_to_node.contains(m_gids["e9"]));
    EXPECT_TRUE(data().m_modifier.routing_elements_changed());
    EXPECT_FALSE(data().m_modifier.is_modified());
    EXPECT_EQ(call({"get_routing_fanout", "-node", src_name}).text, "");
    r = call({"get_routing_fanin", "-node", a_name});
    EXPECT_EQ(r.code, TCL_OK);
    EXPECT_EQ(r.text, "");
    r = call({"get_routing_fanout", "-node", e1_name});
    EXPECT_EQ(r.code, TCL_ERROR);
    EXPECT_EQ(r.text, format(CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_INVALID_NODE, {e1_name}));

    r = call({"insert_routing", "-node_list", tcl_list({src_name, name("e3"), name("e4"), a_name})});
    ASSERT_EQ(r.code, TCL_OK) << r.text;
    EXPECT_EQ(r.text, "");
    EXPECT_EQ(shape(), "src(e3(e4(a))) s2(e9(b))");
    EXPECT_EQ(m_routing->get_count(), count + 4);
    const auto e4_node = data().m_gid_to_node.find(m_gids["e4"]);
    ASSERT_NE(e4_node, data().m_gid_to_node.end());
    EXPECT_TRUE(m_routing->get_payload(e4_node->second).get_gid() == m_gids["e4"]);
    EXPECT_EQ(call({"get_routing_fanin", "-node", a_name}).text, name("e4"));
    EXPECT_EQ(call({"get_routing_fanout", "-node", src_name}).text, tcl_list({name("e3")}));

    r = eval("finalize_routing_modifications");
    ASSERT_EQ(r.code, TCL_OK) << r.text;
    EXPECT_EQ(cdb_re_get_routing_tcl_data(), nullptr);
    EXPECT_EQ(shape(), "src(e3(e4(a))) s2(e9(b))");
    EXPECT_EQ(m_routing->get_count(), count + 4);
    // A new context indexes the edited store.
    initialize();
    EXPECT_EQ(call({"get_routing_fanin", "-node", a_name}).text, name("e4"));
    EXPECT_EQ(call({"remove_routing", "-to", e2_name}).code, TCL_ERROR);
}

// remove_routing on nets of several shapes: the resulting routing and the
// number of counted changes (one per removed element).
TEST_F(CdbReRoutingTclEdit, RemoveShapes) {
    const std::string branch = "src(e1(e2(e3(a) e4(b)))) s2(e9(c))";
    struct CASE {
        const char* store;
        std::vector<std::string> args;  // labels after the option names
        const char* expected;
        std::uint32_t removed;
    };
    const std::vector<CASE> cases = {
        // -from alone: the whole subtree; the kept loads share one virtual node.
        {branch.c_str(), {"-from", "e1"}, "src(V(a b)) s2(e9(c))", 4},
        {branch.c_str(), {"-from", "e2"}, "src(e1(V(a b))) s2(e9(c))", 3},
        // A single-in-single-out path; the branches below it stay.
        {branch.c_str(), {"-from", "e1", "-to", "e2"}, "src(V(e3(a) e4(b))) s2(e9(c))", 2},
        {branch.c_str(), {"-from", "e3", "-to", "e3"}, "src(e1(e2(e4(b) V(a)))) s2(e9(c))", 1},
        // -to alone: up to the first node with a sibling (from an atom port too).
        {branch.c_str(), {"-to", "e3"}, "src(e1(e2(e4(b) V(a)))) s2(e9(c))", 1},
        {branch.c_str(), {"-to", "a"}, "src(e1(e2(e4(b) V(a)))) s2(e9(c))", 1},
        {"src(e1(e2(a))) s2(e9(c))", {"-to", "e2"}, "src(V(a)) s2(e9(c))", 2},
        // Virtual sinks: one whose branch went is dropped beside other
        // children, kept as the only child of its new parent.
        {"src(e1(e2(a) e7(V)))", {"-to", "e7"}, "src(e1(e2(a)))", 1},
        {"src(e1(e2(a) e7(V)))", {"-from", "e1"}, "src(V(a))", 3},
        {"src(e1(e7(V)))", {"-from", "e7"}, "src(e1(V))", 1},
        // Removed routing with nothing kept below it leaves no trace.
        {"src(e1(e2) e3(a))", {"-from", "e1"}, "src(e3(a))", 2},
        // A dangling branch walked after its kept sibling: the node above
        // both goes too.
        {"src(e1(e2(a) e3))", {"-from", "e1"}, "src(V(a))", 3},
        // A net driven by a routing element is left alone.
        {"e8(e1(a)) s2(e9(c))", {"-from", "e1"}, "e8(e1(a)) s2(e9(c))", 0},
    };
    for (const CASE& c : cases) {
        std::string command = "remove_routing";
        build(c.store);
        std::vector<std::string> words{"remove_routing"};
        for (const std::string& arg : c.args) {
            words.push_back(arg[0] == '-' ? arg : name(arg));
            command += " " + arg;
        }
        SCOPED_TRACE(std::string(c.store) + ": " + command);
        initialize();
        const std::uint32_t count = m_routing->get_count();
        const RESULT r = call(words);
        ASSERT_EQ(r.code, TCL_OK) << r.text;
        EXPECT_EQ(shape(), c.expected);
        EXPECT_EQ(m_routing->get_count(), count + c.removed);
        EXPECT_EQ(data().m_modifier.routing_elements_changed(), c.removed != 0);
        // The index holds exactly the elements left in the store.
        std::size_t elements = 0;
        for (const int id : m_routing->node_ids<CDB_RE_ROUTING_HIPI_SKIP>()) {
            if (!m_routing->get_node(id).is_routing_element()) continue;
            ++elements;
            EXPECT_TRUE(data().m_gid_to_node.contains(m_routing->get_node(id).get_gid()));
        }
        EXPECT_EQ(data().m_gid_to_node.size(), elements);
        m_routing.reset();
    }
}

// A walk that reaches the routing below a routing register takes the
// register out of the routing first (one counted change of its own).
TEST_F(CdbReRoutingTclEdit, RemoveMergesRoutingRegisterOnTheWay) {
    build("src(e1(e2(e3(a))))");
    CDB_ATOM_NODE* const hipi = m_atoms.at("hipi");
    hipi->set_location(hipi->get_location_element(), m_gids.at("e2"));
    m_routing->split_at_routing_register(hipi, m_nodes.at("e3"));
    ASSERT_EQ(m_routing->get_num_hipi_registers(), 1u);
    initialize();
    const std::uint32_t count = m_routing->get_count();

    const RESULT r = call({"remove_routing", "-from", name("e1"), "-to", name("e1")});
    ASSERT_EQ(r.code, TCL_OK) << r.text;
    EXPECT_EQ(shape(), "src(V(e2(e3(a))))");
    EXPECT_EQ(m_routing->get_count(), count + 2);
    EXPECT_EQ(m_routing->get_num_hipi_registers(), 0u);
    EXPECT_EQ(m_routing->get_forest().num_roots(), 1);
    EXPECT_TRUE(data().m_modifier.is_modified());
    EXPECT_TRUE(data().m_modifier.routing_elements_changed());
}

// A node marked as a routing register's port that is no register output
// cannot be merged: an internal error of the command's unit.
TEST_F(CdbReRoutingTclEdit, RegisterMarkOnAnInputNodeIsAnInternalError) {
    build("src(e1(b(e2(c))))");
    const auto b = static_cast<std::uint32_t>(m_nodes.at("b"));
    cdb_re_routing_state(*m_routing).m_is_hipi_node.resize(b + 1);
    cdb_re_routing_state(*m_routing).m_is_hipi_node.set(b);
    initialize();
    Tcl_Obj* const words[] = {Tcl_NewStringObj("remove_routing", -1), Tcl_NewStringObj("-from", -1),
                              Tcl_NewStringObj(name("e1").c_str(), -1)};
    for (Tcl_Obj* w : words) Tcl_IncrRefCount(w);
    // Called directly: through the interpreter an internal error ends the process.
    MSG_EXPECT_INTERNAL_ERROR_IN(cdb_re_remove_routing(nullptr, interp, 3, words), "CDB_RE",
                                 "port_info[port_id].is_output_atom_port()", "db/cdb_re/cdb_re_routing_tcl");
    for (Tcl_Obj* w : words) Tcl_DecrRefCount(w);
}

// insert_routing: filling gaps, dangling insertions and chains between
// routing elements, with the number of counted changes.
TEST_F(CdbReRoutingTclEdit, InsertShapes) {
    struct CASE {
        const char* store;
        std::vector<std::string> list;
        bool dangling;
        const char* expected;
        std::uint32_t elements;  // inserted, one change each
        bool virtual_sink;       // a new virtual sink, one change more
    };
    const std::vector<CASE> cases = {
        {"src(V(a)) s2(e9(b))", {"src", "e3", "e4", "a"}, false, "src(e3(e4(a))) s2(e9(b))", 2, false},
        // Element to element: the device connects source, chain and destination.
        {"src(e1(V(e4(a))))", {"e1", "e2", "e3", "e4"}, false, "src(e1(e2(e3(e4(a)))))", 2, false},
        // Two names below virtual nodes only: the gap's node goes, its
        // children take its place.
        {"src(V(a b))", {"src", "a"}, false, "src(a b)", 0, false},
        // Dangling: a new virtual sink ends the chain ...
        {"src(e1(a))", {"src", "e3", "e4"}, true, "src(e1(a) e3(e4(V)))", 2, true},
        // ... unless the source has a virtual child, which the chain goes above.
        {"src(V(a))", {"src", "e3", "e4"}, true, "src(e3(e4(V(a))))", 2, false},
        // A destination in the routing is no dangling insertion.
        {"src(V(a))", {"src", "e3", "a"}, true, "src(e3(a))", 1, false},
    };
    for (const CASE& c : cases) {
        build(c.store);
        std::string list_text;
        for (const std::string& l : c.list) list_text += " " + l;
        SCOPED_TRACE(std::string(c.store) + ":" + list_text + (c.dangling ? " dangling" : ""));
        initialize();
        const std::uint32_t count = m_routing->get_count();
        std::vector<std::string> words{"insert_routing", "-node_list", tcl_list(names(c.list))};
        if (c.dangling) words.push_back("-allow_dangling_sink");
        const RESULT r = call(words);
        ASSERT_EQ(r.code, TCL_OK) << r.text;
        EXPECT_EQ(shape(), c.expected);
        EXPECT_EQ(m_routing->get_count(), count + c.elements + (c.virtual_sink ? 1 : 0));
        EXPECT_EQ(data().m_modifier.routing_elements_changed(), c.elements != 0);
        EXPECT_EQ(data().m_modifier.is_modified(), c.virtual_sink);
        for (std::size_t i = 1; i < c.list.size(); ++i) {
            if (m_gids.count(c.list[i]) == 0) continue;
            const auto it = data().m_gid_to_node.find(m_gids.at(c.list[i]));
            ASSERT_NE(it, data().m_gid_to_node.end()) << c.list[i];
            EXPECT_EQ(m_routing->get_payload(it->second).get_gid(), m_gids.at(c.list[i]));
        }
        m_routing.reset();
    }
}

// Every error of the two commands, each in a call that would also fail a
// later test, so the order of the tests shows; no failing call changes the
// store, the element index or the modifier.
TEST_F(CdbReRoutingTclEdit, ErrorsInTheirOrderLeaveTheStoreUnchanged) {
    // One net, so that a walk up from -to ends at the only root.
    build("src(e1(e2(e3(a) e4(b))))");
    const std::string bad_re = "re H_WIRE:X99Y0Z0I0";
    const std::string nothere = "net nothere DATAIN[0]";
    std::string e1_lower = name("e1");
    std::transform(e1_lower.begin() + 3, e1_lower.begin() + e1_lower.find(':'), e1_lower.begin() + 3,
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    ASSERT_NE(e1_lower, name("e1"));
    ASSERT_FALSE(cdb_re_routing_tcl::is_connected(m_gids["e2"], m_gids["far"], *m_route_info));
    ASSERT_FALSE(cdb_re_routing_tcl::is_connected(m_gids["far"], m_gids["e4"], *m_route_info));
    ASSERT_FALSE(cdb_re_routing_tcl::is_connected(m_gids["pin"], m_gids["e4"], *m_route_info));
    const auto list = [&](const std::vector<std::string>& labels) {
        std::vector<std::string> words;
        for (const std::string& l : labels) {
            words.push_back(l == "bad_re" ? bad_re : l == "nothere" ? nothere : l == "e1_lower" ? e1_lower : name(l));
        }
        return tcl_list(words);
    };

    struct CASE {
        std::vector<std::string> words;
        const char* error;
        std::vector<std::string> args;
    };
    const std::vector<CASE> cases = {
        {{"remove_routing"}, CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_MISSING_FROM_OR_TO_ARGUMENT, {}},
        {{"remove_routing", "-from", nothere, "-to", "bogus"},
         CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_INVALID_NODE,
         {nothere}},
        {{"remove_routing", "-from", name("e1"), "-to", "bogus"},
         CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_INVALID_NODE,
         {"bogus"}},
        {{"remove_routing", "-from", e1_lower, "-to", name("e3")},
         CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_NOT_SISO_PATH,
         {e1_lower, name("e3")}},
        {{"remove_routing", "-from", name("e3"), "-to", name("e4")},
         CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_NOT_SISO_PATH,
         {name("e3"), name("e4")}},
        {{"remove_routing", "-from", name("e3"), "-to", name("e1")},
         CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_MISSING_PATH,
         {name("e3"), name("e1")}},
        {{"insert_routing", "-node_list", list({"src"})}, CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_INVALID_NODE_LIST, {}},
        {{"insert_routing", "-node_list", "{a b"}, CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_INVALID_NODE_LIST, {}},
        {{"insert_routing", "-node_list", list({"nothere", "e5", "bad_re", "nothere"})},
         CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_INVALID_ROUTING_NODE,
         {bad_re}},
        {{"insert_routing", "-node_list", list({"nothere", "pin", "e1", "nothere"})},
         CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_INVALID_NODE,
         {nothere}},
        {{"insert_routing", "-allow_dangling_sink", "-node_list", list({"nothere", "pin", "bad_re"})},
         CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_INVALID_ROUTING_NODE,
         {bad_re}},
        {{"insert_routing", "-node_list", list({"nothere", "pin", "e1", "a"})},
         CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_DISCONNECTED_ROUTING_ELEMENTS,
         {name("pin"), name("e1")}},
        {{"insert_routing", "-node_list", list({"nothere", "e1_lower", "e2", "a"})},
         CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_ROUTING_ALREADY_EXISTS,
         {name("e1")}},
        {{"insert_routing", "-node_list", list({"nothere", "e5", "a"})},
         CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_INVALID_NODE,
         {nothere}},
        {{"insert_routing", "-node_list", list({"e2", "far", "e4"})},
         CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_DISCONNECTED_ROUTING_ELEMENTS,
         {name("e2"), name("far")}},
        {{"insert_routing", "-node_list", list({"src", "pin", "e4"})},
         CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_DISCONNECTED_ROUTING_ELEMENTS,
         {name("pin"), name("e4")}},
        {{"insert_routing", "-node_list", list({"a", "src"})},
         CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_INVALID_DESTINATION_NODE,
         {name("src")}},
        {{"insert_routing", "-node_list", list({"e1", "a"})},
         CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_MISMATCHED_SOURCE_NODE,
         {name("e3"), name("a"), name("e1")}},
    };

    // Before initialize_routing_modifications both commands refuse.
    for (const char* command : {"remove_routing -to x", "insert_routing -node_list {x y}"}) {
        const RESULT r = eval(command);
        EXPECT_EQ(r.code, TCL_ERROR);
        EXPECT_EQ(r.text, CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_NOT_INITIALIZED);
    }
    initialize();
    const SNAPSHOT before = snapshot();
    for (const CASE& c : cases) {
        SCOPED_TRACE(tcl_list(c.words));
        const RESULT r = call(c.words);
        EXPECT_EQ(r.code, TCL_ERROR);
        EXPECT_EQ(r.text, format(c.error, c.args));
        EXPECT_TRUE(snapshot() == before);
    }
}

// A chain that names one element twice would use it twice: refused like an
// element the routing already uses.
TEST_F(CdbReRoutingTclEdit, InsertRefusesChainThatRepeatsAnElement) {
    // Two wires that drive each other.
    std::uint32_t x = DEV_ILLEGAL_GLOBAL_ID;
    std::uint32_t y = DEV_ILLEGAL_GLOBAL_ID;
    const std::uint32_t start = m_gids.at("e3");
    for (auto it = m_route_info->begin_fanout_gids(start); it != m_route_info->end_fanout_gids(start); ++it) {
        if (cdb_re_routing_tcl::is_connected(*it, start, *m_route_info)) {
            x = start;
            y = *it;
            break;
        }
    }
    ASSERT_NE(y, DEV_ILLEGAL_GLOBAL_ID) << "the die has no loop of two wires at e3";
    build("src(V(a))");
    initialize();
    const SNAPSHOT before = snapshot();
    const std::string xn = cdb_re_routing_tcl::get_gid_name(x, *m_route_info);
    const std::string yn = cdb_re_routing_tcl::get_gid_name(y, *m_route_info);
    const RESULT r = call({"insert_routing", "-node_list", tcl_list({name("src"), xn, yn, xn, name("a")})});
    EXPECT_EQ(r.code, TCL_ERROR);
    EXPECT_EQ(r.text, format(CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_ROUTING_ALREADY_EXISTS, {xn}));
    EXPECT_TRUE(snapshot() == before);
}

// With cdb_re_routing_tcl_debug on, each successful edit writes the store
// (skip view) to "cdb_re_routing_tcl_<command>.<n>.rt" in the working
// directory, n counting that command's dumps from 0; failures write nothing.
TEST_F(CdbReRoutingTclEdit, DebugDumpsAreNumberedPerCommand) {
    // A fresh working directory for the test's lifetime.
    const FIO_TEMP_WORKING_DIR dir("cdb_re_routing_tcl_edit_test");
    const auto files = [&] {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) out.push_back(entry.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto contents = [&](const std::string& file) { return dir.read(file); };
    const auto dump = [&] {
        std::ostringstream os;
        m_routing->debug_dump(os, SKIP);
        return os.str();
    };

    build("src(e1(e2(a) e3(b))) s2(e9(c))");
    initialize();
    // Off (the default): nothing is written.
    ASSERT_EQ(call({"remove_routing", "-to", name("e3")}).code, TCL_OK);
    EXPECT_TRUE(files().empty());

    cfg_set_value("cdb_re_routing_tcl_debug", "on");
    ASSERT_EQ(call({"remove_routing", "-to", name("e2")}).code, TCL_OK);
    const std::string first = dump();
    EXPECT_EQ(call({"remove_routing"}).code, TCL_ERROR);
    EXPECT_EQ(call({"insert_routing", "-node_list", "x"}).code, TCL_ERROR);
    ASSERT_EQ(call({"insert_routing", "-node_list", tcl_list({name("e1"), name("e2"), name("b")})}).code, TCL_OK);
    ASSERT_EQ(call({"remove_routing", "-from", name("e9")}).code, TCL_OK);
    EXPECT_EQ(files(), (std::vector<std::string>{"cdb_re_routing_tcl_insert_routing.0.rt",
                                                 "cdb_re_routing_tcl_remove_routing.0.rt",
                                                 "cdb_re_routing_tcl_remove_routing.1.rt"}));
    EXPECT_EQ(contents("cdb_re_routing_tcl_remove_routing.0.rt"), first);
    EXPECT_EQ(contents("cdb_re_routing_tcl_remove_routing.1.rt"), dump());
}

}  // namespace
