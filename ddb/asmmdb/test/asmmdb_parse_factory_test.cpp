// The parser factories and their default controls.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ddb/asmmdb/asmmdb.h"
#include "ddb/asmmdb/test/asmmdb_test_events.h"
#include "platform/msg/msg.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

using LINES = std::vector<std::string>;

// A reader that says which creator made it, and counts the live ones.
class LABELLED_PARSER final : public ASMMDB_IPARSE {
  public:
    explicit LABELLED_PARSER(std::string label, int& live) : m_label(std::move(label)), m_live(live) { ++m_live; }
    ~LABELLED_PARSER() override { --m_live; }
    bool parse(ASMMDB_TEST_TEXT_LISTENER*, std::istream*, std::string*) override { return true; }
    std::string m_label;
    int& m_live;
};

// Records the sources a default control is given, as "name|path|reader".
class RECORDING_CONTROL final : public ASMMDB_IPARSE_CONTROL {
  public:
    explicit RECORDING_CONTROL(LINES& lines) : m_lines(lines) {}
    void add_source(const char* name, ASMMDB_IPARSE* parser) override { add(name, "-", parser); }
    void add_file_source(const char* name, std::string path, ASMMDB_IPARSE* parser) override {
        add(name, path, parser);
    }
    void add_string_source(const char* name, const char*, ASMMDB_IPARSE* parser) override { add(name, "$", parser); }
    void set_parse_listener(ASMMDB_TEST_TEXT_LISTENER*) override {}
    void execute() override {}
    void rewind() override {}
    void adopt_parser(ASMMDB_IPARSE* parser) override { m_owned.emplace_back(parser); }

  private:
    void add(const char* name, const std::string& path, ASMMDB_IPARSE* parser) {
        const auto* labelled = dynamic_cast<LABELLED_PARSER*>(parser);
        m_lines.push_back(std::string(name) + "|" + path + "|" + (labelled ? labelled->m_label : "real"));
    }
    LINES& m_lines;
    std::vector<std::unique_ptr<ASMMDB_IPARSE>> m_owned;
};

// The standalone factory with labelled readers and a recording control.
class TEST_FACTORY final : public ASMMDB_PARSE_STANDALONE_FACTORY {
  public:
    ASMMDB_IPARSE* create_parser_rba_functional() override { return make("functional"); }
    ASMMDB_IPARSE* create_parser_rba_fullchip() override { return make("fullchip"); }
    ASMMDB_IPARSE* create_parser_rba_interblock(std::string block) override { return make("interblock " + block); }
    ASMMDB_IPARSE* create_parser_bcm2bits(std::string family, std::string device,
                                          const std::vector<std::string>& blocks) override {
        return make("bcm2bits " + family + " " + device + " " + std::to_string(blocks.size()));
    }
    ASMMDB_IPARSE* create_parser_device_info(std::string family, std::string device, std::string icd_device,
                                             std::string icd_version) override {
        return make("device_info " + family + " " + device + " " + icd_device + " " + icd_version);
    }
    ASMMDB_IPARSE* create_parser_attributes_xml(std::string icd_device,
                                                const BLOCK_TYPE_PREDICATE& predicate) override {
        return make("attributes_xml " + icd_device + (predicate.is_block_type("cs_css") ? " option" : ""));
    }
    ASMMDB_IPARSE* create_parser_sof_description(std::string family, std::string, std::string, std::string,
                                                 std::string swizzle, bool flag) override {
        return make("sof " + family + " [" + swizzle + "] " + (flag ? "true" : "false"));
    }
    ASMMDB_IPARSE* create_parser_flat_floorplan(std::string icd_device) override { return make("lsm " + icd_device); }
    ASMMDB_IPARSE* create_parser_block_bits_info() override { return make("block_bits"); }
    ASMMDB_IPARSE_CONTROL* create_parse_control() override { return new RECORDING_CONTROL(m_lines); }

    LINES m_lines;
    int m_live = 0;

  private:
    ASMMDB_IPARSE* make(std::string label) { return new LABELLED_PARSER(std::move(label), m_live); }
};

const std::string k_older =
    "--device d2 --family emberlake --bcm2bits_blocks lab io --dbcm_ddb d.ddb --icd_device_name icd "
    "--icd_version 7 --devprog_json p.json --borrow_rba br.rba --attributes_xml ";

LINES default_sources(const std::string& options) {
    std::unique_ptr<ASMMDB_IPARSE_LOCATOR> locator(db_asmm_create_parse_locator(options));
    TEST_FACTORY factory;
    {
        std::unique_ptr<ASMMDB_IPARSE_CONTROL> control(factory.get_default_control(*locator));
        EXPECT_EQ(factory.m_live, int(factory.m_lines.size()));
    }
    // The control deleted the readers it was built with.
    EXPECT_EQ(factory.m_live, 0);
    return factory.m_lines;
}

