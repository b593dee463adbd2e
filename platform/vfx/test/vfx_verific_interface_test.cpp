#include "platform/vfx/vfx_verific_interface.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "ktl/ktl_zstream.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/vfx/test/vfx_text_check.h"

namespace {

namespace fs = std::filesystem;
using vfx_test::add_cell;

liberty_cell_pin_hash test_cells() {
    liberty_cell_pin_hash t;
    add_cell(t, "INV", {"A:input", "Y:output"});
    add_cell(t, "NAND2", {"A:input", "B:input", "Y:output"});
    add_cell(t, "MUX4", {"D[3:0]:input", "S[1:0]:input", "Y:output"});
    add_cell(t, "IOBUF", {"IO:inout", "EN:input", "O:output"});
    return t;
}

struct OPTIONS {
    bool allow_missing_pins = false;
    std::vector<std::string> waived;
};

class VfxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_dir = fs::path(::testing::TempDir()) /
                ("vfx_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string write(const std::string& name, const std::string& text, bool gzip = false) {
        const std::string path = (m_dir / name).string();
        KTL_ZOFSTREAM out;
        EXPECT_TRUE(out.open(path, gzip));
        out << text;
        EXPECT_TRUE(out.close());
        return path;
    }

    // The listing of the text rendered from `files`, after the structural check.
    std::set<std::string> render(const std::vector<std::string>& files, const char* top, const OPTIONS& o = {}) {
        std::vector<const char*> names;
        for (const std::string& f : files) names.push_back(f.c_str());
        std::string text;
        EXPECT_TRUE(
            VFX_VERIFIC_INTERFACE::parse_verilog(names, top, text, m_cells, o.allow_missing_pins, false, o.waived));
        vfx_test::TREE tree;
        EXPECT_TRUE(vfx_test::read_tree(text, tree)) << text;
        if (::testing::Test::HasFailure()) return {};
        return vfx_test::listing(tree);
    }

    // The text of the internal error the call raises ("" when none); the
    // caller's text is left as it was.
    std::string error(const std::vector<std::string>& files, const char* top, const OPTIONS& o = {}) {
        std::vector<const char*> names;
        for (const std::string& f : files) names.push_back(f.c_str());
        std::string text = "before";
        try {
            VFX_VERIFIC_INTERFACE::parse_verilog(names, top, text, m_cells, o.allow_missing_pins, false, o.waived);
        } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
            EXPECT_EQ(text, "before");
            return e.get_condition_text();
        }
        return "";
    }

    fs::path m_dir;
    liberty_cell_pin_hash m_cells = test_cells();
};

using LISTING = std::set<std::string>;

