// Rebuilding a routing store from a stitched network and from a read-only copy.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "db/cdb_re/cdb_re_network_sys.h"
#include "db/cdb_re/cdb_re_routing_incremental_db.h"
#include "db/cdb_re/cdb_re_routing_modifier.h"
#include "db/cdb_re/cdb_re_routing_state_sys.h"
#include "db/cdb_re/test/cdb_re_routing_test_util.h"
#include "platform/cfg/cfg.h"
#include "platform/msg/msg_debug.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/u2b2/u2b2_port_map.h"

namespace cdb_re_routing_test {
namespace {

using NODE = CDB_RE_STITCHED_NETWORK_NODE;
using NETWORK = KGL::FOREST<int, NODE>;

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class CdbReRoutingFromNetwork : public CDB_RE_ROUTING_FIXTURE {};

TEST_F(CdbReRoutingFromNetwork, BuildsSourcesElementsAndSinks) {
    // src.Q -> re 7 -> {a.D, re 8 -> a.D}; a routing-element root 9 -> b.D.
    NETWORK network;
    // The network has its own node ids, unrelated to those of the store. The checks below
    // therefore find store nodes through the terminal mappings and never through net, w7 or w8.
    const int net = network.insert_root(NODE(q(src)));
    const int w7 = network.append_child(net, NODE(7u));
    network.append_child(w7, NODE(d(a)));
    const int w8 = network.append_child(w7, NODE(8u));
    network.append_child(w8, NODE(d(a)));
    const int w9 = network.insert_root(NODE(9u));
    network.append_child(w9, NODE(d(b)));
    (void)w9;

    // Starts from a count other than zero, so the 6 expected below shows that the build adds one
    // to it and doesn't reset it.
    cdb_re_routing_state(routing).m_count = 5;
    // The store begins detached. The build attaches it to the netlist it is given, which is
    // checked further down.
    cdb_re_routing_state(routing).m_atom_netlist = nullptr;
    // The size message is read back from the debug capture, so the level is raised for this one
    // build and old lines are dropped first. The level is cleared again afterwards so that other
    // tests don't run with it.
    cfg_set_value("msg_debug_level_CDB_RE", "2");
    msg_debug_capture_clear();
    {
        CDB_RE_ROUTING_MODIFIER modifier(routing, "from_network");
        modifier.create_from_stitched_network(network, &netlist, nullptr);
        EXPECT_TRUE(modifier.routing_elements_changed());
    }
    cfg_clear_value("msg_debug_level_CDB_RE");
    // The size estimate counts the vectors' capacities.
    const std::size_t bytes = 24 * routing.get_forest().get_node_data().capacity() +
                              8 * routing.get_atom_ports().ports.capacity() +
                              12 * routing.get_atom_ports().port_info.capacity() + 40;
    // Guards the check that follows: if capacity and node count were equal, an estimate based on
    // the wrong one would produce the same number and go unnoticed.
    ASSERT_NE(routing.get_forest().get_node_data().capacity(),
              static_cast<std::size_t>(routing.get_forest().num_node_ids()));
    std::vector<std::string> lines;
    for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) {
        // Searching from position 0 makes this a prefix test. Other debug lines at this level are
        // let through without failing; the comparison then demands exactly one matching line.
        if (line.module_tag == "CDB_RE" && line.text.rfind("Created ", 0) == 0) lines.push_back(line.text);
    }
    EXPECT_EQ(lines, std::vector<std::string>{"Created CDB_RE_ROUTING from stitched_network: " + std::to_string(bytes) +
                                              " bytes"});
    EXPECT_EQ(routing.get_count(), 6u);
    EXPECT_EQ(routing.get_atom_netlist(), &netlist);
    const CDB_RE_ROUTING_HIPI_SKIP skip;
    // The skip view is used for all lookups here, so the results describe the net as it was given,
    // regardless of registers.
    const int source = routing.get_oterm_mapping(q(src), CDB_ATOM_LOGICAL_PORT(q(src)), skip);
    ASSERT_NE(source, KGL::INVALID_ID);
    const auto& a_sinks = routing.get_iterm_mappings(d(a), CDB_ATOM_LOGICAL_PORT(d(a)), skip);
    // One terminal reached twice gets two sink nodes. Their order matters below: the first is the
    // one directly under element 7, the second the one under element 8.
    ASSERT_EQ(a_sinks.size(), 2u);
    const int e7 = routing.get_parent(a_sinks[0], skip);
    EXPECT_EQ(routing.get_payload(e7).m_id, gid_payload(7));
    EXPECT_EQ(routing.get_parent(e7, skip), source);
    EXPECT_EQ(routing.get_payload(routing.get_parent(a_sinks[1], skip)).m_id, gid_payload(8));
    const auto& b_sinks = routing.get_iterm_mappings(d(b), CDB_ATOM_LOGICAL_PORT(d(b)), skip);
    ASSERT_EQ(b_sinks.size(), 1u);
    const int root9 = routing.get_parent(b_sinks[0], skip);
    EXPECT_EQ(routing.get_payload(root9).m_id, gid_payload(9));
    // A routing element may be a root without any source above it, so a part of a net that has no
    // driver can still be stored.
    EXPECT_EQ(routing.get_parent(root9, skip), KGL::INVALID_ID);
}

TEST_F(CdbReRoutingFromNetwork, EmptyNetworkGivesAttachedEmptyStore) {
    cdb_re_routing_state(routing).m_atom_netlist = nullptr;
    // The modifier is still alive when the checks run, so the count and the attachment are the
    // work of the create call itself and don't wait for the modifier's destructor.
    CDB_RE_ROUTING_MODIFIER modifier(routing, "empty");
    modifier.create_from_stitched_network(NETWORK(), &netlist, nullptr);
    EXPECT_EQ(routing.get_count(), 1u);
    EXPECT_TRUE(routing.is_attached());
    EXPECT_EQ(routing.get_forest().num_nodes(), 0);
}

TEST_F(CdbReRoutingFromNetwork, MalformedNetworksAreInternalErrors) {
    cdb_re_routing_state(routing).m_atom_netlist = nullptr;
    // One modifier serves all the cases. Each block builds a network of its own with a single
    // thing wrong, and the expected text names the condition that stops the build.
    CDB_RE_ROUTING_MODIFIER modifier(routing, "bad");
    {  // an output port below a routing element
        NETWORK network;
        // The inner call runs first and returns the id of root 3; the source port is then hung
        // below it. Output ports are accepted as roots only.
        network.append_child(network.insert_root(NODE(3u)), NODE(q(src)));
        MSG_EXPECT_INTERNAL_ERROR(modifier.create_from_stitched_network(network, &netlist, nullptr), "CDB_RE",
                                  "network.get_parent( node_id ) == KGL::INVALID_ID");
    }
    {  // an input port at a root
        NETWORK network;
        // A sink node needs a parent in the store to hang from, and a root has none to offer.
        network.insert_root(NODE(d(a)));
        MSG_EXPECT_INTERNAL_ERROR(modifier.create_from_stitched_network(network, &netlist, nullptr), "CDB_RE",
                                  "one_id != KGL::INVALID_ID");
    }
    {  // a node below an input port
        NETWORK network;
        const int w = network.insert_root(NODE(3u));
        // Builds 3 -> a.D -> 4. The element at the bottom has an input port as its parent, which
        // can't carry routing further.
        network.append_child(network.append_child(w, NODE(d(a))), NODE(4u));
        MSG_EXPECT_INTERNAL_ERROR(modifier.create_from_stitched_network(network, &netlist, nullptr), "CDB_RE",
                                  "find_it != lookup.end()");
    }
    {  // a port of an atom the netlist does not have
        NETWORK network;
        // Names a port by atom id, port type and index instead of by terminal. The type lies
        // beyond the input types, so the node counts as an output port and the output terminal
        // lookup is the one that fails.
        network.insert_root(NODE(9999u, NODE::NUM_INPUT_PORT_TYPES + 1, 0));
        MSG_EXPECT_INTERNAL_ERROR(modifier.create_from_stitched_network(network, &netlist, nullptr), "CDB_RE",
                                  "find_it != oterm_lookup.end()");
    }
}

// A store with an id gap (an erased node) and a split routing register:
// src.Q -> re 40 (register) -> a.D, src.Q -> re 41 -> b.D.
TEST_F(CdbReRoutingFromNetwork, RestoreKeepsIdsAndRegisterPairs) {
    const int s = add_source(routing, q(src));
    const int w40 = add_element(routing, s, HIPI_RE);
    add_sink(routing, w40, d(a));
    // Sits between the two branches, so erasing it frees an id in the middle of the range rather
    // than at the end.
    const int gap = add_element(routing, s, 99);
    const int w41 = add_element(routing, s, 41);
    add_sink(routing, w41, d(b));
    // Erased on the forest itself. The node is a routing element without children, so no terminal
    // map entry refers to it.
    cdb_re_routing_state(routing).m_forest.erase(gap);
    routing.split_at_all_routing_registers();
    // The pair comparisons further down run just for register nodes. Without a split register they
    // would pass without having compared anything.
    ASSERT_GT(routing.get_num_hipi_registers(), 0u);

    for (const bool moving : {false, true}) {
        SCOPED_TRACE(moving ? "moving" : "copying");
        // Made anew in each pass, because the moving restore empties it.
        CDB_RE_ROUTING_READ_ONLY copy(routing);
        const std::vector<int> ids = copy.m_node_ids;
        const auto records = copy.m_atom_ports.port_info;
        CDB_RE_ROUTING restored;
        // Unlike the create call, the restore takes no netlist argument, so the store must be
        // attached before it starts.
        cdb_re_routing_state(restored).m_atom_netlist = &netlist;
        {
            CDB_RE_ROUTING_MODIFIER modifier(restored, "restore");
            if (moving) {
                modifier.restore_from_read_only(std::move(copy));
                // A moved-from copy has to end up empty in all three vectors, a stronger promise
                // than the unspecified state a plain move may leave.
                EXPECT_TRUE(copy.m_node_ids.empty());
                EXPECT_TRUE(copy.m_atom_ports.port_info.empty());
                EXPECT_TRUE(copy.m_atom_ports.ports.empty());
            } else {
                modifier.restore_from_read_only(copy);
                // The restore from an lvalue works on the copy without altering it, so it could be
                // used again.
                EXPECT_EQ(copy.m_node_ids, ids);
                EXPECT_EQ(copy.m_atom_ports.port_info, records);
            }
        }
        EXPECT_EQ(restored.get_count(), 1u);
        // Same tree shape under the same ids; atom ports name the same terminals.
        for (int id = 0; id < routing.get_forest().num_node_ids(); ++id) {
            // Walks every id of the original store, free ones included. A restore that closed the
            // gap would renumber the nodes behind it and fail here.
            const bool live = !routing.get_forest().is_free(id);
            ASSERT_EQ(!restored.get_forest().is_free(id), live) << id;
            if (!live) continue;
            EXPECT_EQ(restored.get_forest().get_parent(id), routing.get_forest().get_parent(id)) << id;
            EXPECT_EQ(restored.get_forest().get_next_sibling(id), routing.get_forest().get_next_sibling(id)) << id;
            // A negative payload is a routing element and must match as it is. A non-negative one
            // indexes the store's own port records, which the restore may number differently, so
            // the ports behind the two indexes are compared instead.
            const int want = routing.get_payload(id).m_id, got = restored.get_payload(id).m_id;
            if (want < 0) {
                EXPECT_EQ(got, want) << id;
            } else {
                ASSERT_GE(got, 0) << id;
                EXPECT_EQ(restored.get_atom_ports().ports[got], routing.get_atom_ports().ports[want]) << id;
            }
        }
        EXPECT_EQ(restored.get_forest().num_node_ids(), routing.get_forest().num_node_ids());
        for (int id = 0; id < routing.get_forest().num_node_ids(); ++id) {
            EXPECT_EQ(restored.is_hipi_node(id), routing.is_hipi_node(id)) << id;
            if (routing.is_hipi_node(id)) {
                // The partner is compared by id, which works because the restore keeps the ids.
                EXPECT_EQ(restored.get_corresponding_hipi_id(id), routing.get_corresponding_hipi_id(id));
            }
        }
        EXPECT_EQ(restored.get_num_hipi_registers(), routing.get_num_hipi_registers());
        EXPECT_EQ(restored.get_num_hipi_sinks(), routing.get_num_hipi_sinks());
        const CDB_RE_ROUTING_HIPI_SPLIT split;
        // Includes the data input of the register, whose sink is the input node made by the split.
        // The split view is needed to see it.
        for (CDB_ATOM_ITERM* iterm : {d(a), d(b), d(hipi)}) {
            const auto& got = restored.get_iterm_mappings(iterm, CDB_ATOM_LOGICAL_PORT(iterm), split);
            const auto& want = routing.get_iterm_mappings(iterm, CDB_ATOM_LOGICAL_PORT(iterm), split);
            EXPECT_EQ(std::vector<int>(got.begin(), got.end()), std::vector<int>(want.begin(), want.end()));
        }
    }
}

// ---------------------------------------------------------------- port-map fix-ups

// A port map that knows the top-level device ports of a few input terminals.
class FAKE_PORT_MAP : public U2B2_PORT_MAP_INTERFACE {
  public:
    // Repeated calls for one terminal add further ports, and they are returned in the order of the
    // calls.
    void map(const CDB_ATOM_ITERM* iterm, std::uint64_t port) { m_ports[iterm].push_back(port); }
    KTL_SMALL_VECTOR<std::uint64_t> get_port_ids(const CDB_ATOM_ITERM* iterm, bool top_level) const override {
        KTL_SMALL_VECTOR<std::uint64_t> ports;
        const auto it = m_ports.find(iterm);
        // Answers top-level queries only. A query for another level, or for a terminal never
        // mapped, gets an empty list, and the UNMAPPED case below depends on that.
        if (top_level && it != m_ports.end())
            for (std::uint64_t port : it->second) ports.push_back(port);
        return ports;
    }
    KTL_SMALL_VECTOR<std::uint64_t> get_port_ids(const CDB_ATOM_OTERM*, bool) const override { return {}; }
    U2B2_OPORT_IDENTITY get_oport_identity(const CDB_ATOM_NODE*, const CDB_ATOM_OTERM*) const override {
        return {DB_OPORT_REGOUT, 0};
    }

