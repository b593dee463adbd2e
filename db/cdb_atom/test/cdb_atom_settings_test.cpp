// Settings read when the library is loaded (and the id-guard settings read
// at first use). The defaults are checked in every process; the non-default
// values only in the process started with cdb_atom_load_settings.ini.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "db/cdb_atom/cdb_atom_settings.h"
#include "db/cdb_atom/cdb_atom_sgate_callback.h"
#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "platform/cfg/cfg.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_debug.h"
#include "platform/sgate/cdb_sgate_atom_interface.h"

namespace {

using namespace cdb_atom_test;

bool created_atom_line_written(CDB_ATOM_ID id) {
    const std::string wanted = "Created atom " + std::to_string(id);
    for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) {
        if (line.module_tag == "CDB_ATOM" && line.text == wanted) return true;
    }
    return false;
}

bool in_load_settings_process() {
    const char* file = std::getenv("DD_SETTINGS_FILE");
    return file != nullptr && std::string(file).find("cdb_atom_load_settings.ini") != std::string::npos;
}

TEST(CdbAtomDefaultSettings, DefaultsHoldAndLaterChangesHaveNoEffect) {
    if (in_load_settings_process()) GTEST_SKIP() << "runs with the default settings";
    EXPECT_TRUE(cdb_atom_linear_port_type_search_enabled());
    EXPECT_EQ(cdb_atom_linear_port_type_search_max_size(), 16u);
    EXPECT_FALSE(cdb_atom_verbose());
    EXPECT_FALSE(cdb_atom_placement_log_enabled());
    EXPECT_TRUE(cdb_atom_multi_netlist_duplicate_nodes_enabled());

    cfg_set_value("cdb_verbose", "on");
    cfg_set_value("msg_debug_level_CDB_ATOM", "2");
    msg_debug_capture_clear();
    TEST_ATOM atom(CDB_ATOM_WYVERNEL_FF_ENUM);
    EXPECT_FALSE(created_atom_line_written(atom.get_id()));
    EXPECT_FALSE(cdb_atom_verbose());
    cfg_clear_value("cdb_verbose");
    cfg_clear_value("msg_debug_level_CDB_ATOM");
}

// Loading the library opens the memory-accounting scopes of its units and
// hands the atom callback to the gate-level service before any call is made.
TEST(CdbAtomLoadRegistration, ScopesOpenAndGateCallbackInstalled) {
    // hier, hierarchy, netlist, sys, blackbox, boundary and logical port,
    // utils, routing-element hook, gate callback, model, netlist utilities,
    // factory and connection graph at least.
    EXPECT_GE(mem_initializer_count("CDB_ATOM"), 14u);
    EXPECT_EQ(cdb_sgate_get_atom_interface(), &CDB_ATOM_SGATE_CALLBACK_INSTANCE);
}

TEST(CdbAtomLoadSettings, SettingsFileValuesAreReadAtLoad) {
    if (!in_load_settings_process()) GTEST_SKIP() << "needs the settings file of cdb_atom_load_settings.cmake";
    EXPECT_FALSE(cdb_atom_linear_port_type_search_enabled());
    EXPECT_EQ(cdb_atom_linear_port_type_search_max_size(), 4u);
    EXPECT_TRUE(cdb_atom_verbose());
    EXPECT_TRUE(cdb_atom_placement_log_enabled());
    EXPECT_FALSE(cdb_atom_multi_netlist_duplicate_nodes_enabled());

    // Verbose creation writes a debug line per atom.
    msg_debug_capture_clear();
    auto ff = std::unique_ptr<TEST_ATOM>(make_ff());
    EXPECT_TRUE(created_atom_line_written(ff->get_id()));

    // Without the linear path even a small array asks the port table.
    EXPECT_EQ(ff->get_input_term_by_type(DB_IPORT_DATAIN, 1), ff->get_input_term(1));
    CDB_ATOM_EXPECT_INTERNAL_ERROR(ff->get_input_term_by_type(DB_IPORT_PADIN, 0),
                                   "DB_IPORT_PADIN is not supported for WYVERNEL_FF.");
}

TEST(CdbAtomLoadSettings, LockedFlowNeverForbidsIdChanges) {
    if (!in_load_settings_process()) GTEST_SKIP() << "needs the settings file of cdb_atom_load_settings.cmake";
    // forbid_atom_id_manipulation is on, but jd_lock_hipi_to_re_flow wins.
    CDB_ATOM_NODE::forbid_id_manipulation();
    EXPECT_FALSE(CDB_ATOM_NODE::is_id_manipulation_forbidden());
    // The first reset_next_id that finds the ban clear reads the setting
    // (default off, here on) and then keeps the counter.
    const CDB_ATOM_ID next = CDB_ATOM_NODE::get_next_id();
    CDB_ATOM_NODE::reset_next_id(next + 100);
    EXPECT_TRUE(CDB_ATOM_NODE::is_id_manipulation_forbidden());
    EXPECT_EQ(CDB_ATOM_NODE::get_next_id(), next);
}

}  // namespace
