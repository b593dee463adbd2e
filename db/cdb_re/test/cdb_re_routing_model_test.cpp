#include "db/cdb_re/cdb_re_routing_model.h"
#include "db/cdb_re/cdb_re_routing_state_sys.h"

#include "platform/msg/msg.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/pdb/pdb_file.h"
#include "platform/pdb/test/pdb_archive_test_fixture.h"
#include "platform/pdb/test/pdb_stream_tokens.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using FOREST_INT = KGL::FOREST<int, int>;

class CdbRoutingModel : public PDB_ARCHIVE_TEST_FIXTURE {
  protected:
    CdbRoutingModel() : PDB_ARCHIVE_TEST_FIXTURE("cdb_routing_model_test") {}
    KDB_FILE file(const std::string& name) const { return KDB_FILE((m_dir / name).string()); }
    static KDB_PATH path() {
        KDB_PATH p;
        p.set_name("routing");
        return p;
    }
    std::unique_ptr<CDB_ROUTING_MODEL> round_trip(CDB_ROUTING_MODEL& model) {
        EXPECT_TRUE(m_handler.write_model_to_file(&model, file("top.cdb"), false));
        EXPECT_TRUE(std::filesystem::exists(m_dir / "top.cdb"));
        auto* read = m_handler.read_model_from_file(path(), file("top.cdb"));
        EXPECT_NE(read, nullptr);
        return std::unique_ptr<CDB_ROUTING_MODEL>(dynamic_cast<CDB_ROUTING_MODEL*>(read));
    }
    static std::unique_ptr<CDB_ROUTING_MODEL> as_routing(KDB_MODEL* model) {
        return std::unique_ptr<CDB_ROUTING_MODEL>(dynamic_cast<CDB_ROUTING_MODEL*>(model));
    }
    CDB_ROUTING_MODEL_HANDLER m_handler;
};

void expect_same_forest(const FOREST_INT& a, const FOREST_INT& b) {
    ASSERT_EQ(a.num_node_ids(), b.num_node_ids());
    EXPECT_EQ(a.free_list_size(), b.free_list_size());
    for (int id = 0; id < a.num_node_ids(); ++id) {
        EXPECT_EQ(a.get_parent(id), b.get_parent(id)) << id;
        EXPECT_EQ(a.get_next_sibling(id), b.get_next_sibling(id)) << id;
        EXPECT_EQ(a.get_first_child(id), b.get_first_child(id)) << id;
        EXPECT_EQ(a.get_node(id), b.get_node(id)) << id;
    }
}

TEST_F(CdbRoutingModel, handler_names_its_type_and_extensions) {
    EXPECT_EQ(m_handler.name_of_handled_type(), "routing");
    EXPECT_EQ(m_handler.get_type_extension(), "cdb");
    EXPECT_EQ(m_handler.get_bak_suffix(), "x");
    EXPECT_FALSE(m_handler.adopt_existing_file());
    EXPECT_TRUE(m_handler.has_bak_support());
}

TEST_F(CdbRoutingModel, new_model_is_empty_and_reads_back_empty) {
    auto model = as_routing(m_handler.create_new_model(path()));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->get_type(), "routing");
    EXPECT_EQ(model->get_path(), path());
    EXPECT_EQ(model->m_routing, nullptr);
    ASSERT_EQ(model->m_networks.size(), 3u);
    for (auto* n : model->m_networks) {
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->num_node_ids(), 0);
    }
    EXPECT_EQ(model->m_tile_settings, nullptr);
    EXPECT_EQ(model->m_tile_usage, nullptr);

    auto copy = round_trip(*model);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->get_type(), "routing");
    EXPECT_EQ(copy->m_routing, nullptr);
    ASSERT_EQ(copy->m_networks.size(), 3u);
    for (auto* n : copy->m_networks) {
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->num_node_ids(), 0);
        EXPECT_EQ(n->free_list_size(), 0);
    }
    EXPECT_EQ(copy->m_tile_settings, nullptr);
    EXPECT_EQ(copy->m_tile_usage, nullptr);
    EXPECT_TRUE(copy->m_power_supply_voltages.empty());
    EXPECT_TRUE(copy->m_dangling_wires.empty());
    EXPECT_TRUE(copy->m_preserved_slacks.m_data.empty());
}

