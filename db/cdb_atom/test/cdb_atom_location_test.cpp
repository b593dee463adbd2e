// Atom locations: set_location with its events and the placement log, the
// location assignments of atom names, and source locations on messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "db/cdb_atom/cdb_atom_location.h"
#include "db/cdb_atom/cdb_atom_notifier.h"
#include "db/cdb_atom/cdb_atom_settings.h"
#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "platform/gen/gen_profile_bins.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_name_mgr.h"
#include "platform/hdb/hdb_namespace.h"
#include "platform/hdb/hdb_option.h"
#include "platform/hdb/hut_util.h"
#include "platform/msg/msg.h"
#include "platform/pdb/kdb_model.h"

namespace {

using namespace cdb_atom_test;
using LINES = std::vector<std::string>;

// Records the location events as "PRE <atom id> <old index>-><new index>".
class LOCATION_LOG {
  public:
    LOCATION_LOG() {
        auto& n = CDB_ATOM_NODE::get_notifier();
        m_connections.emplace_back(n.get_signal<CDB_ATOM_OBS::PRE_LOCATION_CHANGED>().connect(
            [this](const CDB_ATOM_NODE& atom, unsigned old_index, unsigned new_index) {
                record("PRE", atom, old_index, new_index);
            }));
        m_connections.emplace_back(n.get_signal<CDB_ATOM_OBS::POST_LOCATION_CHANGED>().connect(
            [this](const CDB_ATOM_NODE& atom, unsigned old_index, unsigned new_index) {
                record("POST", atom, old_index, new_index);
            }));
    }
    LINES take() {
        LINES lines;
        lines.swap(m_lines);
        return lines;
    }

  private:
    void record(const char* event, const CDB_ATOM_NODE& atom, unsigned old_index, unsigned new_index) {
        // The stored location at the time of the event tells PRE from POST.
        m_lines.push_back(std::string(event) + " " + std::to_string(atom.get_id()) + " " + std::to_string(old_index) +
                          "->" + std::to_string(new_index) + " at " + std::to_string(atom.get_location_index()));
    }
    LINES m_lines;
    std::vector<boost::signals2::scoped_connection> m_connections;
};

std::string event(const char* kind, const CDB_ATOM_NODE& atom, unsigned old_index, unsigned new_index,
                  unsigned stored) {
    return std::string(kind) + " " + std::to_string(atom.get_id()) + " " + std::to_string(old_index) + "->" +
           std::to_string(new_index) + " at " + std::to_string(stored);
}

TEST(CdbAtomLocation, SetLocationStoresAndFiresBothEvents) {
    CDB_ATOM_NETLIST netlist;
    auto* ff = make_ff();
    netlist.add_node(ff);
    EXPECT_EQ(ff->get_location_element(), DEV_ELEMENT_INVALID);
    EXPECT_EQ(ff->get_location_index(), 0xFFFFFFFFu);

    LOCATION_LOG log;
    ff->set_location(DEV_ELEMENT_FF, 7);
    EXPECT_EQ(ff->get_location_element(), DEV_ELEMENT_FF);
    EXPECT_EQ(ff->get_location_index(), 7u);
    EXPECT_EQ(log.take(),
              (LINES{event("PRE", *ff, 0xFFFFFFFFu, 7, 0xFFFFFFFFu), event("POST", *ff, 0xFFFFFFFFu, 7, 7)}));

    // A read-only netlist: the stored location again passes (and still fires),
    // any change stops before the first event.
    KDB_MODEL model;
    netlist.set_kdb_model(&model);
    model.set_read_only(true);
    ff->set_location(DEV_ELEMENT_FF, 7);
    EXPECT_EQ(log.take(), (LINES{event("PRE", *ff, 7, 7, 7), event("POST", *ff, 7, 7, 7)}));
    CDB_ATOM_EXPECT_INTERNAL_ERROR(ff->set_location(DEV_ELEMENT_FF, 8), "CDB Atom is read-only.");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(ff->set_location(DEV_ELEMENT_LCELL, 7), "CDB Atom is read-only.");
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(ff->get_location_element(), DEV_ELEMENT_FF);
    model.set_read_only(false);

    // Only the element changes: the indexes in the events are equal.
    ff->set_location(DEV_ELEMENT_LCELL, 7);
    EXPECT_EQ(ff->get_location_element(), DEV_ELEMENT_LCELL);
    EXPECT_EQ(log.take(), (LINES{event("PRE", *ff, 7, 7, 7), event("POST", *ff, 7, 7, 7)}));
}

TEST(CdbAtomLocation, OtherLocationSettersAreNotSupported) {
    TEST_ATOM ff(CDB_ATOM_WYVERNEL_FF_ENUM);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(ff.set_lab(1), "set_lab() not supported for the chosen device family");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(ff.set_row(1), "set_row() not supported for the chosen device family");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(ff.set_col(1), "set_col() not supported for the chosen device family");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(ff.set_index(1), "set_index() not supported for the chosen device family");
}

// A netlist in namespace "top" and a current project whose assignments the
// tests fill.
class CdbAtomLocationOptions : public testing::Test {
  protected:
    void SetUp() override {
        netlist.set_namespace(ns.get());
        HDB_NAME_MGR::set_current(&mgr);
    }
    void TearDown() override { HDB_NAME_MGR::set_current(nullptr); }

