// read_verilog of the netlist builder: the pin table the Liberty walks build
// (cells, bus types, pins), their errors, the file names the front end gets,
// and the whole read into the builder's netlist tree.
#include "ddb/dcalc/dcalc_tool_verilog_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_builder.h"
#include "ddb/dcalc/dcalc_liberty_parser.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_liberty_db.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/test/dcalc_liberty_test_util.h"
#include "ddb/dcalc/test/dcalc_read_error_test_util.h"
#include "ddb/dcalc/test/dcalc_test_util.h"
#include "platform/msg/test/msg_test_scope.h"

namespace {

// A pin table flattened for comparison: "cell/pin" -> "direction from to".
using FLAT = std::map<std::string, std::string>;
FLAT flat(const liberty_cell_pin_hash& table) {
    FLAT out;
    for (const auto& [cell, pins] : table) {
        out[cell];  // cells without pins show as an entry of their own
        for (const auto& [pin, value] : pins) {
            out[cell + "/" + pin] =
                value.first + " " + std::to_string(value.second.first) + " " + std::to_string(value.second.second);
        }
    }
    return out;
}
std::map<std::string, std::string> flat_types(const DCALC_TOOL_LIBERTY_PIN_TABLES& tables, const std::string& cell) {
    std::map<std::string, std::string> out;
    const auto types = tables.m_cell_bus_type_hash.find(cell);
    if (types == tables.m_cell_bus_type_hash.end()) return out;
    for (const auto& [type, range] : types->second)
        out[type] = std::to_string(range.first) + " " + std::to_string(range.second);
    return out;
}

// One library-level bus type used by a cell written after it, one cell-level
// type, a RAM's memory group (a "type" attribute, no bus type), bits whose
// direction is their bus's, and a second library repeating a cell name.
const char* const LIB1 = R"(library (L1) {
  type (bus8) { base_type : array ; data_type : bit ; bit_width : 8 ; bit_from : 7 ; bit_to : 0 ; }
  cell (INV) { pin (A) { direction : input ; } pin (Y) { direction : output ; } }
  cell (REG) {
    memory () { type : ram ; address_width : 4 ; }
    type (pair) { bit_from : 1 ; bit_to : 0 ; }
    bus (D) { bus_type : bus8 ; direction : input ; pin ("D[1:0]") { } }
    bus (Q) { bus_type : pair ; direction : output ; pin ("Q[0]") { direction : inout ; } }
  }
  cell (LATE) { bus (E) { bus_type : bus8 ; direction : inout ; pin ("E[3]") { } } }
}
)";
const char* const LIB2 = R"(library (L2) {
  cell (INV) { pin (A) { direction : output ; } pin (B) { direction : input ; } }
}
)";

class DcalcToolVerilogReader : public MSG_TEST_SCOPE {
  protected:
    DcalcToolVerilogReader() : m_modules("block", "rel", DEV_FAMILY_ENUM{}, "key") {
        m_pcm.m_timing_modules = &m_modules;
        m_builder = std::make_unique<DCALC_TIMING_NETLIST_LIB_DB>(&m_pcm, DEV_FAMILY_ENUM{}, false);
    }
    void load(const char* name, const std::string& text) {
        testing::internal::CaptureStdout();
        const bool loaded = m_builder->load_liberty(m_dir.write(name, text).c_str());
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(loaded) << name;
    }
    DCALC_TOOL_LIBERTY_PIN_TABLES walk_blasted() {
        testing::internal::CaptureStdout();
        m_builder->bit_blast_liberty();
        testing::internal::GetCapturedStdout();
        DCALC_TOOL_LIBERTY_PIN_TABLES tables;
        dcalc_tool_walk_liberty(m_builder->m_liberty_db, tables);
        return tables;
    }

    FIO_TEMP_DIR m_dir;
    DCALC_TIMING_MODULES m_modules;
    DCALC_PER_CORNER_TIMING_MODULES m_pcm;
    std::unique_ptr<DCALC_TIMING_NETLIST_LIB_DB> m_builder;
};

