// The routing modifier: every edit it makes is counted in the store's m_count,
// the flags tell routing-element removals from other changes, and the
// destructor reports, frees stale component networks and writes the dumps.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_logical_port.h"
#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "db/cdb_re/cdb_re_routing_modifier.h"
#include "db/cdb_re/cdb_re_routing_state_sys.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "platform/cfg/cfg.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_namespace.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_debug.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

constexpr CDB_RE_ROUTING_HIPI_SPLIT SPLIT{};
// Tag passed to the mapping lookups below so that each test asks for source and sink nodes in the
// same way.
constexpr CDB_RE_ROUTING_HIPI_SKIP SKIP{};

CDB_ATOM_ITERM* d_of(CDB_ATOM_NODE* ff) { return ff->get_input_term_by_type(DB_IPORT_DATAIN, 0); }
CDB_ATOM_OTERM* q_of(CDB_ATOM_NODE* ff) { return ff->get_output_term_by_type(DB_OPORT_REGOUT, 0); }

// Registers src, a, b; src.q drives a.d and b.d. The store is attached and
// built through the store's own (uncounted) operations.
class CdbReRoutingModifier : public testing::Test {
  public:  // the edit cases below build through these members
    // The order matters: the namespace is set before the registers are named in it, and the
    // fanouts exist before the store is attached to the netlist. The capture is cleared last, so a
    // test sees only the lines its own edits produce.
    void SetUp() override {
        m_echo = msg_set_stderr_echo(false);
        cfg_set_value("msg_debug_level_CDB_RE", "2");
        netlist.set_namespace(ns.get());
        src = add_ff("src");
        a = add_ff("a");
        b = add_ff("b");
        q_of(src)->insert_fanout(d_of(a));
        q_of(src)->insert_fanout(d_of(b));
        routing.attach_atom_netlist(&netlist, CDB_TRAVERSE::LOCAL);
        msg_debug_capture_clear();
    }
    // The dump settings are cleared here as well, although a single test sets them: a fatal
    // assertion there returns early, and later tests would otherwise write dump files.
    void TearDown() override {
        cfg_clear_value("msg_debug_level_CDB_RE");
        cfg_clear_value("cdb_re_routing_dump_routing");
        cfg_clear_value("cdb_re_routing_dump_hipi_split_routing");
        msg_set_stderr_echo(m_echo);
    }

    CDB_ATOM_NODE* add_ff(const char* name) {
        return cdb_atom_test::add_named_atom(netlist, *ns, cdb_atom_test::make_ff(), name);
    }

    // Gives the forest node id of src.q, or KGL::INVALID_ID once its net has been erased.
    int source_node() const { return routing.get_oterm_mapping(q_of(src), CDB_ATOM_LOGICAL_PORT(q_of(src)), SKIP); }
    // Copies the ids, so the result stays usable after further edits to the store. An input with
    // no sink node gives an empty vector.
    std::vector<int> sink_nodes(CDB_ATOM_ITERM* iterm) const {
        const auto& nodes = routing.get_iterm_mappings(iterm, CDB_ATOM_LOGICAL_PORT(iterm), SKIP);
        return std::vector<int>(nodes.begin(), nodes.end());
    }
    std::vector<int> children(int id) const {
        return std::vector<int>(routing.get_forest().child_ids(id).begin(), routing.get_forest().child_ids(id).end());
    }
    // Keeps only the lines tagged CDB_RE, so output from other modules cannot satisfy or break an
    // expectation.
    static std::vector<std::string> debug_lines() {
        std::vector<std::string> lines;
        for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) {
            if (line.module_tag == "CDB_RE") lines.push_back(line.text);
        }
        return lines;
    }
    static bool has_line_starting(const std::string& prefix) {
        for (const std::string& line : debug_lines()) {
            // Searching backwards from position 0 can match only at position 0, which makes this a
            // prefix test.
            if (line.rfind(prefix, 0) == 0) return true;
        }
        return false;
    }

    // Members are destroyed in reverse order: the store goes before the netlist it is attached to,
    // and the netlist before the namespace set on it. Keep this declaration order.
    std::unique_ptr<HDB_NAMESPACE> ns{HDB_NAMESPACE::create("rev", "top")};
    CDB_ATOM_NETLIST netlist;
    CDB_RE_ROUTING routing;
    CDB_ATOM_NODE* src = nullptr;
    CDB_ATOM_NODE* a = nullptr;
    CDB_ATOM_NODE* b = nullptr;

  private:
    // Echo state found by SetUp, put back by TearDown.
    bool m_echo = true;
};

