// The netlist, instance, pin, arc and timing-arcs tool objects, driven
// through the command context over the two-cell test model
// (dcalc_timing_netlist_test_model.h).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_timing_arc.h"
#include "ddb/dcalc/dcalc_tool_command_context.h"
#include "ddb/dcalc/dcalc_tool_object_instance.h"
#include "ddb/dcalc/dcalc_tool_object_netlist.h"
#include "ddb/dcalc/dcalc_tool_object_timing_arcs.h"
#include "ddb/dcalc/dcalc_tool_object_tracker.h"
#include "ddb/dcalc/test/dcalc_real_design_build.h"
#include "ddb/dcalc/test/dcalc_timing_netlist_test_model.h"
#include "ddb/dcalc/test/dcalc_tool_test_util.h"
#include "platform/kspc/kspc_waveform.h"
#include "tsm/tdb/test/tdb_detailed_timing_test_graph.h"

using dcalc_tool_test::DCALC_TOOL_DIR_FIXTURE;
using dcalc_tool_test::has_timed_line;
using dcalc_tool_test::stdout_of;
using STRINGS = std::vector<std::string>;

namespace {

// One command line's outcome.
struct RESULT {
    // The defaults describe a command that did not run, so a RESULT counts as failed until run()
    // has copied a call's outcome into it.
    bool ok = false;
    STRINGS outputs;
    STRINGS errors;
    STRINGS warnings;
    std::string printed;
};

// Shared set-up for the netlist and timing-arcs tests. Each test gets a fresh instance, so pins
// registered or settings made in one test are gone in the next. Members are destroyed in reverse
// order of declaration: context first, then netlist, then model, which keeps the model alive under
// the netlist.
class DcalcToolNetlistFixture : public DCALC_TOOL_DIR_FIXTURE {
  protected:
    void SetUp() override {
        DCALC_TOOL_DIR_FIXTURE::SetUp();
        // Held by shared_ptr because the tool object is given the same netlist. Tests can then
        // look at netlist directly after a command has changed it through the object.
        netlist = std::shared_ptr<DCALC_TIMING_NETLIST_IMPL>(model.make_netlist());
        netlist->set_uid("lab_netlist");
        auto* object = new DCALC_TOOL_OBJECT_NETLIST(netlist);
        // The id has to be in place before any command runs, since lines such as "&n-name" find
        // their object by it.
        object->set_id("&n");
        // A fatal failure here makes gtest skip the test body, so no test runs without "&n".
        ASSERT_TRUE(context.add_context(object));
    }

  public:
    // Runs one command line in a context sharing the tracker.
    RESULT run(const std::string& line) {
        // Filled inside the lambda while stdout is being captured, so one RESULT holds both what
        // the call recorded and what it printed.
        RESULT r;
        r.printed = stdout_of([&] {
            // A new context per line keeps the list of calls down to this line's own. The shared
            // tracker is what lets an object made by one run() be named in the next.
            DCALC_TOOL_COMMAND_CONTEXT run_context(context.get_tracker());
            run_context.parse_input_line(line);
            run_context.execute();
            // Only the first command on the line is reported. A line that parses to no command
            // makes at(0) throw instead of returning an empty result.
            const DCALC_TOOL_COMMAND_CALL& call = run_context.get_command_calls().at(0);
            // The fields are copied because call refers into run_context, which is destroyed when
            // the lambda ends.
            r.ok = call.m_success;
            r.outputs = call.m_outputs;
            r.errors = call.m_errors;
            r.warnings = call.m_warnings;
        });
        return r;
    }
    // The id of the object a successful command made (its only output).
    std::string make(const std::string& line) {
        // Failure is reported with EXPECT, so the test goes on. Unless there is exactly one output
        // the id becomes "&none", which no test here gives to an object; this avoids reading
        // outputs[0] of an empty list.
        const RESULT r = run(line);
        EXPECT_TRUE(r.ok) << line << "\n" << r.printed;
        return r.outputs.size() == 1 ? r.outputs[0] : std::string("&none");
    }
    // Gives tests the tracker that run() also uses, to fetch an object by id and inspect it as C++
    // or to add and delete objects without a command line.
    DCALC_OBJECT_CONTEXT_TRACKER& tracker() { return *context.get_tracker(); }

    DCALC_NETLIST_FIXTURE model;
    std::shared_ptr<DCALC_TIMING_NETLIST_IMPL> netlist;
    DCALC_TOOL_COMMAND_CONTEXT context;
};

// An empty part is found in any text, so callers that mean "no error" have to test for that
// separately.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// One row of a command table. The outputs are compared only when ok is true, so a failing row can
// leave them empty without claiming that the command gave none.
struct CASE {
    std::string line;
    bool ok;
    STRINGS outputs;
    std::string error;  // a part of the first error; empty: no error
};

// Runs the rows in order against the same tracker and netlist, so a row sees what earlier rows
// changed. Reordering a table that sets something can change its results.
void expect_cases(DcalcToolNetlistFixture& f, const std::vector<CASE>& cases) {
    for (const CASE& c : cases) {
        const RESULT r = f.run(c.line);
        EXPECT_EQ(r.ok, c.ok) << c.line << "\n" << r.printed;
        if (c.ok) {
            // The whole list has to match, in order and in number, unlike the error, for which a
            // part of the first entry is enough.
            EXPECT_EQ(r.outputs, c.outputs) << c.line;
        }
        if (c.error.empty()) {
            // An empty error text demands that the call recorded no error at all, even for a row
            // that is expected to fail.
            EXPECT_TRUE(r.errors.empty()) << c.line << ": " << (r.errors.empty() ? "" : r.errors[0]);
        } else {
            // ASSERT returns from this helper only: the remaining rows are skipped, but the test
            // that called it carries on. It guards errors[0] on the next line.
            ASSERT_FALSE(r.errors.empty()) << c.line;
            EXPECT_TRUE(contains(r.errors[0], c.error)) << c.line << ": " << r.errors[0];
        }
    }
}

}  // namespace

// An empty subclass gives these tests their own suite name, while the set-up stays shared with
// DcalcToolTimingArcs.
class DcalcToolNetlist : public DcalcToolNetlistFixture {};

// ---------------------------------------------------------------- netlist queries
TEST_F(DcalcToolNetlist, QueriesListsAndTypos) {
    // The refusals cover distinct causes: a name that is not in the block, a missing argument and
    // a word that is not a number. For instance "top/in 0.1 0.2" stops at the third slew, max
    // fall, while "0.1 0.2 x 0.1" has four words but only three numbers.
    const std::vector<CASE> cases = {
        {"&n-name", true, {"lab_netlist"}, ""},
        {"&n-type", true, {"NETLIST"}, ""},
        {"&n-get_top_instance_name", true, {"top"}, ""},
        {"&n-get_instances", true, {"top", "top/u1", "top/u2", "top/b1"}, ""},
        {"&n-get_netlist_type", true, {"lab"}, ""},
        {"&n-print_release_tag", true, {"Release tag: rel-7"}, ""},
        {"&n-get_mode_list top/u1", true, {"m_slow", "m_fast"}, ""},
        {"&n-get_mode_list top/nope", false, {}, "Could not find attribute instance: top/nope"},
        {"&n-get_pin top/u1/q", false, {}, "top/u1/q"},
        {"&n-get_instance top/u9", false, {}, "top/u9"},
        {"&n-register_pin top/u1/q", false, {}, "top/u1/q"},
        {"&n-register_pin top/u1/a", true, {}, ""},
        {"&n-find_attributes_to_enable_timing_arc top/u1/a", false, {}, "source_pin, dest_pin"},
        {"&n-find_attributes_to_enable_timing_arc top/u1/a top/zz", false, {}, "Port \"top/zz\" was not found"},
        {"&n-set_input_slew top/zz 1 1 1 1", false, {}, "Port \"top/zz\" was not found"},
        {"&n-set_input_slew top/in 0.1 0.2", false, {}, "argument: max fall slew in ns is not optional"},
        {"&n-set_input_slew top/in 0.1 0.2 x 0.1", false, {}, "Need to provide 4 slews"},
        {"&n-get_output_slew top/zz", false, {}, "Port \"top/zz\" was not found"},
        {"&n-add_cap_to_output_pin top/out lots", false, {}, "Invalid capacitance lots"},
        {"&n-find_connectivity top/in top/nowhere", false, {}, "Port \"top/nowhere\" was not found"},
    };
    expect_cases(*this, cases);
    // A successful register_pin has no output, so its effect is checked in the netlist itself,
    // with the pin looked up through the model.
    EXPECT_TRUE(netlist->m_registered_pins.contains(model.pin("top/u1/a")));
}

