// The Liberty reader on real cell libraries: every file of the shared folder
// parses into as many groups and attributes as the file has braces and
// statements, with the cells the reference reader lists, and a memory macro
// whose statements are not all ended by ';' keeps its structure.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ddb/dcalc/dcalc_liberty_parser.h"
#include "ddb/dcalc/test/dcalc_liberty_test_util.h"
#include "ktl/ktl_zstream.h"
#include "platform/vfx/test/vfx_test_pins.h"
#include "platform/vfx/vfx_verific_interface.h"

namespace {

namespace fs = std::filesystem;

// What a file holds, counted from its bytes alone: '{' outside quotes and
// comments opens a group; a statement is the words before a ';', a '{' (the
// group's header) or a '}' (a statement left open at the group's end).
struct COUNTS {
    std::size_t groups = 0;
    std::size_t attributes = 0;
};

COUNTS count_text(const std::string& text) {
    COUNTS counts;
    bool quoted = false, comment = false, words = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (comment) {
            if (c == '*' && i + 1 < text.size() && text[i + 1] == '/') {
                comment = false;
                ++i;
            }
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            comment = true;
            ++i;
            continue;
        }
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (c == '\\') continue;
        if (quoted) {
            words = words || c != '\n';
            continue;
        }
        if (c == ';' || c == '{' || c == '}') {
            if (words) ++counts.attributes;
            if (c == '{') ++counts.groups;
            words = false;
        } else if (!std::isspace(static_cast<unsigned char>(c)) &&
                   std::string_view("(),:").find(c) == std::string::npos) {
            words = true;
        }
    }
    return counts;
}

std::string read_text(const std::string& path) {
    KTL_ZIFSTREAM in;
    EXPECT_TRUE(in.open(path)) << path;
    std::string text;
    char block[1 << 16];
    for (std::size_t n; (n = in.read(block, sizeof block)) != 0;) text.append(block, n);
    EXPECT_FALSE(in.failed()) << path;
    return text;
}

// The header text of every child group of `group` under `keyword`.
std::vector<std::string> names_under(const DCALC_LIBERTY_LEAF_STRING& group, const char* keyword) {
    std::vector<std::string> names;
    for (const DCALC_LIBERTY_KEY_CHILD& child : group.m_children)
        if (child.m_key->get_string() == keyword)
            names.push_back(child.m_value->get_leaf(keyword)->get_only_leaf().m_value->get_string());
    return names;
}

// Library name to cell count, as the reference reader lists them.
std::map<std::string, std::size_t> reference_cell_counts(const std::string& lib_path, const FIO_TEMP_DIR& dir) {
    std::map<std::string, std::size_t> counts;
#ifdef DCALC_STA_PROGRAM
    const std::string script = dir.write("cells.tcl", "read_liberty {" + lib_path +
                                                          "}\n"
                                                          "foreach l [get_libs *] {\n"
                                                          "  puts \"CELLS [get_name $l] [llength [get_lib_cells "
                                                          "[get_name $l]/*]]\"\n"
                                                          "}\n");
    const std::string command = std::string(DCALC_STA_PROGRAM) + " -no_init -no_splash -exit '" + script + "' 2>&1";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return counts;
    std::array<char, 4096> line{};
    while (std::fgets(line.data(), line.size(), pipe) != nullptr) {
        char name[1024];
        std::size_t n = 0;
        if (std::sscanf(line.data(), "CELLS %1023s %zu", name, &n) == 2) counts[name] = n;
    }
    ::pclose(pipe);
#else
    (void)lib_path;
    (void)dir;
#endif
    return counts;
}

TEST(DcalcLibertyRealFiles, EveryFileParsesWithItsGroupsStatementsAndCells) {
    const std::string data = dcalc_test_shared_data();
    // Every library of the folder; at least the ones the repository carries.
    if (const std::string why = dcalc_test_missing_data(
            {"liberty/sky130hd_tt.lib.gz", "liberty/asap7_small_ff.lib.gz", "liberty/asap7_small_ss.lib.gz"});
        !why.empty())
        GTEST_SKIP() << why;
#ifndef DCALC_STA_PROGRAM
    std::printf("[ INFO     ] no reference reader (sta) installed: cell counts are not compared\n");
#endif
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(data + "/liberty")) {
        const std::string path = entry.path().string();
        if (path.find(".lib") == std::string::npos) continue;
        ++files;
        SCOPED_TRACE(path);
        DCALC_LIBERTY_DB_MGR mgr;
        DCALC_LIBERTY_PARSER parser;
        ASSERT_TRUE(parser.parse_lib_file(mgr, path.c_str(), false));
        ASSERT_EQ(mgr.m_roots.size(), 1u);

        const std::string text = read_text(path);
        const COUNTS expected = count_text(text);
        std::size_t attributes = 0;
        for (const DCALC_LIBERTY_LEAF_STRING* group : mgr.m_strings) attributes += group->m_key_values.size();
        EXPECT_EQ(mgr.m_strings.size() - 1, expected.groups);
        EXPECT_EQ(attributes, expected.attributes);

        FIO_TEMP_DIR dir;
        const std::string plain = dir.write("plain.lib", text);  // the reference reads no gzip
        const auto reference = reference_cell_counts(plain, dir);
#ifdef DCALC_STA_PROGRAM
        EXPECT_FALSE(reference.empty()) << "the reference reader listed no library";
#endif
        for (const auto& [library, cells] : reference) {
            std::size_t ours = 0;
            bool found = false;
            for (const DCALC_LIBERTY_KEY_CHILD& child : mgr.m_roots[0]->m_children) {
                if (child.m_key->get_string() != "library" ||
                    child.m_value->get_leaf("library")->get_only_leaf().m_value->get_string() != library)
                    continue;
                found = true;
                ours = names_under(*child.m_value, "cell").size();
            }
            EXPECT_TRUE(found) << library;
            EXPECT_EQ(ours, cells) << library;
        }
    }
    EXPECT_GE(files, 3u);
}

