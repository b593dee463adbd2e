// The post-fit checker: what it records before fitting and the lines and
// verdict of the verification after the netlist was edited.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "db/amm/amm_post_fit_checker.h"
#include "db/amm/test/amm_test_fixture.h"
#include "platform/cmp/cmp_facade.h"
#include "platform/dev/wys_info.h"
#include "platform/hdb/hdb_name_mgr.h"
#include "platform/khd/cdb_chip_db_entry.h"
#include "platform/msg/msg_debug.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_internal_error.h"
#include "suite/tdc/tdc_accessories.h"
#include "tsm/tdb/tdb_manager.h"
#include "tsm/tdb/tdb_netlist.h"

namespace amm_test {
namespace {

using V = std::vector<std::string>;

// Fixture that installs an empty timing netlist, the accessories and the clock helper as global
// objects, and offers helpers to choose a device family and to read the checker's debug lines.
// What it installs points into its own members, so TearDown has to withdraw all of it.
class AmmPostFit : public AmmFixture {
  protected:
    AmmPostFit() {
        TDB_MANAGER::get().create_empty_tdb_netlist("top", "", false);
        tnl = TDB_MANAGER::get().get_tdb_netlist();
        // The accessories need the netlist before a manager is built with timing checks, which
        // otherwise fails with "m_tdb_netlist".
        accessories.set_tdb_netlist(tnl);
        tdc_set_accessories(&accessories);
        tdc_set_clock_util(&clocks);
        // The tests compare debug lines, so the level must be raised before any checker runs.
        cfg_set_value("msg_debug_level_AMM", "2");
        m_echo = msg_set_stderr_echo(false);  // the lines are read from the capture
    }
    // Clears the global pointers while the members they refer to still exist, and runs the base
    // class's part last, because ns is still needed here.
    void TearDown() override {
        msg_set_stderr_echo(m_echo);
        CDB_CMP_ENTRY::set_db_entries_of(ns.get(), nullptr);
        HDB_NAME_MGR::set_current(nullptr);
        tdc_set_accessories(nullptr);
        tdc_set_clock_util(nullptr);
        // tnl dangles after this call.
        TDB_MANAGER::get().delete_tdb_netlist_in_memory();
        AmmFixture::TearDown();
    }

    // A manager built with the timing netlist (the debug operations ask
    // about timing flags).
    AMM_ATOM_MOD_MANAGER_IMPL* create_full() {
        AMM_ATOM_MOD_MANAGER_IMPL* amm = create();
        amm->build_atom_mod_info(true);
        return amm;
    }
    // The design's project (current names) and family: Jadeon supports the
    // synchronizer check, Wyvernel does not.
    void use_family(DEV_FAMILY_ENUM family) {
        // The chip gets its family before it becomes reachable through the namespace. The entries
        // hold a pointer to the chip, and both are fixture members, so they last until TearDown
        // withdraws them.
        chip.set_base_family_enum(family);
        entries.set_chip_db_entry(&chip);
        HDB_NAME_MGR::set_current(&mgr);
        CDB_CMP_ENTRY::set_db_entries_of(ns.get(), &entries);
    }
    // The timing-node id of a register node of the atom.
    int reg_node(ATOM* ff) {
        // The atom's cell is made first, then a register node tied to the atom by its id. The
        // result is the timing node's id, which is what synchronizer lists take, and not the
        // atom's id, which is what the checker records.
        tnl->get_or_create_cell(ff);
        return tnl->create_node(TDB_NODE_OBJ_REG, nullptr, static_cast<int>(ff->get_id()), false, -1)->m_id;
    }
    // The checker's lines since the last call.
    static V lines() {
        V result;
        for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) {
            // Keeps three kinds of lines with the AMM tag: those that name the check, the indented
            // details such as "  Original: ...", and the headings of the set dump. Other output of
            // the manager is left out, so the tests can compare whole lists.
            if (line.module_tag == "AMM" &&
                (line.text.find("Post-Fit") != std::string::npos || line.text.rfind("  ", 0) == 0 ||
                 line.text.find(" oterms:") != std::string::npos ||
                 line.text.find("Synchronizer chains:") != std::string::npos)) {
                result.push_back(line.text);
            }
        }
        // Each call empties the capture. Tests therefore also call lines() just before a step and
        // ignore the result, to drop what came earlier.
        msg_debug_capture_clear();
        return result;
    }
    static std::string id(const CDB_ATOM_NODE* atom) { return std::to_string(atom->get_id()); }
    // "(id[port].0)top|name" of an atom's combinational output.
    static std::string described(const CDB_ATOM_NODE* atom) {
        return "(" + id(atom) + "[" + WYS_INFO::get_port_type_debug_string(DB_OPORT_COMBOUT) + "].0)" +
               atom->get_hpath();
    }

