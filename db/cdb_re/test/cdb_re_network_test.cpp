// Routing networks: the array encoding of both builders, validation, the
// text dumps with and without a routing graph, dump files and the
// graph-type table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "db/cdb_re/cdb_re_network.h"
#include "kgl/kgl_forest.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

#define CDB_RE_EXPECT_INTERNAL_ERROR(statement, module, text) MSG_EXPECT_INTERNAL_ERROR(statement, module, text)

using NETWORK = std::unique_ptr<CDB_RE_NETWORK>;

// "id:value(children) ..." per tree, in root order.
std::string shape_of(const CDB_RE_NETWORK& f, int id) {
    std::string s = std::to_string(id) + ":" + std::to_string(f.get_node(id));
    if (f.is_leaf(id)) return s;
    s += "(";
    bool first = true;
    for (int child : f.child_ids(id)) {
        s += (first ? "" : ",") + shape_of(f, child);
        first = false;
    }
    return s + ")";
}
std::string shape_of(const CDB_RE_NETWORK& f) {
    std::string s;
    for (int root : f.root_ids()) s += (s.empty() ? "" : " ") + shape_of(f, root);
    return s;
}

bool same_records(const CDB_RE_NETWORK& a, const CDB_RE_NETWORK& b) {
    if (a.num_node_ids() != b.num_node_ids() || a.get_first_root() != b.get_first_root()) return false;
    for (int id = 0; id < a.num_node_ids(); ++id) {
        const auto& x = a.get_node_data()[id];
        const auto& y = b.get_node_data()[id];
        if (x.node != y.node || x.first_child != y.first_child || x.last_child != y.last_child ||
            x.prev_sibling != y.prev_sibling || x.next_sibling != y.next_sibling || x.parent != y.parent) {
            return false;
        }
    }
    return true;
}

std::string dump(const CDB_RE_NETWORK& f) {
    std::ostringstream os;
    cdb_re_dump_network(os, f);
    return os.str();
}

// No device is current while a test runs; the one current before comes back.
class CdbReNetwork : public ::testing::Test {
  protected:
    void SetUp() override {
        m_previous = DMGR_UTILITY::get_current_device();
        DMGR_UTILITY::set_current_device(nullptr);
    }
    void TearDown() override { DMGR_UTILITY::set_current_device(m_previous); }
    const DEV_DEVICE* m_previous = nullptr;
};

TEST_F(CdbReNetwork, both_builders_read_the_array_encoding) {
    struct CASE {
        std::vector<std::int32_t> array;
        const char* shape;
    };
    const std::vector<CASE> cases = {
        {{}, ""},
        {{-1, -1, -1}, ""},
        {{5, 6, 7, 5, 8}, "0:5(1:6(2:7),3:8)"},
        {{5, 6, -1, 5, 7}, "0:5(1:6) 2:5(3:7)"},
        {{5, 6, 6}, "0:5(1:6)"},
        {{5, 6, 7, 6, 8}, "0:5(1:6(2:7,3:8))"},
        {{5, 6, 7, 5, 6, 9, -1, 7}, "0:5(1:6(2:7,3:9)) 4:7"},  // a repeat reaches any node of the net
        {{5, -5, 0x7fffffff}, "0:5(1:-5(2:2147483647))"},      // any payload but -1 is taken
        {{-1, 3, -1, -1, 3}, "0:3 1:3"},
    };
    for (const CASE& c : cases) {
        NETWORK ordered(cdb_re_create_network_from_array(c.array));
        NETWORK hashed(cdb_re_create_test_re_network(c.array));
        EXPECT_EQ(shape_of(*ordered), c.shape);
        EXPECT_TRUE(same_records(*ordered, *hashed)) << c.shape;
        EXPECT_EQ(get_num_roots(ordered.get()), ordered->num_roots());
    }
    CDB_RE_EXPECT_INTERNAL_ERROR(get_num_roots(nullptr), "CDB_RE", "re");
}

TEST_F(CdbReNetwork, validation_rejects_negative_payloads_of_live_nodes) {
    NETWORK valid(cdb_re_create_network_from_array({0, 1, 2, -1, 0x7ffffffe}));
    cdb_re_validate_network(*valid);

    NETWORK invalid(cdb_re_create_network_from_array({5, 6, -5, 7}));
    CDB_RE_EXPECT_INTERNAL_ERROR(cdb_re_validate_network(*invalid), "CDB_RE",
                                 "Invalid DYGR_ROUTE_GRAPH_ID -5 (unsigned 4294967291) found in CDB_RE_NETWORK");
    // Erasing the bad node leaves a free record behind, which is not tested.
    invalid->erase(2);
    ASSERT_TRUE(invalid->is_free(2));
    cdb_re_validate_network(*invalid);
}

TEST_F(CdbReNetwork, dump_without_a_routing_graph_writes_uids) {
    NETWORK net(cdb_re_create_network_from_array({5, 6, 7, 5, 8}));
    EXPECT_EQ(dump(*net),
              "Num Node IDs: 4\nNum Nodes: 4\nNum Roots: 1\n\n"
              "Root #0\n=======\n"
              "ID 0: 5\nID 1: 6\nID 2: 7\nID 0: 5 [repeat]\nID 3: 8\n\n\n");

    // A device without a routing graph, or a graph that is not ready, dumps the same.
    DEV_BASIC_INFO info(DEV_DEVICE_SYN_W100, DEV_PART_SYN_W100_C1);
    DEV_DEVICE plain(&info);
    DMGR_UTILITY::set_current_device(&plain);
    const std::string plain_text = dump(*net);
    DYGR_SCOPED_DEVICE device;
    device.get_die().get_route_info()->set_ready(false);
    EXPECT_EQ(dump(*net), plain_text);
    EXPECT_NE(plain_text.find("ID 3: 8\n"), std::string::npos);
}

