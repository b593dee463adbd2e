/*
 * Runs the structural-Verilog reader on small files written to a temporary folder and compares
 * either the netlist it renders or the exact error it raises. Accepted input goes through render,
 * which parses, checks the text with read_tree and turns it into a sorted listing, so that key
 * numbers and group order do not matter. Refused input goes through error, which returns the
 * message and checks that the caller's string is untouched. Both use the fixture's cell table. The
 * later tests turn to damaged files and size limits, where the line in the message shows how far
 * the reader got.
 */
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/vfx/vfx_verific_interface.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "ktl/ktl_zstream.h"
#include "platform/fio/test/fio_hostile_files.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/vfx/test/vfx_text_check.h"

namespace {

namespace fs = std::filesystem;
using vfx_test::add_cell;

// The library the tests link against. The bus D[3:0] becomes an entry D with the range (3, 0) and
// four scalar entries D[0] to D[3]. TAP and the pin VPWR must stay out of it: the options test
// depends on their absence.
liberty_cell_pin_hash test_cells() {
    liberty_cell_pin_hash t;
    add_cell(t, "INV", {"A:input", "Y:output"});
    add_cell(t, "NAND2", {"A:input", "B:input", "Y:output"});
    add_cell(t, "MUX4", {"D[3:0]:input", "S[1:0]:input", "Y:output"});
    add_cell(t, "IOBUF", {"IO:inout", "EN:input", "O:output"});
    return t;
}

// The two settings of parse_verilog that the tests vary; the defaults are the strict ones, under
// which an unknown cell or pin is an error.
struct OPTIONS {
    bool allow_missing_pins = false;
    std::vector<std::string> waived;
};

// GoogleTest builds a new fixture for each test, so the folder and the cell table are not shared
// between tests. Within one test the folder is shared, and a name written again stands for the new
// text.
class VfxTest : public ::testing::Test {
  protected:
    std::string write(const std::string& name, const std::string& text, bool gzip = false) {
        const std::string path = (m_dir / name).string();
        KTL_ZOFSTREAM out;
        EXPECT_TRUE(out.open(path, gzip));
        out << text;
        // Closing is checked too, since buffered or compressed bytes may reach the file only then.
        EXPECT_TRUE(out.close());
        return path;
    }

    // The listing of the text rendered from `files`, after the structural check.
    std::set<std::string> render(const std::vector<std::string>& files, const char* top, const OPTIONS& o = {}) {
        // The pointers borrow from the strings in files, which must stay unchanged until the call
        // returns.
        std::vector<const char*> names;
        for (const std::string& f : files) names.push_back(f.c_str());
        std::string text;
        EXPECT_TRUE(
            VFX_VERIFIC_INTERFACE::parse_verilog(names, top, text, m_cells, o.allow_missing_pins, false, o.waived));
        vfx_test::TREE tree;
        EXPECT_TRUE(vfx_test::read_tree(text, tree)) << text;
        // A tree that failed the check may hold references that do not resolve, on which listing
        // would throw. HasFailure covers the whole test so far, so after one failed row the later
        // rows come back empty as well; the first failure is the one to read.
        if (::testing::Test::HasFailure()) return {};
        return vfx_test::listing(tree);
    }

    // The text of the read error (or, for a fault of the caller, of the
    // internal error) the call raises ("" when none); the caller's text is
    // left as it was.
    std::string error(const std::vector<std::string>& files, const char* top, const OPTIONS& o = {}) {
        std::vector<const char*> names;
        for (const std::string& f : files) names.push_back(f.c_str());
        // A marker rather than an empty string: parse_verilog builds its text aside and swaps it
        // in as its last step, so a call that throws must leave "before" in place.
        std::string text = "before";
        try {
            VFX_VERIFIC_INTERFACE::parse_verilog(names, top, text, m_cells, o.allow_missing_pins, false, o.waived);
        } catch (const VFX_READ_ERROR& e) {
            EXPECT_EQ(text, "before");
            // The message is put together from the three fields, so file, line and reason must
            // agree with it and not only the text as a whole.
            EXPECT_EQ(e.what(), e.file() + ":" + std::to_string(e.line()) + ": " + e.reason());
            return e.what();
        } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
            EXPECT_EQ(text, "before");
            // The prefix keeps a caller's fault apart from a read error in the expected strings,
            // which start with a path.
            return "internal: " + e.get_condition_text();
        }
        return "";
    }

    FIO_TEMP_DIR m_dir{"vfx_test"};
    liberty_cell_pin_hash m_cells = test_cells();
};

using LISTING = std::set<std::string>;

