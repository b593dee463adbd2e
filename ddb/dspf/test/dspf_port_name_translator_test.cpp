// The port-name translator: translation and block-uid files, the wire-model
// files, the model-name cache and the archive, on a small current device.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ddb/dspf/dspf_port_name_translator.h"
#include "ktl/ktl_zstream.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

using MAPPING = DSPF_PORT_NAME_TRANSLATOR::MAPPING;
using LIST = DSPF_PORT_NAME_TRANSLATOR::MAPPING_LIST;

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

class DspfPortNameTranslator : public ::testing::Test {
  protected:
    void SetUp() override {
        const DYGR_ROUTE_INFO& ri = *m_device.get_die().get_route_info();
        m_gid_a = ri.get_oport_gid(0, DB_OPORT_COMBOUT, 0);
        m_gid_b = *ri.begin_fanout_gids(m_gid_a);
        m_name_a = ri.get_element_name(m_gid_a);
        m_name_b = ri.get_element_name(m_gid_b);
    }
    std::string write(const std::string& name, const std::string& text) const {
        const std::string file = dir() + "/" + name;
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
    std::string dir() const { return m_dir.path().string(); }
    static short id(const char* model) { return KSPC_ENGINE().get_switch_model_id(model); }

    DYGR_SCOPED_DEVICE m_device;
    FIO_TEMP_DIR m_dir{"dspf_pnt"};
    unsigned m_gid_a = 0;
    unsigned m_gid_b = 0;
    std::string m_name_a;
    std::string m_name_b;
};

TEST_F(DspfPortNameTranslator, TranslationFileLinesFillTheirTables) {
    const unsigned bad = DSPF_PORT_NAME_TRANSLATOR::INVALID_GID;
    const std::string a = lower(m_name_a);
    struct CASE {
        std::string text;
        std::vector<std::pair<std::string, LIST>> loads;
        std::vector<std::pair<std::string, LIST>> drivers;
    };
    const std::vector<CASE> cases = {
        {"ab_h32v27[3:0] drv_n " + a + " swa,swb x\n",
         {{"ab_h32v27[0]", {{m_gid_a, id("swa_dspf")}}},
          {"ab_h32v27[1]", {{m_gid_a, id("swa_dspf")}}},
          {"ab_h32v27[2]", {{m_gid_a, id("swa_dspf")}}},
          {"ab_h32v27[3]", {{m_gid_a, id("swa_dspf")}}}},
         {}},
        {"ab_h32v27[0:3] drv_n " + a + " swa x\nab_h32v27[2:2] drv_n " + a + " swa x\n", {}, {}},
        {"ab_h32v27[5] drv_n " + a + " swb,swa x\n", {{"ab_h32v27[5]", {{m_gid_a, id("swb_dspf")}}}}, {}},
        {"x_h32v27 drv_n " + a + " swa,swb -\n", {}, {{"drv_n", {{m_gid_a, id("swb_dspf")}}}}},
        // "-" and text after '*'; blank lines, tabs, CR kept in the last field, no final newline.
        {"ld*x -\t" + a + " sw1 x\r\n \t\n- - " + a + " sw1 x\n\n- drv " + a + " sw1 x\r",
         {{"ld", {{m_gid_a, id("sw1_dspf")}}}},
         {{"drv", {{m_gid_a, id("sw1_dspf")}}}}},
        // Repeated lines keep one entry; another element adds in file order; an unknown
        // element and model are kept as the invalid gid and -1; an empty model list is -1.
        {"ld - " + a + " sw1 x\nld - " + a + " sw1 x\nld - " + lower(m_name_b) + " sw1 x\nld - nosuch nomodel x\n" +
             "ld2 - " + a + " , x\n",
         {{"ld", {{m_gid_a, id("sw1_dspf")}, {m_gid_b, id("sw1_dspf")}, {bad, -1}}}, {"ld2", {{m_gid_a, -1}}}},
         {}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.text);
        DSPF_PORT_NAME_TRANSLATOR t;
        ASSERT_TRUE(t.read_port_name_translation_file(write("map.txt", c.text).c_str()));
        EXPECT_TRUE(t.is_translation_file_loaded());
        const auto check = [](const DSPF_PORT_NAME_TRANSLATOR::LIST_HASH& hash,
                              const std::vector<std::pair<std::string, LIST>>& expected) {
            EXPECT_EQ(hash.size(), expected.size());
            for (const auto& [key, list] : expected) {
                const auto it = hash.find(key);
                ASSERT_NE(it, hash.end()) << key;
                EXPECT_EQ(it->second, list) << key;
            }
        };
        check(t.loads(), c.loads);
        check(t.drivers(), c.drivers);
    }
}

TEST_F(DspfPortNameTranslator, BuffersBlockUidsAndWireModelFiles) {
    DSPF_PORT_NAME_TRANSLATOR t;
    const std::string a = lower(m_name_a);
    const std::string b = lower(m_name_b);
    t.read_port_name_translation_file(write("map.txt",
                                            "buffer LAB in1 out1 sw1\nbuffer LAB in2 out1 sw2\n"
                                            "p h32v27mx_d " +
                                                a + " sw1 x\nh32v27mx_d - " + b + " sw2 x\nh32v27mx_d - " + b +
                                                " sw2 x\n- h32v27mx_e " + b + " swa x\n- h32v27mx_f nosuch swa x\n")
                                          .c_str());
    EXPECT_EQ(t.buffer_inputs().find("LAB:in1")->second, "LAB:out1");
    EXPECT_EQ(t.buffer_inputs().find("LAB:in2")->second, "LAB:out1");
    EXPECT_EQ(t.buffer_outputs().find("LAB:out1")->second, MAPPING(0, id("sw1_dspf")));
    EXPECT_EQ(t.internal_buffer_node_counter(), 1u);
    // A wire-model driver of no element is skipped; loads keep duplicates.
    EXPECT_EQ(t.wm_drivers().size(), 2u);
    EXPECT_EQ(t.wm_loads().find("h32v27mx_d")->second, (LIST{{m_gid_b, id("sw2_dspf")}, {m_gid_b, id("sw2_dspf")}}));

    t.read_block_uid_to_block_type_file(write("uid.txt", "u1 LAB\n\n u2\tDSP\nu1 MLAB").c_str());
    EXPECT_EQ(t.block_types().size(), 2u);
    EXPECT_EQ(t.block_types().find("u1")->second, "MLAB");
    EXPECT_TRUE(t.is_block_uid_file_loaded());

    const std::string net = dir() + "/wm.gz";
    const std::string p2p = dir() + "/p2p.gz";
    t.create_wm_mapping(net, p2p);
    const auto lines = [](const std::string& file) {
        KTL_ZIFSTREAM in;
        std::vector<std::string> out;
        std::string line;
        in.open(file);
        while (in.getline(line)) out.push_back(line);
        return out;
    };
    const std::vector<std::string> text = lines(net);
    const std::string first = t.wm_drivers().begin()->first;
    ASSERT_GE(text.size(), 7u);
    EXPECT_EQ(text[0], "*|NET wm_net_0 0.0PF");
    const auto second_net = std::find(text.begin(), text.end(), "*|NET wm_net_1 0.0PF");
    ASSERT_NE(second_net, text.end());
    EXPECT_EQ(*(second_net + 1), "*** MASTERNET: wm_net_0");
    EXPECT_EQ(std::count(text.begin(), text.end(), ""), 2);
    const std::string d_driver = "*|I (driver,h32v27mx_d," + m_name_a + ",sw1_dspf fake fake B 0 0.0 0.0)";
    const std::string d_load = "*|I (load,h32v27mx_d," + m_name_b + ",sw2_dspf fake fake B 0 0.0 0.0)";
    EXPECT_EQ(std::count(text.begin(), text.end(), d_driver), 1);
    EXPECT_EQ(std::count(text.begin(), text.end(), d_load), 2);
    EXPECT_EQ(lines(p2p), std::vector<std::string>{first + " " + first + " 1e-18"});
}

TEST_F(DspfPortNameTranslator, BadInputIsRefusedNamingWhy) {
    const std::string a = lower(m_name_a);
    struct CASE {
        std::string text;
        bool block_uid;
        std::string error;
    };
    const std::vector<CASE> cases = {
        {"a b c d\n", false, "Mapping file not properly formatted"},
        {"a b c d e f\n", false, "Mapping file not properly formatted"},
        {"x_h32v27[-1:0] d " + a + " swa x\n", false, "Mapping file not properly formatted"},
        {"x_h32v27[4294967295:0] d " + a + " swa x\n", false, "Mapping file not properly formatted"},
        {"x_h32v27[65536:0] d " + a + " swa x\n", false, "Mapping file not properly formatted"},
        {"x_h32v27[4294967296:0] d " + a + " swa x\n", false, "Mapping file not properly formatted"},
        {"p h32v27mx_d " + a + " swa,swb x\n", false, "wm_kspc_driver_type_vec.size() == 1"},
        {"p h32v27mx_d " + a + " swa x\nq h32v27mx_d " + a + " swb x\n", false,
         "(m_wm_driver_hash[wm_port_name].first == re_gid) && (m_wm_driver_hash[wm_port_name].second == "
         "get_kspc_model_id(wm_kspc_driver_type.c_str()))"},
        {"u1 LAB x\n", true, "Block UID to block type file not properly formatted"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.text);
        DSPF_PORT_NAME_TRANSLATOR t;
        const std::string file = write("bad.txt", c.text);
        if (c.block_uid) {
            MSG_EXPECT_INTERNAL_ERROR(t.read_block_uid_to_block_type_file(file.c_str()), "DSPF", c.error);
        } else {
            MSG_EXPECT_INTERNAL_ERROR(t.read_port_name_translation_file(file.c_str()), "DSPF", c.error);
        }
    }
    // The widest range allowed expands in full.
    DSPF_PORT_NAME_TRANSLATOR wide;
    wide.read_port_name_translation_file(write("wide.txt", "x_h32v27[65535:0] d " + a + " swa x\n").c_str());
    EXPECT_EQ(wide.loads().size(), 65536u);

    // A folder, a missing file, a truncated gzip file; no wire-model driver.
    DSPF_PORT_NAME_TRANSLATOR t;
    MSG_EXPECT_INTERNAL_ERROR(t.read_port_name_translation_file(dir().c_str()), "DSPF",
                              "Failed to open file: " + dir());
    const std::string gz = dir() + "/cut.gz";
    {
        KTL_ZOFSTREAM out;
        out.open(gz, true);
        for (int i = 0; i < 2000; ++i) out << "ld" + std::to_string(i) + " - nosuch sw1 x\n";
        out.close();
    }
    std::filesystem::resize_file(gz, std::filesystem::file_size(gz) / 2);
    MSG_EXPECT_INTERNAL_ERROR(t.read_port_name_translation_file(gz.c_str()), "DSPF", "Failed to read file: " + gz);
    DSPF_PORT_NAME_TRANSLATOR empty;
    MSG_EXPECT_INTERNAL_ERROR(empty.create_wm_mapping(dir() + "/n.gz", dir() + "/p.gz"), "DSPF",
                              "master_net_pin_name != \"\"");
    MSG_EXPECT_INTERNAL_ERROR(empty.create_wm_mapping(dir() + "/none/n.gz", dir() + "/p.gz"), "DSPF",
                              "Failed to open file: " + dir() + "/none/n.gz");
}

TEST_F(DspfPortNameTranslator, ModelNameCacheKeepsTheLowestIdOfAName) {
    DSPF_PORT_NAME_TRANSLATOR t;
    EXPECT_EQ(t.get_kspc_model_id("swa_dspf"), id("swa_dspf"));
    t.initialize_model_name_to_kspc_model_id_cache();
    t.initialize_model_name_to_kspc_model_id_cache();
    EXPECT_EQ(static_cast<short>(t.model_name_cache().size()), KSPC_ENGINE::get_num_switch_models() - 1);
    EXPECT_TRUE(std::is_sorted(t.model_name_cache().begin(), t.model_name_cache().end(),
                               [](const auto& x, const auto& y) { return std::string(x.first) < y.first; }));
    EXPECT_EQ(t.get_kspc_model_id("swa_dspf"), 6);
    EXPECT_EQ(t.get_kspc_model_id("nosuch"), -1);
}

TEST_F(DspfPortNameTranslator, ArchiveKeepsEveryTableAndLoadsInPreProcessedMode) {
    DSPF_PORT_NAME_TRANSLATOR t;
    const std::string a = lower(m_name_a);
    t.read_port_name_translation_file(write("map.txt", "ld - " + a + " sw1 x\nld - nosuch sw2 x\n- drv " + a +
                                                           " swa x\nbuffer LAB i o sw1\np h32v27mx_d " + a +
                                                           " sw1 x\nh32v27mx_d - " + a + " sw2 x\nh32v27mx_d - " + a +
                                                           " sw2 x\n")
                                          .c_str());
    t.read_block_uid_to_block_type_file(write("uid.txt", "u1 LAB\n").c_str());
    const std::string archive = dir() + "/names";
    ASSERT_TRUE(t.save_port_name_translation_file(archive.c_str()));
    std::unique_ptr<DSPF_PORT_NAME_TRANSLATOR> loaded(load_port_name_translation_data(archive.c_str()));
    ASSERT_NE(loaded, nullptr);
    const auto same = [](const auto& x, const auto& y) {
        ASSERT_EQ(x.size(), y.size());
        for (auto it = x.begin(); it != x.end(); ++it) {
            const auto found = y.find(it->first);
            ASSERT_NE(found, y.end()) << it->first;
            EXPECT_EQ(found->second, it->second) << it->first;
        }
    };
    same(t.loads(), loaded->loads());
    same(t.drivers(), loaded->drivers());
    same(t.buffer_inputs(), loaded->buffer_inputs());
    same(t.buffer_outputs(), loaded->buffer_outputs());
    same(t.block_types(), loaded->block_types());
    same(t.wm_drivers(), loaded->wm_drivers());
    same(t.wm_loads(), loaded->wm_loads());
    EXPECT_EQ(loaded->internal_buffer_node_counter(), 1u);
    EXPECT_FALSE(loaded->is_translation_file_loaded());
    EXPECT_FALSE(loaded->is_block_uid_file_loaded());
    EXPECT_EQ(loaded->get_part(), DEV_PART_INVALID);
    EXPECT_TRUE(loaded->model_name_cache().empty());
    // A loaded translator binds to the current device's routing graph at first need.
    EXPECT_EQ(loaded->get_gid_from_MCFS_name(m_name_a.c_str()), m_gid_a);

    // An empty translator round-trips to empty tables.
    DSPF_PORT_NAME_TRANSLATOR empty;
    empty.save_port_name_translation_file((archive + "0").c_str());
    std::unique_ptr<DSPF_PORT_NAME_TRANSLATOR> none(load_port_name_translation_data((archive + "0").c_str()));
    EXPECT_EQ(none->loads().size() + none->wm_loads().size() + none->block_types().size(), 0u);
}

}  // namespace