TEST(AsmmdbParseFactory, OlderFamilySourceOrder) {
    EXPECT_EQ(
        default_sources(k_older + "at.xml --functional_rbas a.rba b.rba --block_rba blk.rba "
                                  "--interblock_rbas /data/top_blk.interblock.rba C:\\rba\\x.interblock "
                                  "plain NOT_AVAILABLE"),
        (LINES{"devprog.json|p.json|device_info emberlake d2 icd 7", "bcm2bits|-|bcm2bits emberlake d2 2",
               "functional rba: a.rba|a.rba|functional", "functional rba: b.rba|b.rba|functional",
               "interblock rba: /data/top_blk.interblock.rba|/data/top_blk.interblock.rba|interblock top_blk",
               "interblock rba: C:\\rba\\x.interblock|C:\\rba\\x.interblock|interblock x",
               "interblock rba: plain|plain|interblock plain",
               "interblock rba: NOT_AVAILABLE|NOT_AVAILABLE|interblock NOT_AVAILABLE",
               "fullchip block rba|blk.rba|fullchip", "fullchip attributes_xml|at.xml|attributes_xml icd option"}));
    // Absent inputs add no source; so does an inter-block list led by NOT_AVAILABLE.
    EXPECT_EQ(default_sources(k_older + "NOT_AVAILABLE --functional_rbas --block_rba NOT_AVAILABLE "
                                        "--interblock_rbas NOT_AVAILABLE x.interblock"),
              (LINES{"devprog.json|p.json|device_info emberlake d2 icd 7", "bcm2bits|-|bcm2bits emberlake d2 2"}));
}

TEST(AsmmdbParseFactory, NewerFamilySourceOrder) {
    const std::string newer =
        "--device d1 --bcm2bits_blocks lab --dbcm_ddb d.ddb --icd_device_name icd --icd_version 7 "
        "--block_bits_info b1.txt b2.txt --sof_description s.sof ";
    EXPECT_EQ(default_sources(newer + "--family jadeon --lsm f.lsm --swizzle sw"),
              (LINES{"sof_description|s.sof|sof jadeon [sw] false", "bcm2bits|-|bcm2bits jadeon d1 1",
                     "block bits info: b1.txt|b1.txt|block_bits", "block bits info: b2.txt|b2.txt|block_bits",
                     "lsm memory map|f.lsm|lsm icd"}));
    EXPECT_EQ(default_sources(newer + "--family brambleridge --lsm NOT_AVAILABLE --swizzle NOT_AVAILABLE"),
              (LINES{"sof_description|s.sof|sof brambleridge [] false", "bcm2bits|-|bcm2bits brambleridge d1 1",
                     "block bits info: b1.txt|b1.txt|block_bits", "block bits info: b2.txt|b2.txt|block_bits"}));
}

TEST(AsmmdbParseFactory, InterblockBlockNames) {
    const char* const cases[][2] = {
        {"/data/top_blk.interblock.rba", "top_blk"},
        {"C:\\rba\\x.interblock", "x"},
        {"plain", "plain"},
        {"a/b\\c.interblock", "b\\c"},
        {"dir/", ""},
        {"x.interblock.y.interblock", "x"},
    };
    for (const auto& [path, name] : cases) EXPECT_EQ(asmmdb_interblock_block_name(path), name) << path;
}

TEST(AsmmdbParseFactory, StandaloneRefusalsAndThePredicate) {
    const bool echo = msg_set_stderr_echo(false);
    std::unique_ptr<ASMMDB_IPARSE_FACTORY> standalone(db_asmm_create_parse_standalone_factory());
    MSG_EXPECT_INTERNAL_ERROR(standalone->create_parser_dbcm("d.ddb"), "ASMMDB", "Should not reach here");
    MSG_EXPECT_INTERNAL_ERROR(standalone->create_parser_bcm2bits("f", "d", {}), "ASMMDB", "Should not reach here");
    MSG_EXPECT_INTERNAL_ERROR(standalone->create_parser_device_info("f", "d", "i", "v"), "ASMMDB",
                              "Should not reach here");
    std::unique_ptr<ASMMDB_IPARSE_LOCATOR> locator(
        db_asmm_create_parse_locator(k_older + "at.xml --functional_rbas --block_rba b --interblock_rbas"));
    MSG_EXPECT_INTERNAL_ERROR(standalone->get_default_control(*locator), "ASMMDB", "Should not reach here");
    msg_set_stderr_echo(echo);

    // The full factory makes real readers for the same locator.
    std::unique_ptr<ASMMDB_IPARSE_FACTORY> full(db_asmm_create_parse_factory());
    std::unique_ptr<ASMMDB_IPARSE> device_info(full->create_parser_device_info("f", "d", "i", "v"));
    EXPECT_NE(device_info, nullptr);
    std::unique_ptr<ASMMDB_IPARSE_CONTROL> control(full->get_default_control(*locator));
    EXPECT_NE(control, nullptr);

    const ASMMDB_PARSE_STANDALONE_FACTORY::OPTION_PREDICATE predicate;
    EXPECT_TRUE(predicate.is_block_type("cs_css"));
    EXPECT_FALSE(predicate.is_block_type("CS_CSS"));
    EXPECT_FALSE(predicate.is_block_type("cs_css "));
    EXPECT_FALSE(predicate.is_block_type(""));
}

}  // namespace