TEST_F(VfxTest, ConstructsRenderTheirNetlist) {
    struct ROW {
        const char* what;
        const char* verilog;
        LISTING expected;
    };
    const std::vector<ROW> rows = {
        {"non-ANSI ports and named connections",
         "module top(a, y);\n input a;\n output y;\n wire n;\n"
         " INV u1 (.A(a), .Y(n));\n INV u2 (.Y(y), .A(n));\nendmodule\n",
         {"module top", "port top a input", "port top y output", "inst top u1 INV", "inst top u2 INV",
          "edge top a -> u1/A", "edge top u1/Y -> u2/A", "edge top u2/Y -> y", "leaf INV"}},
        {"ANSI ports with ranges, one direction over several names, bit-selects",
         "module top(input wire [1:0] a, b, output y);\n"
         " NAND2 g (.A(a[1]), .B(b[0]), .Y(y));\nendmodule\n",
         {"module top", "port top a[1] input", "port top a[0] input", "port top b[1] input", "port top b[0] input",
          "port top y output", "inst top g NAND2", "edge top a[1] -> g/A", "edge top b[0] -> g/B", "edge top g/Y -> y",
          "leaf NAND2"}},
        {"bus pins from part-selects and concatenations, msb first; a sized constant ties its bits",
         "module top(d, s, y);\n input [7:0] d; input [1:0] s; output y;\n"
         " MUX4 m (.D({d[0], d[6:5], 1'b0}), .S(s), .Y(y));\nendmodule\n",
         {"module top",
          "port top d[7] input",
          "port top d[6] input",
          "port top d[5] input",
          "port top d[4] input",
          "port top d[3] input",
          "port top d[2] input",
          "port top d[1] input",
          "port top d[0] input",
          "port top s[1] input",
          "port top s[0] input",
          "port top y output",
          "inst top m MUX4",
          "edge top d[0] -> m/D[3]",
          "edge top d[6] -> m/D[2]",
          "edge top d[5] -> m/D[1]",
          "edge top s[1] -> m/S[1]",
          "edge top s[0] -> m/S[0]",
          "edge top m/Y -> y",
          "leaf MUX4"}},
        {"hierarchy with positional connections; each module once",
         "module top(a, y);\n input a; output y; wire n;\n sub s1 (a, n);\n sub s2 (n, y);\nendmodule\n"
         "module sub(i, o);\n input i; output o;\n INV u (.A(i), .Y(o));\nendmodule\n",
         {"module top", "port top a input", "port top y output", "inst top s1 sub", "inst top s2 sub",
          "edge top a -> s1/i", "edge top s1/o -> s2/i", "edge top s2/o -> y", "module sub", "port sub i input",
          "port sub o output", "inst sub u INV", "edge sub i -> u/A", "edge sub u/Y -> o", "leaf INV"}},
        {"escaped identifiers drop the backslash and the closing blank",
         "module top(\\a.b , y);\n input \\a.b ; output y;\n wire \\n[0] ;\n"
         " INV \\u1/x  (.A(\\a.b ), .Y(\\n[0] ));\n INV u2 (.A(\\n[0] ), .\\Y (y));\nendmodule\n",
         {"module top", "port top a.b input", "port top y output", "inst top u1/x INV", "inst top u2 INV",
          "edge top a.b -> u1/x/A", "edge top u1/x/Y -> u2/A", "edge top u2/Y -> y", "leaf INV"}},
        {"assign joins nets; a constant, supply0 or supply1 net has no driver",
         "module top(a, y, z, w);\n input a; output y, z, w;\n supply1 vdd;\n wire t;\n"
         " assign y = a, t = 1'b0;\n INV u (.A(t), .Y(z));\n INV v (.A(vdd), .Y(w));\nendmodule\n",
         {"module top", "port top a input", "port top y output", "port top z output", "port top w output",
          "inst top u INV", "inst top v INV", "edge top a -> y", "edge top u/Y -> z", "edge top v/Y -> w", "leaf INV"}},
        {"attributes, directives and comments are skipped; implicit scalar nets",
         "`timescale 1ns/1ps\n(* keep *) module top(a, y); // ports\n input a; output y;\n"
         " /* a\n comment */ (* dont_touch = \"true\" *) INV u1 (.A(a), .Y(n));\n INV u2 (.A(n), .Y(y));\n"
         "endmodule\n",
         {"module top", "port top a input", "port top y output", "inst top u1 INV", "inst top u2 INV",
          "edge top a -> u1/A", "edge top u1/Y -> u2/A", "edge top u2/Y -> y", "leaf INV"}},
        {"inout ports and pins drive and load",
         "module top(pad, o);\n inout pad; output o;\n IOBUF b (.IO(pad), .EN(1'b1), .O(o));\nendmodule\n",
         {"module top", "port top pad inout", "port top o output", "inst top b IOBUF", "edge top pad -> b/IO",
          "edge top b/IO -> pad", "edge top b/O -> o", "leaf IOBUF"}},
        {"unconnected pins and several instances in one statement",
         "module top(a, y);\n input a; output y;\n INV u1 (.A(a), .Y()), u2 (.A(a), .Y(y));\nendmodule\n",
         {"module top", "port top a input", "port top y output", "inst top u1 INV", "inst top u2 INV",
          "edge top a -> u1/A", "edge top a -> u2/A", "edge top u2/Y -> y", "leaf INV"}},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(render({write("t.v", row.verilog)}, "top"), row.expected);
    }
}

TEST_F(VfxTest, OptionsFilesAndCompression) {
    const std::string top = write("top.v.gz",
                                  "module top(a, y);\n input a; output y;\n"
                                  " TAP t0 ();\n INV u1 (.A(a), .Y(y), .VPWR(a));\n sub s (.i(a));\nendmodule\n",
                                  /*gzip=*/true);
    const std::string sub = write("sub.v", "module sub(input i);\n INV u (.A(i));\nendmodule\n");
    OPTIONS o;
    o.allow_missing_pins = true;
    o.waived = {"TAP"};
    EXPECT_EQ(render({top, sub}, "top", o),
              (LISTING{"module top", "port top a input", "port top y output", "inst top u1 INV", "inst top s sub",
                       "edge top a -> u1/A", "edge top u1/Y -> y", "edge top a -> s/i", "module sub",
                       "port sub i input", "inst sub u INV", "edge sub i -> u/A", "leaf INV"}));
    // The same without the options.
    EXPECT_EQ(error({top, sub}, "top"),
              top + ":3: module 'TAP' of instance 't0' is neither a library cell nor defined in the Verilog files");
    o.waived = {"TAP"};
    o.allow_missing_pins = false;
    EXPECT_EQ(error({top, sub}, "top", o), top + ":4: library cell 'INV' has no pin 'VPWR' (instance 'u1')");
}