// A name the block does not have fails its command with the netlist's one
// line, as Tcl passes the words (an empty one too); no list of the block's
// names is declared or printed.
TEST_F(DcalcToolNetlist, WrongPinAndInstanceNamesFailWithOneLine) {
    // The command is kept as separate words because an empty name has to reach the parser as a
    // word of its own, which the plain text line of run() would not show.
    struct NAME_CASE {
        STRINGS words;
        std::string error;
    };
    // The expected errors are full texts. With an empty name the pin message still shows the
    // quotes, Port "" was not found, while the instance message has no quotes and so ends up with
    // two spaces in a row.
    const std::vector<NAME_CASE> cases = {
        // A pin of no instance, an instance without the pin, an instance, an empty name.
        {{"&n-get_pin", "top/u9/a"}, "Port \"top/u9/a\" was not found"},
        {{"&n-get_pin", "top/u1/q"}, "Port \"top/u1/q\" was not found"},
        {{"&n-get_pin", "top/u1"}, "Port \"top/u1\" was not found"},
        {{"&n-get_pin", ""}, "Port \"\" was not found"},
        {{"&n-register_pin", "top/u9/a"}, "Port \"top/u9/a\" was not found"},
        {{"&n-register_pin", "top/u1/q"}, "Port \"top/u1/q\" was not found"},
        {{"&n-register_pin", ""}, "Port \"\" was not found"},
        // An instance under a wrong parent, a pin for an instance, an empty name.
        {{"&n-get_instance", "top/u9"}, "Instance top/u9 was not found"},
        {{"&n-get_instance", "top/x/u1"}, "Instance top/x/u1 was not found"},
        {{"&n-get_instance", "top/u1/a"}, "Instance top/u1/a was not found"},
        {{"&n-get_instance", ""}, "Instance  was not found"},
    };
    for (const NAME_CASE& c : cases) {
        // The first entry stands where a program name would, so the command starts at argv[1]. The
        // other pointers refer into c.words, which outlives the call; for "&n-get_pin" with one
        // name the count passed is 3.
        std::vector<const char*> argv = {"dcalc_tool"};
        for (const std::string& word : c.words) argv.push_back(word.c_str());
        // Declared outside the lambda because the checks read it after run_context is gone.
        DCALC_TOOL_COMMAND_CALL call;
        const std::string printed = stdout_of([&] {
            DCALC_TOOL_COMMAND_CONTEXT run_context(context.get_tracker());
            // Parsing fills call from the words and process_cmd then runs it. These two steps
            // replace the parse_input_line and execute used by run(), and the order matters
            // because the second works on what the first stored.
            run_context.parse_tcl_command(static_cast<int>(argv.size()), argv.data(), call);
            run_context.process_cmd(call, nullptr);
        });
        const std::string line = c.words[0] + " \"" + c.words[1] + "\"";
        EXPECT_FALSE(call.m_success) << line;
        // Comparing complete lists proves that there is exactly one error with exactly this text,
        // which is stricter than the substring test in expect_cases.
        EXPECT_EQ(call.m_errors, STRINGS{c.error}) << line << "\n" << printed;
        EXPECT_EQ(call.m_outputs, STRINGS{}) << line;
    }
    // The commands declare no list of the block's pins or instances.
    auto* object = dynamic_cast<DCALC_TOOL_OBJECT_NETLIST*>(tracker().get_object("&n"));
    // The cast yields null for a missing object as well as for one of another type, so this check
    // has to come before the uses below.
    ASSERT_NE(object, nullptr);
    for (const char* command : {"get_pin", "register_pin", "get_instance"}) {
        EXPECT_TRUE(object->get_derived_commands().get_command(command)->get_arg(0).m_valid_values.empty()) << command;
    }
    // The contrast case: get_edge_delays does declare values for its first argument, so the empty
    // lists above are particular to the three name commands.
    EXPECT_FALSE(object->get_derived_commands().get_command("get_edge_delays")->get_arg(0).m_valid_values.empty());
    // Right names still resolve.
    EXPECT_TRUE(run("&n-get_pin top/u1/a").ok);
    // Shows that doing without a list of valid values does not stop a good name from being
    // accepted.
    EXPECT_TRUE(run("&n-get_instance top/u1").ok);
}

TEST_F(DcalcToolNetlist, SlewsLoadsAndNameLists) {
    // The four numbers are max rise, min rise, max fall and min fall. Here max rise 0.1 is below
    // min rise 0.2, and max fall 0.3 is below min fall 0.4, so the call is refused.
    const RESULT crossed = run("&n-set_input_slew top/in 0.1 0.2 0.3 0.4");
    EXPECT_FALSE(crossed.ok);
    EXPECT_TRUE(contains(crossed.errors.at(0),
                         "DO NOT SATISFY MAX AND MIN CONDITIONS: MAX_RISE: 0.100000, MIN_RISE: "
                         "0.200000"));
    // The same numbers with each pair swapped: 0.2 is not below 0.1 and 0.4 is not below 0.3, so
    // both pairs pass.
    EXPECT_TRUE(run("&n-set_input_slew top/in 0.2 0.1 0.4 0.3").ok);
    // Reads the slews back at the same port, top/in. The ASSERT that follows stops the test with
    // the printed text if the read fails.
    const RESULT slew = run("&n-get_output_slew top/in");
    ASSERT_TRUE(slew.ok) << slew.printed;
    // max rise, min rise, max fall, min fall as given.
    EXPECT_EQ(slew.outputs, (STRINGS{"MAX_RISE: 0.2000", "MIN_RISE: 0.1000", "MAX_FALL: 0.4000", "MIN_FALL: 0.3000"}));

    EXPECT_TRUE(run("&n-dump_instances inst.txt").ok);
    // The file has to match in full: one instance per line, in the order that get_instances
    // reports, with a newline after the last.
    EXPECT_EQ(read_file("inst.txt"), "top\ntop/u1\ntop/u2\ntop/b1\n");
    const RESULT shown = run("&n-dump_top_pins");
    // Without a file name the pins go to stdout. The two expected lines take 8 and 9 characters,
    // hence 17; text after them is not compared.
    EXPECT_EQ(shown.printed.substr(0, 17), "\ttop/in\n\ttop/out\n");
    EXPECT_TRUE(run("&n-dump_pins pins.txt").ok);
    EXPECT_TRUE(contains(read_file("pins.txt"), "top/u1/a\n"));
}