  private:
    // Keyed by terminal address, so an entry is meaningful just as long as the atom that has the
    // terminal.
    std::map<const CDB_ATOM_ITERM*, std::vector<std::uint64_t>> m_ports;
};

// A test atom that answers the kind questions the fix-ups ask.
class KIND_ATOM : public cdb_atom_test::TEST_ATOM {
  public:
    // The kind flags and the mode are fixed at construction and are independent of the atom type,
    // so a test can combine them freely, for example a RAM block type that reports itself as a
    // memory logic cell.
    KIND_ATOM(CDB_ATOM_TYPE type, bool lcell_comb, bool lutram, int mode)
        : TEST_ATOM(type), m_lcell_comb(lcell_comb), m_lutram(lutram), m_mode(static_cast<DEV_PHYS_IMPL_ENUM>(mode)) {}
    bool is_lcell_comb() const override { return m_lcell_comb; }
    bool is_lutram() const override { return m_lutram; }
    bool is_modal() const override { return true; }
    DEV_PHYS_IMPL_ENUM get_mode() const override { return m_mode; }

  private:
    bool m_lcell_comb;
    bool m_lutram;
    DEV_PHYS_IMPL_ENUM m_mode;
};

class CdbReRoutingPortMapFixUp : public CDB_RE_ROUTING_FIXTURE {
  protected:
    void SetUp() override {
        CDB_RE_ROUTING_FIXTURE::SetUp();
        // The tests build the store through the create call, so it starts detached as in the suite
        // above.
        cdb_re_routing_state(routing).m_atom_netlist = nullptr;
        ri = device.get_die().get_route_info();
    }
    // Returns the atom it was given, so that a new atom can be created, registered and kept in one
    // expression.
    CDB_ATOM_NODE* add(CDB_ATOM_NODE* atom) {
        netlist.add_node(atom);
        return atom;
    }
    // A register of `mode` with q and d.
    CDB_ATOM_NODE* add_mode_ff(int mode) {
        // The plain register helper has no way to set a mode, hence this type. The output and the
        // data input are created by hand so that the fixture's q() and d() find them.
        auto* ff = new KIND_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM, false, false, mode);
        ff->set_output_term_by_type(ff->create_output_term(DB_OPORT_REGOUT), DB_OPORT_REGOUT, 0);
        cdb_atom_test::add_input(ff, DB_IPORT_DATAIN);
        return add(ff);
    }
    // The three helpers share the same position arguments, so the elements of a test lie together
    // and differ in kind and index alone. Clock muxes are addressed through the register kind.
    DEV_GLOBAL_ID pin(int index) const { return ri->get_gid(DEV_ELEMENT_LCELL, 1, 1, 0, index); }
    DEV_GLOBAL_ID wire(DEV_ELEMENT_ENUM kind, int index) const { return ri->get_gid(kind, 1, 1, 0, index); }
    DEV_GLOBAL_ID mux(int index) const { return ri->get_gid(DEV_ELEMENT_FF, 1, 1, 0, index); }
    // The skip-view parents' gids of a terminal's sink nodes.
    std::vector<DEV_GLOBAL_ID> sink_parents(const CDB_ATOM_ITERM* iterm) const {
        // Parents are listed in the order of the terminal's mapping: the sink from the network
        // comes first and one added by a fix-up after it. The expected lists below rely on that.
        std::vector<DEV_GLOBAL_ID> parents;
        const CDB_RE_ROUTING_HIPI_SKIP skip;
        for (int sink : routing.get_iterm_mappings(iterm, CDB_ATOM_LOGICAL_PORT(iterm), skip))
            parents.push_back(routing.get_payload(routing.get_parent(sink, skip)).get_gid());
        return parents;
    }