// src -> 5 -> {6 -> a.d, 7 -> b.d}
TEST_F(CdbReRoutingModifier, ErasingOneOfTwoSinksRemovesOnlyItsBranch) {
    const int root = routing.insert_source(q_of(src)).first;
    const int branch = routing.append_child(root, 5);
    const int to_a = routing.append_child(branch, 6);
    routing.insert_sink(to_a, d_of(a));
    routing.insert_sink(routing.append_child(branch, 7), d_of(b));
    // A start value other than zero shows that the modifier adds to the existing count rather than
    // setting it: 10 becomes 11 below.
    cdb_re_routing_state(routing).m_count = 10;
    {
        CDB_RE_ROUTING_MODIFIER modifier(routing, "one_sink");
        // Removes the sink node and element 6, which served only a.d. Element 5 stays because
        // element 7 still hangs from it. Two nodes go, yet the count rises by one, since the edit
        // is counted and not the nodes. A routing element was among them, so
        // routing_elements_changed() is set and is_modified() is not.
        modifier.erase(d_of(a));
        EXPECT_EQ(routing.get_count(), 11u);
        EXPECT_TRUE(modifier.routing_elements_changed());
        EXPECT_FALSE(modifier.is_modified());
    }
    EXPECT_TRUE(sink_nodes(d_of(a)).empty());
    ASSERT_EQ(children(branch).size(), 1u);
    EXPECT_EQ(sink_nodes(d_of(b)).size(), 1u);
    // The id of the erased node is back on the forest's free list, so ids held across an erase
    // must not be reused as if they still named the same node.
    EXPECT_TRUE(routing.get_forest().is_free(to_a));
    EXPECT_EQ(source_node(), root);

    // The last sink takes the whole net with it, source included.
    {
        CDB_RE_ROUTING_MODIFIER modifier(routing, "last_sink");
        modifier.erase(d_of(b));
    }
    // A new modifier carries on from the store's count, 11 to 12, even though this erase empties
    // the whole forest.
    EXPECT_EQ(routing.get_count(), 12u);
    EXPECT_EQ(source_node(), KGL::INVALID_ID);
    EXPECT_EQ(routing.get_forest().num_nodes(), 0);
}