TEST_F(DcalcToolNetlist, DumpsAndReports) {
    // The instance and pin ids are made first because some of the dump commands below belong to
    // those objects and not to the netlist.
    const std::string top = make("&n-get_top_instance");
    const std::string a = make("&n-get_pin top/u1/a");
    // Pairs of a command line and the file it should write. The netlist, an instance and a pin all
    // take part, so the file argument is tried on three kinds of object.
    const std::vector<std::pair<std::string, std::string>> dumps = {
        {"&n-dump_top_instance_dot top.dot", "top.dot"},
        {"&n-dump_model_description model.txt", "model.txt"},
        {"&n-find_connectivity top/in top/out path.txt", "path.txt"},
        {top + "-dump_dot_file inst.dot", "inst.dot"},
        {a + "-dump_fanout_to_dot fanout.dot", "fanout.dot"},
        {a + "-print_all_fanouts_and_fanins 3 cones.txt", "cones.txt"},
    };
    for (const auto& [line, file] : dumps) {
        EXPECT_TRUE(run(line).ok) << line;
        EXPECT_FALSE(read_file(file).empty()) << line;
    }
    // Only the opening line of the graph is compared, 14 characters with its newline, which leaves
    // the nodes and edges free to vary.
    EXPECT_EQ(read_file("top.dot").substr(0, 14), "digraph bcm {\n");
    // With neither a depth nor a file the same command prints its report to stdout, starting with
    // the pin's full name.
    EXPECT_EQ(run(a + "-print_all_fanouts_and_fanins").printed.substr(0, 13), "Pin: top/u1/a");

    // The arc from a to z in u1 depends on a setting, and the report names it as attribute, value
    // and instance: speed, fast, top/u1.
    const RESULT enabling = run("&n-find_attributes_to_enable_timing_arc top/u1/a top/u1/z");
    EXPECT_TRUE(enabling.ok);
    EXPECT_TRUE(contains(enabling.printed, "Mode:\nAttribute speed fast top/u1\n")) << enabling.printed;
    // Two existing pins with nothing to report are not an error. The command succeeds and says so
    // in its printed text, unlike the unknown port in QueriesListsAndTypos, which fails.
    const RESULT unrelated = run("&n-find_attributes_to_enable_timing_arc top/u1/a top/b1/o");
    EXPECT_TRUE(unrelated.ok);
    EXPECT_TRUE(contains(unrelated.printed, "No attributes\n")) << unrelated.printed;

    const RESULT plain = run("&n-dump_memory");
    ASSERT_TRUE(plain.ok) << plain.printed;
    EXPECT_FALSE(plain.outputs.empty());
    // Each output entry has to be one non-empty line, so a caller can treat the list as lines
    // without splitting it again.
    for (const std::string& line : plain.outputs) EXPECT_FALSE(line.empty() || contains(line, "\n"));
    const RESULT capital = run("&n-dump_memory Detailed");
    // The option is matched by case: "Detailed" is not "detailed". The command prints a hint of
    // which the first 31 characters are compared, and then carries on.
    EXPECT_EQ(capital.printed.substr(0, 31), "accepted options are \"detailed\"");
    // After the hint the outputs equal those of the plain dump, so an unknown option falls back to
    // the default report. Nothing may change the netlist between the two calls.
    EXPECT_EQ(capital.outputs, plain.outputs);

    EXPECT_TRUE(run("&n-register_all_pins").ok);
    // Checked on the top-level port top/in, so registering all pins covers ports of the block as
    // well as pins of its instances.
    EXPECT_TRUE(netlist->m_registered_pins.contains(model.pin("top/in")));
}

TEST_F(DcalcToolNetlist, SettingsAndModes) {
    // A setting is written as instance, attribute and value. The refused rows spoil one part at a
    // time: an unknown value, an unknown attribute, an unknown instance. The last mode row has no
    // instance part at all.
    const std::vector<CASE> cases = {
        {"&n-add_setting top/u1/speed/fast", true, {}, ""},
        {"&n-add_setting top/u1/speed/warp", false, {}, "Could not program setting top/u1/speed/warp in netlist"},
        {"&n-add_setting top/u1/colour/red", false, {}, "Could not program setting top/u1/colour/red"},
        {"&n-add_setting nobody/speed/fast", false, {}, "Could not program setting nobody/speed/fast"},
        // m_slow also needs a bit-vector condition that a symbol cannot set: refused after speed/slow.
        {"&n-set_mode top/u2/m_slow", false, {}, "Could not program mode top/u2/m_slow in netlist"},
        {"&n-set_mode top/u2/m_warp", false, {}, "Could not program mode top/u2/m_warp in netlist"},
        {"&n-set_mode m_slow", false, {}, "Could not program mode m_slow"},
    };
    // Has to run before the attribute checks below, which look at what both the accepted and the
    // refused rows left behind.
    expect_cases(*this, cases);
    const std::string u1 = make("&n-get_instance top/u1");
    // Only the accepted setting is there: the attempts at speed/warp and colour/red neither
    // replaced it nor added to it.
    EXPECT_EQ(run(u1 + "-get_config_attributes").outputs, (STRINGS{"speed/fast"}));
    const std::string u2 = make("&n-get_instance top/u2");
    // A refused mode is not rolled back. The failed m_slow had already set speed to slow, and the
    // later attempt at m_warp left that in place.
    EXPECT_EQ(run(u2 + "-get_config_attributes").outputs, (STRINGS{"speed/slow"}));
}

TEST_F(DcalcToolNetlist, EdgeDelaysAndUnateness) {
    // The words after the command are block, mode, source pin, destination pin and two numbers, of
    // which the first is the transition time. The timing type belongs at the end and is left out
    // here.
    const RESULT untyped = run("&n-get_edge_delays cell m_fast a z 0 0");
    EXPECT_FALSE(untyped.ok);
    ASSERT_EQ(untyped.errors.size(), 1u);
    EXPECT_EQ(untyped.errors[0],
              "PLEASE PROVIDE TIMING TYPE AS LAST ARGUMENT: one of COMBINATIONAL, NET_RC, TCO, SETUP_HOLD, "
              "RECOVERY_REMOVAL, CLEAR, PRESET, MINIMUM_PERIOD, MIN_PULSE_WIDTH");
    // Outputs and success are separate: the refused call still carries eight entries, so the
    // success flag has to be read before they are used.
    EXPECT_EQ(untyped.outputs.size(), 8u);

    // The same query with its type. Entries 0, 3, 4 and 7 hold numbers and the other four read
    // "none". The value of -3 ps shows that a negative delay is reported as a number and not taken
    // for a missing one.
    const RESULT typed = run("&n-get_edge_delays cell m_fast a z 0 0 COMBINATIONAL");
    ASSERT_TRUE(typed.ok) << typed.printed;
    // Seconds, "%.3e" below 1e-3; none for a transition the edge lacks.
    EXPECT_EQ(typed.outputs,
              (STRINGS{"-3.000e-12", "none", "none", "2.470e-10", "-3.000e-12", "none", "none", "2.470e-10"}));

    // Each refused row changes one word of the query that succeeded above, so the error can be
    // traced to that word. The unateness rows take no numbers, only block, mode, the two pins and
    // the type.
    const std::vector<CASE> cases = {
        {"&n-get_edge_delays cell m_warp a z 0 0 COMBINATIONAL", false, {}, "m_warp"},
        {"&n-get_edge_delays cell m_fast a q 0 0 COMBINATIONAL", false, {}, "q"},
        {"&n-get_edge_delays cell m_fast a z 0 0 SIDEWAYS", false, {}, "Unknown timing type SIDEWAYS"},
        {"&n-get_edge_delays chip m_fast a z 0 0 COMBINATIONAL", false, {}, "chip"},
        {"&n-get_edge_delays cell m_fast a z fast 0 COMBINATIONAL", false, {}, "Invalid transition time fast"},
        {"&n-get_edge_unateness cell m_slow b z COMBINATIONAL", true, {"negative unate"}, ""},
        {"&n-get_edge_unateness cell m_fast a z COMBINATIONAL", true, {"positive unate"}, ""},
    };
    expect_cases(*this, cases);
}