TEST(DcalcLibertyRealFiles, MemoryMacroKeepsTablesPinsAndBuses) {
    const std::string data = dcalc_test_shared_data();
    if (const std::string why = dcalc_test_missing_data({"liberty/fakeram7_256x32.lib"}); !why.empty())
        GTEST_SKIP() << why;
    DCALC_LIBERTY_DB_MGR mgr;
    DCALC_LIBERTY_PARSER parser;
    ASSERT_TRUE(parser.parse_lib_file(mgr, (data + "/liberty/fakeram7_256x32.lib").c_str(), false));

    std::size_t tables = 0;
    for (const DCALC_LIBERTY_LEAF_STRING* group : mgr.m_strings) {
        for (const DCALC_LIBERTY_KEY_CHILD& child : group->m_children) EXPECT_NE(child.m_key->get_string(), "values");
        if (!group->leaf_exists("values")) continue;
        ++tables;
        EXPECT_EQ(group->get_leaf("values")->m_key_values.size(), 1u);  // one table per table group
        EXPECT_EQ(group->m_children.size(), 0u);
    }
    EXPECT_GT(tables, 0u);

    const DCALC_LIBERTY_LEAF_STRING* cell = nullptr;
    for (const DCALC_LIBERTY_LEAF_STRING* group : mgr.m_strings)
        if (group->leaf_exists("cell") && !group->m_children.empty()) cell = group;
    ASSERT_NE(cell, nullptr);
    const std::vector<std::string> pins = names_under(*cell, "pin");
    const std::vector<std::string> buses = names_under(*cell, "bus");
    for (const char* pin : {"clk", "we_in", "ce_in"})
        EXPECT_NE(std::find(pins.begin(), pins.end(), pin), pins.end()) << pin;
    for (const char* bus : {"rd_out", "addr_in", "wd_in"})
        EXPECT_NE(std::find(buses.begin(), buses.end(), bus), buses.end()) << bus;
}

// The path of a netlist into the store: the cell library read by our reader
// gives the front end its pins, the front end renders the gate-level design
// as stored tree text, and the text is read into a second store whose one
// root reaches every group exactly once.
TEST(DcalcLibertyRealFiles, NetlistTextOfARealDesignLoads) {
    const std::string data = dcalc_test_shared_data();
    if (const std::string why = dcalc_test_missing_data({"liberty/sky130hd_tt.lib.gz", "designs/gcd_sky130hd.v.gz"});
        !why.empty())
        GTEST_SKIP() << why;
    DCALC_LIBERTY_DB_MGR library;
    DCALC_LIBERTY_PARSER parser;
    ASSERT_TRUE(parser.parse_lib_file(library, (data + "/liberty/sky130hd_tt.lib.gz").c_str(), false));
    liberty_cell_pin_hash pins;
    std::size_t pin_count = 0;
    for (DCALC_LIBERTY_DFS_ITERATOR it(library); !it.at_end(); it.advance()) {
        if (it.current_key() == nullptr) continue;
        auto text = [&](const char* name) { return it[name].get_only_leaf().m_value->get_string(); };
        if (it.current_key()->get_string() == "cell") pins[text("cell")];  // cells without pins too
        if (it.current_key()->get_string() != "pin" || !it.exists("direction")) continue;
        vfx_test::add_cell(pins, text("cell"), {text("pin") + ":" + text("direction")});
        ++pin_count;
    }
    EXPECT_GT(pin_count, 1000u);

    std::string netlist;
    const std::string verilog = data + "/designs/gcd_sky130hd.v.gz";
    ASSERT_TRUE(VFX_VERIFIC_INTERFACE::parse_verilog({verilog.c_str()}, "gcd", netlist, pins, false, false,
                                                     {"sky130_fd_sc_hd__tapvpwrvgnd_1"}));  // no such library cell
    DCALC_LIBERTY_DB_MGR design;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(design.load_parsed_verilog(netlist));
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(design.m_roots.size(), 1u);
    std::size_t visited = 0, instances = 0;
    for (DCALC_LIBERTY_DFS_ITERATOR it(design); !it.at_end(); it.advance(), ++visited)
        if (it.current_group()->leaf_exists("instance_type")) ++instances;
    EXPECT_EQ(visited, design.m_strings.size());
    EXPECT_EQ(instances, 252u);
}

}  // namespace
