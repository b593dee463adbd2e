// The assembler's path through the module, with its main header alone: a
// locator from the program's arguments, the full parser factory's default
// control, a builder type factory as its listener, the recording of the run
// loaded back through the registry, and the consistency check. Each family
// group's model and the check's report are compared with golden files
// (ASMMDB_WRITE_GOLDEN=1 rewrites them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ddb/asmmdb/asmmdb.h"
#include "platform/bcm2bits/bcm2bits.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg.h"

namespace {

std::string data(const std::string& name) { return std::string(ASMMDB_TEST_DATA_DIR) + "/" + name; }

// Block types with their address bits, the devices, and each physical block
// of each sector with its type.
std::string print_model(ASMMDB_ITYPE_FACTORY& factory) {
    db_asmm_util_set_symbols(factory.get_symbols());
    std::ostringstream os;
    const ASMMDB_ITYPE_BLOCKS& blocks = *factory.get_block_types();
    for (int i = 0; i < blocks.get_nindex(); ++i)
        os << blocks.get(i)->get_name() << " " << blocks.get(i)->get_abits_type();
    const ASMMDB_ITYPE_DEVICES& devices = *factory.get_device_types();
    for (int d = 0; d < devices.get_nindex(); ++d) {
        os << *devices.get(d);
        const ASMMDB_TYPE_SECTOR_PLAN* plan = devices.get(d)->get_plan();
        if (plan == nullptr) continue;
        for (int s = 0; s < plan->get_sector_types().get_nindex(); ++s) {
            const ASMMDB_ITYPE_PBLOCKS& pblocks = plan->get(s).get_pblocks();
            for (int p = 0; p < pblocks.get_nindex(); ++p)
                os << pblocks.get(p)->get_name() << " " << pblocks.get(p)->get_type() << "\n";
        }
    }
    db_asmm_util_set_symbols(nullptr);
    return os.str();
}

// The golden file's text; rewritten first when ASMMDB_WRITE_GOLDEN is set.
std::string golden(const std::string& name, const std::string& text) {
    const std::string path = data("golden/" + name);
    if (std::getenv("ASMMDB_WRITE_GOLDEN") != nullptr) std::ofstream(path) << text;
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct AsmmdbUserPath : ::testing::Test {
    void SetUp() override {
        m_echo = msg_set_stderr_echo(false);
        BCM2BITS_BLOCK_DATA lab;
        lab.bit_names = {"b0", "b1"};
        lab.attributes = {{"mode", 0, {"OFF", "ON"}, 1, {}, {"b0"}, {{"OFF", {0}}, {"ON", {1}}}}};
        for (const char* family : {"FAM", "WYVERNEL", "JADEON"})
            bcm2bits_test_register_block(family, "DEV1", "lab", lab);
    }
    void TearDown() override {
        bcm2bits_test_clear();
        db_asmm_util_set_symbols(nullptr);
        msg_set_stderr_echo(m_echo);
    }

    // The locator of the program's arguments.
    static ASMMDB_IPARSE_LOCATOR* locator(const std::vector<std::string>& words) {
        std::vector<const char*> argv{"asm"};
        for (const std::string& word : words) argv.push_back(word.c_str());
        return db_asmm_create_parse_locator(int(argv.size()), argv.data());
    }

    // Runs the default control into a new builder factory; records the same
    // run into a project database, loads it through the registry under
    // `name` and expects the same model.
    static std::unique_ptr<ASMMDB_ITYPE_FACTORY> build(const ASMMDB_IPARSE_LOCATOR& locator, const std::string& name,
                                                       std::string& model) {
        std::unique_ptr<ASMMDB_IPARSE_FACTORY> parsers(db_asmm_create_parse_factory());
        std::unique_ptr<ASMMDB_IPARSE_CONTROL> control(parsers->get_default_control(locator));
        std::unique_ptr<ASMMDB_ITYPE_FACTORY> factory(asmmdb_create_type_factory());
        control->set_parse_listener(factory->get_parse_listener_cstr());
        control->execute();
        model = print_model(*factory);

        FIO_TEMP_DIR dir("asmmdb_user_path_test");
        const std::string base = (dir.path() / name).string();
        control->rewind();
        std::unique_ptr<ASMMDB_ISYMBOLS> symbols(db_asmm_create_symbols());
        std::unique_ptr<ASMMDB_ISERIALIZE_FACTORY> serializer(asmmdb_create_serialize_pdb_factory());
        std::unique_ptr<ASMMDB_ISERIALIZE> writer(serializer->create_writer(*control, *symbols, nullptr));
        serializer->write_pdb(writer.get(), base.c_str());
        ASMMDB_ITYPE_FACTORY_REGISTRY& registry = *asmmdb_get_type_factory_registry();
        registry.register_type_factory_file(name, base, ASMMDB_ITYPE_FACTORY_REGISTRY::ASMM_DDB);
        ASMMDB_ITYPE_FACTORY* loaded = registry.get_registered_type_factory(name);
        EXPECT_NE(loaded, nullptr);
        if (loaded != nullptr) {
            EXPECT_EQ(print_model(*loaded), model) << name;
        }
        return factory;
    }

    static std::string check(ASMMDB_ITYPE_FACTORY& factory, const ASMMDB_IPARSE_LOCATOR& locator) {
        ::testing::internal::CaptureStdout();
        db_asmm_check_consistency(factory, locator);
        return ::testing::internal::GetCapturedStdout();
    }

    bool m_echo = true;
};

std::vector<std::string> older(const std::string& family, const std::string& block_rba,
                               const std::string& attributes_xml) {
    return {"--device",          "dev1",
            "--family",          family,
            "--icd_device_name", "icd1",
            "--icd_version",     "v1",
            "--bcm2bits_blocks", "lab",
            "--dbcm_ddb",        data("dbcm_device.dbcm"),
            "--devprog_json",    data("devprog.json"),
            "--functional_rbas", data("functional.rba"),
            "--interblock_rbas", "NOT_AVAILABLE",
            "--block_rba",       block_rba,
            "--attributes_xml",  attributes_xml,
            "--borrow_rba",      "NOT_AVAILABLE"};
}

// The full-chip blocks come from the block RBA (wyvernel, whose check adds
// the block-RBA pass) or from the attributes XML (another older family):
// each ends the RBA-block context that closes sector 0, and both give the
// same model.
TEST_F(AsmmdbUserPath, TheOlderFamilyGroupFromEitherFullChipInput) {
    std::unique_ptr<ASMMDB_IPARSE_LOCATOR> from_rba(locator(older("wyvernel", data("fullchip.rba"), "NOT_AVAILABLE")));
    std::unique_ptr<ASMMDB_IPARSE_LOCATOR> from_xml(
        locator(older("fam", "NOT_AVAILABLE", data("older_attributes.xml"))));
    std::string rba_model, xml_model;
    std::unique_ptr<ASMMDB_ITYPE_FACTORY> rba_factory = build(*from_rba, "older_rba", rba_model);
    std::unique_ptr<ASMMDB_ITYPE_FACTORY> xml_factory = build(*from_xml, "older_xml", xml_model);
    EXPECT_EQ(rba_model, golden("older_model.txt", rba_model));
    EXPECT_EQ(xml_model, rba_model);

    const std::string rba_report = check(*rba_factory, *from_rba);
    EXPECT_EQ(rba_report, golden("older_wyvernel_check.txt", rba_report));
    const std::string xml_report = check(*xml_factory, *from_xml);
    EXPECT_EQ(xml_report, golden("older_fam_check.txt", xml_report));
    // Only wyvernel's check reads the block RBA, and only when it is there.
    EXPECT_NE(rba_report.find("Comparing Fullchip block types to ITYPE_ABITS"), std::string::npos);
    EXPECT_EQ(xml_report.find("Fullchip"), std::string::npos);
    for (const char* family : {"Wyvernel", "fam"}) {
        std::unique_ptr<ASMMDB_IPARSE_LOCATOR> other(locator(older(family, data("fullchip.rba"), "NOT_AVAILABLE")));
        EXPECT_EQ(check(*rba_factory, *other).find("Fullchip"), std::string::npos) << family;
    }
    std::unique_ptr<ASMMDB_IPARSE_LOCATOR> absent(locator(older("wyvernel", "NOT_AVAILABLE", "NOT_AVAILABLE")));
    EXPECT_EQ(check(*rba_factory, *absent).find("Fullchip"), std::string::npos);
}

TEST_F(AsmmdbUserPath, TheNewerFamilyGroup) {
    std::unique_ptr<ASMMDB_IPARSE_LOCATOR> newer(
        locator({"--device", "dev1", "--family", "jadeon", "--icd_device_name", "icd1", "--icd_version", "v1",
                 "--bcm2bits_blocks", "lab", "--dbcm_ddb", data("dbcm_device.dbcm"), "--sof_description",
                 data("newer_sof_description.json"), "--block_bits_info", data("newer_block_bits.txt"), "--lsm",
                 data("newer_floorplan.txt")}));
    std::string model;
    std::unique_ptr<ASMMDB_ITYPE_FACTORY> factory = build(*newer, "newer", model);
    EXPECT_EQ(model, golden("newer_model.txt", model));
}

}  // namespace
