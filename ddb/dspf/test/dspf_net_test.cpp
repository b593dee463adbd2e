// The reader: wrappers by device and corner, by path, by device alone;
// split and compressed databases; the views, lumped mode included; a second
// process reading what the first wrote.
#include "ddb/dspf/dspf_net.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ddb/dspf/dspf_wire_info.h"
#include "ddb/dspf/test/dspf_mdb_test_support.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/dev_fwd.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/msg_read_error.h"

namespace {

using DSPF_MDB_TEST::DB_PLAN;
using DSPF_MDB_TEST::M;

// Sets a setting for one scope.
class SCOPED_SETTING {
  public:
    // Keeps the pointer and makes no copy of the name, so the name must outlive the object; the
    // string literals passed in these tests do. The refresh has to follow the set, since it is the
    // step after which the new value counts.
    SCOPED_SETTING(char const* name, std::string const& value) : m_name(name) {
        cfg_set_value(m_name, value);
        cfg_refresh_all();
    }
    // Clears the setting and does not put an earlier value back, because none was saved. Two
    // scopes over the same name should therefore not be nested.
    ~SCOPED_SETTING() {
        cfg_clear_value(m_name);
        cfg_refresh_all();
    }

  private:
    // Not owned; read again by the destructor.
    char const* m_name;
};

class DspfNetTest : public ::testing::Test {
  protected:
    // Gives the path without the ".mdb" ending, the form in which the databases are written,
    // opened and counted here. The file on disk carries the ending.
    std::string path(std::string const& name) const { return m_dir.path().string() + "/" + name; }
    // Number of opens the shared cache holds for a database of this test. The tests compare it
    // before and after a wrapper goes, to see that the wrapper gives back just what it opened.
    int count(std::string const& name) const { return global_db_cache->get_open_count(path(name)); }
    FIO_TEMP_DIR m_dir{"dspf_net"};
};

TEST_F(DspfNetTest, PathWrapperViews) {
    DSPF_MDB_TEST::write_db(path("ddb_a_dspf_routing_models_slow"));
    {
        // Both spellings end up at one stored path without ".mdb", hence at one mapping with one
        // address. The count of 2 is one open per wrapper and not one per file.
        DSPF_WRAPPER plain(path("ddb_a_dspf_routing_models_slow").c_str());
        DSPF_WRAPPER suffixed(path("ddb_a_dspf_routing_models_slow.mdb").c_str());
        EXPECT_EQ(plain.get_ddb_path(), suffixed.get_ddb_path());
        EXPECT_EQ(plain.get_rcdata_wire_info(), suffixed.get_rcdata_wire_info());
        // This file holds circuits and RC data together, so both pointers name the same root and
        // the wrapper counts it once.
        EXPECT_EQ(plain.get_circuit_wire_info(), plain.get_rcdata_wire_info());
        EXPECT_EQ(count("ddb_a_dspf_routing_models_slow"), 2);

        DSPF_NET const net = plain.get_dspf_net(M);
        ASSERT_EQ(net.get_circuit_id(), DSPF_CIRCUIT_ID(0));
        EXPECT_EQ(net.get_num_loads(), 1u);
        EXPECT_EQ(net.get_num_drivers(), 1u);
        EXPECT_FALSE(net.has_internal_loads());
        // The pair is the node within the circuit, then the switch model: the driver sits at node
        // 0 with model 7, the load at node 2 with model 5.
        EXPECT_EQ(net.get_driver_circuit_node_and_switch_model(0), (DSPF_NODE_AND_MODEL{0, 7}));
        EXPECT_EQ(net.get_dygr_matched_load_circuit_node_and_switch_model(0), (DSPF_NODE_AND_MODEL{2, 5}));
        EXPECT_EQ(net.get_load_sram_indices(0).get_sram_index2(), 2);
        EXPECT_EQ(net.get_number_of_nodes(), 3);
        std::vector<KSPC_CAPACITOR> const caps = net.get_capacitors();  // zero capacitances left out
        ASSERT_EQ(caps.size(), 2u);
        EXPECT_EQ(caps[0].m_node, 1);
        EXPECT_EQ(caps[1].m_node, 2);
        // The tolerance must be far below the value itself: 1e-20 is about three millionths of
        // 3e-15, while a usual 1e-6 would accept any capacitance of this size.
        EXPECT_NEAR(net.get_total_cap(), 3e-15f, 1e-20f);
        EXPECT_EQ(net.get_resistors(25).size(), 2u);

        // The load of this net is an internal buffer, so it is found through the calls for loads
        // that do not match a routing element. Its gid 0 counts as a buffer gid, while M does not.
        DSPF_NET const buffered = plain.get_dspf_net(M + 1);
        EXPECT_TRUE(buffered.has_internal_loads());
        EXPECT_EQ(buffered.get_non_dygr_matched_load_gid(0), 0u);
        EXPECT_EQ(buffered.get_non_dygr_matched_load_circuit_node_and_switch_model(0), (DSPF_NODE_AND_MODEL{1, 3}));
        EXPECT_TRUE(plain.is_internal_buffer_gid(0));
        EXPECT_FALSE(plain.is_internal_buffer_gid(M));
        std::string name;
        plain.get_internal_buffer_string_representation(0, name);
        EXPECT_EQ(name, "buf");

        for (unsigned gid : {M + 2, M + 3, M + 9}) {  // missing views still name the wrapper
            DSPF_NET const missing = plain.get_dspf_net(gid);
            EXPECT_EQ(missing.get_wrapper(), &plain);
            EXPECT_EQ(missing.get_circuit(), nullptr);
            EXPECT_FALSE(missing.get_circuit_id().valid());
            EXPECT_FALSE(missing.has_internal_loads());
        }
        // Without compressed circuits: empty views, and the extracted path.
        EXPECT_EQ(plain.get_compressed_dspf_net(M).get_wrapper(), nullptr);
        EXPECT_EQ(plain.get_rpi_dspf_net(M).get_wrapper(), nullptr);
        EXPECT_FALSE(plain.is_from_mcf(M + 1));
        EXPECT_EQ(plain.get_non_mcf_dspf_net(M + 1).get_circuit(), plain.get_dspf_net(M + 1).get_circuit());
        EXPECT_EQ(plain.get_num_srams(), 5u);
        EXPECT_EQ(plain.get_sram_index(M, 2), 1u);
        EXPECT_EQ(plain.get_num_dspf_nets(), 2u);
        // Two circuits have the indices 0 and 1, so 2 is the first one past the end. It must give
        // a read error and not an access behind the list.
        EXPECT_THROW(plain.get_dspf_net_by_index(DSPF_CIRCUIT_ID(2)), MSG_READ_ERROR_EXCEPTION);
    }
    // Both wrappers ended with the inner block, which takes the count from 2 back to 0.
    EXPECT_EQ(count("ddb_a_dspf_routing_models_slow"), 0);
}

TEST_F(DspfNetTest, WithCloseDatabaseOffTheDatabasesStayOpen) {
    DSPF_MDB_TEST::write_db(path("db"));
    DSPF_WIRE_INFO const* db = nullptr;
    {
        // Declared before the wrapper, so it is destroyed after it: the setting is still "off"
        // when the wrapper's destructor decides whether to close the database.
        SCOPED_SETTING keep("dspf_close_database", "off");
        DSPF_WRAPPER wrapper(path("db").c_str());
        db = wrapper.get_circuit_wire_info();
    }
    EXPECT_EQ(count("db"), 1);
    // The pointer is still good here because the database stayed open. The test gives back the one
    // remaining count itself, so that no mapping is left for later tests.
    global_db_cache->close_db(const_cast<DSPF_WIRE_INFO*>(db));
    EXPECT_EQ(count("db"), 0);
}

// A split corner whose common database cannot be opened: the construction
// fails and leaves no count behind (a later open maps the file afresh).
TEST_F(DspfNetTest, FailedConstructionClosesWhatItOpened) {
    DB_PLAN split;
    // With the circuits left out the file holds RC data alone, so the wrapper must look for a
    // common database after it has already opened this one.
    split.m_circuits = false;
    DSPF_MDB_TEST::write_db(path("lone_slow"), split);
    EXPECT_THROW(DSPF_WRAPPER(path("lone_slow").c_str()), MSG_READ_ERROR_EXCEPTION);
    EXPECT_EQ(count("lone_slow"), 0);
    // The entry itself must be gone from the cache. A count of 0 alone would also fit an entry
    // that still points at the old mapping.
    EXPECT_EQ(global_db_cache->m_db_info_by_path.count(path("lone_slow")), 0u);
}

TEST_F(DspfNetTest, LumpedModel) {
    DSPF_MDB_TEST::write_db(path("db"));
    DSPF_WRAPPER wrapper(path("db").c_str());
    // Set after the wrapper was built: the lumped model is chosen when a view is asked for its
    // data, not when the database is opened.
    SCOPED_SETTING lumped("dspf_net_use_lumped_rc", "on");
    DSPF_NET const net = wrapper.get_dspf_net(M);
    std::vector<KSPC_RESISTOR> const rs = net.get_resistors(25);
    // The whole net shrinks to one resistor between nodes 1 and 2, with the total capacitance on
    // node 1.
    ASSERT_EQ(rs.size(), 1u);
    EXPECT_EQ(rs[0].m_node_1, 1);
    EXPECT_EQ(rs[0].m_node_2, 2);
    EXPECT_FLOAT_EQ(rs[0].m_value, 200.0f);
    std::vector<KSPC_CAPACITOR> const caps = net.get_capacitors();
    ASSERT_EQ(caps.size(), 1u);
    EXPECT_EQ(caps[0].m_node, 1);
    EXPECT_FLOAT_EQ(caps[0].m_value, net.get_total_cap());
    EXPECT_EQ(net.get_number_of_nodes(), 3);
    // The driver moves from node 0 to node 1, the near end of the single resistor, and keeps its
    // model 7. The load stays at node 2, and the node count still says 3.
    EXPECT_EQ(net.get_driver_circuit_node_and_switch_model(0), (DSPF_NODE_AND_MODEL{1, 7}));
    EXPECT_EQ(net.get_load_circuit_node_and_switch_model(0), (DSPF_NODE_AND_MODEL{2, 5}));
}

TEST_F(DspfNetTest, DeviceWrappersFindTheirFiles) {
    // Wrappers made from a device and a corner build the file name themselves and look for it in
    // this folder. The variable is removed at the end so that it does not reach other tests.
    setenv("DD_DDB_DATA_DIR", m_dir.path().c_str(), 1);
    DB_PLAN common;
    common.m_rc_data = false;
    DB_PLAN split;
    split.m_circuits = false;
    // The common file has circuits without RC data, the slow one RC data without circuits, and the
    // fast one has both. Together they cover the split and the single-file layout.
    DSPF_MDB_TEST::write_db(path("ddb_syn_j300_dspf_routing_models_common"), common);
    DSPF_MDB_TEST::write_db(path("ddb_syn_j300_dspf_routing_models_slow"), split);
    DSPF_MDB_TEST::write_db(path("ddb_syn_j300_dspf_routing_models_fast"));
    DSPF_MDB_TEST::write_db(path("ddb_syn_w100_dspf_routing_models_100c"), common);
    {
        DSPF_WRAPPER slow(DEV_DEVICE_SYN_J300, "slow");  // split: the common database too
        EXPECT_NE(slow.get_circuit_wire_info(), slow.get_rcdata_wire_info());
        EXPECT_EQ(count("ddb_syn_j300_dspf_routing_models_common"), 1);
        // The circuit comes from the common file and the resistor values from the slow one, so
        // this call works only if both were opened and fit together.
        EXPECT_EQ(slow.get_dspf_net(M).get_resistors(125).size(), 2u);
        // A second wrapper on the same device and corner shares the first one's mapping, as the
        // equal addresses show.
        DSPF_WRAPPER again(DEV_DEVICE_SYN_J300, "slow");
        EXPECT_EQ(again.get_rcdata_wire_info(), slow.get_rcdata_wire_info());

        DSPF_WRAPPER topology(DEV_DEVICE_SYN_J300);  // device alone: the common database, no RC data
        EXPECT_EQ(topology.get_circuit_wire_info(), slow.get_circuit_wire_info());
        EXPECT_EQ(topology.get_rcdata_wire_info(), nullptr);
        EXPECT_EQ(topology.get_dspf_net(M).get_num_drivers(), 1u);
        // Questions about the circuit's shape are answered without RC data, but asking for values
        // is an internal error. An empty list would look like a net without capacitors.
        EXPECT_THROW(topology.get_dspf_net(M).get_capacitors(), MSG_INTERNAL_ERROR_EXCEPTION);

        DSPF_WRAPPER family_15(DEV_DEVICE_SYN_W100);  // opens "_100c"
        EXPECT_EQ(family_15.get_ddb_path(), path("ddb_syn_w100_dspf_routing_models_100c"));
        EXPECT_EQ(count("ddb_syn_w100_dspf_routing_models_100c"), 1);
        {
            // The setting wins over the corner in the constructor call: "slow" is asked for and
            // the fast file is opened. As that file has its own circuits, no common database is
            // needed and both pointers are equal.
            SCOPED_SETTING corner("dspf_override_extraction_corner", "fast");
            DSPF_WRAPPER overridden(DEV_DEVICE_SYN_J300, "slow");
            EXPECT_EQ(overridden.get_circuit_wire_info(), overridden.get_rcdata_wire_info());
            EXPECT_EQ(overridden.get_ddb_path(), path("ddb_syn_j300_dspf_routing_models_fast"));
        }
        EXPECT_EQ(count("ddb_syn_j300_dspf_routing_models_fast"), 0);
    }
    // The split corner opened two files, so the common database must be back at 0 along with the
    // slow one.
    for (char const* name : {"ddb_syn_j300_dspf_routing_models_common", "ddb_syn_j300_dspf_routing_models_slow",
                             "ddb_syn_w100_dspf_routing_models_100c"})
        EXPECT_EQ(count(name), 0) << name;
    unsetenv("DD_DDB_DATA_DIR");
}

TEST_F(DspfNetTest, CompressedAndSwitchModelViews) {
    DB_PLAN compressed;
    compressed.m_compressed = true;
    DSPF_MDB_TEST::write_db(path("c_slow"), compressed);
    // A second file that differs in one flag: its internal buffer leads back to the circuit that
    // holds it.
    DB_PLAN cyclic = compressed;
    cyclic.m_buffer_to_itself = true;
    DSPF_MDB_TEST::write_db(path("k_slow"), cyclic);

    DSPF_WRAPPER wrapper(path("c_slow").c_str());
    ASSERT_NE(wrapper.get_compressed_circuits(), nullptr);
    // Net M + 1 has circuit 1 in the extracted list, but its compressed view answers with index 0.
    // The two indices belong to different lists and must not be mixed.
    DSPF_NET const representative = wrapper.get_compressed_dspf_net(M + 1);
    EXPECT_EQ(representative.get_circuit_id(), DSPF_CIRCUIT_ID(0));
    EXPECT_EQ(representative.get_circuit(), &wrapper.get_compressed_circuits()->m_compressed_dspf_circuits[0]);
    EXPECT_EQ(wrapper.get_compressed_dspf_net(M + 2).get_wrapper(), nullptr);
    // A default-made id is the invalid one. It is accepted and gives an empty view, not an error.
    EXPECT_EQ(wrapper.get_compressed_dspf_net_by_index(DSPF_CIRCUIT_ID()).get_wrapper(), nullptr);
    EXPECT_EQ(wrapper.get_rpi_dspf_net(M).get_circuit_id(), DSPF_CIRCUIT_ID(0));
    // There are two kinds of empty view here. M + 2 gives one that still names its wrapper but has
    // no circuit, while M + 1 gives one without even a wrapper, so callers must not take the
    // wrapper pointer as proof of a circuit.
    DSPF_NET const missing = wrapper.get_rpi_dspf_net(M + 2);
    EXPECT_EQ(missing.get_wrapper(), &wrapper);
    EXPECT_FALSE(missing.get_circuit_id().valid());
    EXPECT_EQ(wrapper.get_rpi_dspf_net(M + 1).get_wrapper(), nullptr);

    // Circuit 1 came from switch models: its chain of first internal
    // buffers ends at the extracted circuit 0.
    EXPECT_TRUE(wrapper.is_from_mcf(M + 1));
    EXPECT_FALSE(wrapper.is_from_mcf(M));
    EXPECT_EQ(wrapper.get_non_mcf_dspf_net(M + 1).get_circuit_id(), DSPF_CIRCUIT_ID(0));
    // A net that did not come from switch models is its own answer; no chain is followed.
    EXPECT_EQ(wrapper.get_non_mcf_dspf_net(M).get_circuit_id(), DSPF_CIRCUIT_ID(0));
    EXPECT_FALSE(wrapper.get_non_mcf_dspf_net(M + 2).get_circuit_id().valid());

    // A damaged file whose chain comes back to itself: no circuit, and an
    // answer.
    DSPF_WRAPPER damaged(path("k_slow").c_str());
    // The test ending at all is part of the check: following this chain without noticing the
    // repeat would loop forever.
    DSPF_NET const none = damaged.get_non_mcf_dspf_net(M + 1);
    EXPECT_EQ(none.get_wrapper(), nullptr);
    EXPECT_FALSE(none.get_circuit_id().valid());
}

// A template offset that still points inside the mapping but at bytes that
// are no template of the file (a one-byte change of a stored offset) is
// refused where it is followed, in the circuit list and in the compressed
// circuits alike; the circuits beside it still answer.
TEST_F(DspfNetTest, TemplateOffsetsMustNameATemplateOfTheFile) {
    // The values index the address table below, so both must keep the same order.
    enum TARGET { OTHER_CIRCUIT, INSIDE_A_TEMPLATE, THE_ROOT, ONE_BYTE_ON };
    for (TARGET target : {OTHER_CIRCUIT, INSIDE_A_TEMPLATE, THE_ROOT, ONE_BYTE_ON}) {
        for (bool in_compressed : {false, true}) {
            SCOPED_TRACE(testing::Message() << "target " << target << (in_compressed ? " compressed" : ""));
            DB_PLAN compressed;
            compressed.m_compressed = true;
            std::string const name = "t" + std::to_string(target) + (in_compressed ? "c" : "u");
            DSPF_MDB_TEST::write_db(path(name), compressed);
            {
                // The file is changed in a block of its own, so that it is flushed and unmapped
                // before the wrapper opens it.
                shm_mapped_file_t file(boost::interprocess::open_only, (path(name) + ".mdb").c_str());
                DSPF_WIRE_INFO* root = file.find<DSPF_WIRE_INFO>("WIREINFO").first;
                auto* packed = file.find<DSPF_COMPRESSED_CIRCUITS>("COMPRESSED_CIRCUITS").first;
                // The victim must be the circuit that is read later: compressed circuit 0 serves
                // net M, extracted circuit 1 serves net M + 1.
                DSPF_CIRCUIT& victim =
                    in_compressed ? packed->m_compressed_dspf_circuits[0] : root->m_unique_dspf_circuits[1];
                char const* t0 = reinterpret_cast<char const*>(root->m_dspf_circuit_templates[0].get());
                // Four addresses that lie inside the mapping, so a plain range check would accept
                // them all: another circuit, 8 bytes into a template, the root object, and one
                // byte past the right template.
                void const* const at[] = {&root->m_unique_dspf_circuits[0], t0 + 8, root,
                                          reinterpret_cast<char const*>(victim.m_template.get()) + 1};
                victim.m_template = static_cast<DSPF_CIRCUIT_TEMPLATE const*>(at[target]);
                file.flush();
            }
            DSPF_WRAPPER wrapper(path(name).c_str());
            DSPF_NET const damaged = in_compressed ? wrapper.get_compressed_dspf_net(M) : wrapper.get_dspf_net(M + 1);
            // The circuit itself is still found. The bad offset is refused by the calls that
            // follow it, so opening the database and getting the view both succeed.
            ASSERT_NE(damaged.get_circuit(), nullptr);
            EXPECT_THROW((void)damaged.has_internal_loads(), MSG_READ_ERROR_EXCEPTION);
            EXPECT_THROW((void)damaged.get_num_drivers(), MSG_READ_ERROR_EXCEPTION);
            EXPECT_THROW((void)damaged.get_load_circuit_node_and_switch_model(0), MSG_READ_ERROR_EXCEPTION);
            if (!in_compressed) {
                EXPECT_THROW((void)wrapper.get_non_mcf_dspf_net(M + 1), MSG_READ_ERROR_EXCEPTION);
            }
            // The circuit that was left alone: extracted circuit 1 when the compressed list was
            // damaged, circuit 0 when circuit 1 was.
            DSPF_NET const sound = wrapper.get_dspf_net(in_compressed ? M + 1 : M);
            EXPECT_EQ(sound.get_num_drivers(), 1u);
            EXPECT_EQ(sound.get_driver_circuit_node_and_switch_model(0).first, 0);
        }
    }
}

// Template reads take no lock: readers on several threads keep their
// answers while other databases are mapped and unmapped beside them.
TEST_F(DspfNetTest, ReadersOnManyThreadsWhileOtherDatabasesOpenAndClose) {
    // Two files, so that the readers' mapping stays in place while the other one comes and goes
    // 200 times.
    DSPF_MDB_TEST::write_db(path("read"));
    DSPF_MDB_TEST::write_db(path("churn"));
    DSPF_WRAPPER const wrapper(path("read").c_str());
    std::atomic<bool> stop{false};
    std::atomic<unsigned> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&] {
            // A wrong answer only raises an atomic counter. The main thread checks it after the
            // join, when no reader can change it any more.
            while (!stop.load()) {
                DSPF_NET const net = wrapper.get_dspf_net(M + 1);
                // Net M + 1 has one driver at node 0 with model 4. Net M has model 7 there, so an
                // answer from the wrong circuit would show.
                if (!net.has_internal_loads() || net.get_num_drivers() != 1 ||
                    net.get_driver_circuit_node_and_switch_model(0) != DSPF_NODE_AND_MODEL{0, 4})
                    ++wrong;
            }
        });
    for (int round = 0; round < 200; ++round) {
        DSPF_WRAPPER const other(path("churn").c_str());
        if (other.get_dspf_net(M).get_num_drivers() != 1) ++wrong;
    }
    // The readers use the wrapper and the counters by reference, so they must be stopped and
    // joined before those go out of scope. Destroying a thread that was not joined would end the
    // process.
    stop = true;
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(wrong.load(), 0u);
}

