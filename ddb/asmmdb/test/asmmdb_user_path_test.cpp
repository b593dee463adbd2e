// The assembler's path through the module, with its main header alone: a
// locator from the program's arguments, the full parser factory's default
// control, and a builder type factory as its listener.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ddb/asmmdb/asmmdb.h"
#include "platform/bcm2bits/bcm2bits.h"
#include "platform/msg/msg.h"

namespace {

std::string data(const char* name) { return std::string(ASMMDB_TEST_DATA_DIR) + "/" + name; }

// Block types with their address bits, the devices, and each physical block
// of each sector.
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
            for (int p = 0; p < pblocks.get_nindex(); ++p) os << pblocks.get(p)->get_name() << "\n";
        }
    }
    db_asmm_util_set_symbols(nullptr);
    return os.str();
}

struct AsmmdbUserPath : ::testing::Test {
    void SetUp() override {
        m_echo = msg_set_stderr_echo(false);
        BCM2BITS_BLOCK_DATA lab;
        lab.bit_names = {"b0", "b1"};
        lab.attributes = {{"mode", 0, {"OFF", "ON"}, 1, {}, {"b0"}, {{"OFF", {0}}, {"ON", {1}}}}};
        bcm2bits_test_register_block("FAM", "DEV1", "lab", lab);
    }
    void TearDown() override {
        bcm2bits_test_clear();
        db_asmm_util_set_symbols(nullptr);
        msg_set_stderr_echo(m_echo);
    }
    bool m_echo = true;
};

// The older family's model from either form of the full-chip blocks.
std::string older_model(const std::string& block_rba, const std::string& attributes_xml) {
    const std::vector<std::string> words = {"asm",
                                            "--device",
                                            "dev1",
                                            "--family",
                                            "fam",
                                            "--icd_device_name",
                                            "icd1",
                                            "--icd_version",
                                            "v1",
                                            "--bcm2bits_blocks",
                                            "lab",
                                            "--dbcm_ddb",
                                            "d.ddb",
                                            "--devprog_json",
                                            data("devprog.json"),
                                            "--functional_rbas",
                                            data("functional.rba"),
                                            "--interblock_rbas",
                                            "NOT_AVAILABLE",
                                            "--block_rba",
                                            block_rba,
                                            "--attributes_xml",
                                            attributes_xml,
                                            "--borrow_rba",
                                            "NOT_AVAILABLE"};
    std::vector<const char*> argv;
    for (const std::string& word : words) argv.push_back(word.c_str());
    std::unique_ptr<ASMMDB_IPARSE_LOCATOR> locator(db_asmm_create_parse_locator(int(argv.size()), argv.data()));
    std::unique_ptr<ASMMDB_IPARSE_FACTORY> parsers(db_asmm_create_parse_factory());
    std::unique_ptr<ASMMDB_IPARSE_CONTROL> control(parsers->get_default_control(*locator));
    std::unique_ptr<ASMMDB_ITYPE_FACTORY> factory(asmmdb_create_type_factory());
    control->set_parse_listener(factory->get_parse_listener_cstr());
    control->execute();
    return print_model(*factory);
}

TEST_F(AsmmdbUserPath, TheOlderFamilyFromTheBlockRbaOrTheAttributesXml) {
    const std::string from_rba = older_model(data("fullchip.rba"), "NOT_AVAILABLE");
    const std::string from_xml = older_model("NOT_AVAILABLE", data("older_attributes.xml"));
    EXPECT_NE(from_rba.find("u1\n"), std::string::npos) << from_rba;
    EXPECT_NE(from_rba.find("uid = u3 type = cff_t"), std::string::npos) << from_rba;
    EXPECT_EQ(from_xml, from_rba);
}

}  // namespace