    // The echo setting found at construction, put back by TearDown.
    bool m_echo = true;
    // Belongs to TDB_MANAGER and is deleted through it, not by the fixture.
    TDB_NETLIST* tnl = nullptr;
    TDC_ACCESSORIES accessories;
    TDC_CLOCK_UTIL clocks;
    CDB_DB_ENTRIES entries;
    CDB_CHIP_DB_ENTRY chip{"top", "SYN_J300_C1"};
    HDB_OPTION_INTERFACE options;
    // Declared after options because members are constructed in order of declaration and this one
    // takes the address of options. ns comes from the base class and exists by then.
    HDB_NAME_MGR mgr{ns.get(), &options};
};

TEST(AmmCanonicalOterm, OrdersFromTheLargestAtomIdDown) {
    // The two values with id 12 share a port type, so only the literal index separates them: 3
    // comes before 0. The value with id 7 comes last despite its larger port type, because the
    // atom id is compared first.
    const std::set<AMM_CANONICAL_OTERM> set{
        {7, DB_OUTPUT_PORT_TYPE(2), 0}, {12, DB_OUTPUT_PORT_TYPE(1), 3}, {12, DB_OUTPUT_PORT_TYPE(1), 0}};
    std::vector<std::pair<int, int>> order;
    for (const AMM_CANONICAL_OTERM& c : set) order.emplace_back(c.m_atom_id, c.m_literal_index);
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{12, 3}, {12, 0}, {7, 0}}));
}

TEST_F(AmmPostFit, AnEmptyRecordVerifiesInOrder) {
    add(KIND::LUT, "lut");
    AMM_ATOM_MOD_MANAGER_IMPL* amm = create_full();
    AMM_POST_FIT_CHECKER checker(amm);
    // Set after the checker was made and still effective, so this setting is read while the sets
    // are built, unlike the two that the constructor reads.
    cfg_set_value("amm_dump_post_fit_checker_sets", "on");
    // Drops the lines left by the manager's build.
    lines();
    checker.build_dont_touch_sets(&netlist);
    // No family was chosen in this test, and the check for synchronizers then counts as
    // unsupported. The count lines are printed for empty sets as well.
    EXPECT_EQ(lines(),
              (V{"AMM Post-Fit Check: Building sets of dont touch oterms for post fit checking...",
                 "AMM Post-Fit Check: Base family does not support synchronization register checks, this "
                 "test will be disabled.",
                 "AMM Post-Fit Check: Found 0 oterms marked as dont touch for AMM_OP_DEBUG_REMOVE.",
                 "AMM Post-Fit Check: Found 0 oterms marked as dont touch for AMM_OP_DEBUG_DUPLICATE.",
                 "AMM Post-Fit Check: Found 0 synchronizer chains.", "AMM Post-Fit Check: Dumping dont touch sets:",
                 "0 Preserved oterms:", "0 Non-duplicable oterms:", "0 Synchronizer chains:"}));
    checker.verify_dont_touch(&netlist);
    EXPECT_EQ(lines(), (V{"AMM Post-Fit Check: Post fit checker is verifying dont touch oterms...",
                          "AMM Post-Fit Check: Verified AMM_OP_DEBUG_REMOVE for 0 atoms.",
                          "AMM Post-Fit Check: Verified AMM_OP_DEBUG_DUPLICATE for 0 duplicated oterms.",
                          "AMM Post-Fit Check: Verified 0 synchronizer chains.",
                          "AMM Post-Fit Check: No dont touch rule violations found!"}));
}