TEST_F(DcalcToolNetlist, SaveAndLoadNetlistReportFailures) {
    EXPECT_TRUE(run("&n-save_netlist saved.txt").ok);
    EXPECT_TRUE(std::filesystem::exists("saved.txt"));
    // Loads the file that was just saved, so the save has to come first; this is the round trip of
    // the netlist's own format.
    EXPECT_TRUE(run("&n-load_netlist saved.txt").ok);

    const RESULT unwritable = run("&n-save_netlist no/such/dir/saved.txt");
    EXPECT_FALSE(unwritable.ok);
    // The failed save leaves "&n" as the tracker's current object, so a file error does not cost
    // the user the object they were working on.
    EXPECT_EQ(tracker().current()->get_id(), "&n");
    EXPECT_FALSE(run("&n-load_netlist missing.txt").ok);
}

// A netlist can have no corner (the manager loads one from a file that holds
// only its type): the commands that read or write the first corner's values
// refuse on the call.
TEST_F(DcalcToolNetlist, CornerCommandsRefuseANetlistWithoutCorners) {
    // The corners are cleared directly in the shared netlist, which "&n" sees at once because both
    // hold the same one. The arguments below are otherwise good: the same set_input_slew line
    // succeeds in SlewsLoadsAndNameLists.
    netlist->m_corners.clear();
    const std::vector<CASE> cases = {
        {"&n-set_input_slew top/in 0.2 0.1 0.4 0.3", false, {}, "The netlist has no timing corner"},
        {"&n-get_output_slew top/in", false, {}, "The netlist has no timing corner"},
        {"&n-add_cap_to_output_pin top/out 1", false, {}, "The netlist has no timing corner"},
        {"&n-dump_memory", false, {}, "The netlist has no timing corner"},
    };
    expect_cases(*this, cases);
}