    HDB_INSTANCE_NAME* make(const char* path, unsigned source = 0xFFFFFFFFu) const {
        return HDB_INSTANCE_NAME::create_name(ns->get_action_pt_tree(), path, 0, source, ns->get_source_components(),
                                              true);
    }
    // An atom-info register in the netlist named `atom_name`, its q output
    // named `q_name` (either may be null).
    TEST_ATOM* add_ff(HDB_INSTANCE_NAME* atom_name, HDB_INSTANCE_NAME* q_name) {
        TEST_ATOM* ff = make_ff();
        ff->create_atom_info();
        netlist.add_node(ff);
        ff->set_instance_name(atom_name);
        out(ff)->set_instance_name(q_name);
        return ff;
    }

    std::unique_ptr<HDB_NAMESPACE> ns{HDB_NAMESPACE::create("rev", "top")};
    CDB_ATOM_NETLIST netlist;
    HDB_OPTION_INTERFACE options;
    HDB_NAME_MGR mgr{ns.get(), &options};
    HDB_CHIP chip{"chip", DEV_DEVICE_SYN_W100};
};

TEST_F(CdbAtomLocationOptions, AnOutputsAssignmentComesBeforeTheAtoms) {
    HDB_INSTANCE_NAME* reg = make("u1|reg");
    HDB_INSTANCE_NAME* q = make("u1|q");
    TEST_ATOM* ff = add_ff(reg, q);
    std::vector<const HDB_LOCATION_OPTION*> all = {nullptr, nullptr};
    EXPECT_EQ(cdb_get_location_opt(ff), nullptr);
    EXPECT_EQ(ff->get_all_location_opt(&all), 0u);
    EXPECT_TRUE(all.empty());

    options.set_location_option(reg, "FF_X1_Y1", &chip);
    const HDB_LOCATION_OPTION* on_atom = cdb_get_location_opt(ff);
    ASSERT_NE(on_atom, nullptr);
    EXPECT_EQ(on_atom->get_value(), "FF_X1_Y1");

    options.set_location_option(q, "FF_X2_Y2", &chip);
    ASSERT_NE(cdb_get_location_opt(ff), nullptr);
    EXPECT_EQ(cdb_get_location_opt(ff)->get_value(), "FF_X2_Y2");
    EXPECT_EQ(ff->get_all_location_opt(&all), 2u);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->get_value(), "FF_X2_Y2");
    EXPECT_EQ(all[1]->get_value(), "FF_X1_Y1");

    // An atom named like its output never answers its own assignment.
    TEST_ATOM* shared = add_ff(reg, reg);
    options.remove_location_option(q);
    EXPECT_EQ(cdb_get_location_opt(shared)->get_value(), "FF_X1_Y1");  // the output's (same name)
    EXPECT_EQ(shared->get_all_location_opt(&all), 1u);
    options.remove_location_option(reg);
    EXPECT_EQ(cdb_get_location_opt(shared), nullptr);

    // Only exact assignments count: the parent's does not.
    options.set_location_option(make("u1"), "LAB_X1_Y1", &chip);
    EXPECT_EQ(cdb_get_location_opt(ff), nullptr);
}

TEST_F(CdbAtomLocationOptions, AllAssignmentsEdgeCases) {
    // No outputs: the unique name's assignment alone, if any.
    HDB_INSTANCE_NAME* lone = make("u1|lone");
    auto* atom = new TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM, 0, 0);
    atom->create_atom_info();
    netlist.add_node(atom);
    atom->set_instance_name(lone);
    std::vector<const HDB_LOCATION_OPTION*> all;
    EXPECT_EQ(atom->get_all_location_opt(&all), 0u);
    options.set_location_option(lone, "X", &chip);
    EXPECT_EQ(atom->get_all_location_opt(&all), 1u);
    EXPECT_EQ(cdb_get_location_opt(atom), all[0]);

    TEST_ATOM* unnamed_q = add_ff(make("u1|reg"), nullptr);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(unnamed_q->get_all_location_opt(&all),
                                   "Found Sgate oterm  inside an atom without a name");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(atom->get_all_location_opt(nullptr), "res != 0");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_get_location_opt(nullptr), "node != 0");

    // Without a current project nothing is assigned.
    HDB_NAME_MGR::set_current(nullptr);
    EXPECT_EQ(cdb_get_location_opt(atom), nullptr);
}