    const DYGR_ROUTE_INFO* ri = nullptr;
    FAKE_PORT_MAP port_map;
};

// A logic-cell input whose pin (slot 2) is a hyper-register element gets a
// second sink at the mirror pin (slot 5) ending a single-child branch of the
// pin's parent; when its driver is the routing register on that pin, the
// register's clock gets a second sink at the branch's first clock mux.
TEST_F(CdbReRoutingPortMapFixUp, LogicCellInputsGetTheMirrorPin) {
    enum BRANCH { MIRROR_LEAF, THROUGH_OUTPUT_PIN, BRANCHING, WRONG_SLOT };
    // Each case lists the elements expected above the sinks afterwards. A list with two entries
    // means that a sink was added, a list with one that the terminal was left alone.
    const struct {
        BRANCH branch;
        std::vector<DEV_GLOBAL_ID> data_parents;
        std::vector<DEV_GLOBAL_ID> clock_parents;
    } cases[] = {
        {MIRROR_LEAF, {pin(2), pin(5)}, {mux(1), mux(0)}},
        // An output pin has no clock muxes: the clock is left alone.
        {THROUGH_OUTPUT_PIN, {pin(2), pin(5)}, {mux(1)}},
        {BRANCHING, {pin(2)}, {mux(1)}},
        {WRONG_SLOT, {pin(2)}, {mux(1)}},
    };
    CDB_ATOM_NODE* cell = add(new KIND_ATOM(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM, true, false, 0));
    CDB_ATOM_ITERM* data = cdb_atom_test::add_input(cell, DB_DATA_A);
    CDB_ATOM_NODE* reg = add_ff();  // the routing register on pin 2
    // The register's location is the gid of pin 2 itself, which makes it the routing register on
    // the pin that the network passes on its way to the cell.
    reg->set_location(reg->get_location_element(), pin(2));
    CDB_ATOM_ITERM* clock = cdb_atom_test::add_input(reg, DB_IPORT_CLK);
    CDB_ATOM_NODE* clock_src = add_ff();
    // In the netlist src drives the register and the register drives the cell, while the network
    // below runs from src straight to the cell. The split at the end of the build brings the two
    // into line.
    q(src)->insert_fanout(d(reg));
    q(reg)->insert_fanout(data);
    q(clock_src)->insert_fanout(clock);

    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.branch));
        // src.q -> H wire -> {pin 2 -> data, <branch>}; clock_src.q -> V wire -> {mux 1 -> clock, mux 0}.
        NETWORK network;
        const int fork = network.append_child(network.insert_root(NODE(q(src))), NODE(wire(DEV_ELEMENT_H_WIRE, 0)));
        network.append_child(network.append_child(fork, NODE(pin(2))), NODE(data));
        if (c.branch == MIRROR_LEAF) network.append_child(fork, NODE(pin(5)));
        // A leaf like the first case, but in slot 4. A free sibling pin isn't enough; it has to be
        // the mirror slot.
        if (c.branch == WRONG_SLOT) network.append_child(fork, NODE(pin(4)));
        if (c.branch == THROUGH_OUTPUT_PIN)
            network.append_child(network.append_child(fork, NODE(pin(20))), NODE(pin(5)));
        // Pin 5 is present here too, but its branch forks into pins 5 and 6. The search follows
        // single-child chains, so it doesn't reach the pin.
        if (c.branch == BRANCHING) {
            const int w = network.append_child(fork, NODE(wire(DEV_ELEMENT_H_WIRE, 1)));
            network.append_child(w, NODE(pin(5)));
            network.append_child(w, NODE(pin(6)));
        }
        const int clock_fork =
            network.append_child(network.insert_root(NODE(q(clock_src))), NODE(wire(DEV_ELEMENT_V_WIRE, 0)));
        network.append_child(network.append_child(clock_fork, NODE(mux(1))), NODE(clock));
        // Mux 0 is a leaf without a clock sink, ready to take the second one in the first case.
        network.append_child(clock_fork, NODE(mux(0)));

        routing.clear();
        // The count is set to zero by hand so that each case can expect an absolute value,
        // whatever the earlier cases left behind.
        cdb_re_routing_state(routing).m_count = 0;
        bool modified = false;
        {
            CDB_RE_ROUTING_MODIFIER modifier(routing, "fix_up");
            // Passing a port map is what sets this build apart from the earlier tests, which pass
            // null. The map is empty here: the mirror pin is found from the route info and the
            // tree.
            modifier.create_from_stitched_network(network, &netlist, &port_map);
            modified = modifier.is_modified();
        }
        EXPECT_EQ(sink_parents(data), c.data_parents);
        EXPECT_EQ(sink_parents(clock), c.clock_parents);
        // Both terminals start with one sink from the network, hence the 2. The first case gives 2
        // + 2 - 2 = 2 added sinks and a count of 3, the second 2 + 1 - 2 = 1 and a count of 2, the
        // others 0 and a count of 1.
        const unsigned added = static_cast<unsigned>(c.data_parents.size() + c.clock_parents.size() - 2);
        EXPECT_EQ(routing.get_count(), 1u + added);
        // Building the store doesn't by itself set the flag; an added sink does.
        EXPECT_EQ(modified, added != 0);
        EXPECT_EQ(routing.get_num_hipi_registers(), 1u);  // split at the register afterwards
    }
}