// Every counted edit adds exactly one; the flags and the report follow.
TEST_F(CdbReRoutingModifier, EveryEditIsCounted) {
    struct EDIT_CASE {
        const char* name;
        // Builds the store, edits through the modifier; returns the expected count.
        std::function<unsigned(CdbReRoutingModifier&, CDB_RE_ROUTING_MODIFIER&)> edit;
        bool elements_changed;
        bool modified;
    };
    // Each case builds its trees through the store, which adds nothing to the count, and then
    // makes one call on the modifier. The returned number is therefore what that call alone must
    // add.
    const std::vector<EDIT_CASE> cases = {
        {"erase a source with routing",
         [](CdbReRoutingModifier& t, CDB_RE_ROUTING_MODIFIER& m) {
             t.routing.insert_sink(t.routing.append_child(t.routing.insert_source(q_of(t.src)).first, 5), d_of(t.a));
             m.erase(q_of(t.src));
             return 1u;
         },
         true, false},
        {"erase a source without routing",
         [](CdbReRoutingModifier& t, CDB_RE_ROUTING_MODIFIER& m) {
             // With no source node in the store there is nothing to remove: no count, no flag and,
             // after destruction, no report.
             m.erase(q_of(t.src));
             return 0u;
         },
         false, false},
        {"erase a sink chain of ports and virtual nodes",
         [](CdbReRoutingModifier& t, CDB_RE_ROUTING_MODIFIER& m) {
             const int root = t.routing.insert_source(q_of(t.src)).first;
             // The chain is source, virtual node, a.d. No routing element lies on it, so the same
             // kind of erase that set routing_elements_changed() for a wire sets is_modified()
             // here.
             t.routing.insert_sink(t.routing.insert_virtual_sink(root), d_of(t.a));
             m.erase(d_of(t.a));
             return 1u;
         },
         false, true},
        {"erase an atom: outputs first, then each input",
         [](CdbReRoutingModifier& t, CDB_RE_ROUTING_MODIFIER& m) {
             // a.q drives nothing but is routed; a.d has two sink nodes in two nets.
             t.routing.insert_sink(t.routing.append_child(t.routing.insert_source(q_of(t.a)).first, 9), d_of(t.b));
             // Both branches hang from this one source node, so a.d has two sink nodes, under
             // elements 5 and 6. The expected 3 is one for the net of a.q plus one for each of
             // these sink nodes.
             const int root = t.routing.insert_source(q_of(t.src)).first;
             t.routing.insert_sink(t.routing.append_child(root, 5), d_of(t.a));
             t.routing.insert_sink(t.routing.append_child(root, 6), d_of(t.a));
             m.erase(t.a);
             return 3u;
         },
         true, false},
        {"erase a leaf by id",
         [](CdbReRoutingModifier& t, CDB_RE_ROUTING_MODIFIER& m) {
             const int root = t.routing.insert_source(q_of(t.src)).first;
             t.routing.insert_sink(root, d_of(t.a));
             // insert_sink returns the id of the new leaf. The source keeps a.d as its other
             // child, so only a port node is removed.
             m.erase_leaf(t.routing.insert_sink(root, d_of(t.b)));
             return 1u;
         },
         false, true},
    };
    for (const EDIT_CASE& test_case : cases) {
        SCOPED_TRACE(test_case.name);
        // The cases share one store, so it is emptied, attached again and its count zeroed. Each
        // expected count can then be compared as an absolute number.
        routing.clear();
        routing.attach_atom_netlist(&netlist, CDB_TRAVERSE::LOCAL);
        cdb_re_routing_state(routing).m_count = 0;
        // Without this, a report left by the previous case would satisfy the check for a case that
        // must stay silent.
        msg_debug_capture_clear();
        {
            CDB_RE_ROUTING_MODIFIER modifier(routing, "edit");
            const unsigned edits = test_case.edit(*this, modifier);
            EXPECT_EQ(edits, routing.get_count());
            EXPECT_EQ(modifier.routing_elements_changed(), test_case.elements_changed);
            EXPECT_EQ(modifier.is_modified(), test_case.modified);
        }
        // The report is written by the destructor, so it is looked for after the inner scope has
        // closed. It must appear exactly when one of the two flags was set.
        EXPECT_EQ(has_line_starting("Routing was modified for \"edit\". Current # of modifications made is "),
                  test_case.elements_changed || test_case.modified);
    }
}

// The registers' forwards are counted too; the store does the work.
TEST_F(CdbReRoutingModifier, SplitAndMergeAtARoutingRegisterAreCounted) {
    CDB_ATOM_NODE* reg = add_ff("reg");
    // The low bits of the location are 6, the element that node second carries, and the split
    // below is made at that node.
    reg->set_location(reg->get_location_element(), 0x80000006u);
    const int root = routing.insert_source(q_of(src)).first;
    const int first = routing.append_child(root, 5);
    const int second = routing.append_child(first, 6);
    routing.insert_sink(second, d_of(a));
    {
        CDB_RE_ROUTING_MODIFIER modifier(routing, "registers");
        // The split adds one to the count and one routing register; the merge adds another to the
        // count and takes the register away again. The count records edits made, so undoing one
        // raises it to 2 instead of returning it to 0.
        modifier.split_at_routing_register(reg, second);
        EXPECT_EQ(routing.get_count(), 1u);
        EXPECT_EQ(routing.get_num_hipi_registers(), 1u);
        modifier.merge_at_routing_register(d_of(reg), q_of(reg));
        EXPECT_EQ(routing.get_count(), 2u);
        EXPECT_EQ(routing.get_num_hipi_registers(), 0u);
        EXPECT_TRUE(modifier.is_modified());
        EXPECT_FALSE(modifier.routing_elements_changed());
    }
    // The merge restores the original shape: second, with its old id, is again the only child of
    // first.
    EXPECT_EQ(children(first), std::vector<int>{second});
}