// Protected terminals that the "fitter" removed or duplicated: one line per
// finding, every check runs, then the verdict ends the run, or with the
// ignore setting prints two lines and lets it go on. The manager's own
// entry points build and verify the same record.
TEST_F(AmmPostFit, RemovedAndDuplicatedProtectedTerminalsFailTheVerification) {
    ATOM* both = add(KIND::LUT, "both");
    ATOM* removed_atom = add(KIND::LUT, "removed_atom");
    ATOM* removed_oterm = add(KIND::LUT, "removed_oterm");
    ATOM* source = add(KIND::LUT, "source");
    // Its terminal gets no flag, so the duplicate made of it later must not be reported.
    ATOM* free_source = add(KIND::LUT, "free_source");
    use_family(DEV_FAMILY_WYVERNEL);
    AMM_ATOM_MOD_MANAGER_IMPL* amm = create_full();
    amm->set_atom_mod_flags(out(both), AMM_FLAG_USER_DONT_TOUCH);   // refuses removal and duplication
    amm->set_atom_mod_flags(out(removed_atom), AMM_FLAG_PRESERVE);  // refuses removal only
    amm->set_atom_mod_flags(out(removed_oterm), AMM_FLAG_PRESERVE);
    amm->set_atom_mod_flags(out(source), AMM_FLAG_DRIVES_CLOCK);  // refuses duplication only
    // Builds the record of the manager's own checker. The ignore setting is still off at this
    // point, which keeps that checker strict for the rest of the test.
    amm->build_dont_touch_verification_sets();
    cfg_set_value("amm_post_fit_checker_ignore_failures", "on");
    AMM_POST_FIT_CHECKER lenient(amm);  // reads the setting when made
    lenient.build_dont_touch_sets(&netlist);
    // Only the atoms whose flags refuse removal appear here. both is found in this set and in the
    // next one, source only in the next.
    EXPECT_EQ(lenient.get_preserved_oterms(),
              (std::set<AMM_CANONICAL_OTERM>{AMM_CANONICAL_OTERM(out(both)), AMM_CANONICAL_OTERM(out(removed_atom)),
                                             AMM_CANONICAL_OTERM(out(removed_oterm))}));
    EXPECT_EQ(lenient.get_non_duplicable_oterms(),
              (std::set<AMM_CANONICAL_OTERM>{AMM_CANONICAL_OTERM(out(both)), AMM_CANONICAL_OTERM(out(source))}));

    // The fitter's edits.
    const std::string removed_id = id(removed_atom);
    // The id was copied into a string just before, because the atom cannot be asked for it once it
    // is destroyed.
    CDB_ATOM_NODE* doomed = removed_atom;
    netlist.destroy_node(doomed);
    // Here the atom stays and only its output terminal goes. The checker reports this with the
    // same line as a destroyed atom.
    removed_oterm->remove_unordered_fanout_term(CDB_ATOM_VALID_OTERM_ITER(*removed_oterm, true));
    ATOM* copy = add(KIND::LUT, "source_copy");
    ATOM* free_copy = add(KIND::LUT, "free_copy");
    ATOM* orphan = add(KIND::LUT, "orphan_copy");
    // The new atom's name comes first, the name of the atom it was made from second.
    netlist.add_new_atom_to_created_from_map(copy->get_instance_name(), source->get_instance_name());
    netlist.add_new_atom_to_created_from_map(free_copy->get_instance_name(), free_source->get_instance_name());
    // A name that no atom carries. A copy recorded as made from it has no source to look up and
    // must produce no finding.
    HDB_INSTANCE_NAME* gone =
        HDB_INSTANCE_NAME::create_name(ns->get_action_pt_tree(), "gone", 0, 0, ns->get_source_components(), true);
    netlist.add_new_atom_to_created_from_map(orphan->get_instance_name(), gone);

    // The order is fixed by the record: sets run from the largest atom id down, so removed_oterm,
    // added later, is reported before removed_atom. both still exists and has no duplicate, so it
    // gives no line, and a violation in one check does not stop the next.
    const V findings{
        "AMM Post-Fit Check: Post fit checker is verifying dont touch oterms...",
        "AMM Post-Fit Check Failure: Node " + id(removed_oterm) +
            " had an oterm marked as dont touch, but the oterm longer exists in the design.",
        "AMM Post-Fit Check Failure: Node " + removed_id +
            " had an oterm marked as dont touch, but the oterm longer exists in the design.",
        "AMM Post-Fit Check: Found violations of AMM_OP_DEBUG_PRESEVE.",
        "AMM Post-Fit Check Failure: Node " + id(source) +
            " was marked dont touch for AMM_OP_DEBUG_DUPLICATE but was duplicated to node " + id(copy) + ".",
        "  Original: " + described(source),
        "  Duplicate: " + described(copy),
        "AMM Post-Fit Check: Found violations of AMM_OP_DEBUG_DUPLICATE.",
        "AMM Post-Fit Check: Verified 0 synchronizer chains.",
    };
    lines();
    try {
        amm->verify_dont_touch();
        // Reached only if no exception was thrown, so that a passing verification fails the test.
        ADD_FAILURE() << "the verification passed";
    } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
        EXPECT_EQ(e.get_condition_text(),
                  "AMM Post-Fit Check Failed.  See fit report debug messages for details.\n"
                  "To ignore this failure, add the following to your velmora.ini:\n"
                  "    amm_post_fit_checker_ignore_failures=on");
    }
    // The strict checker prints its findings before it raises the error. The verdict itself is in
    // the exception text and not among the lines.
    EXPECT_EQ(lines(), findings);

    // The same netlist gives the same findings with the second checker. Only the end differs: two
    // more lines instead of an exception.
    lenient.verify_dont_touch(&netlist);
    V expected = findings;
    expected.push_back("AMM Post-Fit Check Failed.  See fit report debug messages for details.");
    expected.push_back("AMM Post-Fit Checker is ignoring all failures.  Compilation will continue.");
    EXPECT_EQ(lines(), expected);
}

