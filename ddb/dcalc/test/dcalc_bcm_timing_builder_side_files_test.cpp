// Side files of the Liberty build: check waivers (repeated lines and texts
// that are no regular expression), observable ports read, parsed and
// dumped, logical ports, the derate report, and which readers a loaded
// common model skips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_builder.h"
#include "ddb/dcalc/dcalc_bcm_type_traits.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/test/dcalc_liberty_test_util.h"
#include "ddb/dcalc/test/dcalc_read_error_test_util.h"
#include "ddb/dcalc/test/dcalc_test_util.h"
#include "platform/fio/test/fio_hostile_files.h"
#include "platform/msg/msg.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/msg/test/msg_test_scope.h"

namespace {

// Feeds the Liberty builder small text files from a temporary directory and compares three things:
// the value returned, the text printed or the read error raised, and what the common model holds
// afterwards. One fixture keeps the common model, the per-corner model and the builder over them
// through a test, so files read one after the other add up. Observable ports go in two steps,
// lines stored first and parsed later, whereas waivers, logical ports and derates reach the model
// in the reading call itself. Several refusal tests also check that the refused file leaves
// nothing in the model.
constexpr const char* UNIT = "ddb/dcalc/dcalc_bcm_timing_builder";

// A top module with pins a and b over a common and a per-corner model, and
// a Liberty builder over them.
class DcalcBuilderSideFiles : public MSG_TEST_SCOPE {
  protected:
    DcalcBuilderSideFiles() {
        DCALC_TIMING_BLOCK_INFO* top = m_model.create_module("top");
        for (const char* pin : {"a", "b"}) {
            top->create_pin(DCALC_TIMING_PIN_ID(top->create_str_id(pin)), DCALC_PIN_TYPE_INPUT, false);
        }
        // Expanding the module under the instance name top gives the paths top/a and top/b, which
        // the observable port lines in the tests refer to.
        m_model.expand_hierarchy(top, "top");
        // The per-corner model only points at the common one. The builder is given the per-corner
        // model, and the tests see what it read in m_model through this pointer.
        m_pcm.m_timing_modules = &m_model;
    }
    // Makes the builder on the first call and hands out the same one afterwards, so the argument
    // counts only on the call that creates it. A test that needs a builder without earlier lines
    // resets m_builder first; the model is not renewed by that.
    DCALC_TIMING_NETLIST_LIB_DB& builder(bool common_model_loaded = false) {
        if (!m_builder)
            m_builder = std::make_unique<DCALC_TIMING_NETLIST_LIB_DB>(&m_pcm, DEV_FAMILY_ENUM{}, common_model_loaded);
        return *m_builder;
    }
    std::vector<std::string> waivers() const {
        const auto& set = m_model.get_check_waivers();
        return {set.begin(), set.end()};
    }
    // The first posted message, or "".
    static std::string first_message() {
        const auto posted = msg_capture_messages();
        return posted.empty() ? "" : posted[0].user_text;
    }

    FIO_TEMP_DIR m_dir;
    DCALC_TIMING_MODULES m_model{"lab", "rel", DEV_FAMILY_ENUM{}, "key"};
    DCALC_PER_CORNER_TIMING_MODULES m_pcm;
    // Declared last and so destroyed first, while the two models it was built over still exist.
    std::unique_ptr<DCALC_TIMING_NETLIST_LIB_DB> m_builder;
};

}  // namespace

// A separator ends a field, and only text after the last separator makes a further one. So "a,"
// has one field and "," has one empty field, but ",a" has two. The field counts demanded of port
// lines further down rest on this rule.
TEST(DcalcBuilderSplit, FieldsAsALineReaderSeesThem) {
    const struct {
        const char* text;
        std::vector<std::string> fields;
    } cases[] = {
        {"", {}},      {"a", {"a"}}, {"a,,b", {"a", "", "b"}}, {",a", {"", "a"}},
        {"a,", {"a"}}, {",", {""}},  {"a,b,", {"a", "b"}},
    };
    for (const auto& c : cases) {
        // split appends to the vector it is given and does not clear it: the entry put in here
        // must still be in front afterwards, and is taken off before the comparison.
        std::vector<std::string> fields{"kept"};
        DCALC_TIMING_NETLIST_LIB_DB::split(c.text, ',', fields);
        fields.erase(fields.begin());
        EXPECT_EQ(fields, c.fields) << '"' << c.text << '"';
    }
}