// A routing store of one net, three networks (one with a freed node), tile
// settings and usage, voltages, dangling wires and preserved slacks.
void fill(CDB_ROUTING_MODEL* model) {
    model->m_routing = new CDB_RE_ROUTING();
    const int net = cdb_re_routing_state(*model->m_routing).m_forest.insert_root(CDB_RE_ROUTING_PAYLOAD(7));
    cdb_re_routing_state(*model->m_routing).m_forest.append_child(net, CDB_RE_ROUTING_PAYLOAD(9));
    cdb_re_routing_state(*model->m_routing).m_count = 4;
    // blc with a freed node among live ones; crf one root; fcd empty.
    FOREST_INT& blc = *model->m_networks[0];
    const int r = blc.insert_root(11);
    const int c1 = blc.append_child(r, 12);
    blc.append_child(r, 13);
    blc.erase(c1);
    model->m_networks[1]->insert_root(21);
    model->m_tile_settings =
        new std::vector<CDB_PWR_TILE_SETTING_ENUM>{CDB_PWR_TILE_SETTING_ENUM(0), CDB_PWR_TILE_SETTING_ENUM(1)};
    model->m_tile_usage = new KTL_BOOL_VECTOR();
    model->m_tile_usage->resize(37, false);
    model->m_tile_usage->set(0, true);
    model->m_tile_usage->set(36, true);
    model->m_power_supply_voltages = {{{1, 2, 3}, {}}, {}, {{-4}}};
    model->m_dangling_wires = {5, -6, 70000};
    model->m_preserved_slacks.add(CDB_RE_PRESSLACK(3, 0.5f, -0.25f));
    model->m_preserved_slacks.add(CDB_RE_PRESSLACK(3, 1.0f, 2.0f));
}

TEST_F(CdbRoutingModel, filled_model_reads_back_equal) {
    auto model = as_routing(m_handler.create_new_model(path()));
    fill(model.get());

    auto copy = round_trip(*model);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->m_routing, nullptr);
    EXPECT_EQ(copy->m_routing->get_count(), 4u);
    ASSERT_EQ(copy->m_routing->get_forest().num_node_ids(), 2);
    EXPECT_EQ(copy->m_routing->get_payload(0).m_id, 7);
    EXPECT_EQ(copy->m_routing->get_payload(1).m_id, 9);
    for (int i = 0; i < 3; ++i) expect_same_forest(*model->m_networks[i], *copy->m_networks[i]);
    ASSERT_NE(copy->m_tile_settings, nullptr);
    EXPECT_EQ(*copy->m_tile_settings, *model->m_tile_settings);
    ASSERT_NE(copy->m_tile_usage, nullptr);
    ASSERT_EQ(copy->m_tile_usage->size(), 37u);
    for (unsigned i = 0; i < 37; ++i) EXPECT_EQ(copy->m_tile_usage->test(i), model->m_tile_usage->test(i)) << i;
    EXPECT_EQ(copy->m_power_supply_voltages, model->m_power_supply_voltages);
    EXPECT_EQ(copy->m_dangling_wires, model->m_dangling_wires);
    ASSERT_EQ(copy->m_preserved_slacks.m_data.size(), 2u);
    EXPECT_EQ(copy->m_preserved_slacks.m_data[1].m_setup_slack, 1.0f);
    EXPECT_EQ(copy->m_preserved_slacks.m_data[0].m_hold_slack, -0.25f);
    // The written model is unchanged by the write.
    EXPECT_EQ(model->m_preserved_slacks.m_data.size(), 2u);
}

TEST_F(CdbRoutingModel, tile_settings_without_usage_store_a_null_usage) {
    auto model = as_routing(m_handler.create_new_model(path()));
    model->m_tile_settings = new std::vector<CDB_PWR_TILE_SETTING_ENUM>{CDB_PWR_TILE_SETTING_ENUM(1)};
    auto copy = round_trip(*model);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->m_tile_settings, nullptr);
    EXPECT_EQ(copy->m_tile_settings->size(), 1u);
    EXPECT_EQ(copy->m_tile_usage, nullptr);
}

