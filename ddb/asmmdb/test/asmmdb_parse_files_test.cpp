// The readers over file sources of a parse control, into a builder factory.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ddb/asmmdb/asmmdb.h"
#include "ddb/asmmdb/asmmdb_parse_attributes_xml.h"
#include "ddb/asmmdb/asmmdb_parse_bcm2bits.h"
#include "ddb/asmmdb/asmmdb_parse_block_bits_info.h"
#include "ddb/asmmdb/asmmdb_parse_device_info.h"
#include "ddb/asmmdb/asmmdb_parse_floorplan.h"
#include "ddb/asmmdb/asmmdb_parse_rba.h"
#include "ddb/asmmdb/asmmdb_parse_sof_description.h"
#include "ddb/asmmdb/test/asmmdb_test_read_error.h"
#include "ddb/asmmdb/test/asmmdb_test_description.h"
#include "platform/bcm2bits/bcm2bits.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

using namespace asmmdb_test;
using LINES = std::vector<std::string>;

std::string data(const char* name) { return std::string(ASMMDB_TEST_DATA_DIR) + "/" + name; }

// Block types with their address bits, then every device with its sectors:
// each placed address bit of each physical block with its data position.
std::string print_model(ASMMDB_ITYPE_FACTORY& factory) {
    db_asmm_util_set_symbols(factory.get_symbols());
    std::ostringstream os;
    const ASMMDB_ITYPE_BLOCKS& blocks = *factory.get_block_types();
    for (int i = 0; i < blocks.get_nindex(); ++i) {
        const ASMMDB_ITYPE_BLOCK& block = *blocks.get(i);
        os << block.get_name() << " " << block.get_attributes_type().get_nindex() << " "
           << block.get_bits_type().get_nindex() << " " << block.get_abits_type();
    }
    const ASMMDB_ITYPE_DEVICES& devices = *factory.get_device_types();
    for (int d = 0; d < devices.get_nindex(); ++d) {
        const ASMMDB_ITYPE_DEVICE& device = *devices.get(d);
        os << device;
        const ASMMDB_TYPE_SECTOR_PLAN* plan = device.get_plan();
        if (plan == nullptr) continue;
        for (int s = 0; s < plan->get_sector_types().get_nindex(); ++s) {
            const ASMMDB_TYPE_SECTOR& sector = plan->get(s);
            const ASMMDB_ITYPE_PBLOCKS& pblocks = sector.get_pblocks();
            for (int p = 0; p < pblocks.get_nindex(); ++p) {
                const ASMMDB_ITYPE_PBLOCK& pblock = *pblocks.get(p);
                const ASMMDB_ITYPE_BLOCK* type = blocks.get_by_name(pblock.get_type());
                if (type == nullptr) continue;
                const ASMMDB_ITYPE_ABITS& abits = type->get_abits_type();
                for (int a = 0; a < abits.get_nindex(); ++a)
                    os << pblock.get_name() << " " << abits.get(a).get_name() << " "
                       << pblock.get_bit_dpos(sector, abits.get(a), a) << "\n";
            }
        }
    }
    db_asmm_util_set_symbols(nullptr);
    return os.str();
}

// The read error of one source's run through a parse control ("" when it
// reads), with what the reader prints on standard error held back.
std::string read_error_of(const char* source, const std::string& file, ASMMDB_IPARSE* reader) {
    ASMMDB_PARSE_CONTROL control;
    control.add_file_source(source, file, reader);
    ASMMDB_TEST_RECORDER<const char*> recorder;
    control.set_parse_listener(&recorder);
    std::string error;
    ::testing::internal::CaptureStderr();
    try {
        control.execute();
    } catch (const MSG_READ_ERROR_EXCEPTION& e) {
        error = e.what();
    }
    ::testing::internal::GetCapturedStderr();
    return error;
}

struct AsmmdbParseFiles : ::testing::Test {
    void SetUp() override { m_echo = msg_set_stderr_echo(false); }
    void TearDown() override {
        bcm2bits_test_clear();
        db_asmm_util_set_symbols(nullptr);
        msg_set_stderr_echo(m_echo);
    }
    bool m_echo = true;
};