// ---------------------------------------------------------------- waivers

TEST_F(DcalcBuilderSideFiles, WaiversSkipCommentsAndCarryArguments) {
    // A # anywhere drops the whole line and not just its tail, so test_self_feeding_edge is not
    // waived. Text after a colon is the argument of the waiver and stays part of the stored line.
    const std::string path = m_dir.write("w.txt",
                                         "# waivers of blk\n"
                                         "\n"
                                         "test_pin_capacitance\n"
                                         "test_self_feeding_edge # not this one\n"
                                         "allow_inconsistent_temperatures:true\n"
                                         "other_check:false\n");
    bool read = false;
    const std::string out = dcalc_printed([&] { read = builder().create_check_waiver(path.c_str()); });
    EXPECT_TRUE(read);
    EXPECT_EQ(out, "Reading error checks to be waived from: " + path +
                       "\n--- Following error checks will be waived ---\n"
                       "test_pin_capacitance\nallow_inconsistent_temperatures:true\nother_check:false\n"
                       "--- End of waive list ---\n");
    // The model hands the waivers back sorted, while the file and the printed list begin with
    // test_pin_capacitance.
    EXPECT_EQ(waivers(), (std::vector<std::string>{"allow_inconsistent_temperatures:true", "other_check:false",
                                                   "test_pin_capacitance"}));
    std::vector<std::string> args;
    // The part before the colon selects the waiver, and the part after it comes back as the
    // argument.
    builder().get_waiver_args("allow_inconsistent_temperatures", args);
    EXPECT_EQ(args, std::vector<std::string>{"true"});
    // Emptied so that the next call, with a name the file does not have, must leave it empty by
    // itself.
    args.clear();
    builder().get_waiver_args("allow_inconsistent_operating_conditions", args);
    EXPECT_TRUE(args.empty());
    // A file that does not exist is refused, naming it and the reason, and
    // prints no waiver list.
    const std::string none = m_dir.at("none");
    // The comparison runs inside the captured call, so one attempt gives both the error and the
    // text printed on the way to it.
    const std::string refused_out = dcalc_printed([&] {
        EXPECT_EQ(dcalc_test_read_error([&] { builder().create_check_waiver(none.c_str()); }),
                  "Cannot read " + none + ": No such file or directory");
    });
    EXPECT_EQ(refused_out.find("Reading error checks"), std::string::npos) << refused_out;
}

TEST_F(DcalcBuilderSideFiles, RepeatedWaiverIsReadOnceAndTheFileReadOn) {
    const std::string path = m_dir.write("w.txt", "x\ny\nx\nz\n");
    // Starts as true so that the false expected below can only come from the call. A repeat turns
    // the result false although the lines after it are still taken.
    bool read = true;
    const std::string out = dcalc_printed([&] { read = builder().create_check_waiver(path.c_str()); });
    EXPECT_FALSE(read);
    // The line number is that of the second x, counted from 1.
    EXPECT_NE(out.find(path + ":3: waiver repeated, read once: x\n"), std::string::npos) << out;
    EXPECT_NE(out.find("--- End of waive list ---\n"), std::string::npos) << out;
    EXPECT_EQ(waivers(), (std::vector<std::string>{"x", "y", "z"}));
    // A line already read from an earlier file counts as repeated too.
    const std::string again = m_dir.write("v.txt", "z\n");
    dcalc_printed([&] { read = builder().create_check_waiver(again.c_str()); });
    EXPECT_FALSE(read);
}