TEST_F(DcalcToolNetlist, AnnotationWithAndWithoutArcs) {
    // A word after the output file would be dropped: the call fails.
    const RESULT extra = run("&n-annotate_timing iter_count 0 arcs.txt extra words");
    // Apart from the extra words this is the line that succeeds below, so the leftovers alone
    // cause the refusal.
    EXPECT_FALSE(extra.ok) << extra.printed;
    ASSERT_EQ(extra.errors.size(), 1u);
    EXPECT_TRUE(contains(extra.errors[0], "Unknown argument \"extra\" for annotate_timing: it takes one output file"))
        << extra.errors[0];
    EXPECT_TRUE(contains(extra.errors[0], "left over: extra words")) << extra.errors[0];
    // No pin is registered in this fresh fixture. That gives a warning and not an error, so the
    // call succeeds with nothing to annotate.
    const RESULT none = run("&n-annotate_timing iter_count 0 arcs.txt");
    EXPECT_TRUE(none.ok) << none.printed;
    EXPECT_EQ(none.warnings, (STRINGS{"No timing arcs generated. It may be that no timing pins have been registered "
                                      "for this block"}));
    // The keyword is the last word, with no number after it. Only the first warning is compared
    // here, not whether the call succeeds.
    const RESULT keyword = run("&n-annotate_timing iter_count");
    EXPECT_EQ(keyword.warnings.at(0), "No argument for iter_count");

    // A netlist over a block built from its files, with its ports registered:
    // two passes write the timed port-to-port arc.
    const std::string dir = DCALC_TOOL_FIXTURE_DIR;
    // Unlike the model in the fixture, this block is read from a library, a Verilog netlist and a
    // parasitics file, so annotation has real data to time.
    DCALC_REAL_BUILD block(dir + "/dcalc_tool_two_cell.lib", dir + "/dcalc_tool_two_cell.v", "top", "tt", {}, nullptr,
                           dir + "/dcalc_tool_two_cell.spef");
    ASSERT_TRUE(block.loaded);
    ASSERT_TRUE(block.build("top")) << block.tail();
    // The netlist takes a plain pointer to block.pcm, which it does not keep alive. The block is
    // local to this test while the context is a member of the fixture, so "&b" has to be deleted
    // before the test returns.
    auto* built = new DCALC_TOOL_OBJECT_NETLIST(std::make_shared<DCALC_TIMING_NETLIST_IMPL>(&block.pcm, nullptr));
    built->set_id("&b");
    ASSERT_TRUE(context.add_context(built));
    // Both ends are registered before annotating, since without registered pins the command gives
    // only the warning seen above.
    ASSERT_TRUE(run("&b-register_pin top/in").ok);
    ASSERT_TRUE(run("&b-register_pin top/out").ok);
    const RESULT timed = run("&b-annotate_timing iter_count 2 arcs.txt");
    EXPECT_TRUE(timed.ok) << timed.printed;
    // The text after << is evaluated only when the check fails, so at(0) is reached only if there
    // is a warning to show.
    EXPECT_TRUE(timed.warnings.empty()) << timed.warnings.at(0);
    // The single output is the id of the object holding the new arcs. It is needed again at the
    // end, to delete that object ahead of the block.
    ASSERT_EQ(timed.outputs.size(), 1u);
    std::ifstream in("arcs.txt");
    const std::string arcs((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The match ends at the opening brace that follows the timing type, so the test fixes the two
    // ports and the type but not the numbers.
    EXPECT_TRUE(contains(arcs, "{SRC=top/in}{DEST=top/out}{COMBINATIONAL}{")) << arcs;
    EXPECT_TRUE(has_timed_line(arcs, "{SRC=top/in}{DEST=top/out}{COMBINATIONAL}{")) << arcs;
    // The objects over the block go before the block does.
    EXPECT_TRUE(tracker().delete_object(timed.outputs[0]));
    // Deleted after the arcs object that was made from it. Both have to leave the tracker while
    // block still exists, because the tracker outlives this function.
    EXPECT_TRUE(tracker().delete_object("&b"));
}

// ---------------------------------------------------------------- instance, pin and arc objects
TEST_F(DcalcToolNetlist, InstanceCommands) {
    const std::string top = make("&n-get_top_instance");
    // A sub-instance is asked for by its local name, u1, whereas get_instance in the table below
    // takes the full path from the top.
    const std::string u1 = make(top + "-get_sub_instance u1");
    // The table is built at run time because the ids in its lines are not known earlier. Row order
    // matters: speed is set to fast before the attributes are read, and no pin has been registered
    // when get_registered_pins is expected to be empty.
    const std::vector<CASE> cases = {
        {top + "-name", true, {"top"}, ""},
        {top + "-get_block_name", true, {"top"}, ""},
        {u1 + "-name", true, {"top/u1"}, ""},
        {u1 + "-type", true, {"INSTANCE"}, ""},
        {u1 + "-get_block_name", true, {"cell"}, ""},
        {u1 + "-get_input_pins", true, {"a", "b"}, ""},
        {u1 + "-get_output_pins", true, {"z"}, ""},
        {u1 + "-get_registered_pins", true, {}, ""},
        {u1 + "-get_pin q", false, {}, "Pin q was not found on instance top/u1"},
        {u1 + "-get_pin u2", false, {}, "Pin u2 was not found on instance top/u1"},
        {u1 + "-get_sub_instance u2", false, {}, "Instance u2 was not found in instance top/u1"},
        {u1 + "-get_instance top/u7", false, {}, "Instance top/u7 was not found"},
        {u1 + "-set_attribute speed fast", true, {}, ""},
        {u1 + "-get_config_attributes", true, {"speed/fast"}, ""},
        {u1 + "-set_attribute speed warp", false, {}, "could not set attribute speed/warp on instance"},
        {u1 + "-set_attribute colour red", false, {}, "could not set attribute colour/red on instance"},
        {u1 + "-set_bitvec ctl zz", false, {}, "could not set bitvec ctl/zz on instance"},
        {u1 + "-get_config_bitvecs", true, {}, ""},
        {u1 + "-debug_arc", false, {}, ""},
    };
    for (const CASE& c : cases) {
        if (c.line == u1 + "-debug_arc") continue;  // an instance declares no such command
        const RESULT r = run(c.line);
        EXPECT_EQ(r.ok, c.ok) << c.line << "\n" << r.printed;
        if (c.ok) {
            EXPECT_EQ(r.outputs, c.outputs) << c.line;
        }
        // Looser than expect_cases: a row without an error text says nothing about the errors, and
        // only rows that name one are checked for it.
        if (!c.error.empty()) {
            ASSERT_FALSE(r.errors.empty()) << c.line;
            EXPECT_TRUE(contains(r.errors[0], c.error)) << c.line << ": " << r.errors[0];
        }
    }
    STRINGS pins = run(u1 + "-get_pins").outputs;
    // The order of get_pins is not part of what is tested, so the names are sorted before they are
    // compared.
    std::sort(pins.begin(), pins.end());
    EXPECT_EQ(pins, (STRINGS{"a", "b", "z"}));

    const std::string subs = make(top + "-get_sub_instances");
    // The three are u1, u2 and b1; the top instance itself is not counted among its sub-instances.
    EXPECT_EQ(run(subs + "-get_size").outputs, (STRINGS{"3"}));
    // An element of the list is picked by its full path, not by the local name that
    // get_sub_instance takes.
    const std::string b1 = make(subs + "-get_element top/b1");
    EXPECT_EQ(run(b1 + "-get_block_name").outputs, (STRINGS{"buf"}));

    EXPECT_TRUE(run("&n-register_pin top/u1/z").ok);
    // The pin was registered through the netlist object and shows up through the instance object,
    // since both work on the same netlist. The instance reports it by its local name, z.
    EXPECT_EQ(run(u1 + "-get_registered_pins").outputs, (STRINGS{"z"}));
}

TEST_F(DcalcToolNetlist, PinCommands) {
    const std::string a = make("&n-get_pin top/u1/a");
    const std::string z = make("&n-get_pin top/u1/z");
    // Input and output are asked of both pins, so a command that gave the same answer for any pin
    // would be caught. The fanout and fanin rows show the neighbours on either side: z through the
    // cell, top/in through the wire.
    const std::vector<CASE> cases = {
        {a + "-name", true, {"top/u1/a"}, ""},
        {a + "-type", true, {"PIN"}, ""},
        {a + "-is_input", true, {"1"}, ""},
        {a + "-is_output", true, {"0"}, ""},
        {z + "-is_input", true, {"0"}, ""},
        {z + "-is_output", true, {"1"}, ""},
        {a + "-print_fanout", true, {"top/u1/z"}, ""},
        {a + "-print_fanin", true, {"top/in"}, ""},
        {a + "-set_input_transition_times soon", false, {}, "Invalid transition time soon"},
        {a + "-add_output_capacitance big", false, {}, "Invalid capacitance big"},
    };
    expect_cases(*this, cases);

    // The command takes seconds while the netlist stores nanoseconds: 1e-10 s becomes 0.1. The one
    // value given fills all four slots checked below.
    EXPECT_TRUE(run(a + "-set_input_transition_times 1e-10").ok);
    const auto& times = netlist->m_corners[0].m_input_transition_times;
    const auto it = times.find(model.pin("top/u1/a"));
    // Guards the use of it->second in the loop, which would be undefined if the pin had no entry.
    ASSERT_NE(it, times.end());
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(it->second[i], 0.1f);

    const RESULT cap = run(a + "-print_pin_cap");
    ASSERT_TRUE(cap.ok) << cap.printed;
    ASSERT_EQ(cap.outputs.size(), 1u);
    // Both commands have to give the same list for a pin; the print form returns its value as an
    // output as well.
    EXPECT_EQ(run(a + "-get_pin_cap").outputs, cap.outputs);
    const RESULT net = run(a + "-print_total_net_cap");
    ASSERT_TRUE(net.ok) << net.printed;
    // The report opens with a brace in its first output and closes it in the last, and that last
    // entry holds several lines of text, so outputs are not one line each here.
    EXPECT_EQ(net.outputs.front(), "Pins {");
    EXPECT_TRUE(contains(net.outputs.back(), "}\nTOTAL NET CAP:\n"));

    EXPECT_TRUE(run(z + "-register_pin").ok);
    // Registering through the pin object reaches the same set in the netlist that
    // "&n-register_pin" fills.
    EXPECT_TRUE(netlist->m_registered_pins.contains(model.pin("top/u1/z")));
}

TEST_F(DcalcToolNetlist, ArcCommands) {
    const std::string a = make("&n-get_pin top/u1/a");
    const std::string arcs = make(a + "-get_fanout_arcs");
    // Pin a of u1 has a single fanout arc, to z, so index 0 below is that arc and needs no search.
    EXPECT_EQ(run(arcs + "-get_size").outputs, (STRINGS{"1"}));
    const std::string arc = make(arcs + "-index 0");
    // An arc's name is that of its source pin. In the get_delay row only one index is given, and
    // the message shows the other as 0, its default.
    const std::vector<CASE> cases = {
        {arc + "-name", true, {"top/u1/a"}, ""},
        {arc + "-type", true, {"ARC"}, ""},
        {arc + "-src", true, {"top/u1/a"}, ""},
        {arc + "-snk", true, {"top/u1/z"}, ""},
        {arc + "-debug_arc", false, {}, "command (debug_arc) not supported"},
        {arc + "-get_delay x", false, {}, "Invalid index values x 0"},
    };
    expect_cases(*this, cases);
    const RESULT enabled = run(arc + "-is_enabled");
    ASSERT_TRUE(enabled.ok);
    // Only the presence of an answer is checked. The arc runs through the cell and no setting has
    // been made yet, so its value is left open.
    ASSERT_EQ(enabled.outputs.size(), 1u);
    // A wire edge (top/in -> top/u1/a) is enabled without configuring anything.
    const std::string fanin = make(a + "-get_fanin_arcs");
    const std::string wire = make(fanin + "-index 0");
    // The contrast to the cell arc: nothing has been set on any instance at this point and the
    // wire still reports 1.
    EXPECT_EQ(run(wire + "-is_enabled").outputs, (STRINGS{"1"}));
    // A wire edge has no table delays: none for each of its transitions.
    EXPECT_EQ(run(wire + "-get_delay").outputs, STRINGS(4, "none"));

    // The setting that the enabling report names for this arc, made before its delays and
    // transitions are read.
    EXPECT_TRUE(run("&n-add_setting top/u1/speed/fast").ok);
    const RESULT delay = run(arc + "-get_delay");
    ASSERT_TRUE(delay.ok) << delay.printed;
    // Four values, one for each pairing of a rising or falling input with a rising or falling
    // output.
    EXPECT_EQ(delay.outputs.size(), 4u);
    EXPECT_EQ(delay.warnings.size(), 2u);  // both indices defaulted
    // With both indices given, the transitions come back in the same count of four as the delays.
    EXPECT_EQ(run(arc + "-get_transition 0.1 0.01").outputs.size(), 4u);
}

// ---------------------------------------------------------------- ownership
TEST_F(DcalcToolNetlist, ObjectsShareTheNetlist) {
    // Both objects are made while "&n" exists, because their commands go through it. From then on
    // they have to stand on their own.
    const std::string pin = make("&n-get_pin top/u1/a");
    const std::string inst = make("&n-get_instance top/u2");
    const DCALC_TIMING_NETLIST_IMPL* raw = netlist.get();
    // Removes the netlist object by its id. The netlist itself lives on through the fixture's
    // pointer until the next line, and after that only through the pin and the instance.
    EXPECT_TRUE(run("-delete &n").ok);
    netlist.reset();  // the maker lets go too
    // The pin and instance objects still hold the netlist.
    EXPECT_EQ(run(pin + "-print_fanout").outputs, (STRINGS{"top/u1/z"}));
    EXPECT_EQ(run(inst + "-get_block_name").outputs, (STRINGS{"cell"}));
    auto* object = dynamic_cast<DCALC_TOOL_OBJECT_PIN*>(tracker().get_object(pin));
    ASSERT_NE(object, nullptr);
    // The object's id is compared with the integer form of the model's pin. The model is still
    // there to ask, since only the netlist pointer was reset.
    EXPECT_EQ(object->get_tinfo_id(), model.pin("top/u1/a").get_int_data());
    EXPECT_NE(raw, nullptr);
}

TEST_F(DcalcToolNetlist, ObjectsWhoseNetlistIsGoneRefuseTheirCommands) {
    // The int is just something to own: what counts is whether the shared_ptr still exists, not
    // the value 0.
    auto lease = std::make_shared<int>(0);
    // A second object over the same netlist. It gets only a weak_ptr, so it can notice the end of
    // the lease without prolonging it.
    auto* object = new DCALC_TOOL_OBJECT_NETLIST(netlist, std::weak_ptr<const void>(lease));
    object->set_id("&leased");
    ASSERT_TRUE(tracker().add(object));
    const std::string pin = make("&leased-get_pin top/u1/a");
    const std::string top = make("&leased-get_top_instance");
    // The same command that is refused below works while the lease is held, so the refusal can
    // only come from its release.
    EXPECT_TRUE(run(pin + "-is_input").ok);
    // The fixture still holds the netlist at this point, so the commands are refused because the
    // lease has ended and not because the netlist was freed.
    lease.reset();  // the models under the netlist are released
    // One line each for the netlist object, a pin made from it and an instance made from it:
    // objects made through a leased netlist follow the same lease.
    for (const std::string& line : {std::string("&leased-get_instances"), pin + "-is_input", top + "-get_pins"}) {
        const RESULT r = run(line);
        EXPECT_FALSE(r.ok) << line;
        ASSERT_EQ(r.errors.size(), 1u) << line;
        EXPECT_TRUE(contains(r.errors[0], "refers to a netlist that no longer exists")) << r.errors[0];
    }
    // The base commands still answer.
    EXPECT_TRUE(run(pin + "-type").ok);
    // The first netlist object, without a lease, goes on.
    EXPECT_TRUE(run("&n-get_instances").ok);
}

// ---------------------------------------------------------------- timing arcs
namespace {

// Builds one arc from pin names, with one inner list per corner. A short list fills only the first
// slots and the others keep the corner's own defaults; entries past the eighth are ignored. An
// empty outer list gives an arc without corners.
DCALC_TIMING_ARC arc_of(const DCALC_NETLIST_FIXTURE& model, const char* from, const char* to,
                        DCALC_TIMING_TYPE_ENUM type, std::vector<std::vector<float>> corners) {
    DCALC_TIMING_ARC arc;
    arc.src_pin = model.pin(from);
    arc.dst_pin = model.pin(to);
    arc.timing_type = type;
    for (const auto& delays : corners) {
        // Created inside the loop so that no delay carries over from the previous corner.
        DCALC_TIMING_ARC::CORNER_INFO corner;
        for (std::size_t k = 0; k < delays.size() && k < 8; ++k) corner.delays[k] = delays[k];
        arc.corners.push_back(corner);
    }
    return arc;
}

// Marks a slot that has no delay. It is a large negative number, about -3e38, and not zero, so a
// true delay of 0 can be told apart from a missing one.
constexpr float X = DTM_ILLEGAL_FLOAT_DELAY;

}  // namespace

// Adds a timing-arcs object, "&t", over the netlist of the base fixture. The numbers are chosen so
// that some slots are filled in all arcs, some in part and some in none, with zeros among them.
class DcalcToolTimingArcs : public DcalcToolNetlistFixture {
  protected:
    void SetUp() override {
        DcalcToolNetlistFixture::SetUp();
        // a->z twice (the first wins), b->z, in->a; slot 7 never valid.
        const std::vector<DCALC_TIMING_ARC> arcs = {
            arc_of(model, "top/u1/a", "top/u1/z", DCALC_TIMING_TYPE_COMBINATIONAL,
                   {{1.5e-10f, 1.5e-10f, X, X, 2e-10f, 0.0f, X, X}}),
            arc_of(model, "top/u1/a", "top/u1/z", DCALC_TIMING_TYPE_COMBINATIONAL, {{9e-9f, 9e-9f, 9e-9f, 9e-9f}}),
            arc_of(model, "top/u1/b", "top/u1/z", DCALC_TIMING_TYPE_COMBINATIONAL,
                   {{1.5e-10f, 1.5e-10f, X, X, 4e-10f, 0.0f, X, X}}),
            arc_of(model, "top/in", "top/u1/a", DCALC_TIMING_TYPE_NET_RC, {{1.5e-10f, X, X, X, 6e-10f, X, X, X}}),
        };
        auto* object = new DCALC_TOOL_OBJECT_TIMING_ARCS(arcs, DCALC_TOOL_NETLIST_REF(netlist));
        object->set_id("&t");
        ASSERT_TRUE(tracker().add(object));
        // A plain pointer for looking at the object directly; the object was handed to the
        // tracker, and tests reach the same one by the id "&t".
        timing_arcs = object;
    }
    DCALC_TOOL_OBJECT_TIMING_ARCS* timing_arcs = nullptr;
};

TEST_F(DcalcToolTimingArcs, MetricsOverEveryArcAndCorner) {
    // Four arcs went in. The second a to z arc has the same pins and type as the first and is
    // dropped, so its 9e-9 values must not appear in the maxima below.
    EXPECT_EQ(timing_arcs->get_arcs().size(), 3u);
    // Slot 0 is valid in all three arcs, slot 1 in two, slots 2 and 3 in none. Slot 4 holds 2e-10,
    // 4e-10 and 6e-10: count 3, mean 4e-10. Slot 5 holds two zeros, which are counted as delays. A
    // slot without a valid delay counts 0 and gives the illegal value for the other metrics.
    // Metric names are matched by case.
    const std::vector<CASE> cases = {
        {"&t-get_metric COUNT",
         true,
         {"3.0000", "2.0000", "0.000e+00", "0.000e+00", "3.0000", "2.0000", "0.000e+00", "0.000e+00"},
         ""},
        {"&t-get_metric MIN",
         true,
         {"1.500e-10", "1.500e-10", "-3.000e+38", "-3.000e+38", "2.000e-10", "0.000e+00", "-3.000e+38", "-3.000e+38"},
         ""},
        {"&t-get_metric MAX",
         true,
         {"1.500e-10", "1.500e-10", "-3.000e+38", "-3.000e+38", "6.000e-10", "0.000e+00", "-3.000e+38", "-3.000e+38"},
         ""},
        {"&t-get_metric MEAN",
         true,
         {"1.500e-10", "1.500e-10", "-3.000e+38", "-3.000e+38", "4.000e-10", "0.000e+00", "-3.000e+38", "-3.000e+38"},
         ""},
        {"&t-get_metric mean", false, {}, "mean"},
        {"&t-get_metric MEDIAN", false, {}, "MEDIAN"},
    };
    expect_cases(*this, cases);
    // Fetched as numbers because the printed form would hide a tiny rounding remainder. For slot 4
    // the mean is 4e-10 and the deviations are -2e-10, 0 and 2e-10, so the sum of squares 8e-20
    // over 3 arcs gives the expected value.
    const double* var = timing_arcs->get_metric("VAR");
    ASSERT_NE(var, nullptr);
    // Equal delays of 1.5e-10 s: exactly 0 despite the single-precision squares.
    EXPECT_EQ(var[0], 0.0);
    EXPECT_EQ(var[1], 0.0);
    // 2e-10, 4e-10, 6e-10: a real spread survives (the population variance 8/3e-20).
    EXPECT_NEAR(var[4], 8.0 / 3.0 * 1e-20, 1e-24);
    // All zero: the variance stays as computed (0).
    EXPECT_EQ(var[5], 0.0);
    // With no valid delay in any arc the variance is the illegal marker, widened from float to
    // double, and not 0, which would read as "no spread".
    EXPECT_EQ(var[7], static_cast<double>(X));
}

TEST_F(DcalcToolTimingArcs, ArcListAndComparison) {
    const RESULT listed = run("&t-get_arcs");
    ASSERT_TRUE(listed.ok);
    STRINGS lines = listed.outputs;
    // The listing order is not relied on. After sorting, top/in comes before top/u1/a, and
    // top/u1/a before top/u1/b.
    std::sort(lines.begin(), lines.end());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(contains(lines[0], "top/in top/u1/a NET_RC ")) << lines[0];
    EXPECT_TRUE(contains(lines[1], "top/u1/a top/u1/z COMBINATIONAL ")) << lines[1];

    // The object is compared with itself, so a nonzero delay divided by itself gives exactly 1.
    // The result is a new timing-arcs object with the ratios in its delay slots.
    const std::string ratios = make("&t-compare_arcs &t");
    auto* compared = dynamic_cast<DCALC_TOOL_OBJECT_TIMING_ARCS*>(tracker().get_object(ratios));
    ASSERT_NE(compared, nullptr);
    ASSERT_EQ(compared->get_arcs().size(), 3u);
    for (const DCALC_TIMING_ARC& arc : compared->get_arcs()) {
        const TAPI_TIMING_EDGE_DELAYS& d = arc.corners[0].delays;
        EXPECT_EQ(d[0], 1.0f);
        // Slot 5 is 0 in both cell arcs, so the ratio would be 0 over 0; the comparison stores the
        // illegal value instead. The wire arc has no delay in that slot to begin with and is left
        // out of this check.
        if (arc.timing_type == DCALC_TIMING_TYPE_COMBINATIONAL) {
            EXPECT_EQ(d[5], X);  // 0 in this object
        }
        // No arc has a delay in slot 7, and a missing value on both sides stays missing in the
        // ratio.
        EXPECT_EQ(d[7], X);
    }
    const std::string pin = make("&n-get_pin top/u1/a");
    // The pin object exists but is of the wrong kind, so the error is about its type. The last
    // line of this test tries an id that no object has.
    const RESULT wrong = run("&t-compare_arcs " + pin);
    EXPECT_FALSE(wrong.ok);
    EXPECT_EQ(wrong.errors.at(0), "Object " + pin + " is not valid TIMING_ARCS object");
    EXPECT_FALSE(run("&t-compare_arcs &nothing").ok);
}

TEST_F(DcalcToolTimingArcs, FindingOneArc) {
    // An arc is found by source, destination and type together: swapping the pins, naming an
    // unknown pin or asking for TCO finds none. The type has to be in capitals, whereas the flags
    // of get_arc_detail accept TRUE as well as true. With no detailed graph to compare, the
    // verification reports that all match.
    const std::vector<CASE> cases = {
        // An arc annotated without detail has no graph to write.
        {"&t-dump_detailed_arc d.dot top/u1/a top/u1/z COMBINATIONAL",
         false,
         {},
         "dump_detailed_arc: the arc top/u1/a->top/u1/z, COMBINATIONAL has no detailed timing graph: annotate_timing "
         "keeps one only when given show_detailed_timing 1 (annotate_timing show_detailed_timing 1); d.dot is not "
         "written"},
        {"&t-dump_detailed_arc d.dot top/u1/a top/u1/z COMBINATIONAL x",
         false,
         {},
         "dump_detailed_arc takes 4 arguments (<output file> <src_pin> <dst_pin> <timing_type>), given 5; left "
         "over: x"},
        {"&t-dump_detailed_arc d.dot top/u1/z top/u1/a COMBINATIONAL",
         false,
         {},
         "Couldn't find arc: top/u1/z->top/u1/a, COMBINATIONAL"},
        {"&t-dump_detailed_arc d.dot top/nope top/u1/z COMBINATIONAL",
         false,
         {},
         "Couldn't find arc: top/nope->top/u1/z, COMBINATIONAL"},
        {"&t-dump_detailed_critical_arc d.dot top/u1/a top/u1/z combinational",
         false,
         {},
         "Unknown timing type combinational"},
        {"&t-get_arc_detail top/u1/a top/u1/z COMBINATIONAL TRUE true false", true, {}, ""},
        {"&t-get_arc_detail top/u1/a top/u1/z TCO true true true", false, {}, "Couldn't find arc"},
        {"&t-verify_detailed_arcs", true, {"All detailed timing delays match"}, ""},
        {"&t-get_summary", false, {}, "command (get_summary) returned NULL"},
    };
    expect_cases(*this, cases);
    // Checked after all the refused dumps above: none of them leaves behind an empty or partial
    // d.dot.
    EXPECT_FALSE(std::filesystem::exists("d.dot"));
    EXPECT_TRUE(run("&t-verify_detailed_arcs report.txt").ok);
    // The sentence that was an output without a file name becomes the content of the file when one
    // is given, with a newline added.
    EXPECT_EQ(read_file("report.txt"), "All detailed timing delays match\n");
}

TEST(DcalcToolSortTimingArcs, ByNamesThenType) {
    DCALC_NETLIST_FIXTURE model;
    // The sort needs a netlist because an arc holds pins and not names; the names to order by come
    // from the netlist.
    const auto netlist = model.make_netlist();
    std::vector<DCALC_TIMING_ARC> arcs = {
        arc_of(model, "top/u1/b", "top/u1/z", DCALC_TIMING_TYPE_TCO, {}),
        arc_of(model, "top/u1/a", "top/u1/z", DCALC_TIMING_TYPE_SETUP_HOLD, {}),
        arc_of(model, "top/u1/a", "top/u1/z", DCALC_TIMING_TYPE_COMBINATIONAL, {}),
        arc_of(model, "top/in", "top/u1/a", DCALC_TIMING_TYPE_NET_RC, {}),
        arc_of(model, "top/u1/a", "top/out", DCALC_TIMING_TYPE_COMBINATIONAL, {}),
    };
    // The source name decides first, then the destination, then the type. From top/u1/a, top/out
    // comes before top/u1/z, and of the two arcs to z the COMBINATIONAL one comes before
    // SETUP_HOLD.
    sort_timing_arcs(*netlist, arcs);
    STRINGS order;
    for (const DCALC_TIMING_ARC& arc : arcs) {
        // Spells each arc out as text, so that a wrong order shows readable names in the failure
        // message.
        order.push_back(netlist->get_dcalc_port_name(arc.src_pin) + ">" + netlist->get_dcalc_port_name(arc.dst_pin) +
                        ":" + get_timing_type_string(arc.timing_type));
    }
    EXPECT_EQ(order,
              (STRINGS{"top/in>top/u1/a:NET_RC", "top/u1/a>top/out:COMBINATIONAL", "top/u1/a>top/u1/z:COMBINATIONAL",
                       "top/u1/a>top/u1/z:SETUP_HOLD", "top/u1/b>top/u1/z:TCO"}));
}

// ---------------------------------------------------------------- detailed graphs
TEST_F(DcalcToolNetlist, DetailedGraphsOfArcs) {
    using tdb_detailed_timing_test::BUILDER;
    using tdb_detailed_timing_test::delays;
    // The two slots used here: lower case rr for the minimum and upper case RR for the maximum
    // rise-to-rise delay.
    constexpr std::size_t rr = TAPI_TIMING_EDGE_DELAYS::MIN_RR, RR = TAPI_TIMING_EDGE_DELAYS::MAX_RR;
    // Two steps through a middle node. The minimum adds up to 1e-10 + 2e-10 = 3e-10 and the
    // maximum to 1e-10 + 2.5e-10 = 3.5e-10, which are the totals an arc's own delays have to
    // match.
    const TAPI_DETAILED_TIMING_GRAPH chain =
        BUILDER::chain({"top/u1/a", "top/u1/mid", "top/u1/z"},
                       {delays({{rr, 1e-10f}, {RR, 1e-10f}}), delays({{rr, 2e-10f}, {RR, 2.5e-10f}})});
    // The list sets only slot 0, the minimum, to 3e-10. The maximum is set separately on the next
    // line, and both then agree with the chain.
    DCALC_TIMING_ARC good = arc_of(model, "top/u1/a", "top/u1/z", DCALC_TIMING_TYPE_COMBINATIONAL, {{3e-10f}});
    good.corners[0].delays[RR] = 3.5e-10f;
    good.corners[0].detailed_graph = chain;
    // The maximum of 3.5e-10 agrees with the chain, but the minimum is 4e-10 where the chain gives
    // 3e-10, so only the minimum should be reported.
    DCALC_TIMING_ARC bad = arc_of(model, "top/u1/b", "top/u1/z", DCALC_TIMING_TYPE_COMBINATIONAL, {{4e-10f}});
    bad.corners[0].delays[RR] = 3.5e-10f;
    bad.corners[0].detailed_graph = chain;
    auto* object =
        new DCALC_TOOL_OBJECT_TIMING_ARCS(std::vector<DCALC_TIMING_ARC>{good, bad}, DCALC_TOOL_NETLIST_REF(netlist));
    object->set_id("&g");
    ASSERT_TRUE(tracker().add(object));

    const RESULT verified = run("&g-verify_detailed_arcs");
    ASSERT_TRUE(verified.ok);
    ASSERT_EQ(verified.outputs.size(), 1u);
    // The report names only the b to z arc, since the good arc matches and adds nothing. The 46
    // characters compared end at "l RR", the label of the minimum slot.
    EXPECT_EQ(verified.outputs[0].substr(0, 46), "top/u1/b top/u1/z COMBINATIONAL mismatch:\nl RR");

    EXPECT_TRUE(run("&g-dump_detailed_arc a.dot top/u1/a top/u1/z COMBINATIONAL").ok);
    EXPECT_EQ(read_file("a.dot").substr(0, 11), "digraph G {");
    EXPECT_TRUE(run("&g-dump_detailed_critical_arc c.dot top/u1/a top/u1/z COMBINATIONAL").ok);
    // The middle node exists only in the detailed graph, so finding it shows that the path was
    // written and not just the arc's two ends.
    EXPECT_TRUE(contains(read_file("c.dot"), "top/u1/mid"));
    // A file that cannot be written fails the call.
    EXPECT_FALSE(run("&g-dump_detailed_arc /no/such/dir/a.dot top/u1/a top/u1/z COMBINATIONAL").ok);

    // The longest rise-to-rise path: 1e-10 then 2.5e-10 seconds.
    const RESULT detail = run("&g-get_arc_detail top/u1/a top/u1/z COMBINATIONAL false true true");
    ASSERT_TRUE(detail.ok);
    EXPECT_EQ(detail.printed.substr(0, 9), "top/u1/a\n");
    // The path is listed node by node, so the middle node has its own line after the starting pin.
    EXPECT_TRUE(contains(detail.printed, "top/u1/mid \t\t\t\t ")) << detail.printed;
    EXPECT_TRUE(contains(detail.printed, "\t\t\tmax RR\n")) << detail.printed;
    EXPECT_TRUE(contains(detail.printed, "\nMax total delay: ")) << detail.printed;
    // The sum of the two maximum steps, 1e-10 + 2.5e-10, which equals the arc's own maximum delay.
    EXPECT_TRUE(contains(detail.printed, "Max path delay: 3.5e-10\n")) << detail.printed;
}

TEST_F(DcalcToolNetlist, InstanceValidValuesOnRequest) {
    const std::string u1 = make("&n-get_instance top/u1");
    auto* instance = dynamic_cast<DCALC_TOOL_OBJECT_INSTANCE*>(tracker().get_object(u1));
    ASSERT_NE(instance, nullptr);
    // Fills the lists of accepted words from this instance. The test asks for it explicitly,
    // before it reads the command descriptions.
    instance->update_valid_derived_cmd_arguments();
    const DCALC_TOOL_COMMAND* get_pin = instance->get_derived_commands().get_command("get_pin");
    ASSERT_NE(get_pin, nullptr);
    // Compared without sorting, so the list itself has to come in this order. The names are local
    // to the instance, as its get_pin expects them.
    EXPECT_EQ(get_pin->get_arg(0).m_valid_values, (STRINGS{"a", "b", "z"}));
    EXPECT_EQ(instance->get_derived_commands().get_command("set_attribute")->get_arg(0).m_valid_values,
              (STRINGS{"speed"}));
    EXPECT_EQ(instance->get_derived_commands().get_command("set_bitvec")->get_arg(0).m_valid_values, (STRINGS{"ctl"}));
    // Filling the lists must not change the outcome of a command: an unknown pin is still refused,
    // and z, which is in the list, is still found.
    const RESULT typo = run(u1 + "-get_pin q");
    EXPECT_FALSE(typo.ok);
    EXPECT_TRUE(run(u1 + "-get_pin z").ok);
}

TEST(DcalcToolPrintWaveformVec, SlewThenPointsPerWaveform) {
    KSPC_WAVEFORM ramp;
    // A straight rise to 0.8 over 1e-10 seconds, which is why two points are enough to print it: 0
    // at time 0 and 0.8 at 1e-10.
    ramp.set_linear_waveform(0.8, 1e-10, true);
    const std::vector<KSPC_WAVEFORM> waveforms = {ramp, ramp};
    const std::string printed = stdout_of([&] { print_waveform_vec("MAX_RISE", waveforms, 0.8f); });
    // The slew in the heading equals the full ramp time of 1e-10. The text is built once and
    // expected twice, because the heading is repeated for each waveform in the list.
    const std::string one = "MAX_RISE kspc slew: 1e-10\n\t0 0\n\t1e-10 0.8\n";
    EXPECT_EQ(printed, one + one);
    // An empty list prints nothing at all, not even the heading.
    EXPECT_EQ(stdout_of([&] { print_waveform_vec("MIN_FALL", {}, 0.8f); }), "");
}