TEST_F(CdbReRoutingModifier, EraseVirtualConnectionSplicesItsChildrenInPlace) {
    // Builds p with children x, v, y and puts c1 and c2 under v. The virtual node sits between two
    // siblings so that the links on both sides of the splice are tested.
    const int p = routing.insert_source(q_of(src)).first;
    const int x = routing.append_child(p, 1);
    const int v = routing.insert_virtual_sink(p);
    const int y = routing.append_child(p, 4);
    const int c1 = routing.append_child(v, 2);
    const int c2 = routing.append_child(v, 3);
    cdb_re_routing_state(routing).m_count = 7;
    {
        CDB_RE_ROUTING_MODIFIER modifier(routing, "virtual");
        // The children of v take its place in order, turning x, v, y into x, c1, c2, y. This edit
        // is the exception to the counting: the count stays at 7, neither flag is set and no line
        // is reported.
        modifier.erase_virtual_connection(v);
        EXPECT_FALSE(modifier.is_modified());
        EXPECT_FALSE(modifier.routing_elements_changed());
    }
    EXPECT_EQ(children(p), (std::vector<int>{x, c1, c2, y}));
    EXPECT_EQ(routing.get_forest().get_parent(c1), p);
    EXPECT_TRUE(routing.get_forest().is_free(v));
    EXPECT_EQ(routing.get_count(), 7u);
    EXPECT_TRUE(debug_lines().empty());

    // As the last child, its children end the parent's list.
    const int last = routing.insert_virtual_sink(p);
    const int c3 = routing.append_child(last, 8);
    {
        CDB_RE_ROUTING_MODIFIER modifier(routing, "virtual");
        modifier.erase_virtual_connection(last);
    }
    // With no sibling after the virtual node, the parent's last-child link has to move to c3; a
    // stale link would still name the freed node.
    EXPECT_EQ(routing.get_forest().get_last_child(p), c3);
}

TEST_F(CdbReRoutingModifier, BrokenPreconditionsAreInternalErrors) {
    // Each node breaks one precondition: wire has children and is not virtual, empty_virtual has a
    // parent but no child, and virtual_root is given a child so that only its missing parent can
    // be the cause.
    const int root = routing.insert_source(q_of(src)).first;
    const int wire = routing.append_child(root, 5);
    routing.insert_sink(wire, d_of(a));
    const int empty_virtual = routing.insert_virtual_sink(wire);
    const int virtual_root = routing.insert_virtual_source();
    routing.append_child(virtual_root, 9);
    CDB_RE_ROUTING_MODIFIER modifier(routing, "errors");
    MSG_EXPECT_INTERNAL_ERROR(modifier.erase_leaf(wire), "CDB_RE", "m_network.is_leaf(re_id)");
    MSG_EXPECT_INTERNAL_ERROR(modifier.erase_virtual_connection(wire), "CDB_RE", "Must be a virtual node");
    MSG_EXPECT_INTERNAL_ERROR(modifier.erase_virtual_connection(virtual_root), "CDB_RE",
                              "Virtual node must have a parent");
    MSG_EXPECT_INTERNAL_ERROR(modifier.erase_virtual_connection(empty_virtual), "CDB_RE",
                              "Virtual node must have a child");
    // A rejected call must not have counted an edit before its check failed.
    EXPECT_EQ(routing.get_count(), 0u);
}