TEST_F(DcalcToolVerilogReader, PinTableOfBusesTypesAndRepeatedCells) {
    load("l1.lib", LIB1);
    load("l2.lib", LIB2);
    const DCALC_TOOL_LIBERTY_PIN_TABLES tables = walk_blasted();

    EXPECT_EQ(flat(tables.m_liberty_cell_pin_hash), (FLAT{
                                                        {"INV", ""},
                                                        {"INV/A", "output -1 -1"},  // the later library wins
                                                        {"INV/B", "input -1 -1"},
                                                        {"INV/Y", "output -1 -1"},
                                                        {"LATE", ""},
                                                        {"LATE/E", "inout 7 0"},
                                                        {"LATE/E[3]", "inout -1 -1"},
                                                        {"REG", ""},
                                                        {"REG/D", "input 7 0"},
                                                        {"REG/D[0]", "input -1 -1"},
                                                        {"REG/D[1]", "input -1 -1"},
                                                        {"REG/Q", "inout 1 0"},
                                                        {"REG/Q[0]", "inout -1 -1"},
                                                    }));
    using TYPES = std::map<std::string, std::string>;
    EXPECT_EQ(flat_types(tables, "REG"), (TYPES{{"bus8", "7 0"}, {"pair", "1 0"}}));
    EXPECT_EQ(flat_types(tables, "INV"), (TYPES{{"bus8", "7 0"}}));  // L2 has no types
    EXPECT_EQ(flat_types(tables, "LATE"), (TYPES{{"bus8", "7 0"}}));
    ASSERT_TRUE(tables.m_library_cell_hash.contains("L1"));
    EXPECT_EQ(tables.m_library_cell_hash.find("L1")->second, (std::vector<std::string>{"INV", "REG", "LATE"}));
    EXPECT_EQ(tables.m_library_cell_hash.find("L2")->second, (std::vector<std::string>{"INV"}));
}

TEST_F(DcalcToolVerilogReader, WalkErrorsNameWhatIsMissing) {
    struct CASE {
        const char* liberty;
        const char* error;
    } const cases[] = {
        {"cell (C) { pin (A) { direction : input ; } }", "library name does not exist"},
        {"library (L) { type (t) { bit_to : 0 ; } cell (C) { } }", "bit_from specifier is missing in the library L"},
        {"library (L) { cell (C) { type (t) { bit_from : 3 ; } } }", "bit_to specifier is missing in the library L"},
        {"library (L) { type (t) { bit_from : 1 ; bit_to : 0 ; } }", "library_cell_hash.exists(library)"},
        {"library (L) { pin (A) { direction : input ; } }", "cell specifier is missing in the library L"},
        {"library (L) { cell (C) { pin (A) { } } }", "direction specifier is missing in the pin A in the cell C"},
        {"library (L) { cell (C) { bus (D) { bus_type : nope ; direction : input ; pin (\"D[0]\") { } } } }",
         "Pin D[0] in bus D in cell C couldn't find a bus_type of nope in library L"},
        // A type of another cell is no type of this one.
        {"library (L) { cell (C) { type (t) { bit_from : 1 ; bit_to : 0 ; } } "
         "cell (K) { bus (D) { bus_type : t ; direction : input ; pin (\"D[0]\") { } } } }",
         "Pin D[0] in bus D in cell K couldn't find a bus_type of t in library L"},
    };
    for (const CASE& c : cases) {
        DCALC_LIBERTY_DB_MGR db;
        const std::string path = m_dir.write("e.lib", c.liberty);
        ASSERT_TRUE(DCALC_LIBERTY_PARSER().parse_lib_file(db, path.c_str(), false)) << c.liberty;
        DCALC_TOOL_LIBERTY_PIN_TABLES tables;
        // The library file is named (the store keeps no lines).
        EXPECT_EQ(dcalc_test_read_error([&] { dcalc_tool_walk_liberty(db, tables); }),
                  "Cannot read " + path + ": " + c.error)
            << c.liberty;
    }
}

