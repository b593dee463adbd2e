// The parse locator: its refusals, its values and its text form.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ddb/asmmdb/asmmdb.h"
#include "platform/msg/msg.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

using LIST = std::vector<std::string>;

// Everything a newer family needs.
const std::string k_NEWER =
    "--device d1 --family brambleridge --bcm2bits_blocks lab io --dbcm_ddb d.ddb --icd_device_name icd "
    "--icd_version 7 --block_bits_info b1.txt b2.txt --lsm f.lsm --sof_description s.sof ";
// Everything an older family needs.
const std::string k_OLDER =
    "--device d2 --family emberlake --bcm2bits_blocks lab --dbcm_ddb d.ddb --icd_device_name icd --icd_version 7 "
    "--devprog_json p.json --functional_rbas a.rba b.rba --block_rba blk.rba --attributes_xml at.xml "
    "--borrow_rba br.rba --interblock_rbas ";

// Wraps the raw pointer at once, so the locator is freed even when an expectation fails.
std::unique_ptr<ASMMDB_IPARSE_LOCATOR> locate(const std::string& options) {
    return std::unique_ptr<ASMMDB_IPARSE_LOCATOR>(db_asmm_create_parse_locator(options));
}

TEST(AsmmdbParseLocator, Refusals) {
    struct CASE {
        const char* name;
        std::string options;
        const char* text;
        // Compared as a prefix, so an empty string here checks nothing about the stream.
        std::string error;  // the error stream
    };
    // The empty string names no family and is held to the older family's options, listed in
    // alphabetical order. In the jadeon case --bcm2bits_blocks and --block_bits_info have no
    // values but count as given, so --lsm alone is missing. A single-value option is stricter: at
    // the end of the input, or before another "--" word, it fails on "arg != NULL".
    const CASE cases[] = {
        {"the empty string", "", "Illegal Usage",
         "--attributes_xml --bcm2bits_blocks --block_rba --borrow_rba --dbcm_ddb --device --devprog_json --family "
         "--functional_rbas --icd_device_name --icd_version --interblock_rbas \n"
         "Missing: --attributes_xml\nMissing: --bcm2bits_blocks\nMissing: --block_rba\nMissing: --borrow_rba\n"
         "Missing: --dbcm_ddb\nMissing: --device\nMissing: --devprog_json\nMissing: --family\n"
         "Missing: --functional_rbas\nMissing: --icd_device_name\nMissing: --icd_version\n"
         "Missing: --interblock_rbas\n"},
        {"jadeon without --lsm",
         "--device d --family jadeon --bcm2bits_blocks --dbcm_ddb x --icd_device_name i --icd_version v "
         "--block_bits_info --sof_description s",
         "Illegal Usage", "--lsm \nMissing: --lsm\n"},
        {"a second value", "--device d1 d2", "Illegal Usage", "Unknown Token:d2\n"},
        {"an unknown option", "--devices d1", "Illegal Usage", "Unknown Option:--devices\n"},
        {"--debug as the last word", k_NEWER + "--debug", "arg != NULL", ""},
        {"a value that is an option", "--device --family x", "arg != NULL", ""},
        {"bin then ddb", k_NEWER + "--asmm_bin a.bin --asmm_ddb a", "Illegal Usage",
         "Only write to either ddb or binary file\n"},
        {"ddb twice", k_NEWER + "--asmm_ddb a --asmm_ddb a", "Illegal Usage",
         "Only write to either ddb or binary file\n"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        ::testing::internal::CaptureStderr();
        // Checks the module, the message and the source the error was raised from, so the same
        // text raised elsewhere would not pass.
        MSG_EXPECT_INTERNAL_ERROR_IN(locate(c.options), "ASMMDB", c.text, "ddb/asmmdb/asmmdb_parse_locator");
        std::string const error = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(error.substr(0, c.error.size()), c.error);
    }
}

TEST(AsmmdbParseLocator, ValuesOfANewerFamily) {
    struct CASE {
        std::string extra;
        bool debug;
        std::uint32_t output;
    };
    // The value of --debug matters, not its presence: "yes" leaves it off and "1" turns it on. The
    // extra options can be appended directly because k_NEWER ends in a blank.
    const CASE cases[] = {
        {"", false, ASMMDB_PARSE_LOCATOR::OUTPUT_NONE},
        {"--debug yes", false, ASMMDB_PARSE_LOCATOR::OUTPUT_NONE},
        {"--debug 1 --asmm_bin d1.bin", true, ASMMDB_PARSE_LOCATOR::OUTPUT_BIN},
        {"--asmm_ddb d1", false, ASMMDB_PARSE_LOCATOR::OUTPUT_DDB},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.extra);
        auto locator = locate(k_NEWER + c.extra);
        EXPECT_EQ(locator->is_debug(), c.debug);
        EXPECT_EQ(locator->get_output_type(), c.output);
        EXPECT_TRUE(locator->use_temporary_hacks());
    }
    // A later value replaces the earlier one, lists as well; "-x" is a value.
    auto locator = locate(k_NEWER + "--device -x --bcm2bits_blocks --swizzle sw");
    EXPECT_EQ(locator->get_device(), "-x");
    // The word after --bcm2bits_blocks is another option, so the list is empty and replaces "lab
    // io" from k_NEWER instead of adding to it.
    EXPECT_EQ(locator->get_bcm2bits_blocks(), LIST{});
    EXPECT_EQ(locator->get_block_bits_information(), (LIST{"b1.txt", "b2.txt"}));
    // An option that was not given reads as the empty string.
    EXPECT_EQ(locator->get_devprog_json(), "");
    std::ostringstream os;
    os << *locator;
    // The text form depends on the family: devprog_json is left out here and lsm is left out for
    // emberlake below. An unset asmm_ddb or asmm_bin is still printed, with nothing after the
    // equals sign.
    EXPECT_EQ(os.str(),
              "{\ndevice = -x\nfamily = brambleridge\nbcm2bits_blocks = { }\nsof_description = s.sof\nswizzle = sw\n"
              "block_bits_info = { b1.txt, b2.txt}\nlsm = f.lsm\nasmm_ddb = \nasmm_bin = \ndbcm_ddb = d.ddb\n"
              "icd_device_name = icd\nicd_version = 7\n}\n");
}