// Removing routing elements makes the cached component networks stale.
TEST_F(CdbReRoutingModifier, DestructionFreesComponentNetworksOnlyWhenElementsWent) {
    const int root = routing.insert_source(q_of(src)).first;
    const int wire = routing.append_child(root, 5);
    routing.insert_sink(wire, d_of(a));
    routing.insert_sink(wire, d_of(b));
    // Set by hand instead of extracting, as the test only watches whether destruction resets the
    // flag.
    cdb_re_routing_state(routing).m_component_networks_extracted = true;
    {
        CDB_RE_ROUTING_MODIFIER modifier(routing, "ports_only");
        modifier.erase(d_of(b));  // wire keeps a.d: only a port node goes
    }
    EXPECT_TRUE(cdb_re_routing_state(routing).m_component_networks_extracted);
    {
        CDB_RE_ROUTING_MODIFIER modifier(routing, "elements");
        // a.d is now the last sink, so the erase takes element 5 with it. That is a routing
        // element change, and the destructor drops the cached networks.
        modifier.erase(d_of(a));
    }
    EXPECT_FALSE(cdb_re_routing_state(routing).m_component_networks_extracted);
}

// Both dumps share one dump id; a modifier that changed nothing leaves the id alone.
TEST_F(CdbReRoutingModifier, DumpsAreWrittenWithOneIdPerChangingDestruction) {
    namespace fs = std::filesystem;
    // The dumps land in the working directory, so a scratch one keeps the listing limited to files
    // from this test.
    const FIO_TEMP_WORKING_DIR dir("cdb_re_routing_modifier_test");
    cfg_set_value("cdb_re_routing_dump_routing", "on");
    cfg_set_value("cdb_re_routing_dump_hipi_split_routing", "on");

    // Directory iteration has no defined order, so the names are sorted before they are compared
    // by position.
    const auto written = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    { CDB_RE_ROUTING_MODIFIER unchanged(routing, "nothing"); }
    EXPECT_TRUE(written().empty());

    const int root = routing.insert_source(q_of(src)).first;
    routing.insert_sink(routing.append_child(root, 5), d_of(a));
    {
        CDB_RE_ROUTING_MODIFIER first(routing, "first");
        first.erase(q_of(src));
    }
    // This net has no routing element, so the second modifier changes only a port node. It shows
    // that dumps are written for either kind of change.
    const int leaf = routing.insert_sink(routing.insert_source(q_of(a)).first, d_of(b));
    {
        CDB_RE_ROUTING_MODIFIER second(routing, "second");
        second.erase_leaf(leaf);
    }
    const std::vector<std::string> names = written();
    // Fatal on purpose, because names[0] is read next. Two changing modifiers with two dumps each
    // give four files.
    ASSERT_EQ(names.size(), 4u);
    // Ids are process-wide: read the first one, the second is the next number.
    unsigned id = 0;
    ASSERT_EQ(std::sscanf(names[0].c_str(), "cdb_re_routing.%u.first", &id), 1);
    char expected[4][96];
    // Ids are padded to three digits: with id 7 the names start with cdb_re_routing.007.first and
    // cdb_re_routing.008.second. Within one id, hipi_split sorts before post, which fixes the
    // order of the expected list.
    std::snprintf(expected[0], sizeof(expected[0]), "cdb_re_routing.%03u.first.hipi_split.rt", id);
    std::snprintf(expected[1], sizeof(expected[1]), "cdb_re_routing.%03u.first.post.rt", id);
    std::snprintf(expected[2], sizeof(expected[2]), "cdb_re_routing.%03u.second.hipi_split.rt", id + 1);
    std::snprintf(expected[3], sizeof(expected[3]), "cdb_re_routing.%03u.second.post.rt", id + 1);
    EXPECT_EQ(names, (std::vector<std::string>{expected[0], expected[1], expected[2], expected[3]}));
    std::ifstream post(dir / expected[1]);
    std::string first_line;
    std::getline(post, first_line);
    EXPECT_EQ(first_line.rfind("Num Node IDs: ", 0), 0u);
    EXPECT_TRUE(has_line_starting(std::string("Writing routing to ") + expected[3]));
}

}  // namespace
