// The netlist-manager and netlist-builder tool objects: the builder's command
// surface (settings, refusals, the builder's own stops), a whole build from
// Liberty, Verilog and SPEF through the command language, saving and
// installing the model, the manager's errors on the call, and the shared
// ownership that keeps one object's data alive while another replaces or
// deletes its own.
#include <gtest/gtest.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_builder.h"
#include "ddb/dcalc/dcalc_netlist_parser.h"
#include "ddb/dcalc/dcalc_per_corner_timing_arcs.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_arc.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_modules_cache.h"
#include "ddb/dcalc/dcalc_timing_netlist_mgr.h"
#include "ddb/dcalc/dcalc_tool_command_call.h"
#include "ddb/dcalc/dcalc_tool_command_context.h"
#include "ddb/dcalc/dcalc_tool_object_netlist_builder.h"
#include "ddb/dcalc/dcalc_tool_object_netlist_mgr.h"
#include "ddb/dcalc/dcalc_tool_object_tracker.h"
#include "ddb/dcalc/json_writer_sys.h"
#include "ddb/dcalc/test/dcalc_liberty_test_util.h"
#include "ddb/dcalc/test/dcalc_read_error_test_util.h"
#include "ddb/dcalc/test/dcalc_real_design_build.h"
#include "ddb/dcalc/test/dcalc_tool_test_util.h"
#include "platform/dev/dev_fwd.h"
#include "platform/msg/msg_read_error.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

namespace fs = std::filesystem;
using dcalc_tool_test::DCALC_TOOL_DIR_FIXTURE;
using dcalc_tool_test::has_timed_line;
using dcalc_tool_test::stdout_of;
using STRINGS = std::vector<std::string>;

const std::string FIXTURES = DCALC_TOOL_FIXTURE_DIR;