// Chains of the synchronizer list: entries before the first head belong to
// none, a head met again keeps its first chain. After fitting a chain may
// gain registers but not lose any; a chain under a head not recorded is new.
TEST_F(AmmPostFit, SynchronizerChainsMustKeepTheirRegisters) {
    // r holds the atoms and n their timing node ids under the same index. The lists below are
    // written with these indices.
    std::vector<ATOM*> r;
    std::vector<int> n;
    for (int i = 0; i < 7; ++i) {
        r.push_back(add(KIND::FF, ("r" + std::to_string(i)).c_str()));
        n.push_back(reg_node(r.back()));
    }
    use_family(DEV_FAMILY_JADEON);
    // Replaces the whole synchronizer list with pairs of a register index and a mark for the head
    // of a chain. It translates indices to timing node ids, while the checker's record holds atom
    // ids.
    auto list = [&](std::vector<std::pair<int, bool>> entries) {
        TDC_SYNCHRONIZER_LIST l;
        for (auto [i, head] : entries) l.push_back({n[static_cast<std::size_t>(i)], head});
        accessories.set_synchronizer_data(l);
    };
    // Register 0 precedes the first head and is dropped. Head 1 takes 2 and 3, head 4 takes 5. The
    // second appearance of head 1 is ignored together with the 5 after it, so two chains remain:
    // {1, 2, 3} and {4, 5}.
    list({{0, false}, {1, true}, {2, false}, {3, false}, {4, true}, {5, false}, {1, true}, {5, false}});
    AMM_ATOM_MOD_MANAGER_IMPL* amm = create_full();
    // Both settings are read by the constructor, so they have to come before it. Ignoring failures
    // lets the loop below go on after a violation, and the second setting makes the checker print
    // a line for each chain that passes.
    cfg_set_value("amm_post_fit_checker_ignore_failures", "on");
    cfg_set_value("amm_post_fit_checker_dump_verified_atoms", "on");
    AMM_POST_FIT_CHECKER checker(amm);
    checker.build_dont_touch_sets(&netlist);
    const auto ids = [&](std::initializer_list<int> indices) {
        std::set<int> s;
        for (int i : indices) s.insert(static_cast<int>(r[static_cast<std::size_t>(i)]->get_id()));
        return s;
    };
    const int h1 = static_cast<int>(r[1]->get_id()), h4 = static_cast<int>(r[4]->get_id());
    const int h6 = static_cast<int>(r[6]->get_id());
    EXPECT_EQ(checker.get_synchronizer_chains(),
              (std::map<int, std::set<int>>{{h1, ids({1, 2, 3})}, {h4, ids({4, 5})}}));

    const std::string verified = "AMM Post-Fit Check: Verified 2 synchronizer chains.";
    const std::string violations = "AMM Post-Fit Check: Found synchronizer chain violations.";
    const std::string s1 = std::to_string(h1), s4 = std::to_string(h4), s6 = std::to_string(h6);
    struct CASE {
        const char* name;
        std::vector<std::pair<int, bool>> entries;
        V chain_lines;
    };
    // Compared with the recorded {1, 2, 3} and {4, 5}. In the first case the chain now has four
    // registers, yet the line says 3, the recorded length. In the last case the recorded chains 1
    // and 4 are no longer reported and give no line of their own, while head 6 has no record and
    // is compared with length 0.
    const CASE cases[] = {
        {"a chain gained a register",
         {{1, true}, {2, false}, {3, false}, {6, false}, {4, true}, {5, false}},
         {"AMM Post-Fit Check Passed (Synchronizer Chains): Verified synchronizer chain " + s1 + ", length 3.",
          "AMM Post-Fit Check Passed (Synchronizer Chains): Verified synchronizer chain " + s4 + ", length 2.",
          verified}},
        {"a chain lost two registers",
         {{1, true}, {4, true}, {5, false}},
         {"AMM Post-Fit Check Failure: Synchronizer chain beginning with node " + s1 + " lost node " + id(r[2]) + ".",
          "AMM Post-Fit Check Failure: Synchronizer chain beginning with node " + s1 + " lost node " + id(r[3]) + ".",
          "AMM Post-Fit Check Failure: Chain " + s1 + " was length 3, new chain is length 1.",
          "AMM Post-Fit Check Passed (Synchronizer Chains): Verified synchronizer chain " + s4 + ", length 2.",
          violations}},
        {"the head is gone and the rest follows a new head",
         {{6, true}, {2, false}, {3, false}},
         {"AMM Post-Fit Check Failure: Found new synchronizer chain beginning with node " + s6 + ".",
          "AMM Post-Fit Check Failure: Chain " + s6 + " was length 0, new chain is length 3.", violations}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the list changes between the cases. The record built before the loop is kept, so
        // each case is measured against the same chains.
        list(c.entries);
        lines();
        checker.verify_dont_touch(&netlist);
        V got = lines();
        // Keep the chain check's lines: those after the duplication check's.
        const auto start = std::find(got.begin(), got.end(),
                                     "AMM Post-Fit Check: Verified AMM_OP_DEBUG_DUPLICATE for 0 duplicated oterms.");
        // Must stop the test here if the line is missing, because start + 1 below is not valid for
        // the end iterator.
        ASSERT_NE(start, got.end());
        V chain_lines(start + 1, got.end());
        // A passing run ends with one verdict line, which is removed.
        if (chain_lines.back() == "AMM Post-Fit Check: No dont touch rule violations found!") chain_lines.pop_back();
        // A run with violations ends with two lines, the failure and the notice that it is
        // ignored. The notice is recognized and both are cut off.
        if (chain_lines.size() >= 2 &&
            chain_lines[chain_lines.size() - 1].rfind("AMM Post-Fit Checker is ignoring", 0) == 0)
            chain_lines.resize(chain_lines.size() - 2);
        EXPECT_EQ(chain_lines, c.chain_lines);
    }
    // A list that names no timing node is an internal error.
    accessories.set_synchronizer_data(TDC_SYNCHRONIZER_LIST{{9999, true}});
    // Thrown although this checker ignores failures: the setting covers findings of the
    // verification, not a list entry whose node 9999 does not exist.
    try {
        checker.verify_dont_touch(&netlist);
        ADD_FAILURE() << "no internal error";
    } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
        EXPECT_EQ(e.get_condition_text(), "tdb_node");
    }
}

}  // namespace
}  // namespace amm_test