TEST_F(VfxTest, BadInputNamesFileLineAndFault) {
    struct ROW {
        const char* verilog;
        const char* fault;  // after "FILE:"
    };
    const std::vector<ROW> rows = {
        {"module top(a);\n input a;\n always @(a) ;\nendmodule\n",
         "3: behavioural code ('always') is not read by the structural netlist reader"},
        {"module top(a);\n parameter W = 2;\n input a;\nendmodule\n",
         "2: a parameter ('parameter') is not read by the structural netlist reader"},
        {"module top(a);\n input a;\n generate\n endgenerate\nendmodule\n",
         "3: a generate block ('generate') is not read by the structural netlist reader"},
        {"module top(a);\n input a;\n INV #(1) u (.A(a));\nendmodule\n",
         "3: a parameter ('#(') is not read by the structural netlist reader"},
        {"module top(a);\n input a;\n INV u (.A(a));\n", "4: module 'top' is not closed by 'endmodule'"},
        {"module top(a);\n input a;\n /* open\n\n", "3: comment '/*' is not closed"},
        {"module top(a);\n input a;\n INV u (.A(a) .Y(a));\nendmodule\n", "3: ',' or ')' expected, found '.'"},
        {"module top(a);\n input [1:0] a;\n INV u (.A(a));\nendmodule\n",
         "3: the connection of pin 'A' of instance 'u' has 2 bits, the pin has 1"},
        {"module top(a);\n input [1:0] a;\n INV u (.A(a[2]));\nendmodule\n", "3: bit 2 is outside a[1:0]"},
        {"module top(a);\n input a;\n INV u (.A(a));\n INV u (.A(a));\nendmodule\n",
         "4: instance 'u' is declared twice (first at line 3)"},
        {"module top(a);\n input a;\n top again (.a(a));\nendmodule\n",
         "3: module 'top' instantiates itself (through 'again')"},
        {"module top(a);\n input a;\n INV u (a);\nendmodule\n",
         "3: instance 'u' of library cell 'INV' uses positional connections, which cannot be matched to the cell's "
         "pins"},
        {"module top(a);\nendmodule\n", "1: port 'a' of module 'top' has no direction"},
        {"module top(a);\n input a;\n wire \\x{y ;\nendmodule\n",
         "3: escaped identifier '\\x{...' holds '{', which the netlist text cannot carry"},
        {"module top(a);\n input a;\n INV u (.A(a+1));\nendmodule\n", "3: unexpected character '+'"},
        {"module top(a);\n input a;\nendmodule\nmodule top(b);\n input b;\nendmodule\n",
         "4: module 'top' is defined twice (first at FILE:1)"},
        {"module top(a);\n input a;\n wire a;\n wire a;\nendmodule\n",
         "4: net 'a' is declared twice (first at line 2)"},
        {"module top(a);\n input a;\n sub s (.b(a));\nendmodule\nmodule sub(input i);\nendmodule\n",
         "3: module 'sub' has no port 'b' (instance 's')"},
        {"module top(a);\n input a;\n INV u (.A({2{a}}));\nendmodule\n",
         "3: replications are not read by the structural netlist reader"},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.verilog);
        const std::string file = write("bad.v", row.verilog);
        std::string fault = row.fault;
        if (auto at = fault.find("FILE"); at != std::string::npos) fault.replace(at, 4, file);
        EXPECT_EQ(error({file}, "top"), file + ":" + fault);
    }
}

TEST_F(VfxTest, DamagedFilesAndMissingTop) {
    const std::string good = "module top(a);\n input a;\n INV u (.A(a));\nendmodule\n";
    // A gzip file cut short.
    const std::string gz = write("cut.v.gz", good + good + good, /*gzip=*/true);
    const auto size = fs::file_size(gz);
    fs::resize_file(gz, size - 12);
    EXPECT_NE(error({gz}, "top").find(gz + ":"), std::string::npos);
    EXPECT_NE(error({gz}, "top").find("the compressed file is damaged or truncated"), std::string::npos);
    // A NUL byte, as in a binary file given by mistake.
    const std::string nul = write("nul.v", std::string("module top(a);\n inp\0ut a;\n", 26));
    EXPECT_EQ(error({nul}, "top"), nul + ":2: NUL byte in the Verilog text");
    const std::string missing = (m_dir / "none.v").string();
    EXPECT_EQ(error({missing}, "top"), missing + ": cannot open the Verilog file");
    const std::string ok = write("ok.v", good);
    EXPECT_EQ(error({ok}, "chip"), "top module 'chip' is not defined in " + ok);
    EXPECT_EQ(error({}, "top"), "no Verilog file given");
    EXPECT_EQ(error({ok}, ""), "no top module given");
}

TEST_F(VfxTest, OversizedInputIsRefused) {
    EXPECT_EQ(error({write("w.v", "module top(a);\n input [2000000:0] a;\nendmodule\n")}, "top"),
              (m_dir / "w.v").string() + ":2: range [2000000:0] is too wide");
    // 2,100 inout pins on one net would give 2,100 x 2,099 edges.
    std::string v = "module top(p);\n inout p;\n";
    for (int i = 0; i < 2100; ++i) v += " IOBUF b" + std::to_string(i) + " (.IO(p));\n";
    v += "endmodule\n";
    const std::string file = write("big.v", v);
    EXPECT_EQ(error({file}, "top"),
              file +
                  ":1: the net of 'b0/IO' in module 'top' has 2101 drivers and 2101 loads, too many "
                  "driver-load edges to write");
}

}  // namespace