TEST_F(CdbReNetwork, dump_with_a_routing_graph_names_the_elements) {
    DYGR_SCOPED_DEVICE device;  // 4 x 4 tiles; slot 20 of tile 0 is an output pin, 24 the first east wire
    const DYGR_ROUTE_INFO& ri = *device.get_die().get_route_info();
    const int pin = dygr_get_router_id_from_gid(ri.get_oport_gid(0, DB_OPORT_COMBOUT, 0));
    const int wire = dygr_get_router_id_from_gid(ri.get_gid(DEV_ELEMENT_H_WIRE, 0, 0, 0, 0));
    NETWORK net(cdb_re_create_network_from_array({pin, wire}));
    const std::string pin_gid = std::to_string(0x80000000u + static_cast<unsigned>(pin));
    const std::string wire_gid = std::to_string(0x80000000u + static_cast<unsigned>(wire));
    EXPECT_EQ(dump(*net),
              "Num Node IDs: 2\nNum Nodes: 2\nNum Roots: 1\n\nRoot #0\n=======\n"
              "ID 0: LCELL:X0Y0Z0I20 [gid = " +
                  pin_gid + "] [uid = " + std::to_string(pin) +
                  "]\n"
                  "ID 1: H_WIRE:X0Y0Z0I0::E1_T0 [gid = " +
                  wire_gid + "] [uid = " + std::to_string(wire) + "]\n\n\n");

    // A payload that names no element of the graph still dumps.
    NETWORK outside(cdb_re_create_network_from_array({-5}));
    EXPECT_NE(dump(*outside).find("ID 0:  [gid = 4294967291] [uid = -5]"), std::string::npos);

    NETWORK illegal(cdb_re_create_network_from_array({0x7fffffff}));
    CDB_RE_EXPECT_INTERNAL_ERROR(dump(*illegal), "CDB_RE", "gid != DEV_ILLEGAL_GLOBAL_ID");

    // Element queries need an active routing graph.
    DYGR_ROUTE_INFO_SINGLETON_MANAGER& manager = DYGR_ROUTE_INFO_SINGLETON_MANAGER::get_instance();
    const DYGR_ROUTE_INFO* active = manager.activate(nullptr);
    CDB_RE_EXPECT_INTERNAL_ERROR(dump(*net), "DYGR", "m_active.is_valid()");
    manager.activate(active);
}

TEST_F(CdbReNetwork, dump_files) {
    const FIO_TEMP_DIR dir("cdb_re_network_test");
    NETWORK crf(cdb_re_create_network_from_array({1}));
    NETWORK blc(cdb_re_create_network_from_array({2, 3}));
    NETWORK fcd(cdb_re_create_network_from_array({4, -1, 5}));

    cdb_re_dump_networks((dir / "run.7.-%s.out").string(), *crf, *blc, *fcd);
    EXPECT_EQ(FIO_TEMP_DIR::read_file(dir / "run.7.-crf.out"), dump(*crf));
    EXPECT_EQ(FIO_TEMP_DIR::read_file(dir / "run.7.-blc.out"), dump(*blc));
    EXPECT_EQ(FIO_TEMP_DIR::read_file(dir / "run.7.-fcd.out"), dump(*fcd));

    // Without a string conversion every dump goes to the same file, the last one stays.
    cdb_re_dump_networks((dir / "same.out").string(), *crf, *blc, *fcd);
    EXPECT_EQ(FIO_TEMP_DIR::read_file(dir / "same.out"), dump(*fcd));
    // The pattern is data: "%%" is a percent sign and other conversions are kept as written.
    cdb_re_dump_networks((dir / "p%%%d%s%s").string(), *crf, *blc, *fcd);
    EXPECT_EQ(FIO_TEMP_DIR::read_file(dir / "p%%dcrf%s"), dump(*crf));

    // The file form replaces what was there.
    cdb_re_dump_network((dir / "run.7.-crf.out").string(), *fcd);
    EXPECT_EQ(FIO_TEMP_DIR::read_file(dir / "run.7.-crf.out"), dump(*fcd));
    // A file that cannot be opened gets nothing and nothing fails.
    cdb_re_dump_network((dir / "missing" / "x.out").string(), *fcd);
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST_F(CdbReNetwork, graph_types_and_their_file_extensions) {
    const std::map<DYGR_GRAPH_TYPE, std::string>& map = cdb_re_get_graph_file_type_map();
    const std::vector<std::pair<DYGR_GRAPH_TYPE, std::string>> expected = {
        {DYGR_GRAPH_TYPE_BLC, ".blc"}, {DYGR_GRAPH_TYPE_CRF, ".crf"}, {DYGR_GRAPH_TYPE_FCD, ".fcd"}};
    const std::vector<std::pair<DYGR_GRAPH_TYPE, std::string>> in_key_order(map.begin(), map.end());
    EXPECT_EQ(in_key_order, expected);
    EXPECT_EQ(static_cast<int>(DYGR_GRAPH_TYPE_BLC), 1);
    EXPECT_EQ(static_cast<int>(DYGR_GRAPH_TYPE_FCD), 3);
}

}  // namespace
