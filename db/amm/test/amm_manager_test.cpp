// The manager's lifecycle, C entry points, settings, saved states and dumps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "db/amm/test/amm_test_fixture.h"
#include "platform/cmp/cmp_facade.h"
#include "platform/cut/cut_util.h"
#include "platform/fio/fio_path.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/hdb/hdb_name_mgr.h"
#include "platform/hdb/hdb_option.h"
#include "platform/khd/cdb_chip_db_entry.h"
#include "platform/msg/msg_internal_error.h"

namespace amm_test {
namespace {

// The condition text of the internal error that `fn` reports.
template <typename FN>
std::string internal_error_of(FN&& fn) {
    // Only this exception type is turned into text. Anything else that fn throws leaves the
    // helper, and gtest reports the test as failed.
    try {
        fn();
    } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
        return e.get_condition_text();
    }
    // Reached when fn returns normally, so a missing internal error shows up as "(none)" in the
    // failed comparison instead of going unnoticed.
    return "(none)";
}

using AmmManager = AmmFixture;

// Walks one instance from absent through created and built to destroyed. The order matters,
// because each step checks an answer that the next step changes.
TEST_F(AmmManager, EntryPointsFollowTheInstance) {
    EXPECT_FALSE(amm_is_loaded());
    EXPECT_EQ(amm_get_instance(), nullptr);
    // Unlike the two queries above, which answer quietly without an instance, the text lookup
    // insists on one.
    EXPECT_EQ(internal_error_of([] { amm_get_flag_user_str(AMM_FLAG_VIO); }), "singleton_atom_mod");

    AMM_ATOM_MOD_MANAGER* amm = amm_create(AMM_FLOW_GENERAL, &netlist);
    EXPECT_EQ(amm_get_instance(), amm);
    EXPECT_EQ(CUT_UTIL::get_atom_mod_manager(), amm);
    // Creating and building are separate steps: the instance pointer is set already, but nothing
    // counts as loaded until build_atom_mod_info has run.
    EXPECT_FALSE(amm_is_loaded());
    // The refused second creation must leave the first manager usable, since the next step builds
    // through the same pointer.
    EXPECT_EQ(internal_error_of([&] { amm_create(AMM_FLOW_GENERAL, &netlist); }), "singleton_atom_mod == nullptr");
    amm->build_atom_mod_info(false);
    EXPECT_TRUE(amm_is_loaded());
    // A build on top of loaded info is refused. Code that wants to build again has to call
    // destroy_atom_mod_info first or go through update_atom_mod_lite_info.
    EXPECT_EQ(internal_error_of([&] { amm->build_atom_mod_info(false); }), "m_data == NULL");

    // A manager made from disk stays outside the instance pointer.
    AMM_ATOM_MOD_MANAGER* from_disk = amm_create_from_disk(nullptr);
    EXPECT_EQ(amm_get_instance(), amm);
    from_disk->build_atom_mod_info(false);  // no design: an empty table
    EXPECT_TRUE(from_disk->is_atom_mod_info_loaded());
    delete from_disk;
    // A null name gives an empty manager, as above, while a real file name ends in an
    // unconditional internal error.
    EXPECT_EQ(internal_error_of([] { amm_create_from_disk("cached.amm"); }), "false");

    // Both ways of reaching the manager, the instance pointer and the CUT_UTIL one, must be
    // cleared together. The local amm dangles from here on and is not used again.
    amm_destroy();
    EXPECT_EQ(amm_get_instance(), nullptr);
    EXPECT_EQ(CUT_UTIL::get_atom_mod_manager(), nullptr);
    amm_destroy();  // nothing left to destroy
}

TEST_F(AmmManager, FlagUserTextsCoverEveryFlag) {
    // The lookups below need an instance but no built info, so create() without a build is enough.
    create();
    EXPECT_STREQ(amm_get_flag_user_str(AMM_FLAG_DEFAULT), "Default");
    // Two flags share one text here, so the text cannot be used to tell flags apart.
    EXPECT_STREQ(amm_get_flag_user_str(AMM_FLAG_POST_FIT_ATOM_W_LOCATION_AND_ROUTING_AND_TILE),
                 amm_get_flag_user_str(AMM_FLAG_POST_FIT_ATOM_W_LOCATION_AND_ROUTING));
    EXPECT_STREQ(amm_get_flag_user_str(AMM_FLAG_DONT_RETIME), "Cannot be retimed");
    // The last flag has no text of its own: the empty text, not whatever follows the table.
    EXPECT_STREQ(amm_get_flag_user_str(AMM_FLAG_PRESERVE_FOR_DEBUG), "");
    // AMM_FLAG_MAX is the first refused value above the range and -1 the first below it. Each side
    // has its own condition text.
    EXPECT_EQ(internal_error_of([] { amm_get_flag_user_str(AMM_FLAG_MAX); }), "flag < AMM_FLAG_MAX");
    EXPECT_EQ(internal_error_of([] { amm_get_flag_user_str(e_AMM_ATOM_MOD_FLAG(-1)); }), "flag >= 0");
}

TEST_F(AmmManager, DangerousOverrideTakesOnlyFlagNumbers) {
    struct CASE {
        const char* text;
        bool active;
        AMM_FLAGS cleared;
    };
    // One usable number is enough to switch the override on. In "0, 40" neither number counts,
    // while 39 in the fourth row does, so 40 lies just past the accepted range and 0 is refused
    // too.
    const CASE cases[] = {
        {"3, 16", true, flags({3, 16})},
        {"0, 40", false, {}},
        {"-2,abc, 99", false, {}},
        {"5x,39", true, flags({5, 39})},  // characters after the number do not matter
        {"", false, {}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.text);
        // The setting has to be in place before create(), because the override state is checked on
        // the new manager without any further call.
        cfg_set_value("amm_dangerous_override", c.text);
        AMM_ATOM_MOD_MANAGER_IMPL* amm = create();
        EXPECT_EQ(amm->is_override_active(), c.active);
        if (c.active) {
            // The mask starts with bits 0 to 39 set and loses the bits that the text names: "3,
            // 16" clears bits 3 and 16 and leaves 38 set.
            EXPECT_EQ(amm->get_override_mask(), AMM_FLAGS((1ull << 40) - 1) & ~c.cleared);
        }
        // The next pass creates a manager again, and amm_create refuses that while one still
        // exists.
        AMM_ATOM_MOD_MANAGER::destroy();
    }
}

// Asks for the same operation twice, each time after setting a flag on the same terminal. The
// second answer proves that operation 10 does look at flags, so the first is not allowed merely
// because nothing was checked.
TEST_F(AmmManager, OverrideMasksTheStoredFlags) {
    ATOM* lut = add(KIND::LUT, "lut");
    cfg_set_value("amm_dangerous_override", "4");
    AMM_ATOM_MOD_MANAGER_IMPL* amm = create_built();
    amm->set_atom_mod_flags(out(lut), AMM_FLAG_GENERAL_DONT_TOUCH);
    // Allowed although the flag has just been set, because the override takes it out of the
    // decision.
    EXPECT_TRUE(amm->atom_mod_allowed_for_operation(lut, e_AMM_ATOM_MOD_OPS(10), nullptr, nullptr, nullptr, false));
    amm->set_atom_mod_flags(out(lut), AMM_FLAG_VIO);
    // AMM_FLAG_VIO is not covered by the setting's 4, so it still refuses the operation.
    EXPECT_FALSE(amm->atom_mod_allowed_for_operation(lut, e_AMM_ATOM_MOD_OPS(10), nullptr, nullptr, nullptr, false));
}

TEST_F(AmmManager, PreserveLevelsComeFromThePreviousPlacement) {
    ATOM* placed = add(KIND::LUT, "placed");
    // Never gets a location, so it must read AMM_PRESERVE_NONE in each flow, even where a map
    // exists.
    ATOM* loose = add(KIND::LUT, "loose");
    struct CASE {
        AMM_FLOW_ENUM flow;
        bool placed_any;
        bool map;
        e_AMM_ATOM_MOD_PRESERVE_LEVEL level;
    };
    // The order of the rows matters: a location set in one pass stays on the atom, so the row
    // without any placement has to come first. The last row shows that its flow makes no map even
    // though the atom is placed.
    const CASE cases[] = {
        {AMM_FLOW_GENERAL, false, false, AMM_PRESERVE_NONE},
        {AMM_FLOW_GENERAL, true, true, AMM_PRESERVE_LOCATION},
        {AMM_FLOW_ECO, true, true, AMM_PRESERVE_LOCATION_ROUTING_AND_TILE},
        {AMM_FLOW_NO_PRESERVE_INFO, true, false, AMM_PRESERVE_NONE},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.flow));
        // Done before create(), because the levels are read right after creation, without a build.
        if (c.placed_any) placed->set_location(DEV_ELEMENT_LCELL, 3);
        AMM_ATOM_MOD_MANAGER_IMPL* amm = create(c.flow);
        EXPECT_EQ(amm->has_preserve_map(), c.map);
        EXPECT_EQ(amm->get_atom_mod_preserve_info(static_cast<int>(placed->get_id())), c.level);
        EXPECT_EQ(amm->get_atom_mod_preserve_info(static_cast<int>(loose->get_id())), AMM_PRESERVE_NONE);
        AMM_ATOM_MOD_MANAGER::destroy();
    }
    // Without a map, reading a level gives AMM_PRESERVE_NONE, but storing one is an internal
    // error, since there is nowhere to keep it.
    AMM_ATOM_MOD_MANAGER_IMPL* amm = create(AMM_FLOW_NO_PRESERVE_INFO);
    EXPECT_EQ(internal_error_of([&] { amm->set_atom_mod_preserve_info(1, AMM_PRESERVE_LOCATION); }),
              "m_atom_preserve_map");
}