TEST_F(AsmmdbParseFiles, TheNewerFamilyGroupEndToEnd) {
    BCM2BITS_BLOCK_DATA lab;
    lab.bit_names = {"b0", "b1"};
    lab.attributes = {{"mode", 0, {"OFF", "ON"}, 1, {}, {"b0"}, {{"OFF", {0}}, {"ON", {1}}}},
                      {"width", 1, {}, 2, {0, 1}, {"b0", "b1"}, {}}};
    bcm2bits_test_register_block("FAM", "DEV1", "lab", lab);

    ASMMDB_PARSE_BCM2BITS_FACTORY bcm2bits;
    ASMMDB_PARSE_BLOCK_BITS_INFO_FACTORY block_bits;
    ASMMDB_PARSE_SOF_DESCRIPTION_FACTORY sof;
    ASMMDB_PARSE_FLOORPLAN_FACTORY floorplan;
    std::unique_ptr<ASMMDB_IPARSE> readers[] = {
        std::unique_ptr<ASMMDB_IPARSE>(bcm2bits.create_parser_bcm2bits("fam", "dev1", {"lab"})),
        std::unique_ptr<ASMMDB_IPARSE>(block_bits.create_parser_block_bits_info()),
        std::unique_ptr<ASMMDB_IPARSE>(sof.create_parser_sof_description("fam", "dev1", "icd1", "v1", "", false)),
        std::unique_ptr<ASMMDB_IPARSE>(floorplan.create_parser_flat_floorplan("icd1")),
    };
    ASMMDB_PARSE_CONTROL control;
    control.add_source("bcm2bits", readers[0].get());
    control.add_file_source("block bits info: newer_block_bits.txt", data("newer_block_bits.txt"), readers[1].get());
    control.add_file_source("sof_description", data("newer_sof_description.json"), readers[2].get());
    control.add_file_source("lsm memory map", data("newer_floorplan.txt"), readers[3].get());

    std::unique_ptr<ASMMDB_ITYPE_FACTORY> direct(asmmdb_create_type_factory());
    control.set_parse_listener(direct->get_parse_listener_cstr());
    control.execute();
    EXPECT_TRUE(static_cast<ASMMDB_TYPE_FACTORY_BUILDER&>(*direct).get_type_factory().is_initialized());
    const std::string model = print_model(*direct);
    // Both instances place both bits: u1 from data 4 and address 2, u2 from
    // the origin; a position is data * 8 + address in the sector's CRAM.
    for (const char* line : {"u1 lab/c0 CRAM:34\n", "u1 lab/c1 CRAM:59\n", "u2 lab/c0 CRAM:0\n", "u2 lab/c1 CRAM:25\n"})
        EXPECT_NE(model.find(line), std::string::npos) << line << "\n" << model;

    // Recorded once, replayed: the same model.
    FIO_TEMP_DIR dir("asmmdb_parse_files_test");
    const std::string file = (dir.path() / "newer.bin").string();
    control.rewind();
    std::unique_ptr<ASMMDB_ISYMBOLS> symbols(db_asmm_create_symbols());
    std::unique_ptr<ASMMDB_ISERIALIZE_FACTORY> serializer(asmmdb_create_serialize_factory());
    std::unique_ptr<ASMMDB_ISERIALIZE> writer(serializer->create_writer(control, *symbols, nullptr));
    serializer->write_file(writer.get(), file.c_str());
    std::unique_ptr<ASMMDB_ITYPE_FACTORY> replayed(asmmdb_create_type_factory());
    replayed->serialize_read(file.c_str(), ASMMDB_ITYPE_FACTORY_REGISTRY::ASMM_BIN);
    EXPECT_TRUE(static_cast<ASMMDB_TYPE_FACTORY_BUILDER&>(*replayed).get_type_factory().is_initialized());
    EXPECT_EQ(print_model(*replayed), model);
}

