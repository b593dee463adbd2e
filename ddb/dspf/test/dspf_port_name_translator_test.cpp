// The port-name translator: translation and block-uid files, the wire-model
// files, the model-name cache and the archive, on a small current device.
#include <gtest/gtest.h>

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ddb/dcalc/test/dcalc_read_error_test_util.h"
#include "ddb/dspf/dspf_port_name_translator.h"
#include "ddb/dspf/test/dspf_bad_files.h"
#include "ddb/dspf/test/dspf_port_name_fixture.h"
#include "ktl/ktl_zstream.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/fio/test/fio_hostile_files.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/pdb/pdb_file.h"
#include "platform/pdb/test/pdb_round_trip.h"

namespace {

using MAPPING = DSPF_PORT_NAME_TRANSLATOR::MAPPING;
using LIST = DSPF_PORT_NAME_TRANSLATOR::MAPPING_LIST;

// The cast to unsigned char is needed because std::tolower is undefined for negative values other
// than EOF, which a plain char can hold.
std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Gives the tests a small current device with two connected elements on it, and a temporary
// working folder for the files they write and the renamer produces.
class DspfPortNameTranslator : public ::testing::Test {
  protected:
    // Takes an output port and the first element it drives, so the pair also serves the fanout
    // tests. The port must have at least one fanout, since the iterator is read without a check.
    void SetUp() override {
        const DYGR_ROUTE_INFO& ri = *m_device.get_die().get_route_info();
        m_gid_a = ri.get_oport_gid(0, DB_OPORT_COMBOUT, 0);
        m_gid_b = *ri.begin_fanout_gids(m_gid_a);
        m_name_a = ri.get_element_name(m_gid_a);
        m_name_b = ri.get_element_name(m_gid_b);
    }
    // Returns the full path. The stream is a temporary that closes at the end of its statement, so
    // the file is complete when the reader gets the name. The text is written as given, with CR
    // characters and without an added final newline.
    std::string write(const std::string& name, const std::string& text) const {
        const std::string file = dir() + "/" + name;
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
    std::string dir() const { return m_dir.path().string(); }
    // Asks a fresh engine and not a translator, so the expected ids do not depend on the lookup
    // under test.
    static short id(const char* model) { return KSPC_ENGINE().get_switch_model_id(model); }

    // The routing graph read in SetUp belongs to this device, and the translators of the tests
    // look elements up on the current device, so it must live through the whole test.
    DYGR_SCOPED_DEVICE m_device;
    FIO_TEMP_WORKING_DIR m_dir{"dspf_pnt"};  // the renamer writes into the working folder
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
    // A row holds the file text and the full contents expected in the load and driver tables.
    // "[3:0]" expands to the four keys [0] to [3], while "[0:3]" and "[2:2]" add nothing and "[5]"
    // stays part of the name. With "x" as last field the h32v27 rows fill the load with the first
    // model; with "-" the driver gets the second.
    const std::vector<CASE> cases = {
        {"ab_h32v27[3:0] drv_n " + a + " swa,swb x\n",
         {{"ab_h32v27[0]", {{m_gid_a, id("swa_dspf")}}},
          {"ab_h32v27[1]", {{m_gid_a, id("swa_dspf")}}},
          {"ab_h32v27[2]", {{m_gid_a, id("swa_dspf")}}},
          {"ab_h32v27[3]", {{m_gid_a, id("swa_dspf")}}}},
         {}},
        {"ab_h32v27[0:3] drv_n " + a + " swa x\nab_h32v27[2:2] drv_n " + a + " swa x\n", {}, {}},
        {"ab_h32v27[5] drv_n " + a + " swb,swa x\n", {{"ab_h32v27[5]", {{m_gid_a, id("swb_dspf")}}}}, {}},
        // A line far past 1000 characters is read whole.
        {std::string(3000, 'p') + " - " + a + " swa x\n", {{std::string(3000, 'p'), {{m_gid_a, id("swa_dspf")}}}}, {}},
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
        // A new translator for each row, because reading a file adds to the tables already there.
        DSPF_PORT_NAME_TRANSLATOR t;
        ASSERT_TRUE(t.read_port_name_translation_file(write("map.txt", c.text).c_str()));
        EXPECT_TRUE(t.is_translation_file_loaded());
        // Equal sizes together with every expected key being found leave no room for an extra key.
        // The lists are compared in order, which is how the file order is checked.
        const auto check = [](const DSPF_PORT_NAME_TRANSLATOR::LIST_HASH& hash,
                              const std::vector<std::pair<std::string, LIST>>& expected) {
            EXPECT_EQ(hash.size(), expected.size());
            for (const auto& [key, list] : expected) {
                const auto it = hash.find(key);
                // Stops this helper alone; the other table and the remaining rows are still
                // checked.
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
    // The first two lines give one buffer output two inputs with different models, and the later
    // ones give wire-model names a driver, a repeated load and an unknown element.
    t.read_port_name_translation_file(write("map.txt",
                                            "buffer LAB in1 out1 sw1\nbuffer LAB in2 out1 sw2\n"
                                            "p h32v27mx_d " +
                                                a + " sw1 x\nh32v27mx_d - " + b + " sw2 x\nh32v27mx_d - " + b +
                                                " sw2 x\n- h32v27mx_e " + b + " swa x\n- h32v27mx_f nosuch swa x\n")
                                          .c_str());
    // An input is keyed as type:port and leads to the output's key. Both inputs lead to LAB:out1.
    EXPECT_EQ(t.buffer_inputs().find("LAB:in1")->second, "LAB:out1");
    EXPECT_EQ(t.buffer_inputs().find("LAB:in2")->second, "LAB:out1");
    // The second buffer line names the same output with sw2, but the entry keeps sw1 from the
    // first line. The first value of the pair is the node number, 0 for the first output, so the
    // counter stands at 1 and not at 2.
    EXPECT_EQ(t.buffer_outputs().find("LAB:out1")->second, MAPPING(0, id("sw1_dspf")));
    EXPECT_EQ(t.internal_buffer_node_counter(), 1u);
    // A wire-model driver of no element is skipped; loads keep duplicates.
    EXPECT_EQ(t.wm_drivers().size(), 2u);
    EXPECT_EQ(t.wm_loads().find("h32v27mx_d")->second, (LIST{{m_gid_b, id("sw2_dspf")}, {m_gid_b, id("sw2_dspf")}}));

    // Blank lines, a leading space and a tab are accepted. The later line for u1 replaces the
    // earlier one, so three entries leave two keys and u1 ends as MLAB.
    t.read_block_uid_to_block_type_file(write("uid.txt", "u1 LAB\n\n u2\tDSP\nu1 MLAB").c_str());
    EXPECT_EQ(t.block_types().size(), 2u);
    EXPECT_EQ(t.block_types().find("u1")->second, "MLAB");
    EXPECT_TRUE(t.is_block_uid_file_loaded());

    const std::string net = dir() + "/wm.gz";
    const std::string p2p = dir() + "/p2p.gz";
    // Writes two compressed files from the wire-model tables: the nets with their pins, and the
    // pin-to-pin delay.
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
    // The table is a hash, so which driver comes first is not fixed. The expected master pin is
    // read from the table for that reason and not written out.
    const std::string first = t.wm_drivers().begin()->first;
    ASSERT_GE(text.size(), 7u);
    EXPECT_EQ(text[0], "*|NET wm_net_0 0.0PF");
    // Searched for, because its place depends on how many pins the first net has. The line right
    // after it must name the first net as its master.
    const auto second_net = std::find(text.begin(), text.end(), "*|NET wm_net_1 0.0PF");
    ASSERT_NE(second_net, text.end());
    EXPECT_EQ(*(second_net + 1), "*** MASTERNET: wm_net_0");
    // Two nets, two blank lines.
    EXPECT_EQ(std::count(text.begin(), text.end(), ""), 2);
    const std::string d_driver = "*|I (driver,h32v27mx_d," + m_name_a + ",sw1_dspf fake fake B 0 0.0 0.0)";
    const std::string d_load = "*|I (load,h32v27mx_d," + m_name_b + ",sw2_dspf fake fake B 0 0.0 0.0)";
    EXPECT_EQ(std::count(text.begin(), text.end(), d_driver), 1);
    // The load was listed twice in the translation file, and as repeated loads are kept, its pin
    // line comes out twice.
    EXPECT_EQ(std::count(text.begin(), text.end(), d_load), 2);
    // One line for the whole file: the master pin to itself with a fixed delay of 1e-18, although
    // there are two drivers.
    EXPECT_EQ(lines(p2p), std::vector<std::string>{first + " " + first + " 1e-18"});
}

// A bad line is the read error naming the file and the line, with the
// reader's text; the tables keep what they held before the file.
TEST_F(DspfPortNameTranslator, BadInputIsRefusedNamingFileAndLine) {
    const std::string a = lower(m_name_a);
    struct CASE {
        std::string text;
        bool block_uid;
        int line;
        std::string error;
    };
    const std::vector<CASE> cases = {
        {"a b c d\n", false, 1, "Mapping file not properly formatted"},
        {"ld - " + a + " sw1 x\n\na b c d e f\n", false, 3, "Mapping file not properly formatted"},
        {"x_h32v27[-1:0] d " + a + " swa x\n", false, 1, "Mapping file not properly formatted"},
        {"x_h32v27[4294967295:0] d " + a + " swa x\n", false, 1, "Mapping file not properly formatted"},
        {"x_h32v27[65536:0] d " + a + " swa x\n", false, 1, "Mapping file not properly formatted"},
        {"x_h32v27[4294967296:0] d " + a + " swa x\n", false, 1, "Mapping file not properly formatted"},
        {"p h32v27mx_d " + a + " swa,swb x\n", false, 1, "wm_kspc_driver_type_vec.size() == 1"},
        {"p h32v27mx_d " + a + " swa x\nq h32v27mx_d " + a + " swb x\n", false, 2,
         "(m_wm_driver_hash[wm_port_name].first == re_gid) && (m_wm_driver_hash[wm_port_name].second == "
         "get_kspc_model_id(wm_kspc_driver_type.c_str()))"},
        {"u0 BUF\nu1 LAB x\n", true, 2, "Block UID to block type file not properly formatted"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.text);
        DSPF_PORT_NAME_TRANSLATOR t;
        // Fills one load and one block uid from good files first, so the checks after the failure
        // can tell untouched tables from emptied ones.
        t.read_port_name_translation_file(write("kept.txt", "kept - " + a + " sw1 x\n").c_str());
        t.read_block_uid_to_block_type_file(write("kept_uid.txt", "u9 LAB\n").c_str());
        const std::string file = write("bad.txt", c.text);
        const std::string error = dcalc_test_read_error([&] {
            if (c.block_uid) {
                t.read_block_uid_to_block_type_file(file.c_str());
            } else {
                t.read_port_name_translation_file(file.c_str());
            }
        });
        EXPECT_EQ(error, "Cannot read " + file + " at line " + std::to_string(c.line) + ": " + c.error);
        // Rows with a good line before the bad one are the real test here: "ld" stands before the
        // fault in the second row, yet only "kept" may be in the table. The same goes for u0 among
        // the block uids.
        EXPECT_EQ(t.loads().size(), 1u);
        EXPECT_TRUE(t.drivers().empty());
        EXPECT_TRUE(t.wm_drivers().empty());
        EXPECT_TRUE(t.wm_loads().empty());
        EXPECT_EQ(t.block_types().size(), 1u);
    }
    // The widest range allowed expands in full.
    DSPF_PORT_NAME_TRANSLATOR wide;
    wide.read_port_name_translation_file(write("wide.txt", "x_h32v27[65535:0] d " + a + " swa x\n").c_str());
    // Both ends count: 65535 down to 0 makes 65536 keys.
    EXPECT_EQ(wide.loads().size(), 65536u);

    // No wire-model driver in the translation file: the renamer refuses it
    // before it writes the wire-model files.
    write("list.txt", "");
    EXPECT_EQ(dcalc_test_read_error([&] {
                  DSPF_PORT_NAME_TRANSLATOR none;
                  none.rename_circuit_ports_to_velmora_names(write("nowm.txt", "").c_str(), nullptr,
                                                             (dir() + "/list.txt").c_str());
              }),
              "Cannot read " + dir() + "/nowm.txt at line 0: master_net_pin_name != \"\"");
    // A relative name is enough: the fixture's temporary folder is the working folder, and that is
    // where the renamer writes.
    EXPECT_FALSE(std::filesystem::exists("wm_mapping.txt.mod.gz"));
    DSPF_PORT_NAME_TRANSLATOR empty;
    // Called directly, the same lack of a driver is an internal error; through the renamer above
    // it is a read error naming the translation file.
    MSG_EXPECT_INTERNAL_ERROR(empty.create_wm_mapping(dir() + "/n.gz", dir() + "/p.gz"), "DSPF",
                              "master_net_pin_name != \"\"");
    // This translator has no driver either, yet the failed open is what gets reported, so the
    // output is opened before the driver is looked for.
    MSG_EXPECT_INTERNAL_ERROR(empty.create_wm_mapping(dir() + "/none/n.gz", dir() + "/p.gz"), "DSPF",
                              "Failed to open file: " + dir() + "/none/n.gz");
    // A write that fails (a full device) is reported, not taken for a written file.
    DSPF_PORT_NAME_TRANSLATOR one;
    one.read_port_name_translation_file(write("wm.txt", "p h32v27mx_d " + a + " swa x\n").c_str());
    // On Linux /dev/full can be opened but refuses every write for lack of space, so the failure
    // shows up only when data is written out, not at the open.
    MSG_EXPECT_INTERNAL_ERROR(one.create_wm_mapping("/dev/full", dir() + "/p.gz"), "DSPF",
                              "Failed to write file: /dev/full");
}

// The bad-file table of the three readers of the translator: the
// translation file, the block-uid file and a parasitic file of the renamer
// (listed in its file list). Each row is a read error naming the file (and
// the line where it is read), within a second and 64 MiB, and the pristine
// file then reads. A cut gzip file is refused as a file that reads short.
TEST_F(DspfPortNameTranslator, BadFilesAreReadErrorsNamingTheFile) {
    const std::string a = lower(m_name_a);
    const std::string b = lower(m_name_b);
    // Includes a wire-model driver, h32v27mx_d, because the renamer refuses a translation file
    // without one before it gets to the parasitic file.
    const std::string translation = "ld0 - " + a + " sw1 x\np h32v27mx_d " + a + " swa x\nq h32v27mx_l " + b +
                                    " swb x\n" + "u:I - " + b + " sw2 x\n";
    const std::string uids = "u1 LAB\nu2 BUF\n";
    std::string dspf = "*|NET n1 0.1PF\n";
    for (int i = 0; i < 40; ++i) dspf += "R" + std::to_string(i) + " ld0 n" + std::to_string(i) + " 0.5\n";
    // The stream is closed before the file is read back, since the compressed data is complete
    // only then.
    const auto gzip = [&](const std::string& name, const std::string& text) {
        const std::string path = dir() + "/" + name;
        KTL_ZOFSTREAM out;
        out.open(path, true);
        out << text;
        out.close();
        return FIO_TEMP_DIR::read_file(path);
    };
    const std::string translation_gz = gzip("translation.gz", translation);
    // The readers under test, each with the contents it accepts and a call that starts from a new
    // translator, so a refused file cannot affect the next row.
    const struct {
        const char* what;
        std::string pristine;
        std::function<void(const std::string&)> read;
    } readers[] = {
        {"translation", translation,
         [](const std::string& p) { DSPF_PORT_NAME_TRANSLATOR().read_port_name_translation_file(p.c_str()); }},
        {"gzip translation", translation_gz,
         [](const std::string& p) { DSPF_PORT_NAME_TRANSLATOR().read_port_name_translation_file(p.c_str()); }},
        {"block uid", uids,
         [](const std::string& p) { DSPF_PORT_NAME_TRANSLATOR().read_block_uid_to_block_type_file(p.c_str()); }},
        {"parasitic", dspf,
         [&](const std::string& p) {
             // The renamer takes a list of files and not a file, so the path is put into a list
             // first.
             const std::string list = write("files.txt", p + "\n");
             DSPF_PORT_NAME_TRANSLATOR().rename_circuit_ports_to_velmora_names(write("t.txt", translation).c_str(),
                                                                               nullptr, list.c_str());
         }},
    };
    for (const auto& reader : readers) {
        // A folder of its own for each reader keeps the equally named input files apart.
        const DSPF_BAD_FILES files(m_dir.path() / reader.what, "input.txt", reader.pristine);
        for (const DSPF_BAD_FILE& row : files.rows()) {
            SCOPED_TRACE(std::string(reader.what) + ": " + row.what);
            const DSPF_BOUNDED_READ r = dspf_bounded_read([&] { reader.read(row.path); });
            EXPECT_TRUE(r.within_bounds()) << r.text();
            // What is not a regular file must be refused at the open. A damaged regular file may
            // still read as valid text, so a refusal is not demanded there, but if it comes, its
            // message must start with the file's name.
            if (!row.regular) {
                EXPECT_EQ(r.error.rfind("Failed to open file: " + row.path + ": ", 0), 0u) << r.text();
            } else if (r.refused) {
                EXPECT_EQ(r.error.rfind("Cannot read " + row.path + " at line ", 0), 0u) << r.text();
            }
            // A refused parasitic file leaves no rewritten file.
            if (r.refused) {
                EXPECT_FALSE(std::filesystem::exists(row.path + ".mod.gz"));
            }
            // The readers' first letters t, g, b and p all differ, so each has its own pristine
            // file. An error while reading it would fail the test.
            const std::string pristine = m_dir.path().string() + "/pristine_" + std::string(1, reader.what[0]);
            FIO_TEMP_DIR::write_file(pristine, reader.pristine);
            reader.read(pristine);
        }
    }
}

TEST_F(DspfPortNameTranslator, ModelNameCacheAnswersAsTheEngine) {
    DSPF_PORT_NAME_TRANSLATOR t;
    // The cache is still empty here, so this answer comes from the engine; the same question is
    // asked again further down once the cache is filled.
    EXPECT_EQ(t.get_kspc_model_id("swa_dspf"), id("swa_dspf"));
    t.initialize_model_name_to_kspc_model_id_cache();
    // Filling twice must leave the cache as it was after the first time. The size check below
    // would see doubled entries.
    t.initialize_model_name_to_kspc_model_id_cache();
    // (A name held twice keeps its lowest id: the rule of the cache's insert_range, tested with it.)
    EXPECT_EQ(static_cast<short>(t.model_name_cache().size()), KSPC_ENGINE::get_num_switch_models());
    // Building a std::string makes this a comparison of text; on plain char pointers the less-than
    // would compare addresses. The order has to hold for a sorted search to find names.
    EXPECT_TRUE(std::is_sorted(t.model_name_cache().begin(), t.model_name_cache().end(),
                               [](const auto& x, const auto& y) { return std::string(x.first) < y.first; }));
    EXPECT_EQ(t.get_kspc_model_id("swa_dspf"), 6);
    EXPECT_EQ(t.get_kspc_model_id("nosuch"), -1);
}

TEST_F(DspfPortNameTranslator, ArchiveKeepsEveryTableAndLoadsInPreProcessedMode) {
    DSPF_PORT_NAME_TRANSLATOR t;
    const std::string a = lower(m_name_a);
    // Puts at least one entry in each table that a translation file fills, including an element
    // that does not exist and a repeated wire-model load, the entries a save could most easily
    // drop or merge.
    t.read_port_name_translation_file(write("map.txt", "ld - " + a + " sw1 x\nld - nosuch sw2 x\n- drv " + a +
                                                           " swa x\nbuffer LAB i o sw1\np h32v27mx_d " + a +
                                                           " sw1 x\nh32v27mx_d - " + a + " sw2 x\nh32v27mx_d - " + a +
                                                           " sw2 x\n")
                                          .c_str());
    t.read_block_uid_to_block_type_file(write("uid.txt", "u1 LAB\n").c_str());
    const std::string archive = dir() + "/names";
    ASSERT_TRUE(t.save_port_name_translation_file(archive.c_str()));
    // The loader hands out an object the caller has to delete, so it goes straight into a
    // unique_ptr.
    std::unique_ptr<DSPF_PORT_NAME_TRANSLATOR> loaded(load_port_name_translation_data(archive.c_str()));
    ASSERT_NE(loaded, nullptr);
    // The order within the hashes may differ after loading, so entries are looked up by key. With
    // equal sizes and each key of the first found in the second, the tables hold the same.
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
    // The flags do not travel with the archive. A translator without a loaded translation file
    // works in pre-processed mode: it takes mappings from the fields of a rewritten name and not
    // from the tables.
    EXPECT_FALSE(loaded->is_translation_file_loaded());
    EXPECT_FALSE(loaded->is_block_uid_file_loaded());
    EXPECT_EQ(loaded->get_part(), DEV_PART_INVALID);
    // The model cache is not saved either; the caller has to fill it again if it is wanted.
    EXPECT_TRUE(loaded->model_name_cache().empty());
    // A loaded translator binds to the current device's routing graph at first need.
    EXPECT_EQ(loaded->get_gid_from_MCFS_name(m_name_a.c_str()), m_gid_a);

    // An empty translator round-trips to empty tables.
    DSPF_PORT_NAME_TRANSLATOR empty;
    empty.save_port_name_translation_file((archive + "0").c_str());
    std::unique_ptr<DSPF_PORT_NAME_TRANSLATOR> none(load_port_name_translation_data((archive + "0").c_str()));
    EXPECT_EQ(none->loads().size() + none->wm_loads().size() + none->block_types().size(), 0u);
}

// A damaged archive, or one whose table repeats a key, is refused by the
// persistence service: the loader hands its error on.
TEST_F(DspfPortNameTranslator, DamagedArchivesAreRefused) {
    DSPF_PORT_NAME_TRANSLATOR t;
    const std::string a = lower(m_name_a);
    // The two keys have equal length and differ in the last character, so one changed byte turns
    // the second into the first without moving anything else in the stream.
    t.read_port_name_translation_file(write("map.txt", "key1 - " + a + " sw1 x\nkey2 - " + a + " sw2 x\n").c_str());
    const std::string archive = dir() + "/names";
    const std::string file = archive + ".ddb";
    const auto bytes = [&file] {
        std::ifstream in(file, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    };
    // Truncates before writing, or the tail of the longer old file would remain behind a shortened
    // one.
    const auto put = [&file](const std::vector<std::uint8_t>& b) {
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    };
    struct CASE {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        const char* reason;  // in the persistence error
    };
    const std::vector<CASE> cases = {
        {"truncated", [](std::vector<std::uint8_t>& b) { b.resize(b.size() / 2); }, "is corrupt"},
        {"bit flipped", [](std::vector<std::uint8_t>& b) { b[b.size() - 9] ^= 0x10; }, ""},
        {"a repeated key",
         [](std::vector<std::uint8_t>& b) {
             // The key can be found as text only if the contents are stored plain, so that is
             // checked before the search.
             ASSERT_EQ(b[10], PDB_FILE_PLAIN);
             std::vector<std::uint8_t> stream(b.begin() + PDB_FILE_HEADER_SIZE, b.end());
             const std::string key = "key2";
             const auto at = std::search(stream.begin(), stream.end(), key.begin(), key.end());
             ASSERT_NE(at, stream.end());
             *(at + 3) = '1';
             // Packs the changed stream into a new file, handing on the low bit of byte 11. The
             // refusal then comes from the table's own check: two entries were announced, but
             // after the repeat only one key is in the map.
             b = pdb_file_pack_plain(stream, (b[11] & 1) != 0);
         },
         "size == (UINT)_hash_map.size()"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        // Saved anew for each row, because the row before left a damaged file under this name.
        ASSERT_TRUE(t.save_port_name_translation_file(archive.c_str()));
        std::vector<std::uint8_t> b = bytes();
        c.damage(b);
        put(b);
        // If the load succeeds against expectation, the delete frees the object and the missing
        // error text fails the check below.
        const std::string error = pdb_error_of([&] { delete load_port_name_translation_data(archive.c_str()); });
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST_F(DspfPortNameTranslator, NameOperations) {
    DSPF_PORT_NAME_TRANSLATOR t;
    // Tokens: delimiters skipped, no empty tokens, the list appended to, the counter raised.
    std::string buffer = "  a\tb  c ";
    std::vector<char*> tokens = {nullptr};
    std::int16_t count = 5;
    // The tokens point into the buffer, which is passed as writable memory, so the buffer must
    // outlive them. The list already holds one entry and the counter 5; three tokens make that 4
    // and 8.
    DSPF_PORT_NAME_TRANSLATOR::tokenize(buffer.data(), " \t", tokens, count);
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_EQ(std::string(tokens[1]) + tokens[2] + tokens[3], "abc");
    EXPECT_EQ(count, 8);

    const std::string blk = "blk_r1_r2";
    // "_r" occurs at 3 and at 6, and the later place is the answer.
    EXPECT_EQ(DSPF_PORT_NAME_TRANSLATOR::return_last_occurence_of(blk.c_str(), "_r"), blk.c_str() + 6);
    const std::string aaa = "aaa";
    // Matches do not overlap. After the one at 0 the search goes on at 2, where a single "a" is
    // left, so the answer is the start and not position 1.
    EXPECT_EQ(DSPF_PORT_NAME_TRANSLATOR::return_last_occurence_of(aaa.c_str(), "aa"), aaa.c_str());
    EXPECT_EQ(DSPF_PORT_NAME_TRANSLATOR::return_last_occurence_of(aaa.c_str(), "b"), nullptr);

    std::vector<std::string> models = {"old"};
    // The output list is replaced, so "old" is gone, and each model name gets the "_dspf" ending.
    // A list made of commas alone leaves nothing.
    DSPF_PORT_NAME_TRANSLATOR::parse_kspc_driver_type_list("drv_a,drv_b", models);
    EXPECT_EQ(models, (std::vector<std::string>{"drv_a_dspf", "drv_b_dspf"}));
    DSPF_PORT_NAME_TRANSLATOR::parse_kspc_driver_type_list(",,", models);
    EXPECT_TRUE(models.empty());

    // None of these name an element, even though several have the name:number look of one. They
    // give the invalid gid and not an error.
    for (const char* name : {"abc", "a-b:1", "rsp:3", "x_sh_sclk:1", "NOSUCH:X1"}) {
        EXPECT_EQ(t.get_gid_from_MCFS_name(name), DSPF_PORT_NAME_TRANSLATOR::INVALID_GID) << name;
    }
    std::string name;
    // The invalid gid has a printable name of its own, which is also what a rewritten port carries
    // when its element is unknown.
    t.get_MCFS_name_from_gid(DSPF_PORT_NAME_TRANSLATOR::INVALID_GID, name);
    EXPECT_EQ(name, "INVALID_GID");
    t.get_MCFS_name_from_gid(m_gid_b, name);
    EXPECT_EQ(t.get_gid_from_MCFS_name(name.c_str()), m_gid_b);

    // A name without commas is returned whole; otherwise the second field is taken. Empty fields
    // do not count, so "a,,b" gives "b".
    for (const auto& [in, out] : std::vector<std::pair<std::string, std::string>>{
             {"X1:A", "X1:A"}, {"load,X1:A,E:0,m", "X1:A"}, {"a,,b", "b"}}) {
        DSPF_PORT_NAME_TRANSLATOR::return_port_icd_name_only(in, name);
        EXPECT_EQ(name, out) << in;
    }
    // The last two are near misses: c120 in place of c142, and a name that breaks off before the
    // final digit and has no leading part.
    for (const auto& [port, exception] : std::vector<std::pair<std::string, bool>>{{"u1|rt_labl_c142:x", true},
                                                                                   {"rt_dspr_c64:lrtrack3", true},
                                                                                   {"a_rsp", true},
                                                                                   {"bf_left_io_aux1", true},
                                                                                   {"rt_labl_c120:x", false},
                                                                                   {"_c64:lrtrack", false}}) {
        EXPECT_EQ(DSPF_PORT_NAME_TRANSLATOR::is_exception_icd_port(port), exception) << port;
    }
    EXPECT_TRUE(DSPF_PORT_NAME_TRANSLATOR::is_redundant_driver_port("x_v27reddrvo_3"));
    DSPF_PORT_NAME_TRANSLATOR::MAPPING entry(1, 2);
    // The name fits the redundant pattern, but the mapping may be asked for only once a
    // translation file has been read, and this translator has read none.
    MSG_EXPECT_INTERNAL_ERROR(t.return_redundant_driver_port_mapping("x_v27reddrvo_3", entry), "DSPF",
                              "Translation file is not loaded");

    // The fanouts of a wire, and the check of its parasitic loads against them.
    std::vector<unsigned> fanouts;
    t.get_vector_of_load_gids(m_gid_a, fanouts);
    ASSERT_FALSE(fanouts.empty());
    // The fanouts backwards plus one gid that is no fanout: neither the order nor extra loads
    // matter, as long as all fanouts are covered.
    std::vector<unsigned> loads(fanouts.rbegin(), fanouts.rend());
    loads.push_back(m_gid_a);
    EXPECT_TRUE(t.dspf_vs_mcf_connectivity_check(m_gid_a, loads));
    // With a single fanout the shortened list would be the full one, and the check would rightly
    // accept it.
    if (fanouts.size() > 1) {
        EXPECT_FALSE(t.dspf_vs_mcf_connectivity_check(m_gid_a, {fanouts.front()}));
    }
    // The wire has fanouts, so an empty list cannot cover them.
    EXPECT_FALSE(t.dspf_vs_mcf_connectivity_check(m_gid_a, {}));
}

TEST_F(DspfPortNameTranslator, LookupsInTableAndPreProcessedMode) {
    const std::string a = lower(m_name_a);
    DSPF_PORT_NAME_TRANSLATOR table;
    table.read_port_name_translation_file(write("map.txt", "ld - " + a + " swa x\n- drv " + a +
                                                               " swb x\nbuffer buf IN OUT sw1\nbuffer lab IN OUT2 sw2\n"
                                                               "x_v27reddrvo_3 - " +
                                                               a + " sw1 x\n")
                                              .c_str());
    table.read_block_uid_to_block_type_file(write("uid.txt", "u12 buf\nlab_r3 buf\n").c_str());
    // In this mode a name is read as kind, port and then pairs of element and model. A last field
    // without a partner, like "extra", is dropped, and an unknown model becomes -1. Of the two
    // pairs in an internal_load name the last one, B:2, is the answer.
    DSPF_PORT_NAME_TRANSLATOR pre;  // no translation file: pre-processed mode
    using BUFFER = DSPF_PORT_NAME_TRANSLATOR::BUFFER_RESULT;
    // One name with the four yes-or-no answers it should get, and the results of the lookups that
    // follow from them.
    struct CASE {
        const DSPF_PORT_NAME_TRANSLATOR* t;
        std::string name;
        bool load, driver, buffer_load, buffer_driver;
        LIST mapping;          // of the load or driver lookup
        BUFFER buffer_result;  // of the buffer lookup, from ("?", 9)
    };
    // A start value that no lookup would give. A buffer lookup without an answer leaves its result
    // alone, so finding this value afterwards means that nothing was written.
    const BUFFER none("?", 9);
    // In the table rows u12 is of type buf, so u12:IN is looked up as buf:IN, leads to buf:OUT and
    // comes back as u12:OUT with sw1. lab_r7 has no uid entry and is cut at "_r" to lab, which
    // gives OUT2 and sw2. lab_r3 fits both rules and answers OUT.
    const std::vector<CASE> cases = {
        {&table, "ld", true, false, false, false, {{m_gid_a, id("swa_dspf")}}, none},
        {&table, "drv", false, true, false, false, {{m_gid_a, id("swb_dspf")}}, none},
        {&table, "nosuch", false, false, false, false, {}, none},
        // uid rule; "_r" rule; both rules fit: the uid rule answers.
        {&table, "u12:IN", false, false, true, false, {}, BUFFER("u12:OUT", id("sw1_dspf"))},
        {&table, "lab_r7:IN", false, false, true, false, {}, BUFFER("lab_r7:OUT2", id("sw2_dspf"))},
        {&table, "lab_r3:IN", false, false, true, false, {}, BUFFER("lab_r3:OUT", id("sw1_dspf"))},
        {&table, "u12:OUT", false, false, false, true, {}, BUFFER("u12:OUT", id("sw1_dspf"))},
        {&table, "u99:IN", false, false, false, false, {}, none},
        {&table, "noport", false, false, false, false, {}, none},
        // Rewritten names: the kind field decides, compared exactly.
        {&pre,
         "load,X1:A," + m_name_a + ",swa_dspf," + m_name_b + ",swb_dspf",
         true,
         false,
         false,
         false,
         {{m_gid_a, id("swa_dspf")}, {m_gid_b, id("swb_dspf")}},
         none},
        {&pre, "load,X,E1:0", true, false, false, false, {}, none},
        {&pre, "load,X," + m_name_a + ",swa_dspf,extra", true, false, false, false, {{m_gid_a, id("swa_dspf")}}, none},
        {&pre, "driver,n1," + m_name_b + ",sw_load_x", false, true, false, false, {{m_gid_b, -1}}, none},
        {&pre, "driver,load_n,INVALID_GID,swa_dspf", false, true, false, false, {{0xFFFFFFFFu, id("swa_dspf")}}, none},
        {&pre,
         "internal_load,X,A:1,sw1_dspf,B:2,sw2_dspf",
         false,
         false,
         true,
         false,
         {},
         BUFFER("B:2", id("sw2_dspf"))},
        {&pre, "load,internal_load_p,u7:Z,sw2_dspf", true, false, false, false, {{0xFFFFFFFFu, id("sw2_dspf")}}, none},
        {&pre,
         "load,internal_driver_q,u7:Z,sw2_dspf",
         true,
         false,
         false,
         false,
         {{0xFFFFFFFFu, id("sw2_dspf")}},
         none},
        {&pre, "internal_driver,X,u7:Z,sw2_dspf", false, false, false, true, {}, BUFFER("u7:Z", id("sw2_dspf"))},
        {&pre, "internal_load,X", false, false, true, false, {}, none},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.t->load_port_mapping_exists(c.name), c.load);
        EXPECT_EQ(c.t->driver_port_mapping_exists(c.name), c.driver);
        EXPECT_EQ(c.t->load_port_mapping_for_buffers_exists(c.name), c.buffer_load);
        EXPECT_EQ(c.t->driver_port_mapping_for_buffers_exists(c.name), c.buffer_driver);
        // The pre-processed parsers read any name: they are asked only for its kind.
        const bool table_mode = c.t == &table;
        if (!table_mode) {
            // The kind is the whole first field, not a part of the name.
            EXPECT_EQ(DSPF_PORT_NAME_TRANSLATOR::pre_processed_load_port_mapping_exists(c.name), c.load);
            EXPECT_EQ(DSPF_PORT_NAME_TRANSLATOR::pre_processed_driver_port_mapping_exists(c.name), c.driver);
            EXPECT_EQ(DSPF_PORT_NAME_TRANSLATOR::pre_processed_load_port_mapping_for_buffers_exists(c.name),
                      c.buffer_load);
            EXPECT_EQ(DSPF_PORT_NAME_TRANSLATOR::pre_processed_driver_port_mapping_for_buffers_exists(c.name),
                      c.buffer_driver);
        }
        // Starts with an entry that does not belong there: unlike the buffer lookups, the mapping
        // lookups empty the list first, so a name without a mapping must end with an empty one.
        LIST list = {{1, 1}};
        // A pre-processed name that is neither load nor driver is not looked up, so the list is
        // emptied by hand to fit the expected one.
        if (!table_mode && !c.load && !c.driver) {
            list.clear();
        } else if (c.driver) {
            c.t->return_driver_port_mapping(c.name, list);
        } else {
            c.t->return_load_port_mapping(c.name, list);
        }
        EXPECT_EQ(list, c.mapping);
        BUFFER buffer = none;
        if (c.buffer_driver) {
            c.t->return_driver_port_mapping_for_buffers(c.name, buffer);
        } else if (table_mode || c.buffer_load) {
            // In table mode a name without a buffer mapping is asked as well, to see that the
            // result stays untouched.
            c.t->return_load_port_mapping_for_buffers(c.name, buffer);
        }
        EXPECT_EQ(buffer, c.buffer_result);
    }
    // No lookup adds a table entry.
    EXPECT_EQ(table.buffer_inputs().size(), 2u);
    EXPECT_EQ(table.buffer_outputs().size(), 2u);
    DSPF_PORT_NAME_TRANSLATOR::MAPPING entry(1, 2);
    // A name outside the redundant pattern leaves the passed entry as it is.
    table.return_redundant_driver_port_mapping("abc", entry);
    EXPECT_EQ(entry, DSPF_PORT_NAME_TRANSLATOR::MAPPING(1, 2));
    // The translation file maps this very name to an element with sw1, but the redundant lookup
    // does not consult that entry: it gives the invalid gid with one fixed model.
    table.return_redundant_driver_port_mapping("x_v27reddrvo_3", entry);
    EXPECT_EQ(entry, DSPF_PORT_NAME_TRANSLATOR::MAPPING(0xFFFFFFFFu, id("sw_v27_mux_drv_15_6_load_dspf")));
    // With the cache filled, names between and past the cached ones are -1.
    pre.initialize_model_name_to_kspc_model_id_cache();
    for (const char* model : {"swa_dspf", "sw_v27_mux_drv_15_6_load_dspf", "SM_MUX4"}) {
        EXPECT_EQ(pre.get_kspc_model_id(model), id(model)) << model;
    }
    // A search in a sorted list stops at a neighbour when the name is not there, so the names must
    // still be compared before an id is given out.
    for (const char* model : {"swaa", "zzz", "", "A"}) EXPECT_EQ(pre.get_kspc_model_id(model), -1) << model;
}

// Uses EXPECT because an ASSERT needs a function that returns void. The failed() check after the
// loop tells a damaged file from a normal end, as both stop the reading.
std::vector<std::string> gz_lines(const std::string& file) {
    KTL_ZIFSTREAM in;
    std::vector<std::string> out;
    std::string line;
    EXPECT_TRUE(in.open(file)) << file;
    while (in.getline(line)) out.push_back(line);
    EXPECT_FALSE(in.failed()) << file;
    return out;
}

// The result of close is checked as well, because buffered data may be written only then.
void write_gz(const std::string& file, const std::string& text) {
    KTL_ZOFSTREAM out;
    ASSERT_TRUE(out.open(file, true));
    out << text;
    ASSERT_TRUE(out.close());
}

TEST_F(DspfPortNameTranslator, RenamingRewritesPortsAndReadsBackToTheSameMappings) {
    const DSPF_PORT_NAME_FIXTURE fixture = dspf_port_name_fixture(m_name_a, m_name_b);
    const std::string map = write("map.txt", fixture.translation);
    const std::string uids = write("uid.txt", fixture.block_uids);
    const std::string la = "load,X1:A," + m_name_a + ",swa_dspf ";
    const auto& lines = fixture.lines;
    // The expected output has no line for this one: the renamer leaves the .SUBCKT line out of the
    // rewritten file.
    std::string text = ".SUBCKT top a b\n";
    for (const auto& line : lines) text += line.first + "\n";
    write_gz("a.dspf.gz", text);
    // Has no newline at the end, so the last line must be handled without one.
    write_gz("b.dspf.gz", "C9 X1:A 0 1e-15");
    write_gz("c.dspf.gz", "C9 X1:A 0 1e-15\n");
    // A line naming two files is passed over, commas around a single name are dropped, and the
    // blank line ends the list. Hence b is rewritten and c, although it exists, is not.
    const std::string list = write("list.txt", "a.dspf.gz\nx,y\n,b.dspf.gz,\n\nc.dspf.gz\n");

    DSPF_PORT_NAME_TRANSLATOR t;
    t.rename_circuit_ports_to_velmora_names(map.c_str(), uids.c_str(), list.c_str());
    std::vector<std::string> expected;
    for (const auto& line : lines) expected.push_back(line.second);
    EXPECT_EQ(gz_lines("a.dspf.gz.mod.gz"), expected);
    EXPECT_EQ(gz_lines("b.dspf.gz.mod.gz"), std::vector<std::string>{"C9 " + la + "0 1e-15 "});
    EXPECT_FALSE(std::filesystem::exists("c.dspf.gz.mod.gz"));
    // The fixture has a single wire-model driver, so here the master pin is known and can be
    // written out.
    EXPECT_EQ(gz_lines("wm_pin_to_pin_delays.txt.gz"), std::vector<std::string>{"h32v27mx_d h32v27mx_d 1e-18"});
    EXPECT_FALSE(gz_lines("wm_mapping.txt.mod.gz").empty());

    // Saved and loaded, the translator answers from the rewritten names what
    // the tables answered for the design names.
    ASSERT_TRUE(t.save_port_name_translation_file("names"));
    std::unique_ptr<DSPF_PORT_NAME_TRANSLATOR> loaded(load_port_name_translation_data("names"));
    // Counts the ports that were really compared, so that the loop cannot pass by finding none.
    int resolved = 0;
    for (const std::string& line : gz_lines("a.dspf.gz.mod.gz")) {
        // A copy to work on, since the fields will point into it and the splitting takes writable
        // memory.
        std::string work = line;
        std::vector<char*> fields;
        DSPF_PORT_NAME_TRANSLATOR::tokenize(work.data(), " \t", fields);
        for (const std::string field : fields) {
            std::string icd;
            DSPF_PORT_NAME_TRANSLATOR::return_port_icd_name_only(field, icd);
            LIST was;
            LIST now;
            if (loaded->load_port_mapping_exists(field)) {
                loaded->return_load_port_mapping(field, now);
                // A redundant driver port gets a fixed answer from the renamer, so that is the
                // expectation unless the tables know the name.
                if (DSPF_PORT_NAME_TRANSLATOR::is_redundant_driver_port(icd)) {
                    was = {{DSPF_PORT_NAME_TRANSLATOR::INVALID_GID, id("sw_v27_mux_drv_15_6_load_dspf")}};
                }
                // The full name is tried first, then the name without its index. "full[3]" has an
                // entry of its own and must not fall back to "full", whereas "bus[3]" ends at
                // "bus" and "v<2>" at "v". Without a bracket the cut leaves the whole name.
                for (const std::string& candidate : {icd, icd.substr(0, icd.find('[')), icd.substr(0, icd.find('<'))}) {
                    if (t.load_port_mapping_exists(candidate)) {
                        t.return_load_port_mapping(candidate, was);
                        break;
                    }
                }
            } else if (loaded->driver_port_mapping_exists(field)) {
                loaded->return_driver_port_mapping(field, now);
                // A driver is looked up by its full name, with no fallback to a shorter one.
                t.return_driver_port_mapping(icd, was);
            } else {
                // Net names, values and the internal buffer ports are passed over here.
                continue;
            }
            ++resolved;
            EXPECT_EQ(now, was) << field;
        }
    }
    // One port each from the lines R12, C3, c4 and R5 and two each from r1, R2 and R3 make 10. In
    // the "*|I" line the bracket sticks to the kind field, so that port is not recognised as a
    // load.
    EXPECT_GE(resolved, 10);
}

// The user path: a program over the library renames two generated parasitic
// files and saves the translator; a second run loads the archive and
// resolves every rewritten port to the gids and models of the first.
TEST_F(DspfPortNameTranslator, ProgramRenamesThenResolvesFromTheArchive) {
    const DSPF_PORT_NAME_FIXTURE fixture = dspf_port_name_fixture(m_name_a, m_name_b);
    const std::string map = write("map.txt", fixture.translation);
    const std::string uids = write("uid.txt", fixture.block_uids);
    std::string text;
    for (const auto& line : fixture.lines) text += line.first + "\n";
    write_gz("one.dspf.gz", text);
    // The second file joins a line that is rewritten with one that is too short and stays
    // unchanged.
    write_gz("two.dspf.gz", fixture.lines.front().first + "\n" + fixture.lines.back().first + "\n");
    const std::string list = write("list.txt", "one.dspf.gz\ntwo.dspf.gz\n");
    // The path of the program arrives as a macro.
    const std::string driver = DSPF_PORT_NAMES_DRIVER;
    // The two steps run as separate processes that share nothing but files. They inherit the
    // temporary working folder, so the short names resolve there. A result of 0 means that the
    // shell and the program both succeeded.
    ASSERT_EQ(std::system((driver + " rename " + map + " " + uids + " " + list + " names > rename.out").c_str()), 0);
    ASSERT_EQ(std::system((driver + " resolve names one.dspf.gz.mod.gz two.dspf.gz.mod.gz > resolve.out").c_str()), 0);

    DSPF_PORT_NAME_TRANSLATOR first;  // the first run's tables, in this process
    first.read_port_name_translation_file(map.c_str());
    std::ifstream in(dir() + "/resolve.out");
    std::string kind;
    std::string icd;
    int resolved = 0;
    // A line holds the kind, the port name and then pairs of gid and model. Counting in the loop
    // header counts lines, including those whose list is empty.
    for (std::string line; std::getline(in, line); ++resolved) {
        std::istringstream fields(line);
        fields >> kind >> icd;
        LIST got;
        for (unsigned gid = 0; fields >> gid;) {
            int model = 0;
            // Read as an int and narrowed afterwards, so the -1 of an unknown model comes through
            // as a number.
            fields >> model;
            got.emplace_back(gid, static_cast<short>(model));
        }
        LIST was;
        // Decided before any table lookup, because the program's answer for such a port is the
        // fixed mapping.
        if (DSPF_PORT_NAME_TRANSLATOR::is_redundant_driver_port(icd)) {
            was = {{DSPF_PORT_NAME_TRANSLATOR::INVALID_GID, id("sw_v27_mux_drv_15_6_load_dspf")}};
        } else if (kind == "driver") {
            first.return_driver_port_mapping(icd, was);
        } else {
            // The same order as in the renamer: the full name first, then without "[...]", then
            // without "<...>".
            for (const std::string& candidate : {icd, icd.substr(0, icd.find('[')), icd.substr(0, icd.find('<'))}) {
                if (first.load_port_mapping_exists(candidate)) {
                    first.return_load_port_mapping(candidate, was);
                    break;
                }
            }
        }
        EXPECT_EQ(got, was) << line;
    }
    EXPECT_EQ(resolved, 12);  // the rewritten load and driver ports of both files
}

// A loaded translator binds to the current device's routing graph; with no
// current device its first element lookup is refused.
TEST(DspfPortNameTranslatorWithoutDevice, ElementLookupNeedsACurrentDevice) {
    // A plain TEST and not the fixture, which would create a device and so hide the case.
    DSPF_PORT_NAME_TRANSLATOR t;
    MSG_EXPECT_INTERNAL_ERROR(t.get_gid_from_MCFS_name("LCELL:X0Y0Z0I20"), "DSPF", "m_route_info");
    // Names that are not element names need no routing graph.
    EXPECT_EQ(t.get_gid_from_MCFS_name("abc"), DSPF_PORT_NAME_TRANSLATOR::INVALID_GID);
}

TEST(DspfPortNameTranslatorWithoutDevice, DeviceNameGivesAPartOrEndsTheProcess) {
    DSPF_PORT_NAME_TRANSLATOR t;
    // The call stores the part in the translator; get_part() gives it back, and its device must be
    // the one that was named.
    t.get_part_enum("syn_w930");
    EXPECT_EQ(DEV_PART_MANAGER().get_device_of(t.get_part()), DEV_DEVICE_SYN_W930);
    // The stops print one line on standard output; the child sends it to
    // standard error, which the death test matches from its start (the leak
    // checker of a sanitizer build may add its own lines after it).
    const auto stop = [](const char* device) {
        // Text still buffered for standard output would otherwise go out after the redirection,
        // land in front of the expected message and break the match at the start.
        std::fflush(stdout);
        ::dup2(2, 1);
        // Expected not to return: the constructor prints its line and ends the process with code
        // 1.
        DSPF_PORT_NAME_TRANSLATOR bound(device);
    };
    EXPECT_EXIT(stop("no_such_device"), ::testing::ExitedWithCode(1), "^Invalid device name\n");
    // This device name is known but has no parts, which gives a message of its own, different from
    // the one for an unknown name.
    EXPECT_EXIT(stop("syn_j601"), ::testing::ExitedWithCode(1),
                "^Couldn't find any parts on the target device, device_name=syn_j601, speed_str=ANY(\n|$)");
}

// The path constructor creates the part's device, which stays current with
// its routing graph until the process ends: the test runs in a child.
TEST(DspfPortNameTranslatorWithoutDevice, DeviceNameBindsThePartItsDeviceAndRoutingGraph) {
    // Failures are gathered as text, because an expectation that fails in the child does not reach
    // the parent process. The parent sees the exit code, and the text goes to standard error.
    const auto child = [] {
        std::string failed;
        const auto expect = [&failed](bool ok, const char* what) {
            if (!ok) failed += std::string(what) + "\n";
        };
        // The mixed case is deliberate input: the name must be found regardless of upper and lower
        // case.
        DSPF_PORT_NAME_TRANSLATOR t("Syn_J300");
        const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
        const DYGR_ROUTE_INFO* ri = dygr_get_route_info(device);
        expect(t.get_part() == DEV_PART_SYN_J300_C1, "the first part of the device");
        // The null check comes first so that a missing device is noted as a failure and does not
        // crash the child before it can report.
        expect(device != nullptr && device->get_basic_info()->get_part_enum() == t.get_part(), "the part's device");
        expect(device != nullptr && device->get_die_info()->get_load_order() == std::vector<int>{2}, "die part 2");
        expect(t.kspc_engine().is_corner_map_loaded(), "the corner map");
        if (ri != nullptr) {
            const unsigned gid = dygr_make_gid_from_router_id(5);
            std::string name;
            t.get_MCFS_name_from_gid(gid, name);
            // Goes both ways, from gid to name and back, and compares the name with the one the
            // routing graph gives.
            expect(name == ri->get_element_name(gid) && t.get_gid_from_MCFS_name(name.c_str()) == gid,
                   "element names through the bound routing graph");
            std::vector<unsigned> loads;
            t.get_vector_of_load_gids(gid, loads);
            expect(loads == std::vector<unsigned>(ri->begin_fanout_gids(gid), ri->end_fanout_gids(gid)), "fanouts");
        } else {
            expect(false, "a routing graph");
        }
        std::fputs(failed.c_str(), stderr);
        // _Exit skips exit handlers and static destructors, so the device that is still current is
        // not taken down on the way out.
        std::_Exit(failed.empty() ? 0 : 1);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

// The expected wires and the connectivity check on a listed die: kinds 272
// and 274 need fan-in and fanout, 270 fanout without fan-in, H_WIRE is no
// kind of the rule.
TEST(DspfPortNameTranslatorWithoutDevice, ExpectedWiresAndConnectivityFollowTheKindRule) {
    // Builds element kinds from bare numbers, so the rule can be tested with the values it
    // compares.
    const auto kind = [](unsigned value) { return static_cast<DEV_ELEMENT_ENUM>(value); };
    DYGR_DIE_PARAMS params;
    // The place in this list is the router id that the edges and gid() below refer to, so
    // inserting an element in the middle would shift all of them.
    params.m_test_elements = {
        {kind(272), 0, 0, 0},           // 0: fan-in and fanout: expected
        {kind(272), 0, 0, 1},           // 1: fanout only
        {kind(272), 0, 0, 2},           // 2: fan-in only
        {kind(270), 0, 0, 0},           // 3: fanout only: expected
        {kind(270), 0, 0, 1},           // 4: fan-in and fanout
        {kind(270), 0, 0, 2},           // 5: neither
        {DEV_ELEMENT_H_WIRE, 0, 0, 0},  // 6: a source of no rule
        {DEV_ELEMENT_H_WIRE, 0, 0, 1},  // 7: a sink
        {kind(272), 0, 0, 3},           // 8: fan-in, and fanout by a purely redundant edge: expected
        {kind(274), 0, 0, 0},           // 9: fan-in and fanout: expected
    };
    // Pairs of source and sink, where a third value of true marks the edge as purely redundant.
    // Element 6 drives 0, 2, 4, 8 and 9; element 5 has no edge at all.
    params.m_test_edges = {{6, 0}, {0, 7}, {1, 7},       {6, 2}, {3, 7}, {6, 4},
                           {4, 7}, {6, 8}, {8, 7, true}, {6, 9}, {9, 7}};
    DYGR_SCOPED_DEVICE device(params);
    DSPF_PORT_NAME_TRANSLATOR t;
    const auto gid = [](int i) { return dygr_make_gid_from_router_id(i); };
    // Starts with a value of its own to show that the wires are appended and the list is not
    // cleared.
    std::vector<unsigned> gids = {1};
    t.get_vector_of_expected_wires_gids(gids);
    // The result is grouped by kind, not sorted by gid: element 3 of kind 270 comes first, then 0
    // and 8 of kind 272, then 9 of kind 274.
    EXPECT_EQ(gids, (std::vector<unsigned>{1, gid(3), gid(0), gid(8), gid(9)}));
    t.get_vector_of_expected_wires_gids(gids);  // appended again
    // 5 entries plus the same 4 wires once more.
    EXPECT_EQ(gids.size(), 9u);

    std::vector<unsigned> loads;
    t.get_vector_of_load_gids(gid(8), loads);
    // The redundant edge counts as a fanout here too.
    EXPECT_EQ(loads, std::vector<unsigned>{gid(7)});
    t.get_vector_of_load_gids(gid(6), loads);
    // The gid of the previous call is gone: unlike the list of expected wires, this one is
    // replaced.
    EXPECT_EQ(loads, (std::vector<unsigned>{gid(0), gid(2), gid(4), gid(8), gid(9)}));
    struct CASE {
        int wire;
        std::vector<unsigned> dspf_loads;
        bool covered;
    };
    // The loads must cover all fanouts of the wire. The first row covers the five of element 6 in
    // reverse with one extra, and the second lacks 9. Element 5 has no fanout, so any list covers
    // it, even an empty one or one with repeats.
    const std::vector<CASE> cases = {
        {6, {gid(9), gid(8), gid(4), gid(2), gid(0), gid(7)}, true},
        {6, {gid(0), gid(2), gid(4), gid(8)}, false},
        {6, {}, false},
        {8, {gid(7)}, true},
        {5, {}, true},
        {5, {gid(1), gid(1)}, true},
    };
    for (const CASE& c : cases) {
        EXPECT_EQ(t.dspf_vs_mcf_connectivity_check(gid(c.wire), c.dspf_loads), c.covered) << c.wire;
    }
}

}  // namespace
