// The root: its name-space sets and debug streams; the printers' fixed texts.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ddb/asmmdb/asmmdb.h"
#include "platform/cfg/cfg.h"
#include "platform/msg/msg.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

// The debug lines of the module "ASMMDB" since the last clear, as (level, text).
std::vector<std::pair<int, std::string>> asmmdb_debug_lines() {
    std::vector<std::pair<int, std::string>> lines;
    // The capture holds lines of every module, so other tags are skipped; capture order is kept,
    // and the tests compare against it exactly.
    for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines())
        if (line.module_tag == "ASMMDB") lines.emplace_back(int(line.level), line.text);
    return lines;
}

// Isolates the tests from process-wide message state: the capture buffer is emptied on both sides
// of a test, and the configured level is removed afterwards so that it can't change what a later
// test captures.
struct DEBUG_FIXTURE : ::testing::Test {
    void SetUp() override {
        // The call returns the previous setting, which TearDown puts back.
        m_echo = msg_set_stderr_echo(false);
        msg_debug_capture_clear();
    }
    void TearDown() override {
        cfg_clear_value("msg_debug_level_ASMMDB");
        msg_set_stderr_echo(m_echo);
        msg_debug_capture_clear();
    }
    bool m_echo = true;
};

TEST_F(DEBUG_FIXTURE, StreamsWriteWholeLinesAtTheirLevels) {
    IASMMDB& root = *asmmdb_get_iasmmdb();
    EXPECT_EQ(&root, asmmdb_get_iasmmdb());
    // The two getters name one stream, which is why text sent to get_vdebug() is expected at level
    // 2 below.
    EXPECT_EQ(&root.get_vdebug(), &root.get_debug_med());

    cfg_set_value("msg_debug_level_ASMMDB", "4");
    // Only a newline releases a line: "ab" is captured, while "cd" stays pending in the stream
    // until the next write ends it.
    root.get_debug_max() << 'a' << 'b' << '\n' << 'c' << 'd';
    EXPECT_EQ(asmmdb_debug_lines(), (std::vector<std::pair<int, std::string>>{{4, "ab"}}));
    root.get_debug_max() << "e\n\n";  // the partial line completes; a lone newline is an empty line
    root.get_vdebug() << "parsing: " << 12 << "\n";
    root.get_debug_min() << "WARNING: w\n";
    // The capture was not cleared in between, so the earlier "ab" still comes first.
    EXPECT_EQ(asmmdb_debug_lines(), (std::vector<std::pair<int, std::string>>{
                                        {4, "ab"}, {4, "cde"}, {4, ""}, {2, "parsing: 12"}, {0, "WARNING: w"}}));

    // Level 0 is written with debug output off; 2 and 4 only at their levels.
    struct CASE {
        const char* module_level;
        std::vector<int> written;
    };
    // Level 3 lies between two streams: 2 is within it and 4 is not, so it gives the same lines as
    // level 2.
    for (const CASE& c : {CASE{"0", {0}}, CASE{"2", {0, 2}}, CASE{"3", {0, 2}}, CASE{"4", {0, 2, 4}}}) {
        SCOPED_TRACE(c.module_level);
        cfg_set_value("msg_debug_level_ASMMDB", c.module_level);
        // Without this, lines from the preceding level would be counted again.
        msg_debug_capture_clear();
        root.get_debug_min() << "x\n";
        root.get_debug_med() << "x\n";
        root.get_debug_max() << "x\n";
        std::vector<int> written;
        for (const auto& line : asmmdb_debug_lines()) written.push_back(line.first);
        EXPECT_EQ(written, c.written);
    }
}

TEST(ASMMDB_ROOT, NameSpaceSets) {
    const ASMMDB& root = ASMMDB::get_instance();
    struct CASE {
        const char* name;
        ASMMDB_NSPACE_SET set;
        ASMMDB_NSPACE_SET bits;
    };
    // Bit n of a set stands for name space n. CRAM is 2, so its set is 1 << 2 = 0x4; 0x3040 has
    // bits 6, 12 and 13.
    const CASE cases[] = {
        {"cram", root.m_nspaces_cram, 0x4},
        {"cram_eram", root.m_nspaces_cram_eram, 0x14},
        {"cff", root.m_nspaces_cff, 0x8},
        {"option", root.m_nspaces_option, 0x1},
        {"cff_mcu", root.m_nspaces_cff_mcu, 0x28},
        {"iocsr", root.m_nspaces_iocsr, 0x100},
        {"beadbus", root.m_nspaces_beadbus, 0x40},
        {"cram_hipi", root.m_nspaces_cram_hipi, 0x84},
        {"eram", root.m_nspaces_eram, 0x10},
        {"plmm", root.m_nspaces_plmm, 0x200},
        {"plmm2", root.m_nspaces_plmm2, 0x800},
        {"mmr", root.m_nspaces_mmr, 0x400},
        {"beadbus_ext", root.m_nspaces_beadbus_ext, 0x3040},
    };
    for (const CASE& c : cases) EXPECT_EQ(c.set, c.bits) << c.name;
    std::vector<std::uint32_t> members;
    // Running to 64 covers the 32 bits twice, so members 6, 12 and 13 show up again as 38, 44 and
    // 45.
    for (std::uint32_t n = 0; n < 64; ++n)
        if (asmmdb_nspace_set_has(root.m_nspaces_beadbus_ext, n)) members.push_back(n);
    EXPECT_EQ(members, (std::vector<std::uint32_t>{6, 12, 13, 38, 44, 45}));  // membership is modulo 32
    EXPECT_TRUE(asmmdb_nspace_set_has(root.m_nspaces_cram_hipi, IASMMDB::CRAM));
    EXPECT_TRUE(asmmdb_nspace_set_has(root.m_nspaces_cram_hipi, IASMMDB::HIPI));
}