// A global input of a register of mode 392 or 401 or of a memory logic cell
// moves under the routing element of its top-level device port.
TEST_F(CdbReRoutingPortMapFixUp, GlobalInputsMoveUnderTheirTopLevelPort) {
    const DEV_GLOBAL_ID port_wire = wire(DEV_ELEMENT_H_WIRE, 0);
    const DEV_GLOBAL_ID w1 = wire(DEV_ELEMENT_H_WIRE, 1);
    const DEV_GLOBAL_ID w2 = wire(DEV_ELEMENT_V_WIRE, 0);
    // The last three kinds reuse mode 392 and drop one condition each: the placement, the global
    // signal or the port mapping. Since FF_392 moves, the dropped condition is what stops the
    // move.
    enum KIND { FF_392, FF_401, FF_OTHER_MODE, LUTRAM, UNPLACED, NOT_GLOBAL, UNMAPPED };
    const struct {
        KIND kind;
        bool moved;
    } cases[] = {{FF_392, true},    {FF_401, true},      {FF_OTHER_MODE, false}, {LUTRAM, true},
                 {UNPLACED, false}, {NOT_GLOBAL, false}, {UNMAPPED, false}};
    // Atoms of earlier cases stay in the netlist. Each case makes a new input and driver, so no
    // case sees the settings of another.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        CDB_ATOM_NODE* atom = nullptr;
        CDB_ATOM_ITERM* input = nullptr;
        if (c.kind == LUTRAM) {
            atom = add(new KIND_ATOM(CDB_ATOM_WYVERNEL_RAM_BLOCK_ENUM, false, true, 0));
            input = cdb_atom_test::add_input(atom, DB_IPORT_ENA);
        } else {
            atom = add_mode_ff(c.kind == FF_401 ? 401 : c.kind == FF_OTHER_MODE ? 400 : 392);
            input = d(atom);
        }
        if (c.kind != UNPLACED) atom->set_location(atom->get_location_element(), 5);  // a logic block
        CDB_ATOM_NODE* driver = add_ff();
        q(driver)->insert_fanout(input);
        // The driver is marked global for the very usage this input reports; an input counts as
        // global through the signal that drives it.
        if (c.kind != NOT_GLOBAL) q(driver)->set_auto_global(input->get_any_usage_as());
        // Port ids are the element's index, without the top bit, plus one. For an element with
        // index 12 the map holds 13, and the fix-up has to undo both steps to reach the gid.
        if (c.kind != UNMAPPED) port_map.map(input, (port_wire & 0x7FFFFFFFu) + 1);

        NETWORK network;
        int n = network.insert_root(NODE(q(driver)));
        // Builds the chain driver -> port_wire -> w1 -> w2 -> input. The input starts two elements
        // below the one for its port, so a move is visible as a change of parent from w2 to
        // port_wire.
        for (DEV_GLOBAL_ID w : {port_wire, w1, w2}) n = network.append_child(n, NODE(w));
        network.append_child(n, NODE(input));
        routing.clear();
        {
            CDB_RE_ROUTING_MODIFIER modifier(routing, "fix_up");
            modifier.create_from_stitched_network(network, &netlist, &port_map);
        }
        EXPECT_EQ(sink_parents(input), std::vector<DEV_GLOBAL_ID>{c.moved ? port_wire : w2});
        // The elements that led to the input stay in the tree.
        const CDB_RE_ROUTING_HIPI_SKIP skip;
        const int source = routing.get_oterm_mapping(q(driver), CDB_ATOM_LOGICAL_PORT(q(driver)), skip);
        // One source, three wires and one sink. The move relinks the existing sink: it neither
        // adds a second one nor trims w1 and w2, which now lead nowhere.
        EXPECT_EQ(routing.get_forest().num_nodes(), 5);
        EXPECT_NE(source, KGL::INVALID_ID);
    }
}

