// Hop trees from a routing store on the synthetic die: the built shape and
// term ids, corner slots, the routing-network atom map's answers (missing
// gids, hyper-register sinks), and the placing of input terminals the
// routing does not reach in pre-route runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "platform/dbcm/dbcm_bundle.h"
#include "platform/dev/dbs_translator.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/fio/fio_path.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg_debug.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/u2b2/u2b2_port_map.h"
#include "tsm/tdb/tdb_annotations.h"
#include "tsm/tdb/tdb_corner.h"
#include "tsm/tdb/tdb_corner_manager.h"
#include "tsm/tdb/tdb_re_network_atom_manager.h"
#include "tsm/tdb/test/tdb_atom_fixture.h"

// The number of the next routing dump file of the process.
extern int pti_dump_re_network_index;

namespace {

// The configuration ports of terminals, set once per terminal.
class FAKE_PORTS : public U2B2_PORT_MAP_INTERFACE {
  public:
    void map(const void* term, std::uint64_t port) { m_ports[term].push_back(port); }
    KTL_SMALL_VECTOR<std::uint64_t> get_port_ids(const CDB_ATOM_ITERM* iterm, bool top_level) const override {
        return ports(iterm, top_level);
    }
    KTL_SMALL_VECTOR<std::uint64_t> get_port_ids(const CDB_ATOM_OTERM* oterm, bool top_level) const override {
        return ports(oterm, top_level);
    }
    U2B2_OPORT_IDENTITY get_oport_identity(const CDB_ATOM_NODE*, const CDB_ATOM_OTERM*) const override {
        return {DB_OPORT_REGOUT, 0};
    }

  private:
    KTL_SMALL_VECTOR<std::uint64_t> ports(const void* term, bool top_level) const {
        KTL_SMALL_VECTOR<std::uint64_t> out;
        const auto it = m_ports.find(term);
        if (top_level && it != m_ports.end())
            for (std::uint64_t port : it->second) out.push_back(port);
        return out;
    }
    std::map<const void*, std::vector<std::uint64_t>> m_ports;
};

// ff_a (at placement location 5) drives ff_b.d (location 6) and ff_c.d
// (location 7, no port mapping). The routing store is bound to the netlist.
class TdbReHopTrees : public tdb_test::TDB_ATOM_FIXTURE {
  protected:
    TdbReHopTrees() {
        bundle.get_port_map_db()->set_source(&ports);
        DBCM_BUNDLE_SINGLETON::set_bundle(&bundle);
        routing.attach_atom_netlist(&netlist, CDB_TRAVERSE::LOCAL);
        ff_c = cdb_atom_test::add_named_atom(netlist, *ns, tdb_test::make_ff(), "ff_c");
        d_c = ff_c->get_input_term_by_type(DB_IPORT_DATAIN, 0);
        q_a->insert_fanout(d_c);
        ff_a->set_location(DEV_ELEMENT_LCELL, 5);
        ff_b->set_location(DEV_ELEMENT_LCELL, 6);
        ff_c->set_location(DEV_ELEMENT_LCELL, 7);
        const DYGR_ROUTE_INFO* ri = device.get_die().get_route_info();
        g_out = ri->get_oport_gid(0, DB_OPORT_COMBOUT, 0);
        g_wire = *ri->begin_fanout_gids(g_out);
        g_in = ri->get_iport_gid(1, DB_DATA_A, 0);
        ports.map(q_a, port_of(g_out));
        ports.map(d_b, port_of(g_in));
    }
    ~TdbReHopTrees() override { DBCM_BUNDLE_SINGLETON::set_bundle(nullptr); }

    // The configuration port of a routing element on the synthetic die.
    static std::uint64_t port_of(unsigned gid) { return (gid & 0x7FFFFFFFu) + 1; }
    void set_family_device(DEV_DEVICE_ENUM dev, DEV_PART_ENUM part) {
        *device.get_basic_info() = DEV_BASIC_INFO(dev, part);
    }