// Module name -> the module's description records (pins, sub-instances, arcs).
std::map<std::string, std::string> module_descriptions(const DCALC_TIMING_MODULES& modules) {
    std::map<std::string, std::string> out;
    for (const auto& [id, info] : modules.get_bcm_timing_modules()) {
        DCALC_NETLIST_PARSER records;
        info->dump_description(records, nullptr);
        std::ostringstream text;
        records.dump_to_stream(text);
        out[info->get_module_name()] = text.str();
    }
    return out;
}
// The delay and slew values of every edge-data slot of a module, both
// transitions, as text (the data themselves compare by value address).
std::string edge_data_text(const DCALC_PER_CORNER_TIMING_ARCS& arcs) {
    std::ostringstream out;
    for (const DCALC_TIMING_EDGE_DATA& slot : arcs.m_edge_data.m_data_vec) {
        for (const DCALC_TIMING_DELAY_DATA& waveform : slot.m_waveforms) {
            JSON_WRITER writer(out);
            waveform.dump(writer, DCALC_MAX);
        }
        out << '\n';
    }
    return out.str();
}
// The nets dump of a per-corner model.
std::string nets_text(const DCALC_PER_CORNER_TIMING_MODULES& model) {
    std::FILE* file = std::tmpfile();
    if (file == nullptr) return "";
    model.dump_nets(file);
    std::string text(static_cast<std::size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    text.resize(std::fread(text.data(), 1, text.size(), file));
    std::fclose(file);
    return text;
}

// One command on one object, without the context: the words are the name
// and then the arguments.
struct RUN {
    DCALC_TOOL_OBJECT* result = nullptr;
    DCALC_TOOL_COMMAND_CALL call;
};
RUN run(DCALC_TOOL_OBJECT& obj, const STRINGS& words, DCALC_OBJECT_CONTEXT_TRACKER* tracker = nullptr) {
    RUN r;
    r.call.m_name = words.front();
    for (std::size_t i = 1; i < words.size(); ++i) r.call.add_argument(words[i].c_str());
    stdout_of([&] { r.result = obj.process_cmd(r.call, tracker); });
    return r;
}

// A builder object over models of its own.
struct BUILDER {
    explicit BUILDER(DEV_FAMILY_ENUM family = DEV_FAMILY_JADEON, bool load_common = false)
        : common(std::make_shared<DCALC_TIMING_MODULES>("lab_common", "rel", family, "key")),
          model(std::make_shared<DCALC_PER_CORNER_TIMING_MODULES>()) {
        model->m_timing_modules = common.get();
        object = std::make_unique<DCALC_TOOL_OBJECT_NETLIST_BUILDER>(model, common, family, load_common);
    }
    DCALC_TIMING_NETLIST_LIB_DB& builder() const { return object->get_builder(); }

    std::shared_ptr<DCALC_TIMING_MODULES> common;
    std::shared_ptr<DCALC_PER_CORNER_TIMING_MODULES> model;
    std::unique_ptr<DCALC_TOOL_OBJECT_NETLIST_BUILDER> object;
};

// Runs in a fresh folder whose ddb and ddb_debug folders are the installed
// model folders; the model cache is emptied afterwards.
class DcalcToolManagerFixture : public DCALC_TOOL_DIR_FIXTURE {
  protected:
    void SetUp() override {
        DCALC_TOOL_DIR_FIXTURE::SetUp();
        fs::create_directories("ddb");
        fs::create_directories("ddb_debug");
        save_env("DD_DDB_DATA_DIR", m_dir + "/ddb");
        save_env("DD_DEBUG_DDB_DATA_DIR", m_dir + "/ddb_debug");
    }
    void TearDown() override {
        m_context.reset();
        DCALC_TIMING_MODULES_CACHE::get_instance()->delete_caches_explicitly(false);
        for (const auto& [name, value] : m_saved_env) {
            if (value.empty()) {
                unsetenv(name.c_str());
            } else {
                setenv(name.c_str(), value.c_str(), 1);
            }
        }
        DCALC_TOOL_DIR_FIXTURE::TearDown();
    }
    void save_env(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        m_saved_env.emplace_back(name, old != nullptr ? old : "");
        setenv(name.c_str(), value.c_str(), 1);
    }

    // Runs the lines in the context; its standard output.
    std::string script(const std::string& lines) {
        if (!m_context) m_context = std::make_unique<DCALC_TOOL_COMMAND_CONTEXT>();
        return stdout_of([&] {
            DCALC_TOOL_COMMAND_CONTEXT run_context(m_context->get_tracker());
            std::istringstream in(lines);
            for (std::string line; std::getline(in, line);) run_context.parse_input_line(line);
            m_result = run_context.execute();
        });
    }
    DCALC_TOOL_OBJECT* object(const char* id) const { return m_context->get_tracker()->get_object(id); }
    DCALC_TOOL_OBJECT_NETLIST_MANAGER* manager(const char* id = "&1") const {
        return dynamic_cast<DCALC_TOOL_OBJECT_NETLIST_MANAGER*>(object(id));
    }

    // The two-cell fixture, built by a new manager (&1) and builder (&2).
    std::string build_two_cell(const char* model = "lab") {
        return script("-create_timing_manager Jadeon\n-create_netlist_builder " + std::string(model) +
                      " lab_common la_lab rel_7\n-set_top_module top\n-set_operating_condition tt\n-read_lib " +
                      FIXTURES + "/dcalc_tool_two_cell.lib\n-read_verilog " + FIXTURES +
                      "/dcalc_tool_two_cell.v\n-read_parasitics " + FIXTURES + "/dcalc_tool_two_cell.spef\n" +
                      "-link_design top\n");
    }

    std::unique_ptr<DCALC_TOOL_COMMAND_CONTEXT> m_context;
    DCALC_TOOL_OBJECT* m_result = nullptr;
    std::vector<std::pair<std::string, std::string>> m_saved_env;
};

// ---------------------------------------------------------------- builder object
TEST(DcalcToolNetlistBuilder, CommandsWithoutHandlerAndMissingArgumentsAreRefused) {
    BUILDER b;
    struct CASE {
        STRINGS words;
        STRINGS errors;
    };
    const std::vector<CASE> cases = {
        {{"add_build_msg", "hello", "WARNING"}, {"command: add_build_msg not implemented\n"}},
        {{"set_reference_operating_condition", "ss"}, {"command: set_reference_operating_condition not implemented\n"}},
        {{"add_build_msg", "hello"}, {"argument: message_type is not optional"}},
        {{"read_lib"}, {"argument: lib_file is not optional"}},
        {{"dump_wire_rc", "1"}, {"argument: file_name is not optional"}},
    };
    for (const CASE& c : cases) {
        const RUN r = run(*b.object, c.words);
        EXPECT_EQ(r.result, nullptr) << c.words[0];
        EXPECT_EQ(r.call.m_errors, c.errors) << c.words[0];
    }
    EXPECT_EQ(run(*b.object, {"type"}).call.m_outputs, STRINGS{"NETLIST_BUILDER"});
    EXPECT_EQ(run(*b.object, {"name"}).call.m_outputs, STRINGS{"NETLIST_BUILDER"});
}

TEST(DcalcToolNetlistBuilder, SettingsReachTheBuilderAndTheLastOneWins) {
    // The family flag starts from the family and follows set_family.
    EXPECT_TRUE(BUILDER(DEV_FAMILY_WYVERNEL).builder().m_wyvernel_family);
    EXPECT_TRUE(BUILDER(DEV_FAMILY_WYVERNEL_II).builder().m_wyvernel_family);
    BUILDER b(DEV_FAMILY_WYVERNEL);
    EXPECT_EQ(run(*b.object, {"set_family", "Jadeon"}).result, b.object.get());
    EXPECT_FALSE(b.builder().m_wyvernel_family);
    run(*b.object, {"set_family", "WYVERNEL"});
    EXPECT_TRUE(b.builder().m_wyvernel_family);

    EXPECT_EQ(b.builder().m_delay_type, "max");
    for (const char* value : {"first", "second"}) {
        run(*b.object, {"set_top_module", value});
        run(*b.object, {"set_operating_condition", value});
        run(*b.object, {"set_delay_type", value});
    }
    EXPECT_EQ(b.builder().m_top_module, "second");
    EXPECT_EQ(b.builder().m_op_cond, "second");
    EXPECT_EQ(b.builder().m_delay_type, "second");
}

// Commands given before what they need fail on the call and change nothing;
// the same builder then builds when given them in order.
TEST(DcalcToolNetlistBuilder, CommandsOutOfOrderFailOnTheCall) {
    const std::string lib = FIXTURES + "/dcalc_tool_two_cell.lib";
    const std::string verilog = FIXTURES + "/dcalc_tool_two_cell.v";
    BUILDER b;
    const auto refused = [&](const STRINGS& words, const std::string& error) {
        const RUN r = run(*b.object, words);
        EXPECT_EQ(r.result, nullptr) << words[0];
        ASSERT_EQ(r.call.m_errors.size(), 1u) << words[0];
        // The refusal, then (for some) what to do instead.
        EXPECT_EQ(r.call.m_errors.front().rfind(error, 0), 0u) << words[0] << ": " << r.call.m_errors.front();
    };
    refused({"link_design", "top"},
            "!m_op_cond.empty(): set_operating_condition comes before link_design: type dcalc_tool "
            "-set_operating_condition <the name of the libraries' operating_conditions>, then dcalc_tool "
            "-link_design top");
    run(*b.object, {"set_operating_condition", "tt"});
    const std::string no_top =
        "' does not exist: read_lib and read_verilog of a design with this module come before link_design";
    EXPECT_EQ(dcalc_test_read_error([&] { run(*b.object, {"link_design", "top"}); }), "module 'top" + no_top);
    refused({"dump_dot_file", "top.dot"}, "dump_dot_file needs a built model: link_design comes before dump_dot_file");
    EXPECT_EQ(dcalc_test_read_error([&] {
                  run(*b.object, {"read_verilog", verilog});
              }),
              "top module name needs to be provided (set_top_module before read_verilog)");
    EXPECT_FALSE(b.builder().m_bit_blasted);

    run(*b.object, {"set_top_module", "top"});
    ASSERT_EQ(run(*b.object, {"read_lib", lib}).result, b.object.get());
    ASSERT_EQ(run(*b.object, {"read_verilog", verilog}).result, b.object.get());
    refused({"read_lib", lib}, "Liberty files must be loaded before verilog: read_lib comes before read_verilog");
    refused({"read_verilog", verilog},
            "read_verilog has read this builder's netlist already: give every Verilog file of the design to one "
            "read_verilog");
    EXPECT_EQ(dcalc_test_read_error([&] { run(*b.object, {"link_design", "nope"}); }), "module 'nope" + no_top);
    ASSERT_EQ(run(*b.object, {"link_design", "top"}).result, b.object.get());
    refused({"link_design", "top"},
            "link_design has built this builder's model already: create a new netlist builder "
            "(create_netlist_builder) to build it again");
    // A file the reader cannot open is the reader's failure: no object.
    BUILDER other;
    EXPECT_EQ(run(*other.object, {"read_lib", "missing.lib"}).result, nullptr);
}

TEST(DcalcToolNetlistBuilder, LoadedCommonModelSkipsTheLogicalPortsAndDerates) {
    BUILDER b(DEV_FAMILY_JADEON, true);
    EXPECT_EQ(run(*b.object, {"load_logical_ports", "missing.txt"}).result, b.object.get());
    EXPECT_EQ(run(*b.object, {"load_derate_report", "missing.txt"}).result, b.object.get());
}

// ---------------------------------------------------------------- the flow
TEST_F(DcalcToolManagerFixture, ScriptBuildsSavesAndInstallsTheModel) {
    const std::string out = build_two_cell();
    EXPECT_NE(out.find("building: top\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Error"), std::string::npos) << out;
    ASSERT_NE(manager(), nullptr);
    ASSERT_EQ(m_result, object("&2"));
    EXPECT_STREQ(m_result->get_object_type(), "NETLIST_BUILDER");

    // The model is the manager object's building model, filed by name.
    const DCALC_PER_CORNER_TIMING_MODULES* model = manager()->get_builder_model().get();
    ASSERT_NE(model, nullptr);
    const DCALC_TIMING_MODULES* common = model->get_timing_modules();
    ASSERT_EQ(common, manager()->get_common_model().get());
    ASSERT_TRUE(common->has_module("top"));
    EXPECT_EQ(common->get_module_info("top")->get_num_sub_instances(), 2);
    EXPECT_EQ(common->get_release_tag(), "rel_7");
    EXPECT_EQ(script("&1-get_models"), "lab\n");
    EXPECT_EQ(script("&1-get_family_name"), "Jadeon\n");

    // The nets of the SPEF: raw RC dumps by net number; a word that is no
    // net number is refused and writes nothing.
    script("&2-dump_wire_rc 0 zero.dot\n&2-dump_wire_rc x7 x7.dot\n&2-dump_wire_rc 2 two.dot");
    ASSERT_TRUE(fs::exists("zero.dot"));
    EXPECT_FALSE(fs::exists("x7.dot"));
    EXPECT_NE(read_file("two.dot"), read_file("zero.dot"));

    // save_model writes the model and its common model under their names;
    // install_model into the family's data folders.
    EXPECT_EQ(script("&1-save_model lab\n&1-install_model lab"), "");
    EXPECT_TRUE(fs::exists("lab.ddb"));
    EXPECT_TRUE(fs::exists("lab_common.ddb"));
    EXPECT_TRUE(fs::exists("ddb/ddb_jadeon_lab_model.ddb"));
    EXPECT_TRUE(fs::exists("ddb/ddb_jadeon_lab_common_model.ddb"));
    EXPECT_TRUE(fs::exists("ddb_debug/ddb_jadeon_lab_model_debug.ddb"));

    // With a corner for it in the installed timing database, a second
    // manager reads the installed model back and takes the corner's
    // operating point.
    write_file("corners.txt",
               "SYN_J300 C6 1000MV 85 la_lab default A lab\nSYN_J300 C6 1000MV 85 la_twin default A lab\n");
    // The empty default of create_timing_db is announced; the database object is &3.
    EXPECT_EQ(script("&1-create_timing_db\n-create_corner corners.txt\n&1-install_timing_db"),
              "[WARNING] argument:  using default value\n&3\n");
    EXPECT_TRUE(fs::exists("ddb/ddb_jadeon_timing_corner_db.ddb"));
    script("-create_timing_manager Jadeon\n-kload_model lab");
    ASSERT_NE(manager("&4"), nullptr);
    EXPECT_EQ(m_result, manager("&4"));
    EXPECT_TRUE(manager("&4")->get_manager().has_model("lab"));
    EXPECT_EQ(manager("&4")->get_manager().get_current_timing_model().m_temperature, 85);

    // The batch jobs: one task per block type, two of them on the same
    // installed file; each gives back only its own reference, so the model
    // the manager loaded stays usable.
    EXPECT_EQ(script("&4-dump_all_top_instance_dots dot"), "");
    EXPECT_NE(read_file("la_lab.dot").find("digraph bcm"), std::string::npos);
    EXPECT_EQ(read_file("la_twin.dot"), read_file("la_lab.dot"));
    EXPECT_EQ(script("&4-print_release_tags"),
              "Velmora IP: la_lab -> Release Tag(s): rel_7\nVelmora IP: la_twin -> Release Tag(s): rel_7\n");
    EXPECT_EQ(script("&4-save_model lab no_common"), "");
    EXPECT_EQ(m_result, manager("&4"));
}

TEST_F(DcalcToolManagerFixture, TyposAndSecondDatabasesAreErrorsOnTheCall) {
    script("-create_timing_manager Jadeon");
    DCALC_TOOL_OBJECT_NETLIST_MANAGER& mgr = *manager();
    DCALC_OBJECT_CONTEXT_TRACKER* tracker = m_context->get_tracker();
    struct CASE {
        STRINGS words;
        bool ok;
        STRINGS errors;
    };
    const std::vector<CASE> cases = {
        {{"save_model", "nope"}, false, {"Model nope not loaded"}},
        {{"install_model", "nope", "no_common"}, false, {"Model nope not loaded"}},
        {{"remove_model", "nope"}, false, {"model: nope does not exist and thus cannot be deleted"}},
        {{"build_model", "a", "b", "c", "d", "e"}, false, {"command: build_model not implemented\n"}},
        {{"parse_lib", "x.lib"}, false, {"command: parse_lib not implemented\n"}},
        {{"save_netlist", "n.txt"}, false, {"no netlist to save: create or load one first"}},
        // A missing archive is the persistence service's message: no object.
        {{"load_model", "missing_model"}, false, {}},
        {{"get_timing_db"},
         false,
         {"No Timing Databse Loaded. run -kload_timing_db to load the db from the installation directory or "
          "-create_timing_db to create a new timing database"}},
        {{"create_timing_db"}, true, {}},
        {{"create_timing_db"}, false, {"Timing DB already exists!"}},
        {{"load_timing_db", "some.ddb"}, false, {"Timing DB already exists!"}},
        {{"kload_timing_db"}, false, {"Timing DB already exists!"}},
        {{"get_timing_db"}, true, {}},
    };
    for (const CASE& c : cases) {
        const RUN r = run(mgr, c.words, tracker);
        EXPECT_EQ(r.result != nullptr, c.ok) << c.words[0];
        EXPECT_EQ(r.call.m_errors, c.errors) << c.words[0];
        if (r.result != nullptr && r.result != &mgr) delete r.result;
    }

    // The valid model names are the loaded ones, once the list is refreshed.
    script("&1-create_netlist_builder lab lab_common la_lab");
    mgr.update_valid_derived_cmd_arguments();
    const RUN typo = run(mgr, {"save_model", "lba"}, tracker);
    EXPECT_EQ(typo.result, nullptr);
    ASSERT_FALSE(typo.call.m_errors.empty());
    EXPECT_EQ(run(mgr, {"remove_model", "lab"}, tracker).result, &mgr);
    EXPECT_EQ(script("&1-get_models"), "");
}

TEST_F(DcalcToolManagerFixture, OnlyFamiliesOfTheTimingDatabaseMakeAManager) {
    const std::string out = script("-create_timing_manager Nowhere");
    EXPECT_NE(out.find("Error"), std::string::npos) << out;
    EXPECT_EQ(m_context->get_tracker()->get_object("&1"), nullptr);
    // The valid names are the families' own spellings.
    EXPECT_NE(script("-create_timing_manager jadeon").find("Error"), std::string::npos);
    script("-create_timing_manager Jadeon");
    ASSERT_NE(manager(), nullptr);
    EXPECT_EQ(manager()->get_name(), "Jadeon");
}

// ---------------------------------------------------------------- ownership
TEST_F(DcalcToolManagerFixture, ObjectsOutliveTheDataTheManagerReplacesOrDeletes) {
    build_two_cell();
    const std::string fixtures = FIXTURES;
    // A second builder: a model of the same name is refused, another name
    // replaces the manager's building model but not the first builder's.
    EXPECT_NE(script("&1-create_netlist_builder lab c2 la_lab").find("model: lab already exists"), std::string::npos);
    script("&1-create_netlist_builder lab2 c2 la_lab");
    ASSERT_NE(object("&3"), nullptr);
    const auto* first = dynamic_cast<DCALC_TOOL_OBJECT_NETLIST_BUILDER*>(object("&2"));
    ASSERT_NE(first, nullptr);
    EXPECT_NE(manager()->get_builder_model().get(), first->get_timing_model());
    const std::string models = script("&1-get_models");
    EXPECT_TRUE(models == "lab\nlab2\n" || models == "lab2\nlab\n") << models;
    EXPECT_EQ(script("&2-dump_nets nets.txt"), "");
    EXPECT_NE(read_file("nets.txt").find("top/u2/A"), std::string::npos) << read_file("nets.txt");

    // The timing-database object and both builders survive the manager.
    script("&1-create_timing_db\n-set_id &tdb");
    ASSERT_NE(object("&tdb"), nullptr);
    script("-delete &1");
    EXPECT_EQ(object("&1"), nullptr);
    EXPECT_EQ(script("&tdb-get_built_corners"), "");
    EXPECT_EQ(script("&2-dump_nets nets2.txt"), "");
    EXPECT_EQ(read_file("nets2.txt"), read_file("nets.txt"));
    EXPECT_EQ(script("&3-set_top_module top\n&3-read_lib " + fixtures + "/dcalc_tool_two_cell.lib").find("Error"),
              std::string::npos);
}

// ---------------------------------------------------------------- netlists
TEST_F(DcalcToolManagerFixture, NetlistsOfTheInstalledModel) {
    build_two_cell();
    write_file("corners.txt", "SYN_J300 C6 1000MV 85 la_lab default A lab\n");
    script("&1-install_model lab\n&1-create_timing_db\n-create_corner corners.txt\n&1-install_timing_db");
    script("-create_timing_manager Jadeon");
    DCALC_TOOL_OBJECT_NETLIST_MANAGER* mgr = manager("&4");
    ASSERT_NE(mgr, nullptr);
    DCALC_OBJECT_CONTEXT_TRACKER* tracker = m_context->get_tracker();
    const auto errors = [&](const STRINGS& words) { return run(*mgr, words, tracker).call.m_errors; };

    // Before an operating point is chosen, and for a block without corners,
    // the call says so, and names the corners the timing database holds.
    const std::string held = "; the timing database holds SYN_J300 C6 1000MV 85 la_lab 8 A";
    EXPECT_EQ(
        errors({"create_netlist", "la_lab"}),
        STRINGS{"No BCM timing corners found for la_lab (version: 8): no corner was chosen (load_corner)" + held});
    EXPECT_EQ(errors({"load_any_model", "nope"}), STRINGS{"block: nope does not have any installed model"});
    EXPECT_EQ(errors({"save_netlist", "n.txt"}), STRINGS{"no netlist to save: create or load one first"});
    script("&4-load_corner SYN_J300 C6 1000MV 85 A");
    EXPECT_EQ(
        errors({"create_netlist", "nope"}),
        STRINGS{"No BCM timing corners found for nope (version: 8): load_corner chose SYN_J300 C6 1000MV 85 A" + held});

    script("&4-create_netlist la_lab");
    ASSERT_NE(m_result, nullptr);
    EXPECT_STREQ(m_result->get_object_type(), "NETLIST");
    const std::string first_id = m_result->get_id();
    EXPECT_EQ(script(first_id + "-get_netlist_type"), "la_lab\n");

    // save_netlist: a file the store cannot write is the write failure,
    // which fails the call (the command context answers it).
    EXPECT_EQ(script("&4-save_netlist n.txt"), "");
    EXPECT_TRUE(fs::exists("n.txt"));
    EXPECT_THROW(run(*mgr, {"save_netlist", "no/such/dir/n.txt"}, tracker), MSG_READ_ERROR_EXCEPTION);

    // A loaded netlist replaces the current one; the first netlist object
    // still has its netlist, also after the manager object is deleted.
    script("&4-load_netlist n.txt");
    ASSERT_NE(m_result, nullptr);
    EXPECT_STREQ(m_result->get_object_type(), "NETLIST");
    EXPECT_NE(m_result->get_id(), first_id);
    EXPECT_NE(mgr->get_netlist(), nullptr);
    script("&4-kcreate_netlist la_lab");
    EXPECT_STREQ(m_result->get_object_type(), "NETLIST");
    EXPECT_EQ(script("&4-load_any_model la_lab"), "loaded lab\n");
    const RUN memory = run(*mgr, {"dump_memory", "la_lab"}, tracker);
    EXPECT_EQ(memory.result, mgr);
    EXPECT_FALSE(memory.call.m_outputs.empty());
    for (const std::string& line : memory.call.m_outputs) EXPECT_EQ(line.find('\n'), std::string::npos);

    script("-delete &4");
    EXPECT_EQ(object("&4"), nullptr);
    EXPECT_EQ(script(first_id + "-get_netlist_type"), "la_lab\n");
}

TEST_F(DcalcToolManagerFixture, VerifyModelsComparesEdgeDelaysWithinTheTolerance) {
    // The model carries the name of its block type, as the entries name both.
    build_two_cell("la_lab");
    write_file("corners.txt", "SYN_J300 C6 1000MV 85 la_lab default A la_lab\n");
    script("&1-install_model la_lab\n&1-create_timing_db\n-create_corner corners.txt\n&1-install_timing_db");
    script("-create_timing_manager Jadeon\n-load_corner SYN_J300 C6 1000MV 85 A");
    DCALC_TOOL_OBJECT_NETLIST_MANAGER* mgr = manager("&4");
    ASSERT_NE(mgr, nullptr);
    const std::string entry =
        "{model=la_lab}{bcm_name=INV}{cell=INV_dcalc_all_modes}{pin=Y}{related_pin=A}{transition_time=0.125}"
        "{cap=0.001}{tolerance=0.001}";
    write_file("checks.txt", entry + "{min_rf=0.5}{rf=0.5}{min_fr=0.1}\n" + entry + "{fr=0.3}\n" +
                                 "{model=la_lab}{cell=INV}\n" +
                                 "{model=la_lab}{bcm_name=NAND}{cell=x}{pin=Y}{related_pin=A}{transition_time=0.1}"
                                 "{cap=0.001}{tolerance=0.001}{rr=1}\n");
    const RUN r = run(*mgr, {"verify_models", "checks.txt"}, m_context->get_tracker());
    EXPECT_EQ(r.result, mgr);
    ASSERT_EQ(r.call.m_errors.size(), 3u) << testing::PrintToString(r.call.m_errors);
    EXPECT_EQ(r.call.m_errors[0].rfind("Tolerance exceeded: 2.000e-01, la_lab, INV, INV_dcalc_all_modes, A, Y, fr, "
                                       "3.000e-01, 1.000e-01",
                                       0),
              0u)
        << r.call.m_errors[0];
    EXPECT_EQ(r.call.m_errors[1],
              "verification entries must include model, bcm_name, cell, pin, related_pin, transition_time, cap, and "
              "tolerance");
    EXPECT_EQ(r.call.m_errors[2], "module NAND does not exists in netlist");
    // A file without entries compares nothing: no object.
    write_file("empty.txt", "");
    EXPECT_EQ(run(*mgr, {"verify_models", "empty.txt"}, m_context->get_tracker()).result, nullptr);
}

// ---------------------------------------------------------------- typos
// A user's typo (a wrong instance, pin, model, corner or timing-type name),
// an argument left out, or a command on an object that is gone is an error
// on the call, never an internal error.
TEST_F(DcalcToolManagerFixture, TyposAndMissingObjectsAreErrorsOnTheCall) {
    build_two_cell("la_lab");
    write_file("corners.txt", "SYN_J300 C6 1000MV 85 la_lab default A la_lab\n");
    script("&1-install_model la_lab\n&1-create_timing_db\n-create_corner corners.txt\n&1-install_timing_db");
    script("-create_timing_manager Jadeon\n-set_id &m\n-load_corner SYN_J300 C6 1000MV 85 A");
    script(
        "&m-create_netlist la_lab\n-set_id &n\n&n-get_top_instance\n-set_id &top\n&top-get_sub_instance u1\n"
        "-set_id &u1\n&u1-get_pin A\n-set_id &pin\n&n-register_all_pins\n&n-annotate_timing\n-set_id &arcs");
    ASSERT_NE(object("&pin"), nullptr);
    ASSERT_NE(object("&arcs"), nullptr);
    ASSERT_STREQ(object("&arcs")->get_object_type(), "TIMING_ARCS");
    // A manager whose timing database names no corner.
    script("-create_timing_manager Jadeon\n-set_id &k\n&k-create_timing_db");

    struct CASE {
        const char* object;
        STRINGS words;
        std::string error;  // the start of the first error; empty: the call records none
    };
    const std::vector<CASE> cases = {
        {"&m", {"save_model", "nope"}, "Model nope not loaded"},
        {"&m", {"install_model", "nope"}, "Model nope not loaded"},
        {"&m", {"remove_model", "nope"}, "model: nope does not exist and thus cannot be deleted"},
        {"&m", {"create_netlist", "nope"}, "No BCM timing corners found for nope (version: 8)"},
        {"&m", {"kcreate_netlist", "nope"}, "No BCM timing corners found for nope (version: 8)"},
        {"&m", {"kload_model", "nope"}, "Could not load model nope\n Is the timing data base loaded?"},
        {"&k", {"kload_model", "la_lab"}, "No corner of the timing database names model la_lab"},
        {"&m", {"load_any_model", "nope"}, "block: nope does not have any installed model"},
        {"&m", {"dump_memory", "nope"}, "block: nope does not have any installed model"},
        {"&m", {"create_netlist_builder", "la_lab", "lab_common", "la_lab"}, "model: la_lab already exists"},
        {"&m", {"load_timing_db", "nope.ddb"}, "Timing DB already exists!"},
        {"&m", {"save_model"}, "argument: model_name is not optional"},
        // The database's lookups take an unknown name as no corner: loading
        // finds nothing, and the next create_netlist says so.
        {"&m", {"load_corner", "NOPE", "C6", "1000MV", "85", "A"}, ""},
        {"&m", {"load_corner", "SYN_J300", "C6", "1000MV", "hot", "NOPE"}, ""},
        // The file layer and the store say these themselves.
        {"&m", {"load_model", "nope.ddb"}, ""},
        {"&m", {"load_netlist", "nope.txt"}, ""},
        {"&n", {"get_pin", "top/nope"}, "Port \"top/nope\" was not found"},
        {"&n", {"get_instance", "top/nope"}, "Instance top/nope was not found"},
        {"&n", {"register_pin", "top/nope"}, "Port \"top/nope\" was not found"},
        {"&n", {"set_input_slew", "top/nope", "1", "1", "1", "1"}, "Port \"top/nope\" was not found"},
        {"&n", {"get_output_slew", "top/nope"}, "Port \"top/nope\" was not found"},
        {"&n", {"add_cap_to_output_pin", "top/nope", "0.1"}, "Port \"top/nope\" was not found"},
        {"&n", {"find_connectivity", "top/in", "top/nope"}, "Port \"top/nope\" was not found"},
        {"&n", {"find_attributes_to_enable_timing_arc", "top/nope", "top/out"}, "Port \"top/nope\" was not found"},
        {"&n", {"get_mode_list", "top/nope"}, "Could not find attribute instance: top/nope"},
        {"&n", {"set_mode", "nope"}, "Could not program mode nope in netlist"},
        {"&n", {"add_setting", "nope"}, "Could not program setting nope in netlist"},
        {"&n", {"get_edge_delays", "NOPE", "A", "Y", "COMBINATIONAL", "0.1", "0.01"}, "arg value: NOPE not valid"},
        {"&n", {"get_edge_delays", "INV", "Q", "Y", "COMBINATIONAL", "0.1", "0.01"}, "arg value: Q not valid"},
        {"&n", {"get_pin"}, "argument: pin_name is not optional"},
        {"&top", {"get_pin", "nope"}, "Pin nope was not found on instance top"},
        {"&top", {"get_instance", "nope"}, "Instance nope was not found"},
        {"&top", {"get_sub_instance", "nope"}, "Instance nope was not found in instance top"},
        {"&u1", {"set_attribute", "nope", "x"}, "could not set attribute nope/x on instance"},
        {"&u1", {"set_bitvec", "nope", "0101"}, "could not set bitvec nope/0101 on instance"},
        {"&pin", {"set_input_transition_times", "x"}, "Invalid transition time x"},
        {"&pin", {"add_output_capacitance", "x"}, "Invalid capacitance x"},
        {"&arcs", {"get_metric", "mean"}, "arg value: mean not valid"},
        {"&arcs",
         {"dump_detailed_arc", "d.dot", "top/in", "top/nope", "COMBINATIONAL"},
         "Couldn't find arc: top/in->top/nope, COMBINATIONAL"},
        {"&arcs", {"get_arc_detail", "top/in", "top/out", "NOPE", "true", "true", "true"}, "Unknown timing type NOPE"},
        {"&arcs", {"compare_arcs", "&nope"}, "Object &nope is not valid TIMING_ARCS object"},
        {"&arcs", {"compare_arcs", "&pin"}, "Object &pin is not valid TIMING_ARCS object"},
    };
    for (const CASE& c : cases) {
        const std::string what = std::string(c.object) + " " + testing::PrintToString(c.words);
        DCALC_TOOL_OBJECT* target = object(c.object);
        ASSERT_NE(target, nullptr) << what;
        RUN r;
        try {
            r = run(*target, c.words, m_context->get_tracker());
        } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
            ADD_FAILURE() << what << ": internal error " << e.get_condition_text();
            continue;
        }
        if (c.error.empty()) {
            EXPECT_EQ(r.call.m_errors, STRINGS{}) << what;
            continue;
        }
        ASSERT_FALSE(r.call.m_errors.empty()) << what;
        EXPECT_EQ(r.call.m_errors.front().rfind(c.error, 0), 0u) << what << ": " << r.call.m_errors.front();
    }

    // The netlist outlives the model's removal and the manager object; the
    // pin and instance objects outlive the netlist object. A deleted object
    // is named by the context.
    const std::string counts = "0.000e+00\n1.0000\n1.0000\n0.000e+00\n0.000e+00\n1.0000\n1.0000\n0.000e+00\n";
    EXPECT_EQ(script("&m-remove_model la_lab\n&n-get_netlist_type\n&arcs-get_metric COUNT"), "la_lab\n" + counts);
    EXPECT_EQ(script("-delete &m\n&n-get_netlist_type\n&pin-print_fanout\n&arcs-get_metric COUNT"),
              "la_lab\ntop/u1/Y\n" + counts);
    EXPECT_EQ(script("-delete &n\n&u1-get_pins\n&pin-is_input"), "A\nY\n1\n");
    const std::string gone = script("&m-get_models");
    EXPECT_EQ(gone.rfind("command: get_models had 1 errors\nError 1: Object &m does not exist in memory.", 0), 0u)
        << gone;
}