// The RAM macro library: its memory group carries "type : ram" and is no bus
// type; its two library-level types go to its one cell; its buses have no
// pin groups, so bit-blasting gives them no bits and the table lists only
// its single pins.
TEST_F(DcalcToolVerilogReader, RamMacroLibrary) {
    const std::string data = dcalc_test_shared_data();
    if (const std::string why = dcalc_test_missing_data({"liberty/fakeram7_256x32.lib"}); !why.empty())
        GTEST_SKIP() << why;
    testing::internal::CaptureStdout();
    const bool loaded = m_builder->load_liberty((data + "/liberty/fakeram7_256x32.lib").c_str());
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(loaded);
    const DCALC_TOOL_LIBERTY_PIN_TABLES tables = walk_blasted();
    using TYPES = std::map<std::string, std::string>;
    EXPECT_EQ(flat_types(tables, "fakeram7_256x32"),
              (TYPES{{"fakeram7_256x32_ADDRESS", "7 0"}, {"fakeram7_256x32_DATA", "31 0"}}));
    EXPECT_EQ(flat(tables.m_liberty_cell_pin_hash), (FLAT{{"fakeram7_256x32", ""},
                                                          {"fakeram7_256x32/ce_in", "input -1 -1"},
                                                          {"fakeram7_256x32/clk", "input -1 -1"},
                                                          {"fakeram7_256x32/we_in", "input -1 -1"}}));
}

// Everything the walks make, flattened: the pin table, each cell's bus types
// and each library's cells.
FLAT flat_all(const DCALC_TOOL_LIBERTY_PIN_TABLES& tables) {
    FLAT out = flat(tables.m_liberty_cell_pin_hash);
    for (const auto& [cell, types] : tables.m_cell_bus_type_hash) {
        for (const auto& [type, range] : flat_types(tables, cell)) out["type " + cell + "/" + type] = range;
    }
    for (const auto& [library, cells] : tables.m_library_cell_hash) {
        std::string listed;
        for (const std::string& cell : cells) listed += cell + " ";
        out["library " + library] = listed;
    }
    return out;
}

// A library without buses, lists or ranges, named as LIB1: LIB1's
// library-level bus type also goes to its cells. A list of pin names and a
// ranged related_pin; a bus-level timing group. The expansion rewrites the
// last two.
const char* const LIB3 = R"(library (L1) {
  cell (NAND) { pin (A) { direction : input ; } pin (Y) { direction : output ; } }
}
)";
const char* const LIB4 = R"(library (L4) {
  cell (AO) { pin ("A B") { direction : input ; } pin (Y) { direction : output ;
    timing () { related_pin : "A" ; } } }
  cell (MUX) { bus (S) { bus_type : two ; direction : input ; } pin (Z) { direction : output ;
    timing () { related_pin : "S[1:0]" ; } } type (two) { bit_from : 1 ; bit_to : 0 ; } }
}
)";

const char* const LIB5 = R"(library (L5) {
  cell (DFF) { pin (CK) { direction : input ; } type (two) { bit_from : 1 ; bit_to : 0 ; }
    bus (Q) { bus_type : two ; direction : output ; timing () { related_pin : "CK" ; } pin (Q0) { } pin (Q1) { } } }
}
)";

// The table read_verilog gets from what the builder keeps (files scanned
// when bit blasting, files the expansion leaves alone not walked by it) is the table and the tree of a fresh store
// of the same files expanded and walked whole, whatever the mix and order of
// files.
TEST_F(DcalcToolVerilogReader, KeptTablesAreThoseOfAWholeWalk) {
    const std::vector<std::vector<const char*>> cases = {
        {LIB2},      {LIB1}, {LIB2, LIB3}, {LIB1, LIB3}, {LIB3, LIB1}, {LIB2, LIB4, LIB3}, {LIB4, LIB1, LIB2, LIB3},
        {LIB5, LIB2}};
    for (const std::vector<const char*>& files : cases) {
        m_builder = std::make_unique<DCALC_TIMING_NETLIST_LIB_DB>(&m_pcm, DEV_FAMILY_ENUM{}, false);
        DCALC_LIBERTY_DB_MGR whole;
        for (std::size_t i = 0; i < files.size(); ++i) {
            const std::string name = "f" + std::to_string(i) + ".lib";
            load(name.c_str(), files[i]);
            ASSERT_TRUE(DCALC_LIBERTY_PARSER().parse_lib_file(whole, m_dir.at(name).c_str(), false));
        }
        testing::internal::CaptureStdout();
        m_builder->bit_blast_liberty();
        testing::internal::GetCapturedStdout();
        const FLAT kept = flat_all(m_builder->liberty_pin_tables());
        EXPECT_EQ(flat_all(m_builder->liberty_pin_tables()), kept);  // the same table again

        whole.populate_spaced_token_name("pin");
        whole.populate_spaced_token_name("related_pin");
        whole.bit_blast_and_expand_buses();
        DCALC_TOOL_LIBERTY_PIN_TABLES tables;
        dcalc_tool_walk_liberty(whole, tables);
        EXPECT_EQ(kept, flat_all(tables)) << files.size() << " files, first " << files[0];
        ASSERT_TRUE(m_builder->m_liberty_db.dump_to_file(m_dir.at("kept.dump").c_str()));
        ASSERT_TRUE(whole.dump_to_file(m_dir.at("whole.dump").c_str()));
        EXPECT_EQ(m_dir.read("kept.dump"), m_dir.read("whole.dump")) << files.size() << " files, first " << files[0];
    }
}