TEST(AsmmdbParseLocator, AnOlderFamilyFromAnArgumentVector) {
    std::vector<std::string> words;
    // "tool" takes the place of the program name, which the locator must not read as an option;
    // otherwise it would be an unknown token.
    std::istringstream split("tool " + k_OLDER + "--functional_rbas a.rba b.rba --device d2");
    for (std::string word; split >> word;) words.push_back(word);
    std::vector<const char*> argv;
    // The pointers refer to the strings in words, so that vector must be complete before this loop
    // and must outlive argv. Growing it later could move the strings.
    for (const std::string& word : words) argv.push_back(word.c_str());
    std::unique_ptr<ASMMDB_IPARSE_LOCATOR> locator(db_asmm_create_parse_locator(int(argv.size()), argv.data()));
    // "--functional_rbas" right before "--block_rba" gave an empty list the first time.
    EXPECT_EQ(locator->get_interblock_rbas(), LIST{});
    std::ostringstream os;
    os << *locator;
    EXPECT_EQ(os.str(),
              "{\ndevice = d2\nfamily = emberlake\nbcm2bits_blocks = { lab }\ndevprog_json = p.json\n"
              "functional_rbas = { a.rba, b.rba}\nblock_rba = blk.rba\nattributes_xml = at.xml\nborrow_rba = br.rba\n"
              "interblock_rbas = { }\nasmm_ddb = \nasmm_bin = \ndbcm_ddb = d.ddb\nicd_device_name = icd\n"
              "icd_version = 7\n}\n");
    // Fewer than two entries give the empty string.
    ::testing::internal::CaptureStderr();
    // A count of 1 leaves the program name alone, so the usage error is the same as for an empty
    // option string.
    MSG_EXPECT_INTERNAL_ERROR(db_asmm_create_parse_locator(1, argv.data()), "ASMMDB", "Illegal Usage");
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("Missing: --device\n"), std::string::npos);
}

}  // namespace