TEST_F(AsmmdbParseFiles, FunctionalAndFullChipRbaIntoTheBuilder) {
    // The block's attributes and bits, and the device the full-chip blocks go to.
    ASMMDB_TEST_PARSER prelude(true, "",
                               join({k_ATTRIBUTES,
                                     k_BITS,
                                     {[](L& l) { l.add_device_mapping("dev1", "fam", "icd1", "v1", 1); },
                                      [](L& l) { l.add_device_bound("icd1", CORE, 0, 0, CRAM, 10, 8); }}}));
    ASMMDB_PARSE_RBA_FACTORY rba;
    std::unique_ptr<ASMMDB_IPARSE> functional(rba.create_parser_rba_functional());
    std::unique_ptr<ASMMDB_IPARSE> fullchip(rba.create_parser_rba_fullchip());
    ASMMDB_PARSE_CONTROL control;
    control.add_source("prelude", &prelude);
    control.add_file_source("functional rba", data("functional.rba"), functional.get());
    control.add_file_source("fullchip rba", data("fullchip.rba"), fullchip.get());

    ASMMDB_TEST_RECORDER<const char*> recorder;
    control.set_parse_listener(&recorder);
    control.execute();
    const auto first = std::find(recorder.m_lines.begin(), recorder.m_lines.end(), "begin_context_rba_bit 0 lab 4 2");
    const LINES rba_events(first, recorder.m_lines.end());
    EXPECT_EQ(rba_events,
              (LINES{"begin_context_rba_bit 0 lab 4 2", "add_rba_ram_bit 0 lab b0 lab/c0 0 0 false",
                     "add_rba_ram_bit 0 lab b1 lab/c1 3 1 true", "begin_context_rba_bit 3 lab [0:3]",
                     "add_rba_cff_bit 3 lab b0 lab/f0 2 0 false", "end_context", "begin_context_rba_block icd1",
                     "add_rba_block_cram lab u1 2 0 0", "add_rba_block_cram lab u2 0 0 0",
                     "add_rba_block_cff cff_t u3 [0,1]", "end_context", "end_parse"}));

    control.rewind();
    std::unique_ptr<ASMMDB_ITYPE_FACTORY> factory(asmmdb_create_type_factory());
    control.set_parse_listener(factory->get_parse_listener_cstr());
    control.execute();
    EXPECT_TRUE(static_cast<ASMMDB_TYPE_FACTORY_BUILDER&>(*factory).get_type_factory().is_initialized());
    const ASMMDB_ITYPE_BLOCK* lab = factory->get_block_types()->get_by_name(factory->get_symbols()->find("lab"));
    ASSERT_NE(lab, nullptr);
    EXPECT_EQ(lab->get_abits_type().get_nindex(), 3);
}

