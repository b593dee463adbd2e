// A model read from an archive whose records do not hold together is refused
// by the model cache, naming the archive: the two-cell fixture is built and
// saved, then each row damages one stored field of its common model or its
// corner (checksums right: the file is packed again) and reads it back.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_per_corner_timing_arcs.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_delay_type.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_modules_cache.h"
#include "ddb/dcalc/dcalc_tool_command_context.h"
#include "ddb/dcalc/test/dcalc_pdb_test_model.h"
#include "ddb/dcalc/test/dcalc_tool_test_util.h"
#include "platform/pdb/pdb_file.h"
#include "platform/pdb/test/pdb_round_trip.h"

namespace {

using namespace dcalc_tool_test;

// Comes from a macro of the build and is spliced into the tool commands below, so the fixture
// files are found from whichever folder the test runs in.
const std::string FIXTURES = DCALC_TOOL_FIXTURE_DIR;

using dcalc_pdb_test::CORNER_XFR;
using dcalc_pdb_test::MODULES_XFR;
using dcalc_pdb_test::write_stream;

// Builds and saves the two-cell model with the tool's own commands, then keeps both parts of it as
// record streams in memory. A test can decode a fresh, undamaged copy from these streams as often
// as it needs, and read_error() sends a changed copy through the cache as an archive.
class DcalcModelValidation : public DCALC_TOOL_DIR_FIXTURE {
  protected:
    void SetUp() override {
        // The base fixture is set up first and torn down last, so the commands and the cache work
        // inside its surroundings.
        DCALC_TOOL_DIR_FIXTURE::SetUp();
        DCALC_TOOL_COMMAND_CONTEXT context;
        stdout_of([&] {
            std::istringstream in(
                "-create_timing_manager Jadeon\n-create_netlist_builder lab lab_common la_lab rel_7\n"
                "-set_top_module top\n-set_operating_condition tt\n-read_lib " +
                FIXTURES + "/dcalc_tool_two_cell.lib\n-read_verilog " + FIXTURES +
                "/dcalc_tool_two_cell.v\n-read_parasitics " + FIXTURES +
                "/dcalc_tool_two_cell.spef\n-link_design top\n&1-save_model lab\n");
            // The lines are all parsed before execute() is called once for the lot.
            for (std::string line; std::getline(in, line);) context.parse_input_line(line);
            context.execute();
        });
        // The names have to match the commands above: "lab_common" is the common model given to
        // -create_netlist_builder, "lab" the name given to -save_model.
        const DCALC_TIMING_MODULES* common = m_cache->get_common_model("lab_common", false, FAMILY, VERSION_DEFAULT);
        ASSERT_NE(common, nullptr);
        DCALC_PER_CORNER_TIMING_MODULES* corner = m_cache->get_model("lab", false, FAMILY, nullptr, VERSION_DEFAULT);
        ASSERT_NE(corner, nullptr);
        // Both settings of `kinds` are kept, with the flag itself as the index: false is 0 and
        // true is 1. A stream has to be read and packed with the same flag it was written with.
        for (const bool kinds : {true, false}) {
            m_common[kinds] = write_stream(MODULES_XFR, common, kinds);
            m_corner[kinds] = write_stream(CORNER_XFR, corner, kinds);
        }
        // The streams are written by now, so the corner can go; `corner` must not be used after
        // this.
        m_cache->delete_model("lab", corner);
    }
    void TearDown() override {
        // The cache is reached through get_instance() and is not owned by the fixture, so it is
        // emptied here to keep models of one test out of the next.
        m_cache->delete_caches_explicitly(false);
        DCALC_TOOL_DIR_FIXTURE::TearDown();
    }

    // The error of reading `stream` as the common model (or the corner) of
    // the archive `base`.ddb; empty when it is read.
    std::string read_error(const std::vector<std::uint8_t>& stream, bool kinds, bool corner, const std::string& base) {
        const std::vector<std::uint8_t> file = pdb_file_pack_plain(stream, kinds);
        // Overwrites the archive of the previous call with the same base name.
        write_file(base + ".ddb", std::string(file.begin(), file.end()));
        return pdb_error_of([&] {
            if (corner) {
                // A model that loads against expectation is handed back to the cache. The returned
                // text is then empty, and the row fails on its text checks.
                if (auto* model = m_cache->get_model(base.c_str(), false, FAMILY, nullptr, VERSION_DEFAULT))
                    m_cache->delete_model(base.c_str(), model);
            } else {
                m_cache->get_common_model(base.c_str(), false, FAMILY, VERSION_DEFAULT);
            }
        });
    }