// ---------------------------------------------------------------- union-mode dump
TEST_F(DcalcToolManagerFixture, UnionModeDumpsWorkList) {
    build_two_cell();
    // Without a timing database the dump says so and stays on the manager;
    // filters that match no target model leave nothing to write.
    const std::string missing = script("&1-dump_all_union_mode_arcs arcs");
    EXPECT_NE(missing.find("Need to load timing_db (ie -kload_timing_db VARERUZIZ) before you can call load_netlist"),
              std::string::npos)
        << missing;
    write_file("corners.txt",
               "SYN_J300 C6 1000MV 85 la_lab default A lab\nSYN_J300 C6 1000MV 85 soc_sdm default A sdm\n");
    script("&1-create_timing_db\n-create_corner corners.txt");
    EXPECT_EQ(script("&1-dump_all_union_mode_arcs arcs nomatch"), "");
    EXPECT_EQ(m_result, manager());
    EXPECT_FALSE(fs::exists("lab.arcs"));
    // A model that is not installed is said, and the job goes on.
    testing::internal::CaptureStderr();
    script("&1-dump_all_top_instance_dots dot");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("ddb_jadeon_lab_model"), std::string::npos) << said;
    EXPECT_EQ(m_result, manager());
    EXPECT_FALSE(fs::exists("la_lab.dot"));
}