// A walk fault is not said when the library is read; every read_verilog
// that meets it fails with it.
TEST_F(DcalcToolVerilogReader, WalkErrorsFireOnEveryRead) {
    struct CASE {
        const char* liberty;
        const char* error;
    } const cases[] = {
        {"library (L) { cell (C) { pin (A) { } } }", "direction specifier is missing in the pin A in the cell C"},
        {"library (L) { cell (C) { bus (D) { bus_type : nope ; direction : input ; pin (\"D[0]\") { } } } }",
         "Pin D[0] in bus D in cell C couldn't find a bus_type of nope in library L"},
        {"library (L) { cell (C) { pin (A) { direction : 1 ; direction : 2 ; } } }", "Found multiple string values"},
    };
    const FIO_TEMP_WORKING_DIR cwd;
    FIO_TEMP_DIR::write_file("chip.v", "module chip (a);\n input a;\nendmodule\n");
    for (const CASE& c : cases) {
        m_builder = std::make_unique<DCALC_TIMING_NETLIST_LIB_DB>(&m_pcm, DEV_FAMILY_ENUM{}, false);
        m_builder->m_top_module = "chip";
        msg_capture_clear();
        load("e.lib", c.liberty);
        EXPECT_TRUE(msg_capture_messages().empty()) << c.liberty;
        for (int read = 0; read < 2; ++read) {
            testing::internal::CaptureStdout();
            const std::string error =
                dcalc_test_read_error([&] { dcalc_tool_read_verilog(*m_builder, {"chip.v"}, false); });
            testing::internal::GetCapturedStdout();
            EXPECT_NE(error.find(c.error), std::string::npos) << read << ": " << error;
        }
        EXPECT_TRUE(m_builder->m_netlist_db.m_roots.empty());
    }
}

TEST_F(DcalcToolVerilogReader, FileNamesAreTheNonEmptyArgumentsSorted) {
    const std::vector<std::string> arguments{"b.v", "", "a.v", "B.v", "a.v.gz"};
    const std::vector<const char*> files = dcalc_tool_verilog_file_names(arguments);
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(files.begin(), files.end()),
              (std::vector<std::string>{"B.v", "a.v", "a.v.gz", "b.v"}));
    EXPECT_EQ(files[1], arguments[2].c_str());  // into the call's own texts
}

TEST_F(DcalcToolVerilogReader, ArgumentChecks) {
    load("l1.lib", LIB1);
    EXPECT_EQ(dcalc_test_read_error([&] { dcalc_tool_read_verilog(*m_builder, {}); }),
              "verilog file name needs to be provided");
    EXPECT_EQ(dcalc_test_read_error([&] {
                  dcalc_tool_read_verilog(*m_builder, {"", ""});
              }),
              "verilog file name needs to be provided");
    EXPECT_EQ(dcalc_test_read_error([&] { dcalc_tool_read_verilog(*m_builder, {"chip.v"}); }),
              "top module name needs to be provided (set_top_module before read_verilog)");
    EXPECT_FALSE(m_builder->m_bit_blasted);  // the checks come before anything is changed
}

