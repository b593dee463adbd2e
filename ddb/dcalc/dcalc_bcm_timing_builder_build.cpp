// The Liberty build sequence: the build steps in their fixed order, with
// their banners, the skip rules after a failed step and the final rule-table
// send (see dcalc_bcm_timing_builder.h).
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_builder.h"
#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_per_corner_timing_arcs.h"
#include "ddb/dcalc/dcalc_msgs.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_liberty_db.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "platform/gen/gen_profile_bins.h"
#include "platform/msg/msg_read_error.h"
#include "ddb/dcalc/dcalc_check.h"

#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_bcm_timing_builder"

namespace {

void banner(const char* text) { std::puts(text); }

// Whether a group of `db` carries `name` as its own "cell" header: a module
// that build_modules makes of the tree.
bool has_cell(const DCALC_LIBERTY_DB_MGR& db, const char* name) {
    for (DCALC_LIBERTY_DFS_ITERATOR it(db); !it.at_end(); it.advance()) {
        const DCALC_LIBERTY_LEAF_STRING* group = it.current_group();
        if (group != nullptr && group->leaf_exists("cell") &&
            group->get_only_value("cell").m_value->get_string() == name)
            return true;
    }
    return false;
}

}  // namespace

void DCALC_TIMING_NETLIST_LIB_DB::test_spef_designs(const char* top_level_module) {
    for (const SPEF_DESIGN& design : m_spef_designs) {
        const std::string cell = design.m_cell->get_string();
        if (cell == top_level_module) continue;
        const bool known = m_common_model_loaded
                               ? m_timing_modules->has_module(cell)
                               : has_cell(m_netlist_db, cell.c_str()) || has_cell(m_liberty_db, cell.c_str());
        if (known) continue;
        const DCALC_LIBERTY_LEAF_STRING* const root = design.m_root;
        const std::string file = m_spef_db.root_file(root);
        const int line = design.m_line;
        std::erase(m_spef_db.m_roots, root);
        std::erase_if(m_spef_designs, [root](const SPEF_DESIGN& d) { return d.m_root == root; });
        dcalc_read_failed(file, line,
                          "Module " + cell + " does not exist. Did you add it as a timing module?: the *DESIGN " +
                              cell + " of this file names no module of the design read: load_spef_hierarchy \"" +
                              top_level_module + "," + cell +
                              ",,\" before read_parasitics reads its nets as those of " + top_level_module +
                              "; the file is not kept: read_parasitics of the right file comes before link_design");
    }
}

void DCALC_TIMING_NETLIST_LIB_DB::release_reader_store(DCALC_LIBERTY_DB_MGR& store) {
    // The store is neither copied nor moved: a new one takes the old one's place.
    store.~DCALC_LIBERTY_DB_MGR();
    new (&store) DCALC_LIBERTY_DB_MGR();
}

bool DCALC_TIMING_NETLIST_LIB_DB::build(const char* top_level_module) {
    GEN_PROFILE_BIN_SCOPE bin("DCALC", "DCALC BUILD");
    DCALC_CHECK(top_level_module != nullptr, "top_level_module != NULL");
    DCALC_CHECK(!m_op_cond.empty(), "!m_op_cond.empty()");

    load_temperature_from_liberty();
    bit_blast_liberty();
    // Every library is checked before the model changes: a refused one fails
    // the build with the model as it was.
    test_libraries();
    // The top must be a module of the design read, a cell of the netlist or
    // of a library (a loaded common model has its own): a user's order or
    // typing, refused before the model changes.
    if (!m_common_model_loaded && !has_cell(m_netlist_db, top_level_module) &&
        !has_cell(m_liberty_db, top_level_module)) {
        msg_read_failed(std::string("module '") + dcalc_quoted_name(top_level_module) +
                        "' does not exist: read_lib and read_verilog of a design with this module come before "
                        "link_design");
    }
    // So must the design of every SPEF file read.
    test_spef_designs(top_level_module);
    if (!m_common_model_loaded) find_unused_liberty_cells();

    // Steps that build the model: after the first failure the later ones up
    // to the nets step are skipped, their banners still printed.
    bool built = true;
    banner("\n\n[INFO] BUILDING MODULES...\n");
    built = build_modules();
    if (!m_common_model_loaded) {
        banner("\n\n[INFO] BUILDING BCM ATTRIBUTES...\n");
        built = built && build_attribute_info();
    }
    banner("\n\n[INFO] BUILDING PINS...\n");
    if (!m_common_model_loaded) built = built && build_pins();
    built = built && build_pin_caps();
    if (!m_common_model_loaded) {
        banner("\n\n[INFO] BUILDING INSTANCES...\n");
        built = built && build_instances();
    }
    banner("\n\n[INFO] BUILDING EDGES...\n");
    built = built && build_edges();
    // The netlist tree has given the modules, instances, pins and edges.
    if (built) release_reader_store(m_netlist_db);
    if (built) post_process(top_level_module);

    banner("\n\n[INFO] BUILDING NETS...\n");
    bool succeeded = built && add_net_details();

    // The model checks run after every outcome of the steps above.
    // A module of a Liberty cell that fails them is the read error of the
    // cell's library file, at the cell's group; netlist modules stay internal.
    m_timing_model->verify_multicorner_completeness(
        m_di_rule_status, [this](const std::string& module, const std::string& text) {
            for (DCALC_LIBERTY_DFS_ITERATOR it(m_liberty_db); !it.at_end(); it.advance()) {
                const DCALC_LIBERTY_LEAF_STRING* group = it.current_group();
                if (group != nullptr && group->leaf_exists("cell") &&
                    group->get_only_value("cell").m_value->get_string() == module)
                    it.value_failed(text);
            }
        });
    check_fanout_consistency_of_hipi_blocks();

    succeeded = succeeded && m_timing_model->reduce_nldm_tables(top_level_module);
    if (!m_common_model_loaded) succeeded = succeeded && parse_observable_ports();

    std::puts(succeeded ? "Build completed successfully!" : "Build completed with issues");
    send_di_check_results(m_di_rule_status, false);
    return succeeded;
}