TEST_F(DcalcToolManagerFixture, UnionModeDumpWritesOneArcFilePerInstalledModel) {
    build_two_cell();
    write_file("corners.txt",
               "SYN_J300 C6 1000MV 85 la_lab default A lab\nSYN_J300 C6 1000MV 85 rt_hiol default A skipped\n");
    script("&1-install_model lab\n&1-create_timing_db\n-create_corner corners.txt\n&1-install_timing_db");
    script("-create_timing_manager Jadeon");
    ASSERT_NE(manager("&4"), nullptr);
    const RUN r = run(*manager("&4"), {"dump_all_union_mode_arcs", "arcs"}, m_context->get_tracker());
    EXPECT_EQ(r.result, manager("&4"));
    EXPECT_FALSE(fs::exists("skipped.arcs"));
    const std::string arcs = read_file("lab.arcs");
    EXPECT_NE(arcs.find("{SRC=top/in}{DEST=top/out}{COMBINATIONAL}{"), std::string::npos) << arcs;
    EXPECT_TRUE(has_timed_line(arcs, "{SRC=top/in}{DEST=top/out}{COMBINATIONAL}{")) << arcs;
}

// A netlist and a builder over a loaded common model keep what they read
// after their managers are deleted and the archives are installed again;
// once they are deleted too, the cache keeps nothing read from those
// archives.
TEST_F(DcalcToolManagerFixture, ObjectsKeepTheirModelsAfterTheirManagerUntilTheyGo) {
    build_two_cell();
    write_file("corners.txt", "SYN_J300 C6 1000MV 85 la_lab default A lab\n");
    script("&1-install_model lab\n&1-create_timing_db\n-create_corner corners.txt\n&1-install_timing_db");
    script(
        "-create_timing_manager Jadeon\n-set_id &m\n-load_corner SYN_J300 C6 1000MV 85 A\n&m-create_netlist la_lab\n"
        "-set_id &n\n-create_timing_manager Jadeon\n-set_id &lm\n"
        "&lm-create_netlist_builder lab2 lab_common la_lab rel_7 load_common_model\n-set_id &lb");
    ASSERT_NE(object("&n"), nullptr);
    ASSERT_NE(object("&lb"), nullptr);
    DCALC_TIMING_MODULES_CACHE* cache = DCALC_TIMING_MODULES_CACHE::get_instance();
    const auto installed = [](const char* name) {
        std::string path;
        DCALC_TIMING_DATABASE::get_default_timing_model_installed_file(DEV_FAMILY_JADEON, name, path, true,
                                                                       VERSION_DEFAULT);
        return path;
    };
    const std::string model = installed("lab");
    const std::string common = installed("lab_common");
    const std::string db = manager()->get_manager().installed_timing_db_file();
    const auto kept = [&] {
        return STRINGS{std::to_string(cache->models_kept(model.c_str())),
                       std::to_string(cache->common_models_kept(common.c_str())),
                       std::to_string(cache->timing_dbs_kept(db.c_str()))};
    };
    EXPECT_EQ(kept(), (STRINGS{"1", "1", "1"}));
    script("-delete &m\n-delete &lm\n&1-install_model lab\n&1-install_timing_db");
    EXPECT_EQ(kept(), (STRINGS{"1", "1", "1"})) << "what the netlist and the builder read went with its managers";
    const std::string annotated =
        script("&n-get_netlist_type\n&n-register_all_pins\n&n-annotate_timing\n-set_id &arcs");
    EXPECT_EQ(annotated.rfind("la_lab\n", 0), 0u) << annotated;
    ASSERT_NE(object("&arcs"), nullptr);
    EXPECT_EQ(run(*object("&lb"), {"set_operating_condition", "tt"}).call.m_errors, STRINGS{});
    const RUN linked = run(*object("&lb"), {"link_design", "top"});
    ASSERT_FALSE(linked.call.m_errors.empty());
    EXPECT_NE(linked.call.m_errors[0].find("missing in corner"), std::string::npos) << linked.call.m_errors[0];
    script("-delete &arcs\n-delete &n\n-delete &lb");
    EXPECT_EQ(kept(), (STRINGS{"0", "0", "0"})) << "the cache kept what nobody holds";
}