// Each row is one construct with its whole expected listing, so a surplus edge fails as surely as
// a missing one.
TEST_F(VfxTest, ConstructsRenderTheirNetlist) {
    struct ROW {
        const char* what;
        const char* verilog;
        LISTING expected;
    };
    // In the bus row, {d[0], d[6:5], 1'b0} expands to d[0], d[6], d[5] and a constant, laid on
    // D[3] down to D[0]; the constant gives no endpoint, so D[0] has no edge. In the inout row the
    // port and the pin each drive and load, which gives one edge each way, as no endpoint is
    // joined to itself. In the assign row t is tied to a constant, so u/A gets no edge although
    // its net is named. A cell used twice still gives one leaf line.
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
    // The waived TAP leaves no instance and no leaf line, and the VPWR connection is dropped
    // without an edge while the rest of u1 stays.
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
    // The line is that of the token or declaration at fault. A file that ends inside a module
    // gives the line after its last newline, 4 for three full lines, whereas an open comment gives
    // the line it starts on, 3, and not the end of the file. A port without a direction is
    // reported where the port list names it.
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
        // The path is known only once the file is written, so a message that repeats it holds
        // FILE, four characters, as a placeholder.
        if (auto at = fault.find("FILE"); at != std::string::npos) fault.replace(at, 4, file);
        EXPECT_EQ(error({file}, "top"), file + ":" + fault);
    }
}

// Files that cannot be read to an end, or hold what is no netlist: each is
// refused at once with the file (and line) named, and nothing is rendered.
TEST_F(VfxTest, HostileAndDamagedFilesAreRefused) {
    struct ROW {
        std::string what;
        std::string path;
        std::string fault;  // the text after "<path>:"
    };
    std::vector<ROW> rows;
    const FIO_HOSTILE_FILES hostile(m_dir);
    for (const FIO_HOSTILE_FILE& f : hostile.all()) {
        std::string fault = "0: cannot open the Verilog file: it is ";
        fault += f.what == "a folder" ? "a directory, not a regular file" : "not a regular file";
        // A sparse file reads as zeros, so the first block already ends it, before the 2 GiB limit
        // comes into play.
        if (f.what == "a 2 GiB sparse file") fault = "1: NUL byte in the Verilog text";
        if (f.what == "a line past 1 MiB") fault = "1: a name or number longer than 1048576 bytes";
        rows.push_back({f.what, f.path, fault});
    }
    const std::string good = "module top(a);\n input a;\n INV u (.A(a));\nendmodule\n";
    const std::string gz = write("cut.v.gz", good + good + good, /*gzip=*/true);
    // A gzip file ends in an 8-byte trailer of checksum and length, so cutting 12 bytes also takes
    // the end of the compressed data. The line in the message is where the readable text stops;
    // the file is refused before parsing, although its first module is complete.
    fs::resize_file(gz, fs::file_size(gz) - 12);
    rows.push_back({"a gzip file cut short", gz, "5: the compressed file is damaged or truncated"});
    // The first 30 bytes are two whole lines (15 and 10 bytes) and " INV ", so the text ends where
    // the instance name should follow.
    rows.push_back({"a file cut in a module", write("cut.v", good.substr(0, 30)),
                    "3: an instance name expected after 'INV', found the end of the file"});
    // The length is given because a string made from the literal alone would stop at the NUL; 26
    // counts both lines with it.
    rows.push_back({"a NUL byte", write("nul.v", std::string("module top(a);\n inp\0ut a;\n", 26)),
                    "2: NUL byte in the Verilog text"});
    rows.push_back(
        {"a missing file", (m_dir / "none.v").string(), "0: cannot open the Verilog file: No such file or directory"});
    // The index is 2^32, which 32 bits would turn into 0. The parser adds up digits in 64 bits and
    // stops once the value passes 2^31 - 1.
    rows.push_back({"an index past 32 bits", write("index.v", "module top(a);\n input [4294967296:0] a;\nendmodule\n"),
                    "2: index 4294967296 is too large"});
    // Twenty nines lie above 2^64 - 1. The check comes before each multiplication, so the value
    // never wraps: nineteen nines are already too many to take another digit.
    rows.push_back({"a constant past 64 bits",
                    write("const.v", "module top(a);\n input a;\n INV u (.A(99999999999999999999));\nendmodule\n"),
                    "3: decimal constant 99999999999999999999 does not fit 64 bits"});
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(error({row.path}, "top"), row.path + ":" + row.fault);
    }

    const std::string ok = write("ok.v", good);
    EXPECT_EQ(error({ok}, "chip"), ok + ":0: top module 'chip' is not defined");
    EXPECT_EQ(error({}, "top"), "internal: no Verilog file given");
    EXPECT_EQ(error({ok}, ""), "internal: no top module given");
}