// Compressed circuits that come from a common database another wrapper
// opened stay mapped when that wrapper goes.
TEST_F(DspfNetTest, CompressedCircuitsOutliveTheWrapperThatOpenedTheirFile) {
    setenv("DD_DDB_DATA_DIR", m_dir.path().c_str(), 1);
    DB_PLAN common;
    common.m_rc_data = false;
    common.m_compressed = true;
    DSPF_MDB_TEST::write_db(path("ddb_syn_j300_dspf_routing_models_common"), common);
    // This file has its own circuits but no compressed ones, so a wrapper on it must fetch those
    // from the common database.
    DSPF_MDB_TEST::write_db(path("ddb_syn_j300_dspf_routing_models_fast"));
    auto topology = std::make_unique<DSPF_WRAPPER>(DEV_DEVICE_SYN_J300);
    EXPECT_EQ(count("ddb_syn_j300_dspf_routing_models_common"), 2);  // its own and its compressed circuits'
    {
        DSPF_WRAPPER fast(DEV_DEVICE_SYN_J300, "fast");
        // The new wrapper adds one count for the compressed circuits: 2 + 1 = 3. Dropping the
        // first wrapper takes its 2 away and leaves 1, which keeps the file mapped for the reads
        // below.
        EXPECT_EQ(count("ddb_syn_j300_dspf_routing_models_common"), 3);
        topology.reset();
        EXPECT_EQ(count("ddb_syn_j300_dspf_routing_models_common"), 1);
        DSPF_NET const net = fast.get_compressed_dspf_net(M + 1);
        ASSERT_NE(net.get_circuit(), nullptr);
        EXPECT_EQ(net.get_num_drivers(), 1u);
        EXPECT_TRUE(fast.is_from_mcf(M + 1));
    }
    EXPECT_EQ(count("ddb_syn_j300_dspf_routing_models_common"), 0);
    EXPECT_EQ(count("ddb_syn_j300_dspf_routing_models_fast"), 0);
    unsetenv("DD_DDB_DATA_DIR");
}