// Two managers that load one installed timing database share the cached
// copy: a corner created through the first goes into its own copy only, and
// the second still sees the database as installed. A corner whose device or
// grade revision is unknown would be a wildcard serving every device: it is
// refused.
TEST_F(DcalcToolManagerFixture, ChangesThroughATimingDbObjectStayInItsManager) {
    write_file("corners.txt", "SYN_J300 C6 1000MV 85 la_lab default A lab\n");
    script("-create_timing_manager Jadeon\n&1-create_timing_db\n-create_corner corners.txt\n&1-install_timing_db");
    script("-create_timing_manager Jadeon\n-kload_timing_db\n-create_timing_manager Jadeon\n-kload_timing_db");
    ASSERT_NE(manager("&3"), nullptr);
    ASSERT_NE(manager("&4"), nullptr);
    const std::string installed = "SYN_J300 C6 1000MV 85 la_lab 8 A\n";
    EXPECT_EQ(script("&3-get_timing_db\n-get_built_corners"), "&5\n" + installed);
    write_file("more.txt", "SYN_J300 C6 1000MV 85 la_more default A more\n");
    script("&5-create_corner more.txt");
    const std::string changed = script("&5-get_built_corners");
    EXPECT_NE(changed.find("SYN_J300 C6 1000MV 85 la_more 8 A\n"), std::string::npos) << changed;
    EXPECT_NE(changed.find(installed), std::string::npos) << changed;
    EXPECT_EQ(script("&4-get_timing_db\n-get_built_corners"), "&6\n" + installed);

    // A corner no model could reach is refused, and the file adds nothing.
    const struct {
        const char* line;
        const char* reason;
    } typos[] = {
        {"SYN_J3OO C6 1000MV 85 la_typo default A typo", "the corner names no device or grade revision"},
        {"SYN_J300 C66 1000MV 85 la_typo default A typo", "the corner names no speed grade"},
        {"SYN_J300 C6 1001MV 85 la_typo default A typo", "the corner names no voltage"},
        {"SYN_J300 C6 1000MV 25 la_typo default A typo", "the corner names no temperature of the table"},
    };
    for (const auto& typo : typos) {
        SCOPED_TRACE(typo.line);
        write_file("typo.txt", std::string("SYN_J300 C6 1000MV 85 la_good default A good\n") + typo.line + "\n");
        EXPECT_NE(script("&6-create_corner typo.txt").find(std::string("typo.txt at line 2: ") + typo.reason),
                  std::string::npos);
        EXPECT_EQ(script("&6-get_built_corners"), installed);
    }
}