TEST_F(CdbRoutingModel, refused_writes_and_reads) {
    auto model = as_routing(m_handler.create_new_model(path()));
    EXPECT_FALSE(m_handler.write_model_to_file(nullptr, file("a.cdb"), false));
    KDB_MODEL other(path(), "netlist");
    EXPECT_FALSE(m_handler.write_model_to_file(&other, file("a.cdb"), false));
    EXPECT_FALSE(std::filesystem::exists(m_dir / "a.cdb"));
    // The bak form needs the model's netlist, and is never written as an archive.
    MSG_EXPECT_INTERNAL_ERROR(m_handler.write_model_to_file(model.get(), file("a.cdbx"), true), "CDB_RE", "netlist");
    EXPECT_FALSE(std::filesystem::exists(m_dir / "a.cdb"));
    EXPECT_EQ(m_handler.read_model_from_file(path(), file("missing.cdb")), nullptr);
    // A bak-extension file goes to the exchange-form reader, never the archive reader.
    ASSERT_TRUE(m_handler.write_model_to_file(model.get(), file("b.cdb"), false));
    std::ofstream(m_dir / "b.cdbx") << "x";
    EXPECT_EQ(m_handler.read_model_from_file(path(), file("b.cdbx")), nullptr);
}

TEST_F(CdbRoutingModel, persistence_errors_are_posted_on_write_and_pass_on_read) {
    auto model = as_routing(m_handler.create_new_model(path()));
    const bool echo = msg_set_stderr_echo(false);
    msg_capture_clear();
    // A directory in place of the archive file: the archive cannot be written.
    std::filesystem::create_directories(m_dir / "c.cdb");
    EXPECT_FALSE(m_handler.write_model_to_file(model.get(), file("c.cdb"), false));
    EXPECT_FALSE(msg_capture_messages().empty());
    msg_capture_clear();
    msg_set_stderr_echo(echo);

    std::ofstream(m_dir / "d.cdb") << "not an archive";
    EXPECT_THROW(m_handler.read_model_from_file(path(), file("d.cdb")), VELMORA_EXCEPTION);
}