TEST_F(DcalcBuilderSideFiles, WaiverThatIsNoRegularExpressionIsReportedAndKeptAsText) {
    // The second line has an unclosed bracket and an unclosed parenthesis, so it cannot be
    // compiled as a pattern. As text it still serves: its arguments are cut at the comma into
    // cell[3 and tap(.
    const std::string path = m_dir.write("w.txt", "test_transitions\nwaived_missing_modules:cell[3,tap(\n");
    bool read = false;
    const std::string out = dcalc_printed([&] { read = builder().create_check_waiver(path.c_str()); });
    // Unlike a repeated waiver, a text that is no pattern leaves the result true; it is only
    // reported, with its line number.
    EXPECT_TRUE(read);
    EXPECT_NE(out.find(path + ":2: waiver is no valid regular expression and matches no check, kept as text: "
                              "waived_missing_modules:cell[3,tap(\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find(":1: waiver"), std::string::npos) << out;
    std::vector<std::string> args;
    builder().get_waiver_args("waived_missing_modules", args);
    EXPECT_EQ(args, (std::vector<std::string>{"cell[3", "tap("}));
    // The checks still run over it: the valid pattern waives, the other matches nothing.
    dcalc_printed([&] {
        EXPECT_TRUE(m_model.waive_check("test_transitions", "cell_rise,cell_fall"));
        EXPECT_FALSE(m_model.waive_check("waived_missing_modules"));
    });
}

// ---------------------------------------------------------------- observable ports

TEST_F(DcalcBuilderSideFiles, ObservablePortsOfKnownPinsEnterTheModelAndDump) {
    // Three lines that fare differently: one for a known pin, one comment, and one for a path the
    // model does not have.
    const std::string first = m_dir.write("p1.txt", "top/a,port_a,PRESERVE\n# top/b,x,PRESERVE\ntop/nope,n,RETIMER\n");
    // The blank after the first comma belongs to the port name and is kept, both in the model and
    // in the dump.
    const std::string second = m_dir.write("p2.txt", "top/b, port b,CARRY_SKIP\n");
    builder().add_observable_ports(first.c_str());
    builder().add_observable_ports(second.c_str());
    const std::string none = m_dir.at("none");
    EXPECT_EQ(dcalc_test_read_error([&] { builder().add_observable_ports(none.c_str()); }),
              "Cannot read " + none + ": No such file or directory");
    // Lines are stored as they stand: three from p1.txt, the comment included, and one from
    // p2.txt. Comments and unknown pins are sorted out only by the parse, and the missing file
    // adds no line.
    EXPECT_EQ(builder().m_observable_port_lines.size(), 4u);
    // A pin the model does not have is passed over without failing the parse, so two ports remain
    // of the four lines.
    ASSERT_TRUE(builder().parse_observable_ports());
    const DCALC_PORT_ID a = m_model.get_pin_inst_id("top/a"), b = m_model.get_pin_inst_id("top/b");
    EXPECT_EQ(m_model.get_observable_ports().size(), 2u);
    EXPECT_EQ(m_model.get_user_visible_port_name(a, DCALC_SPECIAL_PORT_PRESERVE), "port_a");
    EXPECT_EQ(m_model.get_user_visible_port_name(b, DCALC_SPECIAL_PORT_CARRY_SKIP), " port b");

    const std::string dump = m_dir.at("dump.txt");
    EXPECT_TRUE(builder().dump_observable_ports(dump.c_str()));
    const std::string text = FIO_TEMP_DIR::read_file(dump);
    // The dump writes the number of the pin in place of its path. Each line is searched for and
    // the line ends are counted afterwards, so the test does not depend on the order of the lines.
    for (const std::string& line : {std::to_string(a.get_int_data()) + ",port_a,PRESERVE\n",
                                    std::to_string(b.get_int_data()) + ", port b,CARRY_SKIP\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << text;
    }
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
}

TEST_F(DcalcBuilderSideFiles, ObservablePortNamedTwiceFailsSoftly) {
    // Set directly, without a file, to reach the parse alone. The second line for top/a makes the
    // result false but raises no read error, and the name p from the first line stands.
    builder().m_observable_port_lines = {"top/a,p,PRESERVE", "top/a,q,DONT_TOUCH", "top/b,r,RETIMER"};
    EXPECT_FALSE(builder().parse_observable_ports());
    EXPECT_EQ(m_model.get_user_visible_port_name(m_model.get_pin_inst_id("top/a"), DCALC_SPECIAL_PORT_PRESERVE), "p");
}

TEST_F(DcalcBuilderSideFiles, MalformedObservablePortLinesStopTheBuild) {
    // The second line is empty and splits into no field, where three are needed. Reading stores it
    // without complaint; the parse stops on it and still names the file and line it came from.
    const std::string path = m_dir.write("p.txt", "top/a,p,PRESERVE\n\n");
    builder().add_observable_ports(path.c_str());
    EXPECT_EQ(dcalc_test_read_error([&] { builder().parse_observable_ports(); }),
              "Cannot read " + path + " at line 2: s.size() == 3");
    EXPECT_EQ(first_message(), "Cannot read " + path + " at line 2: s.size() == 3");
    EXPECT_TRUE(m_model.get_observable_ports().empty());  // not even the good first line
    // The type name is exact, also for a pin that does not exist.
    m_builder.reset();
    // Stored lines belong to the builder, so the fresh one starts without those of p.txt.
    const std::string types = m_dir.write("t.txt", "top/a,p,PRESERVE\ntop/nope,p,preserve\n");
    builder().add_observable_ports(types.c_str());
    // An unknown pin with a valid type is merely passed over, as p1.txt shows above. That this
    // line stops the build means the type is judged even when the pin is not found.
    EXPECT_EQ(dcalc_test_read_error([&] { builder().parse_observable_ports(); }),
              "Cannot read " + types + " at line 2: INVALID SPECIAL PORT TYPE");
    EXPECT_TRUE(m_model.get_observable_ports().empty());
}

// ---------------------------------------------------------------- logical ports and derates

TEST_F(DcalcBuilderSideFiles, LogicalPortsTakeOneFieldALine) {
    // Here, unlike in the observable port lines, an empty line is skipped. The trailing comma
    // after tinfo_b adds no field, so that line still has exactly one.
    const std::string path = m_dir.write("l.txt", "tinfo_a\n# c\n\ntinfo_b,\n");
    EXPECT_TRUE(builder().load_logical_ports_string(path.c_str()));
    EXPECT_EQ(m_model.get_logical_port_names(), (std::vector<std::string>{"tinfo_a", "tinfo_b"}));
    // Each of these splits into two fields: a and b, an empty one and a, a and an empty one.
    for (const char* bad : {"a,b", ",a", "a,,"}) {
        // The good line in front matters: ok would become a third name if names were stored while
        // the file is still being read.
        const std::string file = m_dir.write("bad.txt", std::string("ok\n") + bad + "\n");
        // Each round starts without the messages of the round before.
        msg_capture_clear();
        EXPECT_EQ(dcalc_test_read_error([&] { builder().load_logical_ports_string(file.c_str()); }),
                  "Cannot read " + file + " at line 2: s.size() == 1")
            << bad;
        EXPECT_EQ(m_model.get_logical_port_names().size(), 2u) << bad;  // nothing of the refused file
    }
    const std::string none = m_dir.at("none");
    EXPECT_EQ(dcalc_test_read_error([&] { builder().load_logical_ports_string(none.c_str()); }),
              "Cannot read " + none + ": No such file or directory");
}

TEST_F(DcalcBuilderSideFiles, DerateReportGivesOneRecordALine) {
    // Comment and empty lines give no record. The second record has extra blanks, also inside the
    // brackets, and its path must come out as u2 without them.
    const std::string path =
        m_dir.write("d.txt",
                    "# derates\n"
                    "set_timing_derate -aocvm_guardband -clock 1.05 -cell_delay [get_cells u1/reg] -late\n"
                    "\n"
                    "set_timing_derate  -aocvm_guardband -data 0.9 -cell_delay [ get_cells u2 ]  -late\n");
    EXPECT_TRUE(builder().load_derate_report(path.c_str()));
    const auto& derates = m_model.get_dir_derates();
    ASSERT_EQ(derates.size(), 2u);
    EXPECT_EQ(derates[0].m_instance_path, "u1/reg");
    EXPECT_FLOAT_EQ(derates[0].m_derate, 1.05f);
    // The marker is 1 for a -clock line and 0 for a -data line.
    EXPECT_EQ(derates[0].m_marker, 1);
    EXPECT_EQ(derates[1].m_instance_path, "u2");
    EXPECT_FLOAT_EQ(derates[1].m_derate, 0.9f);
    EXPECT_EQ(derates[1].m_marker, 0);
    const std::string none = m_dir.at("none");
    EXPECT_EQ(dcalc_test_read_error([&] { builder().load_derate_report(none.c_str()); }),
              "Derate report file " + none + " cannot be found or read properly: No such file or directory");
    // The failed read leaves the two records of the first file in place.
    EXPECT_EQ(m_model.get_dir_derates().size(), 2u);
}

TEST_F(DcalcBuilderSideFiles, DerateLineWithAWrongWordStopsTheBuild) {
    // Each line breaks the record at a different point, from left to right, and the error quotes
    // the condition that failed. Two cases are less direct: x1 is no number, which shows only when
    // the next word is compared with -cell_delay, and a missing last word fails the same condition
    // as a wrong one.
    const struct {
        const char* line;
        const char* condition;
    } cases[] = {
        {"set_derate -aocvm_guardband -clock 1 -cell_delay [get_cells u] -late", "tmp == \"set_timing_derate\""},
        {"set_timing_derate -guardband -clock 1 -cell_delay [get_cells u] -late", "tmp == \"-aocvm_guardband\""},
        {"set_timing_derate -aocvm_guardband -both 1 -cell_delay [get_cells u] -late",
         "tmp == \"-data\" || tmp == \"-clock\""},
        {"set_timing_derate -aocvm_guardband -clock x1 -cell_delay [get_cells u] -late", "tmp == \"-cell_delay\""},
        {"set_timing_derate -aocvm_guardband -clock 1 -cell_delay get_cells u] -late", "c == '['"},
        {"set_timing_derate -aocvm_guardband -clock 1 -cell_delay [get_cell u] -late", "tmp == \"get_cells\""},
        {"set_timing_derate -aocvm_guardband -clock 1 -cell_delay [get_cells u -late", "c == ']'"},
        {"set_timing_derate -aocvm_guardband -clock 1 -cell_delay [get_cells u] -early", "tmp == \"-late\""},
        {"set_timing_derate -aocvm_guardband -clock 1 -cell_delay [get_cells u]", "tmp == \"-late\""},
    };
    for (const auto& c : cases) {
        const std::string path = m_dir.write("d.txt", std::string(c.line) + "\n");
        msg_capture_clear();
        EXPECT_EQ(dcalc_test_read_error([&] { builder().load_derate_report(path.c_str()); }),
                  "Cannot read " + path + " at line 1: " + c.condition)
            << c.line;
    }
    // No record is kept, not even for the lines that are correct up to the last word and whose
    // path and factor had already been read.
    EXPECT_TRUE(m_model.get_dir_derates().empty());
}

TEST_F(DcalcBuilderSideFiles, LoadedCommonModelSkipsLogicalPortsAndDeratesOnly) {
    // Neither reader would take this file: a,b has two fields, and it does not begin with
    // set_timing_derate. That both return true below shows that the content is not parsed.
    const std::string bad = m_dir.write("bad.txt", "a,b\nnot a derate\n");
    const std::string waiver = m_dir.write("w.txt", "test_transitions\n");
    const std::string ports = m_dir.write("p.txt", "top/a,p,PRESERVE\n");
    DCALC_TIMING_NETLIST_LIB_DB& loaded = builder(true);
    EXPECT_TRUE(loaded.load_logical_ports_string(bad.c_str()));
    EXPECT_TRUE(loaded.load_derate_report(bad.c_str()));
    // A path that does not exist gives true as well, so the skip comes before the file is needed.
    EXPECT_TRUE(loaded.load_derate_report(m_dir.at("none").c_str()));
    EXPECT_TRUE(m_model.get_logical_port_names().empty());
    // Waivers and observable port lines are still taken, the first into the model and the second
    // into the builder, where they wait for the parse.
    dcalc_printed([&] { EXPECT_TRUE(loaded.create_check_waiver(waiver.c_str())); });
    loaded.add_observable_ports(ports.c_str());
    EXPECT_EQ(waivers(), std::vector<std::string>{"test_transitions"});
    EXPECT_EQ(loaded.m_observable_port_lines, std::vector<std::string>{"top/a,p,PRESERVE"});
}

// ---------------------------------------------------------------- files that cannot be read

// Every side-file reader (and the trait list) given a path that cannot be read to its end, or a
// file whose line is past 1 MiB after good lines: each is the read failure
// naming the file (and the line), and the model takes nothing of the file.
TEST_F(DcalcBuilderSideFiles, HostileFilesAreRefusedByEveryReader) {
    struct READER {
        const char* name;
        std::function<void(const char*)> read;
    };
    // One builder serves all readers and files, so whatever a refused file left behind would pile
    // up and show in the checks at the end.
    DCALC_TIMING_NETLIST_LIB_DB& b = builder();
    const std::vector<READER> readers = {
        {"check waivers", [&](const char* f) { b.create_check_waiver(f); }},
        {"observable ports", [&](const char* f) { b.add_observable_ports(f); }},
        {"logical ports", [&](const char* f) { b.load_logical_ports_string(f); }},
        {"derates", [&](const char* f) { b.load_derate_report(f); }},
        {"decoupling factors", [&](const char* f) { b.initialize_decoupling_factor(f); }},
        {"SPEF drop list", [&](const char* f) { b.initialize_spef_droplist(f); }},
        {"model traits", [&](const char* f) { b.add_bcm_traits(f); }},
    };
    const FIO_HOSTILE_FILES hostile(m_dir.at("hostile"));
    std::vector<FIO_HOSTILE_FILE> files = hostile.all();
    files.push_back({"a line past 1 MiB after good lines", hostile.with_line_past_limit("late", "x\ny\n"), ""});
    for (const READER& reader : readers) {
        for (const FIO_HOSTILE_FILE& file : files) {
            SCOPED_TRACE(std::string(reader.name) + ", " + file.what);
            // The number in front is the line: 0 when the file is refused on opening, 1 when the
            // first line already exceeds the limit of 1048576 bytes, which is 1024 * 1024.
            std::string error =
                file.open_refusal.empty() ? "1: line longer than 1048576 bytes" : "0: " + file.open_refusal;
            if (file.what == "a line past 1 MiB after good lines") error = "3: line longer than 1048576 bytes";
            std::string got;
            // The outer call takes up what the readers print, and the error text is passed out
            // through got.
            dcalc_printed([&] { got = dcalc_test_read_error([&] { reader.read(file.path.c_str()); }); });
            EXPECT_EQ(got, dcalc_test_read_failed(file.path, error));
        }
    }
    // x and y would pass as waivers, as raw port lines and as logical port names, so empty
    // containers mean that these readers hand nothing over before the file has been read to its
    // end.
    EXPECT_TRUE(waivers().empty());
    EXPECT_TRUE(b.m_observable_port_lines.empty());
    EXPECT_TRUE(m_model.get_logical_port_names().empty());
    EXPECT_TRUE(m_model.get_dir_derates().empty());
    EXPECT_TRUE(m_model.get_capacitive_decoupling_factors().empty());
    EXPECT_TRUE(m_model.get_spef_droplist().empty());
    // The traits are no container, so untouched means equal to a default-constructed value.
    EXPECT_EQ(m_model.get_bcm_traits(), DCALC_BCM_TYPE_TRAITS());
}