// Both batch jobs over a work list long enough to be spread over the
// threads of the arena they run in: eight block types, each with a target
// model of its own (copies of one installed model), and a ninth type on an
// installed file another type loads too. What four threads write is what
// one thread writes, however the scheduler spreads the jobs (it may run
// them all on one thread on a busy machine).
TEST_F(DcalcToolManagerFixture, BatchJobsOnSeveralThreadsWriteWhatOneThreadWrites) {
    build_two_cell();
    script("&1-install_model lab");
    constexpr int MODELS = 8;
    std::string corners;
    for (int k = 0; k < MODELS; ++k) {
        const std::string model = "lab" + std::to_string(k);
        fs::copy_file("ddb/ddb_jadeon_lab_model.ddb", "ddb/ddb_jadeon_" + model + "_model.ddb");
        corners += "SYN_J300 C6 1000MV 85 la_type" + std::to_string(k) + " default A " + model + "\n";
    }
    corners += "SYN_J300 C6 1000MV 85 la_shared default A lab0\n";
    write_file("corners.txt", corners);
    script("&1-create_timing_db\n-create_corner corners.txt\n&1-install_timing_db");
    script("-create_timing_manager Jadeon");
    ASSERT_NE(manager("&4"), nullptr);

    std::vector<std::string> outputs;
    for (int k = 0; k < MODELS; ++k) outputs.push_back("lab" + std::to_string(k) + ".arcs");
    for (int k = 0; k < MODELS; ++k) outputs.push_back("la_type" + std::to_string(k) + ".dot");
    outputs.push_back("la_shared.dot");
    const auto dump_on = [&](int threads) {
        tbb::task_arena arena(threads);
        arena.execute([&] {
            for (const STRINGS& words :
                 {STRINGS{"dump_all_union_mode_arcs", "arcs"}, STRINGS{"dump_all_top_instance_dots", "dot"}}) {
                const RUN r = run(*manager("&4"), words, m_context->get_tracker());
                EXPECT_EQ(r.result, manager("&4")) << words.front();
            }
        });
        std::map<std::string, std::string> written;
        for (const std::string& name : outputs) {
            written[name] = read_file(name);
            fs::remove(name);
        }
        return written;
    };
    const std::map<std::string, std::string> alone = dump_on(1);
    for (const auto& [name, text] : alone) {
        const std::string want = name.ends_with(".arcs") ? "{SRC=top/in}{DEST=top/out}{COMBINATIONAL}{" : "digraph bcm";
        EXPECT_NE(text.find(want), std::string::npos) << name << ": " << text;
    }
    for (int round = 0; round < 3; ++round) EXPECT_EQ(dump_on(4), alone) << round;
    // The models went back to the cache: the manager still loads and dumps.
    EXPECT_EQ(dump_on(1), alone);
}