TEST_F(CdbAtomLocationOptions, TargetDeviceNameOfAnAssignment) {
    const HDB_LOCATION_OPTION option("X", &chip);
    EXPECT_EQ(cdb_get_target_device_name(&option), "SYN_W100");
    const HDB_LOCATION_OPTION no_chip("X", nullptr);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_get_target_device_name(&no_chip), "chip != 0");
    const HDB_CHIP no_device_chip("chip", DEV_DEVICE_INVALID);
    const HDB_LOCATION_OPTION no_device("X", &no_device_chip);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_get_target_device_name(&no_device), "device != 0");
}

TEST_F(CdbAtomLocationOptions, MessagesGetTheSourceLocationsOfTheChosenName) {
    const unsigned atom_file = ns->get_source_components()->add_source_file("atom.v", false);
    const unsigned q_file = ns->get_source_components()->add_source_file("q.v", false);
    HDB_INSTANCE_NAME* reg = make("u9|reg", atom_file);
    HDB_INSTANCE_NAME* q = make("u9|q", q_file);
    TEST_ATOM* ff = add_ff(reg, q);

    struct CASE {
        bool use_atom_name;
        bool q_named;
        const char* file;
        const char* hpath;
    };
    // "u9" was made with the first name, so it carries atom.v as well.
    const CASE cases[] = {
        {false, true, "q.v", "top|u9|q"},
        {true, true, "atom.v", "top|u9|reg"},
        {false, false, "atom.v", "top|u9|reg"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << c.use_atom_name << c.q_named);
        out(ff)->set_instance_name(c.q_named ? q : nullptr);
        MSG_W msg;
        EXPECT_TRUE(cdb_add_msg_location(&msg, ff, c.use_atom_name));
        const std::vector<HUT_MSG_LOCATION> locations = HUT_UTIL::get_msg_locations(&msg);
        ASSERT_EQ(locations.size(), 2u);
        EXPECT_EQ(locations[0], (HUT_MSG_LOCATION{c.file, c.hpath}));
        EXPECT_EQ(locations[1], (HUT_MSG_LOCATION{"atom.v", "top|u9"}));
        HUT_UTIL::clear_msg_locations(&msg);
    }

    // Nothing to add: an unnamed atom, a name without source file.
    MSG_W msg;
    TEST_ATOM* unnamed = add_ff(nullptr, nullptr);
    EXPECT_FALSE(cdb_add_msg_location(&msg, unnamed, false));
    TEST_ATOM* no_source = add_ff(make("elsewhere"), nullptr);
    EXPECT_FALSE(cdb_add_msg_location(&msg, no_source, true));
    EXPECT_TRUE(HUT_UTIL::get_msg_locations(&msg).empty());
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_add_msg_location(&msg, nullptr, false), "node != 0");
}

// ---------------------------------------------------------------- placement log
// These run in the process of cdb_atom_placement_log.cmake, where the log is on.
std::vector<std::string> read_log() {
    std::ifstream in("cdb_atom_node_placement.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(CdbAtomPlacementLog, EveryPlacementWritesALine) {
    if (!cdb_atom_placement_log_enabled()) GTEST_SKIP() << "needs the settings file of cdb_atom_placement_log.cmake";
    // The first use truncates whatever an earlier run left.
    {
        std::ofstream stale("cdb_atom_node_placement.log");
        stale << "stale line\n";
    }
    CDB_ATOM_NETLIST netlist;
    auto* ff = make_ff();
    netlist.add_node(ff);
    const std::string id = std::to_string(ff->get_id());

    ff->set_location(DEV_ELEMENT_FF, 12);
    {
        GEN_PROFILE_BIN_SCOPE bin("CDB_ATOM", "placement test bin");
        ff->set_location(DEV_ELEMENT_LCELL, 3);
    }
    ff->set_location(DEV_ELEMENT_INVALID, 0);
    // Each line is flushed as it is written.
    EXPECT_EQ(read_log(), (LINES{"ATOM: " + id + " PLACED BY: UNKNOWN at : 12 (FF)",
                                 "ATOM: " + id + " PLACED BY: placement test bin at : 3 (LCELL)",
                                 "ATOM: " + id + " PLACED BY: UNKNOWN at : 0 (INVALID)"}));

    // An element at or beyond the generic kind cannot be named; the location
    // is already stored and the PRE event fired when that is found.
    LOCATION_LOG events;
    CDB_ATOM_EXPECT_INTERNAL_ERROR(ff->set_location(DEV_ELEMENT_GENERIC, 5), "Invalid element 3300");
    EXPECT_EQ(ff->get_location_index(), 5u);
    EXPECT_EQ(events.take(), (LINES{event("PRE", *ff, 0, 5, 0)}));
    EXPECT_EQ(read_log().size(), 3u);
}

}  // namespace