    // Routing-store nodes, built through the store's operations.
    int source(const CDB_ATOM_OTERM* oterm) { return routing.insert_source(oterm).first; }
    int sink(int parent, const CDB_ATOM_ITERM* iterm) { return routing.insert_sink(parent, iterm); }
    int element(int parent, unsigned gid) { return routing.append_child(parent, static_cast<int>(gid)); }
    int group(int parent) { return routing.insert_virtual_sink(parent); }
    // The dump of the tree store, trees only.
    std::string trees(const TDB_RE_HOP_MANAGER& hops) {
        const FIO_TEMP_DIR dir("tdb_trees");
        const std::string path = dir.at("trees.txt");
        hops.dump_all_re_hops(FIO_PATH(path));
        std::string text = FIO_TEMP_DIR::read_file(path);
        return text.substr(text.find("Root #0"));
    }
    static std::string line(int id, unsigned gid) {
        return "ID " + std::to_string(id) + ": " + std::to_string(gid) + ",2\n";
    }

    DYGR_SCOPED_DEVICE device;
    FAKE_PORTS ports;
    DBCM_BUNDLE bundle;
    CDB_RE_ROUTING routing;
    TDB_RE_HOP_MANAGER hops;
    CDB_ATOM_NODE* ff_c = nullptr;
    CDB_ATOM_ITERM* d_c = nullptr;
    unsigned g_out = 0, g_wire = 0, g_in = 0;
};

TEST_F(TdbReHopTrees, BuildsOneTreePerRoutedOutputWithDenseTermIds) {
    // q_a -> out pin -> wire -> { in pin -> d_b, group { bus_in } }; bus_out unrouted.
    const int wire = element(element(source(q_a), g_out), g_wire);
    sink(element(wire, g_in), d_b);
    sink(group(wire), bus_in);
    hops.create_all_trees(&netlist, routing, false, false);
    EXPECT_EQ(trees(hops), "Root #0\n=======\n" + line(0, 5) + line(1, g_out) + line(2, g_wire) + line(3, g_in) +
                               line(4, 6) + "ID 2: " + std::to_string(g_wire) + ",2 [repeat]\n" +
                               line(5, TDB_INVALID_GID) + "\n\n");
    EXPECT_EQ(hops.get_oterm_for_re_hop(0), q_a);
    EXPECT_EQ(hops.get_forest().get_node(0).m_re_xterm_id, 0);
    EXPECT_EQ(hops.get_re_hop_for_iterm(d_b), 4);
    EXPECT_EQ(hops.get_re_hop_for_iterm(bus_in), 5);
    EXPECT_EQ(hops.get_forest().get_node(5).m_re_xterm_id, 1);
    EXPECT_FALSE(hops.get_forest().get_node(5).m_is_dem_re);
    EXPECT_EQ(hops.get_re_hop_for_iterm(d_c), TDB_ILLEGAL_ID);  // unreached, not a pre-route run
    EXPECT_EQ(hops.get_re_hop_for_oterm(bus_out), TDB_ILLEGAL_ID);
    MSG_EXPECT_INTERNAL_ERROR(hops.create_all_trees(&netlist, routing, false, false), "TDB",
                              "!m_oterm_to_re_hop.exists(oterm)");
}

// A route of a million wire elements between the output and the input pin:
// one hop per element, in route order, and the sink's hop at the end.
TEST_F(TdbReHopTrees, BuildsTheTreeOfAMillionElementRoute) {
    constexpr int WIRES = 1000000;
    int at = element(source(q_a), g_out);
    for (int i = 0; i < WIRES; ++i) at = element(at, g_wire);
    sink(element(at, g_in), d_b);
    hops.create_all_trees(&netlist, routing, false, false);
    EXPECT_EQ(hops.get_num_hops(), WIRES + 4);
    const int sink_hop = hops.get_re_hop_for_iterm(d_b);
    EXPECT_EQ(sink_hop, WIRES + 3);
    EXPECT_EQ(hops.get_forest().get_node(hops.get_forest().get_parent(sink_hop)).m_gid, g_in);
    EXPECT_EQ(hops.get_forest().get_parent(WIRES + 1), WIRES);
    EXPECT_EQ(hops.get_forest().get_node(WIRES + 1).m_gid, g_wire);
}

TEST_F(TdbReHopTrees, SingleTreesGiveEveryCornerDelaySlotsAndTellTheObservers) {
    sink(element(element(source(q_a), g_out), g_in), d_b);
    TDB_CORNER_MANAGER* corners = tdb.get_corner_mgr();
    corners->insert_corner(TDB_TIMING_MODEL(DEV_FAMILY_JADEON, DEV_SPEED_1, DAT_FAST_MODEL, 900, 0), tdb);
    struct CREATED : TDB_RE_HOP_CALLBACK {
        std::vector<int>* m_roots;
        explicit CREATED(std::vector<int>* roots) : m_roots(roots) {}
        void created_re_tree(const TDB_RE_HOP_MANAGER&, int hop) override { m_roots->push_back(hop); }
    };
    std::vector<int> roots;
    hops.m_callbacks.m_callback_2 = std::make_unique<CREATED>(&roots);
    const TDB_RE_NETWORK_ATOM_MANAGER map(routing, false, false);
    hops.create_re_tree(q_a, map, corners);
    EXPECT_EQ(roots, std::vector<int>{0});
    ASSERT_FALSE(corners->get_corners().empty());
    for (const auto& entry : corners->get_corners())
        for (int id = 0; id < hops.get_num_hops(); ++id)
            EXPECT_TRUE(entry.second->m_re_hop_delays.m_re_delays.page_exists_at_index(id)) << id;
}

TEST_F(TdbReHopTrees, HyperRegisterSinksBindToTheirElementWhoseRoutingIsNotFollowed) {
    // ff_b sits on the wire as a hyper-register: its d binds to the wire's hop.
    ff_b->set_location(DEV_ELEMENT_LCELL, g_wire);
    const int wire = element(element(source(q_a), g_out), g_wire);
    sink(element(wire, g_in), d_c);
    hops.create_all_trees(&netlist, routing, false, false);
    EXPECT_EQ(trees(hops), "Root #0\n=======\n" + line(0, 5) + line(1, g_out) + line(2, g_wire) + "\n\n");
    EXPECT_EQ(hops.get_re_hop_for_iterm(d_b), 2);
    EXPECT_EQ(hops.get_iterm_for_re_hop(2), d_b);
    EXPECT_EQ(hops.get_re_hop_for_iterm(d_c), TDB_ILLEGAL_ID);
}

TEST_F(TdbReHopTrees, MissingElementOfAMappedOutputPortIsAnInternalError) {
    ports.map(q_a, 0);  // configuration port 0 names no routing element
    sink(element(element(source(q_a), g_out), g_in), d_b);
    const DBS_TRANSLATOR translator;
    MSG_EXPECT_INTERNAL_ERROR(
        hops.create_all_trees(&netlist, routing, false, false), "TDB",
        std::string("Missing RE GID - Atom OTERM ") + translator.get_debug_string_name(q_a->get_any_usage_as()) +
            " of " + translator.get_debug_string_name(ff_a->get_atom_type()) + " atom " +
            std::to_string(ff_a->get_id()) + " (top|ff_a) has IHC port IHC_PORT_0 which couldn't be found in the BLC");
}

// Where ff_c.d, which the routing does not reach, ends up: by family, run
// kind and DEM routing elements. The tree: out pin -> { wire, in pin -> d_b }.
TEST_F(TdbReHopTrees, DanglingInputTerminalsByFamilyRunAndDemElements) {
    struct CASE {
        const char* name;
        DEV_DEVICE_ENUM device;
        DEV_PART_ENUM part;
        bool pre_route;
        bool dem;
        int parent;  // hop of d_c's parent: -1 none, 0 the root, 2 the wire
        bool dem_flag;
    };
    const CASE cases[] = {
        {"routed run", DEV_DEVICE_SYN_J300, DEV_PART_SYN_J300_C1, false, true, -1, false},
        {"pre-route, no DEM elements", DEV_DEVICE_SYN_J300, DEV_PART_SYN_J300_C1, true, false, -1, false},
        {"pre-route, DEM elements: under the root", DEV_DEVICE_SYN_J300, DEV_PART_SYN_J300_C1, true, true, 0, true},
        {"clock-leaf family: under the first element leaf", DEV_DEVICE_SYN_W100, DEV_PART_SYN_W100_C1, true, false, 2,
         false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        set_family_device(c.device, c.part);
        CDB_RE_ROUTING fresh;
        routing.clear();
        routing.attach_atom_netlist(&netlist, CDB_TRAVERSE::LOCAL);
        const int out = element(source(q_a), g_out);
        element(out, g_wire);
        sink(element(out, g_in), d_b);
        TDB_RE_HOP_MANAGER store;
        store.create_all_trees(&netlist, routing, c.pre_route, c.dem);
        const int hop = store.get_re_hop_for_iterm(d_c);
        EXPECT_EQ(hop == TDB_ILLEGAL_ID ? -1 : store.get_forest().get_parent(hop), c.parent);
        if (hop != TDB_ILLEGAL_ID) {
            EXPECT_EQ(store.get_forest().get_node(hop).m_gid, TDB_INVALID_GID);
            EXPECT_EQ(store.get_forest().get_node(hop).m_is_dem_re, c.dem_flag);
        }
    }
}

// ---------------------------------------------------------------- settings read at load
class TdbReNetworkSettings : public TdbReHopTrees {
  protected:
    void SetUp() override {
        const char* file = std::getenv("DD_SETTINGS_FILE");
        if (file == nullptr || std::string(file).find("tdb_re_network_settings") == std::string::npos)
            GTEST_SKIP() << "runs with tdb_re_network_settings.ini";
        msg_debug_capture_clear();
        // Every map dumps the routing into the working folder: a fresh one.
        m_cwd.emplace("tdb_re_networks");
        m_dir = m_cwd->path();
    }
    void TearDown() override { m_cwd.reset(); }
    std::optional<FIO_TEMP_WORKING_DIR> m_cwd;
    std::filesystem::path m_dir;
    static std::vector<std::string> debug_lines() {
        std::vector<std::string> lines;
        for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines())
            if (line.module_tag == "TDB" && line.level == MSG_D_LEVEL_2) lines.push_back(line.text);
        return lines;
    }
};

TEST_F(TdbReNetworkSettings, MissingGidsAndMultipleMappingsBecomeDebugLines) {
    const TDB_RE_NETWORK_ATOM_MANAGER map(routing, false, false);
    ports.map(q_a, 0);  // a second mapping without element
    std::vector<unsigned> gids;
    EXPECT_TRUE(map.get_re_gid_from_atom_oterm(q_a, gids));
    EXPECT_EQ(gids, std::vector<unsigned>{g_out});
    ports.map(d_c, 0);  // the only mapping has no element
    EXPECT_EQ(map.get_re_gid_from_atom_iterm(d_c), TDB_INVALID_GID);
    ports.map(d_b, 0);
    ports.map(d_b, 9);  // three mappings: the first one counts
    EXPECT_EQ(map.get_re_gid_from_atom_iterm(d_b), g_in);
    // The die's placement and routing parts were loaded by the map, in that order.
    const std::vector<std::string> lines = debug_lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "TDB_RE_NETWORK_ATOM_MANAGER is loading DYGR place info since it is not loaded.");
    EXPECT_EQ(lines[1], "TDB_RE_NETWORK_ATOM_MANAGER is loading DYGR route info since it is not loaded.");
    EXPECT_EQ(lines[2].rfind("Missing RE GID - Atom OTERM ", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3].rfind("Missing RE GID - ITERM ", 0), 0u) << lines[3];
    EXPECT_NE(lines[4].find("but found multiple:\n\tIHC_PORT_" + std::to_string(port_of(g_in)) +
                            "\n\tIHC_PORT_0\n\tIHC_PORT_9"),
              std::string::npos)
        << lines[4];
}

TEST_F(TdbReNetworkSettings, EveryMapDumpsTheRoutingToANumberedFile) {
    const int first = pti_dump_re_network_index;
    for (int i = 0; i < 3; ++i) const TDB_RE_NETWORK_ATOM_MANAGER map(routing, false, false);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(std::filesystem::exists(m_dir / ("pti_re_networks_" + std::to_string(first + i) + ".echo"))) << i;
    EXPECT_EQ(pti_dump_re_network_index, first + 3);
}

}  // namespace