TEST_F(AmmManager, BookkeepingOperations) {
    ATOM* ff = add(KIND::FF, "ff", {DB_IPORT_DATAIN});
    AMM_ATOM_MOD_MANAGER_IMPL* amm = create();
    // The return value is the previous setting, which lets a caller put it back: the first call
    // finds false, the second finds the true that the first one stored.
    EXPECT_FALSE(amm->set_quiet(true));
    EXPECT_TRUE(amm->set_quiet(false));
    // Records of input terminals live in the built info, so even asking for one is refused before
    // the build. After it, a terminal without a record gives null.
    EXPECT_EQ(internal_error_of([&] { amm->get_iterm_info(in(ff, DB_IPORT_DATAIN)); }), "m_data");
    amm->build_atom_mod_info(false);
    // Two separate objects, so that the test can tell by address which one the manager kept. They
    // are locals and must not be deleted by the manager, which holds only pointers to them.
    AMM_ITERM_INFO first, second;
    EXPECT_EQ(amm->get_iterm_info(in(ff, DB_IPORT_DATAIN)), nullptr);
    amm->set_iterm_info(in(ff, DB_IPORT_DATAIN), &first);
    amm->set_iterm_info(in(ff, DB_IPORT_DATAIN), &second);
    // The second set_iterm_info for the same terminal did not replace the record: the first one
    // stays.
    EXPECT_EQ(amm->get_iterm_info(in(ff, DB_IPORT_DATAIN)), &first);
    EXPECT_EQ(internal_error_of([&] { amm->set_iterm_info(in(ff, DB_IPORT_DATAIN), nullptr); }), "v");
    EXPECT_EQ(internal_error_of([&] { amm->register_custom_rule(nullptr); }), "r");
    EXPECT_EQ(internal_error_of([&] { amm->add_atom_attr(nullptr); }), "attr != 0");
    // With a netlist the call ends in an unconditional error. With a null netlist it stops
    // earlier, at the check for "n".
    EXPECT_EQ(internal_error_of([&] { amm->write_db_for_partition("p", &netlist, nullptr); }), "false");
    EXPECT_EQ(internal_error_of([&] { amm->write_db_for_partition("p", nullptr, nullptr); }), "n");
    // Drops the built info but keeps the manager, which can then be built again.
    amm->destroy_atom_mod_info();
    EXPECT_FALSE(amm->is_atom_mod_info_loaded());
}