// Two files given out of order: the netlist of the top module reaches the
// builder's netlist tree, and with the dump on also "<top>.verific_dump".
TEST_F(DcalcToolVerilogReader, ReadsTheNetlistIntoTheBuilder) {
    load("l1.lib", LIB1);
    const FIO_TEMP_WORKING_DIR cwd;
    FIO_TEMP_DIR::write_file("b.v",
                             "module chip (a, y);\n input a;\n output y;\n wire n;\n"
                             " INV u1 (.A(a), .Y(n));\n half u2 (.i(n), .o(y));\nendmodule\n");
    FIO_TEMP_DIR::write_file("a.v", "module half (i, o);\n input i;\n output o;\n INV u3 (.A(i), .Y(o));\nendmodule\n");
    m_builder->m_top_module = "chip";
    testing::internal::CaptureStdout();
    dcalc_tool_read_verilog(*m_builder, {"b.v", "a.v"}, true);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(m_builder->m_bit_blasted);

    std::vector<std::string> instances;
    for (DCALC_LIBERTY_DFS_ITERATOR it(m_builder->m_netlist_db); !it.at_end(); it.advance()) {
        const DCALC_LIBERTY_LEAF_STRING* group = it.current_group();
        if (group->leaf_exists("instance_type"))
            instances.push_back(it["instance"].get_only_leaf().m_value->get_string() + ":" +
                                it["instance_type"].get_only_leaf().m_value->get_string());
    }
    std::sort(instances.begin(), instances.end());
    EXPECT_EQ(instances, (std::vector<std::string>{"u1:INV", "u2:half", "u3:INV"})) << out;
    const std::string dump = FIO_TEMP_DIR::read_file("chip.verific_dump");
    EXPECT_NE(dump.find("{cell=chip}"), std::string::npos) << dump;

    EXPECT_FALSE(dcalc_dump_verific_parse_output());  // off unless set
}

// A file the front end refuses fails the read with the file and line named;
// the builder's netlist tree keeps nothing, and a good file is read after it.
TEST_F(DcalcToolVerilogReader, ARefusedFileFailsTheReadAndKeepsNothing) {
    load("l1.lib", LIB1);
    const FIO_TEMP_WORKING_DIR cwd;
    FIO_TEMP_DIR::write_file("bad.v", "module chip (a);\n input a;\n always @(a) ;\nendmodule\n");
    std::filesystem::create_directory("folder.v");
    m_builder->m_top_module = "chip";
    EXPECT_EQ(dcalc_test_read_error([&] { dcalc_tool_read_verilog(*m_builder, {"bad.v"}, false); }),
              "Cannot read bad.v at line 3: behavioural code ('always') is not read by the structural netlist reader");
    EXPECT_EQ(dcalc_test_read_error([&] { dcalc_tool_read_verilog(*m_builder, {"folder.v"}, false); }),
              "Cannot read folder.v: cannot open the Verilog file: it is a directory, not a regular file");
    EXPECT_TRUE(m_builder->m_netlist_db.m_strings.empty());
    FIO_TEMP_DIR::write_file("chip.v",
                             "module chip (a, y);\n input a;\n output y;\n INV u1 (.A(a), .Y(y));\nendmodule\n");
    testing::internal::CaptureStdout();
    dcalc_tool_read_verilog(*m_builder, {"chip.v"}, false);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(m_builder->m_netlist_db.m_roots.empty());
}

TEST_F(DcalcToolVerilogReader, UnwritableDumpIsSaidAndTheReadGoesOn) {
    load("l1.lib", LIB1);
    const FIO_TEMP_WORKING_DIR cwd;
    FIO_TEMP_DIR::write_file("chip.v",
                             "module chip (a, y);\n input a;\n output y;\n INV u1 (.A(a), .Y(y));\nendmodule\n");
    std::filesystem::create_directory("chip.verific_dump");
    m_builder->m_top_module = "chip";
    testing::internal::CaptureStdout();
    dcalc_tool_read_verilog(*m_builder, {"chip.v"}, true);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Could not open file: chip.verific_dump\n"), std::string::npos) << out;
    EXPECT_FALSE(m_builder->m_netlist_db.m_roots.empty());
}

}  // namespace