TEST_F(AsmmdbParseFiles, FailuresStopTheControlWithTheirTexts) {
    FIO_TEMP_DIR dir("asmmdb_parse_files_test");
    const struct {
        int variant;  // 0 functional, 1 full-chip, 2 borrowed
        const char* text;
        const char* failure;
    } cases[] = {
        {0, "$FUNCTIONAL_DATA\nCRAM b l 1 2 - - p x y z", "344"},
        {0, "$FUNCTIONAL_DATA\nCRAM b l 1 x - - p x y z\n", "356"},
        {0, "$FUNCTIONAL_DATA\nCFF b l - - 1 x p x y z\n", "371"},
        {0, "$FUNCTIONAL_DATA\nERAMCFF b l - - x 1 p x y z\n", "387"},
        {0, "$FUNCTIONAL_DATA\nXYZ b l 1 2 - - p x y z\n", "401"},
        {0, "$LRAM\nXYZ b l 1 2 0 0 p 0 0 w w\n", "428"},
        {1, "header\nXYZ t i abc_d/x\n", "504"},
        {2, "$BORROWED_DATA\nXYZ a b c 5 6 7 8 d w w w w w w w w e f\n", "539"},
    };
    ASMMDB_PARSE_RBA_FACTORY rba;
    for (const auto& c : cases) {
        const std::string file = (dir.path() / "bad.rba").string();
        std::ofstream(file) << c.text;
        std::unique_ptr<ASMMDB_IPARSE> reader(c.variant == 0   ? rba.create_parser_rba_functional()
                                              : c.variant == 1 ? rba.create_parser_rba_fullchip()
                                                               : rba.create_parser_rba_borrow("icd1"));
        ASMMDB_PARSE_CONTROL control;
        control.add_file_source("rba", file, reader.get());
        ASMMDB_TEST_RECORDER<const char*> recorder;
        control.set_parse_listener(&recorder);
        ::testing::internal::CaptureStderr();
        ASMMDB_EXPECT_READ_ERROR(control.execute(),
                                 "Cannot read " + file + ": ddb/asmmdb/asmmdb_parse_rba:" + c.failure);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("Unable to parse: rba\nError at ddb/asmmdb/asmmdb_parse_rba:" + std::string(c.failure)),
                  std::string::npos)
            << err;
    }
    // A rule of the format broken on a line: the read error names the file
    // and the line; an XML document that is not well-formed names the XML
    // reader's message, line and column.
    {
        const std::string file = (dir.path() / "rule.rba").string();
        std::ofstream(file) << "$FUNCTIONAL_DATA\nCRAM B l 1 2 - - p x y z\nCRAM C l 1 2 - - p x y z\n";
        std::unique_ptr<ASMMDB_IPARSE> reader(rba.create_parser_rba_functional());
        ASMMDB_PARSE_CONTROL control;
        control.add_file_source("functional rba", file, reader.get());
        ASMMDB_TEST_RECORDER<const char*> recorder;
        control.set_parse_listener(&recorder);
        ::testing::internal::CaptureStderr();
        ASMMDB_EXPECT_READ_ERROR(control.execute(),
                                 "Cannot read " + file + " at line 3: m_bcm_top.compare(bcm_top) == 0");
        ::testing::internal::GetCapturedStderr();
    }
    {
        const std::string file = (dir.path() / "broken.xml").string();
        std::ofstream(file) << "<fullchip>\n<instance>\n</fullchip>\n";
        const ASMMDB_PARSE_STANDALONE_FACTORY::OPTION_PREDICATE option;
        std::unique_ptr<ASMMDB_IPARSE> reader(
            ASMMDB_PARSE_ATTRIBUTES_XML_FACTORY().create_parser_attributes_xml("icd1", option));
        const std::string error = read_error_of("fullchip attributes_xml", file, reader.get());
        EXPECT_EQ(error.rfind("Cannot read " + file + ": fatalError at line 3, column ", 0), 0u) << error;
    }
    // A JSON description that the decoding layer refuses: its text, after
    // the file and the line it stopped on.
    {
        const struct {
            const char* source;
            ASMMDB_IPARSE* reader;
            const char* reason;
        } json[] = {
            {"devprog.json", ASMMDB_PARSE_DEVICE_INFO_FACTORY().create_parser_device_info("f", "d", "icd1", "1"),
             "Unable to parse devprog.json: [json.exception.parse_error.101] parse error at line 2, column "},
            {"sof_description",
             ASMMDB_PARSE_SOF_DESCRIPTION_FACTORY().create_parser_sof_description("f", "d", "icd1", "1", "", false),
             "Unable to decode the SOF description: [json.exception.parse_error.101] parse error at line 2, column "},
        };
        const std::string file = (dir.path() / "broken.json").string();
        std::ofstream(file) << "{\"items\":\n [}\n";
        for (const auto& c : json) {
            const std::unique_ptr<ASMMDB_IPARSE> owned(c.reader);
            const std::string error = read_error_of(c.source, file, c.reader);
            EXPECT_EQ(error.rfind("Cannot read " + file + " at line 2: " + c.reason, 0), 0u) << error;
        }
    }
    // A folder is no file: the control stops before the reader runs.
    std::unique_ptr<ASMMDB_IPARSE> reader(rba.create_parser_rba_functional());
    ASMMDB_PARSE_CONTROL control;
    control.add_file_source("rba", dir.path().string(), reader.get());
    ASMMDB_TEST_RECORDER<const char*> recorder;
    control.set_parse_listener(&recorder);
    ::testing::internal::CaptureStderr();
    const std::string folder = dir.path().string();
    ASMMDB_EXPECT_READ_ERROR(control.execute(), "Cannot read " + folder + ": cannot open " + folder +
                                                    ": it is a directory, not a regular file");
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("cannot open"), std::string::npos);
}

}  // namespace