// ---------------------------------------------------------------- real design
TEST_F(DcalcToolManagerFixture, GcdSky130BuildsFromTheCommandLanguage) {
    if (const std::string why = dcalc_gcd_missing(); !why.empty()) GTEST_SKIP() << why;
    const std::string data = dcalc_test_shared_data();
    write_file("waivers.txt", "waived_missing_modules:sky130_fd_sc_hd__tapvpwrvgnd_1\n");
    const std::string out = script(
        "-create_timing_manager Jadeon\n-create_netlist_builder gcd gcd_common gcd\n-set_top_module gcd\n"
        "-set_operating_condition tt_025C_1v80\n-load_check_waiver_file waivers.txt\n-read_lib " +
        data + "/liberty/sky130hd_tt.lib.gz\n-read_verilog " + data + "/designs/gcd_sky130hd.v.gz\n-read_parasitics " +
        data + "/designs/gcd_sky130hd.spef.gz\n-link_design gcd\n&1-save_model gcd");
    EXPECT_EQ(m_result, manager()) << out.substr(out.size() > 4000 ? out.size() - 4000 : 0);
    const DCALC_TIMING_MODULES* common = manager()->get_common_model().get();
    ASSERT_TRUE(common->has_module("gcd"));
    EXPECT_EQ(common->get_module_info("gcd")->get_num_sub_instances(), 252);
    EXPECT_FALSE(common->has_module("sky130_fd_sc_hd__tapvpwrvgnd_1"));
    EXPECT_TRUE(fs::exists("gcd.ddb"));

    // The same model as the builder's own build of the design: every
    // module's pins, sub-instances and arcs, and every net's parasitics.
    const std::unique_ptr<DCALC_REAL_BUILD> direct = dcalc_gcd_build(data);
    ASSERT_TRUE(direct->loaded);
    ASSERT_TRUE(direct->build("gcd")) << direct->tail();
    const DCALC_PER_CORNER_TIMING_MODULES* built = manager()->get_builder_model().get();
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(common->get_bcm_timing_modules().size(), direct->modules.get_bcm_timing_modules().size());
    const std::map<std::string, std::string> modules = module_descriptions(*common);
    EXPECT_GT(modules.size(), 10u);
    EXPECT_TRUE(modules == module_descriptions(direct->modules));
    // The arc data of every module, slot by slot.
    int compared = 0;
    for (const auto& [name, description] : modules) {
        const auto mine = built->m_per_corner_timing_arcs.find(common->get_str_id(name));
        const auto theirs = direct->pcm.m_per_corner_timing_arcs.find(direct->modules.get_str_id(name));
        ASSERT_EQ(mine == built->m_per_corner_timing_arcs.end(), theirs == direct->pcm.m_per_corner_timing_arcs.end())
            << name;
        if (mine == built->m_per_corner_timing_arcs.end()) continue;
        const std::string values = edge_data_text(mine->second);
        EXPECT_TRUE(values == edge_data_text(theirs->second)) << name;
        compared += values.find("\"delay\"") != std::string::npos;
    }
    EXPECT_GT(compared, 10);
    const std::string nets = nets_text(*built);
    EXPECT_GT(std::count(nets.begin(), nets.end(), '\n'), 250);
    EXPECT_TRUE(nets == nets_text(direct->pcm));
}

}  // namespace