TEST_F(AmmManager, TimingChecksNeedATimingNetlist) {
    ATOM* lut = add(KIND::LUT, "lut");
    AMM_ATOM_MOD_MANAGER_IMPL* amm = create();
    // No accessories object: the checks find no timing netlist.
    EXPECT_EQ(internal_error_of([&] { amm->build_atom_mod_info(true); }), "m_tdb_netlist");
    // Clears whatever the failed build left behind, because the next build is refused while info
    // is present.
    amm->destroy_atom_mod_info();
    // With the timing checks switched off, every terminal carries the timing mask.
    amm->cache_tdc_off();
    // The same call that failed above now succeeds, because the timing checks were switched off
    // before it.
    amm->build_atom_mod_info(true);
    // The comparison looks only at the bits of the timing mask, so other flags on the terminal do
    // not disturb it.
    const AMM_FLAGS timing = AMM_ATOM_MOD_TDB_CHECKS::get_timing_mask();
    EXPECT_EQ(amm->get_atom_mod_result(out(lut)) & timing, timing);
}

TEST_F(AmmManager, SavedStatesRestoreOnceAndKeepTheirPositions) {
    ATOM* lut = add(KIND::LUT, "lut");
    AMM_ATOM_MOD_MANAGER_IMPL* amm = create();
    EXPECT_EQ(amm->save_atom_mod_info(), 0);  // before the info exists: a null slot
    EXPECT_EQ(amm->get_saved_states()[0], nullptr);
    // Both ways of discarding must accept the null slot. The second also empties the stack, which
    // is why the next save gets position 0 again.
    amm->discard_saved_atom_mod_info(0);
    amm->discard_all_saved_atom_mod_infos();

    amm->build_atom_mod_info(false);
    // Reference value for the restores below. Position 0 holds these flags, position 1 holds them
    // plus AMM_FLAG_CARRY_CHAIN, and AMM_FLAG_VIO is set only after both saves.
    const AMM_FLAGS built = amm->get_atom_mod_result(out(lut));
    EXPECT_EQ(amm->save_atom_mod_info(), 0);
    amm->set_atom_mod_flags(out(lut), AMM_FLAG_CARRY_CHAIN);
    EXPECT_EQ(amm->save_atom_mod_info(), 1);
    amm->set_atom_mod_flags(out(lut), AMM_FLAG_VIO);
    amm->restore_atom_mod_info(0);
    EXPECT_EQ(amm->get_atom_mod_result(out(lut)), built);
    // Restoring empties slot 0 but does not shorten the stack, so position 1 still names the same
    // state.
    EXPECT_EQ(amm->get_saved_states().size(), 2u);
    EXPECT_EQ(amm->get_saved_states()[0], nullptr);
    amm->discard_saved_atom_mod_info(0);  // harmless twice
    // A state restores once; an emptied slot or a position outside the stack is refused.
    EXPECT_EQ(internal_error_of([&] { amm->restore_atom_mod_info(0); }), "m_atom_mod_info_stack[state_idx]");
    EXPECT_EQ(internal_error_of([&] { amm->restore_atom_mod_info(-1); }), "state_idx >= 0");
    EXPECT_EQ(internal_error_of([&] { amm->discard_saved_atom_mod_info(5); }),
              "state_idx < (int)m_atom_mod_info_stack.size()");
    // With two slots, 2 is the first position outside the stack.
    EXPECT_EQ(internal_error_of([&] { amm->restore_atom_mod_info(2); }),
              "state_idx < (int)m_atom_mod_info_stack.size()");
    // Position 1 can be restored after position 0. AMM_FLAG_CARRY_CHAIN comes back, while
    // AMM_FLAG_VIO does not, because it was set after this state was saved.
    amm->restore_atom_mod_info(1);
    EXPECT_EQ(amm->get_atom_mod_result(out(lut)), built | flags({AMM_FLAG_CARRY_CHAIN}));
    amm->discard_all_saved_atom_mod_infos();
    // Numbering starts at 0 again once all states are discarded.
    EXPECT_EQ(amm->save_atom_mod_info(), 0);
}