// The child half of SecondProcessReadsWhatTheFirstWrote: it runs only when
// that test starts this binary again.
TEST(DspfNetChild, ReadsTheDatabaseOfTheParent) {
    // In a normal run the variable is not set and the test counts as skipped, since the database
    // it needs exists only while the parent test runs.
    if (std::getenv("DSPF_NET_CHILD") == nullptr) GTEST_SKIP() << "run by SecondProcessReadsWhatTheFirstWrote";
    // The file is found by device and corner through the folder variable the parent sets, so no
    // path has to be handed over.
    DSPF_WRAPPER wrapper(DEV_DEVICE_SYN_J300, "fast");
    EXPECT_EQ(wrapper.get_num_dspf_nets(), 2u);
    DSPF_NET const net = wrapper.get_dspf_net(M);
    ASSERT_EQ(net.get_circuit_id(), DSPF_CIRCUIT_ID(0));
    EXPECT_EQ(net.get_driver_circuit_node_and_switch_model(0), (DSPF_NODE_AND_MODEL{0, 7}));
    std::vector<KSPC_RESISTOR> const rs = net.get_resistors(125);
    ASSERT_EQ(rs.size(), 2u);
    EXPECT_NEAR(rs[1].m_value, 330.0f, 1e-3);
    EXPECT_EQ(wrapper.get_dspf_net(M + 1).get_non_dygr_matched_load_gid(0), 0u);
}

TEST_F(DspfNetTest, SecondProcessReadsWhatTheFirstWrote) {
    DSPF_MDB_TEST::write_db(path("ddb_syn_j300_dspf_routing_models_fast"));
    // Kept open across the fork and the child's whole run, so two processes have the file mapped
    // at the same time.
    DSPF_WRAPPER mine(path("ddb_syn_j300_dspf_routing_models_fast").c_str());  // mapped here meanwhile
    pid_t const child = ::fork();
    ASSERT_GE(child, 0);
    // The child sets the variables for itself alone. execl comes back only on failure, and
    // _exit(127) then leaves without running the parent's exit handlers or destructors in the
    // copied process.
    if (child == 0) {
        ::setenv("DD_DDB_DATA_DIR", m_dir.path().c_str(), 1);
        ::setenv("DSPF_NET_CHILD", "1", 1);
        ::execl("/proc/self/exe", "parasitics_test", "--gtest_filter=DspfNetChild.*", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child that was killed by a signal has no exit status to read, so this must hold before the
    // next line.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The parent's mapping still answers after the other process has opened and left the same
    // file.
    EXPECT_EQ(mine.get_dspf_net(M).get_circuit_id(), DSPF_CIRCUIT_ID(0));
}

}  // namespace