// The debug mode is read once per process: the numbered dumps are checked
// in a child process of their own.
TEST_F(CdbReRoutingFromNetwork, DebugModeDumpsNumberedSkipViews) {
    // The body runs in the child, where the debug mode is on from the start. Its return value is
    // the result, so a mismatch is carried out as a non-zero status.
    expect_in_debug_child([this] {
        cdb_re_routing_state(routing).m_atom_netlist = nullptr;
        int status = 0;
        // The file name joins the operation, the modifier's name and a number that rises with each
        // build in the process: the first pass writes 0 and the second 1.
        for (const char* name :
             {"create_from_stitched_network.stitch.0.rt", "create_from_stitched_network.stitch.1.rt"}) {
            NETWORK network;
            network.append_child(network.append_child(network.insert_root(NODE(q(src))), NODE(7u)), NODE(d(a)));
            {
                CDB_RE_ROUTING_MODIFIER modifier(routing, "stitch");
                modifier.create_from_stitched_network(network, &netlist, nullptr);
            }
            // The expected text is produced from the finished store in the skip view, so the check
            // follows the dump format and doesn't fix it here.
            std::ostringstream expected;
            routing.debug_dump(expected, CDB_RE_ROUTING_HIPI_SKIP());
            // Sets the status without leaving the loop, so the second dump is still checked when
            // the first one differs.
            if (!dump_file_holds(name, expected.str())) status = 1;
        }
        return status;
    });
}

}  // namespace
}  // namespace cdb_re_routing_test