TEST_F(AmmManager, ClonesInheritFlags) {
    ATOM* source = add(KIND::LUT, "src");
    ATOM* clone = add(KIND::LUT, "clone");
    for (bool incremental : {true, false}) {
        SCOPED_TRACE(incremental);
        // The setting disables the update, so its value is the opposite of the loop variable.
        cfg_set_value("amm_disable_incremental_update", incremental ? "off" : "on");
        AMM_ATOM_MOD_MANAGER_IMPL* amm = create_built();
        // Taken before the source gets its flag, to show afterwards that the clone lost nothing.
        const AMM_FLAGS before = amm->get_atom_mod_result(out(clone));
        amm->set_atom_mod_flags(out(source), AMM_FLAG_DONT_RETIME);
        // The clone comes first and the source second. Swapping two atoms of the same type would
        // still compile and would copy the flags the wrong way.
        amm->update_atom_mod_info_for_duplicated_atom(clone, source);
        EXPECT_EQ(amm->get_atom_mod_result(out(clone)).test(AMM_FLAG_DONT_RETIME), incremental);
        // Holds in both passes: inheriting adds the source's flags to the clone's own and clears
        // none of them.
        EXPECT_EQ(amm->get_atom_mod_result(out(clone)) & before, before);
        AMM_ATOM_MOD_MANAGER::destroy();
    }
}