// Each range and constant is capped at 2^20 bits, and so is the sum: nets of
// wide ranges that no instance uses, wide constants, and concatenations that
// name a wide net many times are refused at the line that passes the bound,
// before anything is sized by them.
TEST_F(VfxTest, TotalBitsOfModuleAndDesignAreBounded) {
    // Each module takes nets + 2 lines, on which the expected line numbers below rest.
    const auto wide_nets = [](int modules, int nets) {
        std::string v;
        for (int m = 0; m < modules; ++m) {
            v += "module m" + std::to_string(m) + "();\n";
            for (int n = 0; n < nets; ++n) v += " wire [1048575:0] n" + std::to_string(n) + ";\n";
            v += "endmodule\n";
        }
        return v;
    };
    // 4,096 nets of 2^20 bits: 2^32 bits, which a 32-bit count wrapped to 0.
    const std::string wrap = write(
        "wrap.v", "module m0();\n wire [1048575:0] " + [] {
            std::string names;
            for (int n = 0; n < 4096; ++n) names += (n == 0 ? "n" : ", n") + std::to_string(n);
            return names;
        }() + ";\nendmodule\n");
    // Shows how little text it takes: under 30,000 bytes declare 2^32 bits.
    EXPECT_LT(fs::file_size(wrap), 30000u);
    EXPECT_EQ(error({wrap}, "m0"), wrap + ":2: module 'm0' has more than 16777216 net bits");
    // 100 unused nets of 2^20 bits, one a line: refused at the 17th.
    const std::string unused = write("unused.v", wide_nets(1, 100));
    EXPECT_EQ(error({unused}, "m0"), unused + ":18: module 'm0' has more than 16777216 net bits");
    // Five modules of 15 such nets each: each module within its bound, the
    // design past 2^26 bits at the fifth module's fifth net.
    const std::string design = write("design.v", wide_nets(5, 15));
    EXPECT_EQ(error({design}, "m0"), design + ":74: the design has more than 67108864 net bits");
    // Seventeen constants of 2^20 bits.
    std::string constants = "module top(a);\n input a;\n";
    for (int n = 0; n < 17; ++n) constants += " INV u" + std::to_string(n) + " (.A(1048576'b0));\n";
    const std::string wide_constants = write("constants.v", constants + "endmodule\n");
    EXPECT_EQ(error({wide_constants}, "top"),
              wide_constants + ":19: the constants of module 'top' have more than 16777216 bits");
    // A concatenation naming a 2^20-bit net 4,096 times is counted, not made.
    std::string concat = "module top(w);\n input [1048575:0] w;\n INV u (.A({w";
    // The first w is in the text above, so the loop adds 4,095 more. The count is 4,096 x 2^20 =
    // 2^32, which has to be kept in 64 bits to show up in the message.
    for (int n = 1; n < 4096; ++n) concat += ",w";
    const std::string wide_concat = write("concat.v", concat + "}));\nendmodule\n");
    EXPECT_EQ(error({wide_concat}, "top"),
              wide_concat + ":3: the connection of pin 'A' of instance 'u' has 4294967296 bits, the pin has 1");
    std::string assign = "module top(w, y);\n input [1048575:0] w; output y;\n assign y = {w";
    // The same for an assignment, whose right side is counted before either side is expanded.
    for (int n = 1; n < 4096; ++n) assign += ",w";
    const std::string wide_assign = write("assign.v", assign + "};\nendmodule\n");
    EXPECT_EQ(error({wide_assign}, "top"), wide_assign + ":3: assignment of 4294967296 bits to 1 bits");
}

TEST_F(VfxTest, OversizedInputIsRefused) {
    // 2,000,001 bits against a limit of 2^20 = 1,048,576 for one range.
    EXPECT_EQ(error({write("w.v", "module top(a);\n input [2000000:0] a;\nendmodule\n")}, "top"),
              (m_dir / "w.v").string() + ":2: range [2000000:0] is too wide");
    // 2,100 inout pins on one net would give 2,100 x 2,099 edges.
    std::string v = "module top(p);\n inout p;\n";
    for (int i = 0; i < 2100; ++i) v += " IOBUF b" + std::to_string(i) + " (.IO(p));\n";
    v += "endmodule\n";
    const std::string file = write("big.v", v);
    // The port is an inout too and joins the net, hence 2,101 of each: 2,101 x 2,101 = 4,414,201
    // passes the limit of 2^22 = 4,194,304. The message names the first endpoint of the net;
    // instance pins are recorded before ports, so that is b0/IO. The line is that of the module.
    EXPECT_EQ(error({file}, "top"),
              file +
                  ":1: the net of 'b0/IO' in module 'top' has 2101 drivers and 2101 loads, too many "
                  "driver-load edges to write");
}

}  // namespace