// A minimal sector id for the printer. Its type name is lower-case "hbm" while the expected text
// has "HBM", so the printed name must come from get_type(); the negative x0 checks that the sign
// is kept.
struct SECTOR_ID final : ASMMDB_ITYPE_SECTOR_ID {
    SECTOR_TYPE get_type() const override { return HBM; }
    std::int32_t get_x0() const override { return -1; }
    std::int32_t get_x1() const override { return 3; }
    ASMMDB_SYMBOL get_dunmist_type() const override { return ASMMDB_SYMBOL(); }
    const char* get_sector_type_name() const override { return "hbm"; }
};

TEST(ASMMDB_PRINTERS, FixedTexts) {
    using NS = IASMMDB::NSPACE_TYPE;
    using BV = IASMMDB::BIT_VALUE;
    using POF = ASMMDB_ITYPE_FACTORY_REGISTRY::POF_STATUS;
    using ST = ASMMDB_ITYPE_SECTOR_ID::SECTOR_TYPE;
    auto text = [](auto&& value) {
        std::ostringstream os;
        os << value;
        return os.str();
    };
    struct CASE {
        std::string printed;
        const char* expected;
    };
    // A DPOS keeps the name space in its low five bits and the position above them: (7 << 5) | 13
    // prints position 7 in the unnamed space 13. The first BPOS field picks the brackets, 1 for
    // square and 2 for round. Each bit value prints three characters wide, so the five joined
    // texts also check the padding. Out-of-range enum values must still give a text.
    const CASE cases[] = {
        {text(NS(0)), "Option"},
        {text(NS(1)), "Shadow Option"},
        {text(NS(2)), "CRAM"},
        {text(NS(8)), "IOCSR"},
        {text(NS(11)), "PLMM2"},
        {text(NS(12)), "<UNDEFINED>"},
        {text(NS(31)), "<UNDEFINED>"},
        {text(ASMMDB_TYPE_DPOS::make(IASMMDB::CRAM, 100)), "CRAM:100"},
        {text(ASMMDB_TYPE_DPOS::make(IASMMDB::MMR, 0xFFFFFFFFu)), "MMR:4294967295"},
        {text(ASMMDB_TYPE_DPOS{(std::uint64_t(7) << 5) | 13}), "<UNDEFINED>:7"},
        {text(ASMMDB_TYPE_BPOS{1, 3, -4}), "[3,-4]"},
        {text(ASMMDB_TYPE_BPOS{2, 0, 9}), "(0,9)"},
        {text(BV(0)) + text(BV(1)) + text(BV(2)) + text(BV(3)) + text(BV(4)), " X <0><1> 0  1 "},
        {text(POF(0)), "UNKNOWN"},
        {text(POF(1)), "DISABLED"},
        {text(POF(2)), "INTERNAL"},
        {text(POF(3)), "ENABLED"},
        {text(POF(9)), "UNKNOWN"},
        {text(ST(0)), "CORE"},
        {text(ST(2)), "IO"},
        {text(ST(5)), "ESRAM"},
        {text(ST(12)), "HNOC"},
        {text(ST(13)), "MAX_TYPE"},
        {text(ST(14)), "UNKNOWN_SECTOR_TYPE"},
        {text(SECTOR_ID()), "sector_id=HBM x0=-1 x1=3"},
    };
    for (const CASE& c : cases) EXPECT_EQ(c.printed, c.expected);
}

// Every internal error of these units, with its text and reporting unit.
TEST(ASMMDB_PRINTERS, InternalErrors) {
    struct CASE {
        // Printing is deferred in a callable so that the error is raised inside the expecting
        // macro, not while the table is built.
        std::function<void(std::ostream&)> print;
        const char* text;
    };
    // The values lie just outside the printable ranges: BPOS kinds 0 and 3 around 1 and 2, and bit
    // value 5 after 0 to 4.
    const CASE cases[] = {
        {[](std::ostream& os) {
             os << ASMMDB_TYPE_BPOS{0, 1, 2};
         },
         "Should not reach here"},
        {[](std::ostream& os) {
             os << ASMMDB_TYPE_BPOS{3, 1, 2};
         },
         "Should not reach here"},
        {[](std::ostream& os) { os << IASMMDB::BIT_VALUE(5); }, "Should not reach here"},
    };
    for (const CASE& c : cases) {
        std::ostringstream os;
        MSG_EXPECT_INTERNAL_ERROR_IN(c.print(os), "ASMMDB", c.text, "ddb/asmmdb/asmmdb_util");
    }
}

}  // namespace