TEST_F(AmmManager, DumpWritesOneRowPerTerminal) {
    ATOM* lut = add(KIND::LUT, "lut");
    const FIO_TEMP_DIR folder("amm_dump");
    const std::string file = (folder / "amm.dump").string();
    // Only the space separator is switched on at first. The comma is added later, while this one
    // stays on.
    cfg_set_value("amm_dump_separator_is_space", "on");
    AMM_ATOM_MOD_MANAGER_IMPL* amm = create_built();
    amm->set_atom_mod_flags(out(lut), AMM_FLAG_ALWAYS_ALLOW);
    amm->dump_atom_mod_info(FIO_PATH(file));
    std::ifstream dump(file);
    // The file begins with a title, the column names and an empty line. Rows follow from the
    // fourth line on.
    std::string first, header, blank, row;
    std::getline(dump, first);
    std::getline(dump, header);
    std::getline(dump, blank);
    std::getline(dump, row);
    EXPECT_EQ(first, "AMM_ATOM_MOD_MANAGER (LITE - built without TDB netlist!)");
    // rfind with position 0 looks only at the start of the string, so this is a prefix test.
    EXPECT_EQ(header.rfind("ALWAYS_ALLOW USER_DONT_TOUCH ", 0), 0u);
    EXPECT_NE(header.find("PRESERVE_FOR_DEBUG atom_id oterm_name"), std::string::npos);
    EXPECT_EQ(blank, "");
    // ALWAYS_ALLOW set, UNSUPPORTED_ATOM not (a logic cell), then the id and the name.
    EXPECT_EQ(row.substr(0, 4), "1 0 ");
    // The space before the id keeps it from matching the tail of a longer number.
    EXPECT_NE(row.find(" " + std::to_string(lut->get_id()) + " top|lut"), std::string::npos);

    // Both separator settings are on now, and the comma wins. The manager is the same one, so the
    // setting is read at each dump and not when the manager is made.
    cfg_set_value("amm_dump_separator_is_comma", "on");
    // Writes to the same file. The header is found on line two again, so the dump replaces the old
    // content instead of appending to it.
    amm->dump_atom_mod_info(FIO_PATH(file));
    std::ifstream again(file);
    std::getline(again, first);
    std::getline(again, header);
    EXPECT_EQ(header.rfind("ALWAYS_ALLOW,USER_DONT_TOUCH,", 0), 0u);

    // A file that cannot be opened is only a debug line.
    EXPECT_NO_THROW(amm->dump_atom_mod_info(FIO_PATH((folder / "missing" / "amm.dump").string())));
}

// The build dumps the flag table and, with a current namespace, the atom
// netlist into the working directory (here a fresh folder), numbered by build.
TEST_F(AmmManager, BuildDumpsTheTableAndTheNetlistIntoTheWorkingDirectory) {
    ATOM* lut = add(KIND::LUT, "lut");
    // Must exist before the first build, because the dump names are relative to the working
    // directory.
    const FIO_TEMP_WORKING_DIR folder("amm_build_dump");
    HDB_OPTION_INTERFACE options;
    HDB_NAME_MGR mgr(ns.get(), &options);
    // Makes the namespace current. Without this step the build would dump only the flag table and
    // no netlist file.
    HDB_NAME_MGR::set_current(&mgr);
    CDB_DB_ENTRIES entries;
    CDB_CHIP_DB_ENTRY chip("top", "SYN_J300_C1");
    entries.set_chip_db_entry(&chip);
    CDB_CMP_ENTRY::set_db_entries_of(ns.get(), &entries);
    cfg_set_value("amm_dump_atom_mod_info_on_build", "on");

    AMM_ATOM_MOD_MANAGER_IMPL* amm = create_built();
    amm->update_atom_mod_lite_info();  // the second build
    // Numbering starts at 0: the build inside create_built() wrote number 0 and the update wrote
    // number 1.
    EXPECT_TRUE(std::filesystem::exists("bpm_atom_mod_info_0.dump"));
    EXPECT_TRUE(std::filesystem::exists("bpm_atom_mod_info_1.dump"));
    std::ifstream netlist_dump("bpm_atom_mod_netlist_1.dump");
    std::string header, atom_line, oterm_line;
    std::getline(netlist_dump, header);
    std::getline(netlist_dump, atom_line);
    std::getline(netlist_dump, oterm_line);
    EXPECT_EQ(header, "# atom netlist of SYN_J300_C1");
    // The tab after the id makes sure the whole number matches and not just its first digits.
    EXPECT_EQ(atom_line.rfind(std::to_string(lut->get_id()) + "\t", 0), 0u);
    EXPECT_NE(atom_line.find("\ttop|lut"), std::string::npos);
    EXPECT_EQ(oterm_line.rfind("\toterm ", 0), 0u);

    // A namespace without database entries is an internal error.
    CDB_CMP_ENTRY::set_db_entries_of(ns.get(), nullptr);
    EXPECT_EQ(internal_error_of([&] { amm->update_atom_mod_lite_info(); }), "db_entries");

    // mgr is a local of this test, so the current pointer must be cleared before it goes out of
    // scope.
    HDB_NAME_MGR::set_current(nullptr);
}

}  // namespace
}  // namespace amm_test