    static constexpr DEV_FAMILY_ENUM FAMILY = DEV_FAMILY_JADEON;
    DCALC_TIMING_MODULES_CACHE* m_cache = DCALC_TIMING_MODULES_CACHE::get_instance();
    std::vector<std::uint8_t> m_common[2];
    std::vector<std::uint8_t> m_corner[2];
};

// Each row goes the same way: decode intact copies, damage one field, write the damaged model out,
// and let the cache read it. The error has to name the archive and also hold the row's own phrase,
// so a refusal for some other reason does not pass.
TEST_F(DcalcModelValidation, damaged_ids_counts_axes_and_names_are_refused_naming_the_archive) {
    using COMMON = DCALC_TIMING_MODULES;
    using CORNER = DCALC_PER_CORNER_TIMING_MODULES;
    // The accessor hands out a const instance; the cast is what lets a row write a bad value into
    // it.
    const auto instance = [](COMMON& m, int i) {
        return const_cast<DCALC_TIMING_BLOCK_INSTANCE*>(m.get_instance(DCALC_INSTANCE_ID(i)));
    };
    // The corner keys its arcs by the module's id, which the common model supplies, hence both
    // parameters. The module has to have arcs in the corner, because the result of find() is used
    // directly.
    const auto arcs_of = [](CORNER& c, COMMON& m, const char* module) -> DCALC_PER_CORNER_TIMING_ARCS& {
        return c.m_per_corner_timing_arcs.find(m.get_module_info(module)->get_id().get_int_data())->second;
    };
    // `refusal` is searched for as a part of the error, so a row can leave out what it does not
    // pin down, as "receivers from" leaves out the numbers.
    struct ROW {
        const char* what;
        bool corner;  // the corner's archive is damaged, else the common model's
        std::function<void(COMMON&, CORNER&)> damage;
        const char* refusal;
    };
    // Rows that capture by reference use the two helpers above, which have to outlive this table.
    const std::vector<ROW> rows = {
        // Ids and indices outside the tables they index, or records that
        // do not agree.
        {"the top instance's first pin", false,
         [&](COMMON& m, CORNER&) { instance(m, 0)->m_first_pin = DCALC_PORT_ID(1000); },
         "instance 0: its 2 pins from 1000 are no pin instances of the 6"},
        {"the top instance's parent", false,
         [&](COMMON& m, CORNER&) { instance(m, 0)->m_parent = DCALC_INSTANCE_ID(-5); },
         "the top-level instance has parent -5"},
        {"a pin instance's instance", false,
         [](COMMON& m, CORNER&) { m.get_pin_instance(DCALC_PORT_ID(3))->m_block_inst_id = DCALC_INSTANCE_ID(77); },
         "its pin instance 3 is not the pin its module has"},
        {"a pin instance's net", false,
         [](COMMON& m, CORNER&) { m.get_pin_instance(DCALC_PORT_ID(0))->m_net_id = 1000; },
         "pin instance 0 is on net 1000 of"},
        {"a pin instance's physical pin", false,
         [](COMMON& m, CORNER&) { m.get_pin_instance(DCALC_PORT_ID(1))->m_physical_pin_id = DCALC_PORT_ID(-2); },
         "pin instance 1 stands for pin instance -2"},
        {"the instance of a full-graph edge", false,
         [](COMMON& m, CORNER&) { m.get_full_graph().get_edge_data_ref(0).m_instance = DCALC_INSTANCE_ID(50); },
         "the full graph's edge 0 is of instance 50"},
        {"the mode of an edge-data slot", false,
         [](COMMON& m, CORNER&) {
             // Needs element 0 to have at least one mode registered, or there is no entry to
             // damage.
             m.get_module_info("INV")->get_timing_arcs().get_edge_data_map().m_elem_to_mode_list[0][0].mode_id = 50;
         },
         "its edge data names mode 50"},
        {"edge-data transitions of fewer slots than the map's", false,
         [](COMMON& m, CORNER&) {
             // The map is left as it was and still counts its slots, so the fault lies in two
             // records that disagree and not in an id out of range.
             m.get_module_info("INV")->get_timing_arcs().get_edge_data_transition(DCALC_RISE).resize(0);
         },
         "its edge data has transitions of 0 slots"},
        {"an edge-data entry of a corner", true,
         [&](COMMON& m, CORNER& c) { arcs_of(c, m, "INV").m_edge_data.m_index_vec[0] = 99; }, "refers to entry 99"},
        {"a net's endpoint pin", true, [](COMMON&, CORNER& c) { c.m_net_manager.m_nets[0].m_endpoint_pins[0] = 600; },
         "net 0 lists pin instance 600 of 6"},
        // Counts: more nets than pin instances; more receivers than pins on a net.
        {"the net count", false, [](COMMON& m, CORNER&) { m.set_num_net_ids(1 << 20); },
         "the model counts 1048576 nets for 6 pins"},
        {"a net's receiver count", true,
         [](COMMON&, CORNER& c) { c.m_net_manager.m_nets[0].m_template->m_elmore_values.m_num_dst_nodes = 1 << 20; },
         "receivers from"},
        // A delay table with one breakpoint on its axis.
        {"a delay table's axis", true,
         [&](COMMON& m, CORNER& c) {
             // Takes the first delay of the first waveform of the first data entry, so INV must
             // have at least one arc with a delay table in this corner.
             const DCALC_TIMING_DELAY_TYPE* value =
                 arcs_of(c, m, "INV").m_edge_data.m_data_vec[0].m_waveforms[0].m_delays[0].second;
             // Each list holds one number, which leaves the table with one breakpoint, one short
             // of the two that the refusal speaks of.
             const_cast<DCALC_TIMING_DELAY_LIB_ARRAY*>(value->cast2libarray())->set_lib_delay({0.1f}, {0.2f}, true);
         },
         "holds a table with an axis of fewer than two breakpoints"},
        // Names: a port of a module that is no pin of it.
        {"a module's port", false,
         [](COMMON& m, CORNER&) {
             // Port ids are plain ints in this list, so 4000 can be stored without complaint and
             // is noticed when the archive is read.
             const_cast<std::vector<int>&>(m.get_module_info("INV")->get_input_pins())[0] = 4000;
         },
         "module INV: port 4000 is no pin of the module"},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.what);
        for (const bool kinds : {true, false}) {
            // Both models are decoded anew in every pass, even though a row damages one of them:
            // no damage carries over, and a row on the corner still needs the common model to look
            // up module ids.
            std::unique_ptr<COMMON> common = dcalc_pdb_test::read_stream<COMMON>(MODULES_XFR, m_common[kinds], kinds);
            std::unique_ptr<CORNER> corner = dcalc_pdb_test::read_stream<CORNER>(CORNER_XFR, m_corner[kinds], kinds);
            ASSERT_TRUE(common && corner);
            // Runs while the records are intact, so the damage is the last change made before the
            // model is written.
            common->initialize_transient_members();
            row.damage(*common, *corner);
            // Corner and common model get separate base names. Within one kind the rows share a
            // name, so a refused archive must leave nothing behind in the cache that would answer
            // for the next row.
            const std::string base = row.corner ? "damaged" : "damaged_common";
            const std::string error =
                row.corner ? read_error(write_stream(CORNER_XFR, corner.get(), kinds), kinds, true, base)
                           : read_error(write_stream(MODULES_XFR, common.get(), kinds), kinds, false, base);
            EXPECT_NE(error.find("Persistence archive \"" + base + ".ddb\" is corrupt: "), std::string::npos) << error;
            EXPECT_NE(error.find(row.refusal), std::string::npos) << error;
        }
    }
    // The undamaged model reads back after the refusals.
    EXPECT_NE(m_cache->get_common_model("lab_common", false, FAMILY, VERSION_DEFAULT), nullptr);
    // Read through the same cache that has just refused the rows, which shows that the refusals
    // did not upset it.
    DCALC_PER_CORNER_TIMING_MODULES* intact = m_cache->get_model("lab", false, FAMILY, nullptr, VERSION_DEFAULT);
    EXPECT_NE(intact, nullptr);
    m_cache->delete_model("lab", intact);
}

}  // namespace