// A model archive with a valid header and checksums around a stream damaged
// at one stored count, link or reference is refused with the corrupt-archive
// error naming the file (thrown, or posted for a missing network), with or
// without transfer kinds; no read ends the process or frees an object twice.
TEST_F(CdbRoutingModel, archives_damaged_at_a_count_a_link_or_a_reference_are_refused) {
    auto model = as_routing(m_handler.create_new_model(path()));
    fill(model.get());
    const auto stream_of = [&](bool kinds) {
        cfg_set_value("pdb_record_transfer_kinds", kinds ? "on" : "off");
        EXPECT_TRUE(m_handler.write_model_to_file(model.get(), file("top.cdb"), false));
        const std::unique_ptr<PDB_FILE_STREAM> stream =
            pdb_file_unpack(file_bytes((m_dir / "top.cdb").string()), "top");
        return std::vector<std::uint8_t>(stream->data(), stream->data() + stream->size());
    };
    const std::vector<std::uint8_t> kinds_stream = stream_of(true);
    const std::vector<std::uint8_t> plain_stream = stream_of(false);
    const std::vector<PDB_STREAM_TOKEN> tokens = pdb_stream_tokens(kinds_stream);
    const auto plus = pdb_plus;
    const auto set = pdb_set;
    const PDB_STREAM_DAMAGE rows[] = {
        {"crf network renumbered to the blc network", "TRANSFER_PACKAGE", 0, PDB_XFR_REF, 2, false, set(3)},
        {"fcd network renumbered to the blc network", "TRANSFER_PACKAGE", 0, PDB_XFR_REF, 3, false, set(3)},
        {"no fcd network", "TRANSFER_PACKAGE", 0, PDB_XFR_REF, 3, false, set(0)},
        {"a network that is the routing store", "TRANSFER_PACKAGE", 0, PDB_XFR_REF, 1, false, set(2)},
        {"voltage list count +1", "TRANSFER_PACKAGE", 0, PDB_XFR_ENUM32, 0, true, plus(1)},
        {"voltage list count past the limit", "TRANSFER_PACKAGE", 0, PDB_XFR_ENUM32, 0, true, set(0x3FFFFFFF)},
        {"inner voltage count +1", "TRANSFER_PACKAGE", 0, PDB_XFR_ENUM32, 2, true, plus(1)},
        {"dangling wire count -1", "TRANSFER_PACKAGE", 0, PDB_XFR_ENUM32, -2, true, plus(-1)},
        {"preserved slack count +1", "TRANSFER_PACKAGE", 0, PDB_XFR_ENUM32, -1, true, plus(1)},
        // The networks are made (not yet read) when the package's record fails.
        {"preserved slack count past the bytes left", "TRANSFER_PACKAGE", 0, PDB_XFR_ENUM32, -1, true, set(1000000)},
        {"routing forest record count +1", "CDB_RE_ROUTING", 0, PDB_XFR_ENUM32, 0, true, plus(1)},
        {"routing forest record count 0", "CDB_RE_ROUTING", 0, PDB_XFR_ENUM32, 0, true, set(0)},
        {"routing forest: a child link outside the records", "CDB_RE_ROUTING", 0, PDB_XFR_INT32, 1, false, set(5)},
        {"routing forest: a parent link to itself", "CDB_RE_ROUTING", 0, PDB_XFR_INT32, 11, false, set(1)},
        {"routing forest: the first root outside", "CDB_RE_ROUTING", 0, PDB_XFR_INT32, 12, false, set(7)},
        {"routing forest: free list count +1", "CDB_RE_ROUTING", 0, PDB_XFR_INT32, 15, false, plus(1)},
        {"routing store: port record count +1", "CDB_RE_ROUTING", 0, PDB_XFR_ENUM32, 1, true, plus(1)},
        {"blc network record count -1", "FOREST", 0, PDB_XFR_ENUM32, 0, true, plus(-1)},
        {"blc network: a sibling link outside", "FOREST", 0, PDB_XFR_INT32, 4, false, set(100)},
        {"blc network: free list head on a live record", "FOREST", 0, PDB_XFR_INT32, -2, false, set(0)},
        {"blc network: free list count negative", "FOREST", 0, PDB_XFR_INT32, -1, false, set(-1)},
        {"tile setting count past the bytes left", "vector", 0, PDB_XFR_ENUM32, 0, true, set(1000)},
        {"tile usage bit count past its words", "BOOL", 0, PDB_XFR_ENUM32, 0, true, plus(64)},
    };
    const auto expect_refused = [&](const std::vector<std::uint8_t>& stream, bool kinds) {
        set_file_bytes((m_dir / "top.cdb").string(), pdb_file_pack_plain(stream, kinds));
        const bool echo = msg_set_stderr_echo(false);
        msg_capture_clear();
        std::string text;
        try {
            std::unique_ptr<KDB_MODEL> read(m_handler.read_model_from_file(path(), file("top.cdb")));
            EXPECT_EQ(read, nullptr);
            for (const MSG_CAPTURED_MESSAGE& message : msg_capture_messages()) text += message.text;
        } catch (const VELMORA_EXCEPTION& e) {
            EXPECT_TRUE(e.get_error().is_a<PDB_ERRC>()) << e.what();
            text = e.get_error().text();
        }
        msg_capture_clear();
        msg_set_stderr_echo(echo);
        EXPECT_NE(text.find("Persistence archive \"" + (m_dir / "top").string()), std::string::npos) << text;
        EXPECT_NE(text.find("is corrupt"), std::string::npos) << text;
        return text;
    };
    for (const PDB_STREAM_DAMAGE& row : rows)
        pdb_check_damaged_streams(kinds_stream, plain_stream, tokens, row, expect_refused);

    // A stream read whole, with every record checked, and refused at its
    // end: what the package received is freed with it (LeakSanitizer).
    for (const bool kinds : {true, false}) {
        SCOPED_TRACE(kinds ? "with transfer kinds" : "without transfer kinds");
        std::vector<std::uint8_t> stream = kinds ? kinds_stream : plain_stream;
        stream.push_back(0);
        EXPECT_NE(expect_refused(stream, kinds).find("1 bytes follow the end of the stream"), std::string::npos);
        stream.pop_back();
        stream.back() = 0;
        EXPECT_NE(expect_refused(stream, kinds).find("it holds more than the reader reads"), std::string::npos);
    }
}

TEST_F(CdbRoutingModel, network_list_must_hold_three) {
    FOREST_INT a, b;
    MSG_EXPECT_INTERNAL_ERROR(m_handler.allocate_model_from_network_and_path({&a, &b}, path()), "CDB_RE",
                              "m_networks.size() == NUM_NETWORK_TYPES");
}

}  // namespace
