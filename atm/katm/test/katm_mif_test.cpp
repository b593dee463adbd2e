// The memory-initialisation update: the per-netlist step on netlists built
// here (RAM and LUT RAM atoms, blackboxes with child netlists), and the whole
// update on a design of the design-database stand-in: not-found warnings,
// sorting, de-duplication, digests, one time stamp, the messages, the driver
// run, a second update in the same process, and the Tcl command.
#include "atm/katm/katm_mif.h"
#include "platform/fio/test/fio_temp_dir.h"

#include <gtest/gtest.h>

#include <tcl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "atm/katm/katm_flow_file_util.h"
#include "atm/katm/katm_framework.h"
#include "db/cdb_atom/test/cdb_atom_hier_fixture.h"
#include "platform/acf/acf_manager.h"
#include "platform/dev/dmgr_utility.h"
#include "suite/fam/fam_ram_atom.h"
#include "platform/genv/gen_env.h"
#include "platform/kexe/kexe.h"
#include "suite/khd/khd.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/tcl/atcl.h"
#include "platform/u2b2/u2b2_director.h"

namespace {

using cdb_atom_test::HIER_BUILDER;

template <typename FN>
void expect_internal_error(FN&& fn, std::string const& text, std::string const& module = "KATM",
                           std::string const& unit = "atm/katm/katm_mif") {
    try {
        fn();
        ADD_FAILURE() << "expected the internal error \"" << text << "\"";
    } catch (MSG_INTERNAL_ERROR_EXCEPTION const& e) {
        EXPECT_EQ(e.get_condition_text(), text);
        EXPECT_EQ(e.get_module_tag(), module);
        EXPECT_EQ(e.get_source_unit(), unit);
    }
}

// A memory atom that takes every file but forgets to say how it uses it.
class SILENT_RAM : public FAM_RAM_ATOM {
  public:
    SILENT_RAM() : FAM_RAM_ATOM(false, "a.mif") {}
    bool on_reconfig(CDB_RECONFIG_INFO*) override { return true; }
};

class KatmMif : public ::testing::Test {
  protected:
    void SetUp() override {
        m_echo = msg_set_stderr_echo(false);
        msg_capture_clear();
        U2B2_DIRECTOR::clear_runs();
        m_dir = std::filesystem::canonical(m_temp.path());
        // The project directory of the update is the open project's.
        ACF_REVISION_MANAGER* const acf = ACF_MANAGER::get_acf_manager();
        acf->close_project();
        acf->set_bypass_project_open_failure_status(true);
        ASSERT_TRUE(acf->open_project(m_dir.string(), "top", "top", false, true, true, true, true, true));
        acf->set_bypass_project_open_failure_status(false);
        ASSERT_EQ(gen_get_project_dir_path(), m_dir.string());
    }
    void TearDown() override {
        ACF_MANAGER::get_acf_manager()->close_project();
        msg_set_stderr_echo(m_echo);
    }
    std::string write(std::string const& name, std::string const& contents) {
        std::string const path = (m_dir / name).string();
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }
    static FAM_RAM_ATOM* add_ram(CDB_ATOM_NETLIST* netlist, char const* unit, char const* mif, bool lutram = false) {
        return HIER_BUILDER::add_named(netlist, new FAM_RAM_ATOM(lutram, mif), unit);
    }

    FIO_TEMP_DIR m_temp{"katm_mif_test"};
    std::filesystem::path m_dir;
    bool m_echo = true;
};

TEST_F(KatmMif, EachAtomTakesTheFilesItUsesThroughTheHierarchy) {
    std::string const a = write("a.mif", "a contents");
    std::string const b = write("b.hex", "b contents");
    std::string const c = write("c.mif", "c contents");
    KHD_SOURCE_FILE sf_a("a.mif", HDB_SOURCE_FILE_TYPE_MIF);
    KHD_SOURCE_FILE sf_b(b, HDB_SOURCE_FILE_TYPE_HEX);

    HIER_BUILDER h;
    FAM_RAM_ATOM* const r1 = add_ram(h.top(), "r1", "a.mif");
    HIER_BUILDER::add_ff(h.top(), "ff");
    CDB_ATOM_BLACKBOX* const bb = HIER_BUILDER::add_blackbox(h.top(), "B");
    CDB_ATOM_NETLIST* const child = h.add_child(bb);
    FAM_RAM_ATOM* const r2 = add_ram(child, "r2", a.c_str());  // the same file by its absolute path
    FAM_RAM_ATOM* const r3 = add_ram(child, "r3", "c.mif");    // a file that is not offered
    HIER_BUILDER::add_blackbox(h.top(), "EMPTY");              // no child netlist
    FAM_RAM_ATOM* const l1 = add_ram(h.top(), "l1", "./b.hex", true);

    CDB_CHIP_DB_ENTRY chip("top", "SYN_J300_C1");
    KATM_MIF_FILE_LIST const files{{FIO_PATH(a).fullpath(), &sf_a}, {FIO_PATH(b).fullpath(), &sf_b}};
    KATM_MIF_FILE_LIST processed{{"/earlier", nullptr}};  // appended to
    EXPECT_TRUE(katm_update_mif_files_for_atom_netlist_khd(h.top(), files, processed, chip));

    // In traversal order: r1, then r2 in place of its blackbox, then l1.
    KATM_MIF_FILE_LIST const expected{{"/earlier", nullptr},
                                      {FIO_PATH(a).fullpath(), &sf_a},
                                      {FIO_PATH(a).fullpath(), &sf_a},
                                      {FIO_PATH(b).fullpath(), &sf_b}};
    EXPECT_EQ(processed, expected);
    EXPECT_EQ(r1->get_init_contents(), "a contents");
    EXPECT_EQ(r2->get_init_contents(), "a contents");
    EXPECT_EQ(l1->get_init_contents(), "b contents");
    EXPECT_EQ(r3->get_init_contents(), "");
    auto const runs = U2B2_DIRECTOR::get_runs();
    ASSERT_EQ(runs.size(), 1u);  // once, however many atoms took files
    EXPECT_EQ(runs[0].m_chip, &chip);
    EXPECT_EQ(runs[0].m_stage, "post_fit");

    // No atom takes any file: nothing is appended and the driver does not run.
    U2B2_DIRECTOR::clear_runs();
    KATM_MIF_FILE_LIST none;
    KATM_MIF_FILE_LIST const unused{{FIO_PATH(m_dir / "other.mif").fullpath(), &sf_a}};
    EXPECT_FALSE(katm_update_mif_files_for_atom_netlist_khd(h.top(), unused, none, chip));
    EXPECT_FALSE(katm_update_mif_files_for_atom_netlist_khd(h.top(), KATM_MIF_FILE_LIST(), none, chip));
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(U2B2_DIRECTOR::get_runs().empty());
    (void)c;
}

// The family's RAM atoms are offered only the files of their own full path;
// an atom of a derived class, which may answer otherwise, is offered every
// file. The processed pairs are those, in the order, of offering every file
// to every atom: atom by atom, each atom's files in list order, two source
// files of one full path both taken and interleaved per atom.
TEST_F(KatmMif, OffersFollowTheAtomsAndTheFileList) {
    // A memory of a derived class that takes every file it is offered.
    class GREEDY_RAM : public FAM_RAM_ATOM {
      public:
        GREEDY_RAM() : FAM_RAM_ATOM(false, "none.mif") {}
        bool on_reconfig(CDB_RECONFIG_INFO* info) override {
            info->set_mif_file_usage(CDB_RECONFIG_INFO::MIF_USED);
            return true;
        }
    };
    std::string const a = write("a.mif", "a");
    std::string const b = write("b.mif", "b");
    KHD_SOURCE_FILE sf_a("a.mif", HDB_SOURCE_FILE_TYPE_MIF);
    KHD_SOURCE_FILE sf_a2("./a.mif", HDB_SOURCE_FILE_TYPE_MIF);
    KHD_SOURCE_FILE sf_b("b.mif", HDB_SOURCE_FILE_TYPE_MIF);
    HIER_BUILDER h;
    FAM_RAM_ATOM* const r1 = add_ram(h.top(), "r1", "b.mif");
    HIER_BUILDER::add_named(h.top(), new GREEDY_RAM, "greedy");
    add_ram(h.top(), "r2", "sub/../a.mif", true);
    add_ram(h.top(), "r3", "");  // names no file
    // The offered paths as given (not normalised): the atoms compare full paths.
    std::string const a_spelled = (m_dir / "." / "a.mif").string();
    KATM_MIF_FILE_LIST const files{{a_spelled, &sf_a}, {b, &sf_b}, {a, &sf_a2}};
    KATM_MIF_FILE_LIST processed;
    CDB_CHIP_DB_ENTRY chip("top", "SYN_J300_C1");
    EXPECT_TRUE(katm_update_mif_files_for_atom_netlist_khd(h.top(), files, processed, chip));
    KATM_MIF_FILE_LIST const expected{{b, &sf_b},                                   // r1
                                      {a_spelled, &sf_a}, {b, &sf_b}, {a, &sf_a2},  // greedy
                                      {a_spelled, &sf_a}, {a, &sf_a2}};             // r2
    EXPECT_EQ(processed, expected);
    EXPECT_EQ(r1->get_init_contents(), "b");
}

TEST_F(KatmMif, FaultsOfTheNetlistAreInternalErrors) {
    write("a.mif", "a");
    KHD_SOURCE_FILE sf("a.mif", HDB_SOURCE_FILE_TYPE_MIF);
    KATM_MIF_FILE_LIST const files{{FIO_PATH(m_dir / "a.mif").fullpath(), &sf}};
    KATM_MIF_FILE_LIST processed;
    CDB_CHIP_DB_ENTRY chip("top", "SYN_J300_C1");
    bool const echo = msg_set_stderr_echo(false);
    {
        CDB_ATOM_NETLIST netlist;  // no name space: the netlist's own check
        netlist.add_node(new FAM_RAM_ATOM(false, "a.mif"));
        expect_internal_error([&] { katm_update_mif_files_for_atom_netlist_khd(&netlist, files, processed, chip); },
                              "m_namespace != nullptr", "CDB_ATOM", "h/cdb_atom_netlist_sys");
    }
    {
        HIER_BUILDER h;
        h.top()->add_node(new SILENT_RAM);
        expect_internal_error([&] { katm_update_mif_files_for_atom_netlist_khd(h.top(), files, processed, chip); },
                              "change_info.get_mif_file_usage() != CDB_RECONFIG_INFO::ILLEGAL_MIF_USAGE");
    }
    msg_set_stderr_echo(echo);
    EXPECT_TRUE(processed.empty());
    EXPECT_TRUE(katm_mif_file_sort_fn({"/a/b", nullptr}, {"/a/c", nullptr}));
    EXPECT_FALSE(katm_mif_file_sort_fn({"/a/c", nullptr}, {"/a/b", nullptr}));
    EXPECT_FALSE(katm_mif_file_sort_fn({"/a/b", nullptr}, {"/a/b", nullptr}));
    EXPECT_TRUE(katm_mif_file_sort_fn({"/a/B", nullptr}, {"/a/a", nullptr}));  // byte order
}

// A design of the design-database stand-in in the test's project directory:
// the project is open, the design is bound and set up in memory (not loaded).
class KatmMifDesign : public KatmMif {
  protected:
    void SetUp() override {
        KatmMif::SetUp();
        write("top.ksf", "FAMILY=Jadeon\n");  // rereading the instance assignments reads it
        m_facade = std::make_unique<CMP_FACADE>(m_dir.string(), "top", "top");
        KHD_ROOT::get().reset();
        ASSERT_TRUE(KHD_ROOT::get().bind_facade(m_facade.get()));
        m_db = KHD_ROOT::get().get_design("")->get_database();
        DEV_PART_MANAGER parts;
        ASSERT_NE(DMGR_UTILITY::create_device(parts.get_part_enum_by_string("SYN_J300_C1")), nullptr);
        KATM_FRAMEWORK::instance()->m_processed_mif_files.clear();
        kexe_reset_found_errors();
    }
    void TearDown() override {
        KHD_ROOT::get().reset();
        KatmMif::TearDown();
    }
    // The top partition's netlist, in the design name space; set up the
    // design's chip entry after it.
    CDB_ATOM_NETLIST* make_top_netlist() {
        auto netlist = std::make_unique<CDB_ATOM_NETLIST>();
        netlist->set_namespace(m_db->get_design_namespace());
        CDB_ATOM_NETLIST* const top = netlist.get();
        m_db->get_partition("|")->get_state(KHD_PARTITION::s_unspecified)->set_atom_netlist(std::move(netlist));
        m_db->set_compiled_for("top", DEV_FAMILY_JADEON, "SYN_J300_C1");
        return top;
    }
    static std::vector<std::string> user_texts(std::vector<MSG_CAPTURED_MESSAGE> const& messages) {
        std::vector<std::string> texts;
        for (MSG_CAPTURED_MESSAGE const& m : messages) {
            texts.push_back(m.user_text);
            for (MSG_CAPTURED_MESSAGE const& sub : m.sub_messages) texts.push_back("  " + sub.user_text);
        }
        return texts;
    }

    std::unique_ptr<CMP_FACADE> m_facade;
    KHD_DATABASE* m_db = nullptr;
};

TEST_F(KatmMifDesign, UpdateReportsSortedUniqueFilesWithDigestsAndOneTimeStamp) {
    std::string const z = write("z.mif", "zz");
    std::string const a = write("a.hex", "aaaa");
    write("y.mif", "used by no memory");
    KHD_SOURCE_FILE* const sf_z = m_db->add_source_file("z.mif", HDB_SOURCE_FILE_TYPE_MIF);
    KHD_SOURCE_FILE* const sf_missing = m_db->add_source_file("missing.mif", HDB_SOURCE_FILE_TYPE_MIF);
    m_db->add_source_file("top.v", HDB_SOURCE_FILE_TYPE_VERILOG);
    KHD_SOURCE_FILE* const sf_a = m_db->add_source_file(a, HDB_SOURCE_FILE_TYPE_HEX);
    KHD_SOURCE_FILE* const sf_y = m_db->add_source_file("y.mif", HDB_SOURCE_FILE_TYPE_MIF);
    write("top.v", "module top; endmodule");
    CDB_ATOM_NETLIST* const top = make_top_netlist();
    FAM_RAM_ATOM* const r1 = add_ram(top, "r1", "z.mif");
    FAM_RAM_ATOM* const r2 = add_ram(top, "r2", "a.hex", true);
    add_ram(top, "r3", "z.mif");  // a second memory of the same file

    for (int run = 0; run < 2; ++run) {  // a second update in the process reports only its own files
        SCOPED_TRACE(run);
        msg_capture_clear();
        U2B2_DIRECTOR::clear_runs();
        EXPECT_TRUE(katm_update_mif_files_khd(KATM_FRAMEWORK::instance()->m_processed_mif_files));
        EXPECT_EQ(user_texts(msg_capture_messages()),
                  (std::vector<std::string>{"Can't find Memory Initialization File " +
                                                (m_dir / "missing.mif").string() + " -- skipped updates for this file",
                                            "Processed the following Memory Initialization File(s)",
                                            "  Processed Memory Initialization File " + a,
                                            "  Processed Memory Initialization File " + z}));
        // Each processed file points at the file as the design names it.
        auto const messages = msg_capture_messages();
        ASSERT_EQ(messages.back().sub_messages.size(), 2u);
        std::vector<std::string> located;
        for (MSG_CAPTURED_MESSAGE const& sub : messages.back().sub_messages) {
            ASSERT_TRUE(sub.location.has_value());
            EXPECT_EQ(sub.location->m_name, sub.location->m_schema.m_file);
            EXPECT_EQ(sub.location->m_schema.m_line, 0);
            EXPECT_EQ(sub.location->m_schema.m_column, 0);
            EXPECT_TRUE(sub.location->m_entity.empty() && sub.location->m_instance.empty());
            located.push_back(sub.location->m_schema.m_file);
        }
        EXPECT_EQ(located, (std::vector<std::string>{a, "z.mif"}));
        KATM_MIF_FILE_LIST const expected{{a, sf_a}, {z, sf_z}};
        EXPECT_EQ(KATM_FRAMEWORK::instance()->m_processed_mif_files, expected);
        EXPECT_EQ(U2B2_DIRECTOR::get_runs().size(), 1u);
    }
    EXPECT_EQ(sf_a->get_md5_digest(), FLOW_FILE_UTIL::get_md5_digest_of_bytes("aaaa"));
    EXPECT_EQ(sf_z->get_md5_digest(), FLOW_FILE_UTIL::get_md5_digest_of_bytes("zz"));
    EXPECT_EQ(sf_z->get_md5_digest(), "25ed1bcb423b0b7200f485fc5ff71c8e");  // md5("zz")
    EXPECT_NE(sf_a->get_time_stamp(), 0);
    EXPECT_EQ(sf_a->get_time_stamp(), sf_z->get_time_stamp());
    EXPECT_EQ(sf_y->get_time_stamp(), 0);  // not processed
    EXPECT_TRUE(sf_y->get_md5_digest().empty());
    EXPECT_TRUE(sf_missing->get_md5_digest().empty());
    EXPECT_EQ(r1->get_init_contents(), "zz");
    EXPECT_EQ(r2->get_init_contents(), "aaaa");
    std::vector<int> const& loads = DMGR_UTILITY::get_current_device()->get_die_info()->get_load_order();
    ASSERT_GE(loads.size(), 3u);
    EXPECT_EQ(std::vector<int>(loads.begin(), loads.begin() + 3), (std::vector<int>{4, 2, 1}));

    // Edited contents are taken again; the Tcl command runs the update without committing.
    write("z.mif", "new");
    Tcl_Interp* const interp = atcl_create_interpreter();
    ASSERT_EQ(Tcl_Eval(interp, "load {} Dbm"), TCL_OK);
    msg_capture_clear();
    EXPECT_EQ(Tcl_Eval(interp, "update_mif"), TCL_OK);
    EXPECT_STREQ(Tcl_GetStringResult(interp), "");
    EXPECT_EQ(Tcl_Eval(interp, "update_mif x"), TCL_ERROR);  // no arguments
    atcl_delete_interpreter(interp);
    EXPECT_EQ(r1->get_init_contents(), "new");
    EXPECT_EQ(sf_z->get_md5_digest(), FLOW_FILE_UTIL::get_md5_digest_of_bytes("new"));
    EXPECT_EQ(msg_capture_messages().size(), 2u);
    EXPECT_TRUE(m_db->get_snapshots().empty());
    EXPECT_EQ(m_db->get_current_snapshot(), 0);
}

// The command line's road: a committed design is loaded from disk (its RAM
// atoms read back from the stored netlist), updated and committed again; the
// new snapshot keeps the digests and time stamps.
TEST_F(KatmMifDesign, StoredDesignIsUpdatedAndCommitted) {
    write("rom.mif", "first");
    m_db->add_source_file("rom.mif", HDB_SOURCE_FILE_TYPE_MIF);
    CDB_ATOM_NETLIST* const top = make_top_netlist();
    HIER_BUILDER::add_named(top, new FAM_RAM_ATOM(false, "rom.mif"), "rom");
    KHD_DATABASE_UTILS utils(KHD_ROOT::get().get_design(""));
    ASSERT_TRUE(utils.commit_design(true));

    KHD_ROOT::get().reset();
    ASSERT_TRUE(KHD_ROOT::get().bind_facade(m_facade.get()));
    KHD_DATABASE_UTILS loaded(KHD_ROOT::get().get_design(""));
    ASSERT_TRUE(loaded.set_current_snapshot(KHD_DATABASE_UTILS::get_latest_snapshot(), true, false));
    CDB_ATOM_NETLIST* const read = khd_get_current_root_netlist();
    ASSERT_NE(read, nullptr);
    ASSERT_TRUE(read->uses_namespace());  // the update asks each RAM's netlist for it
    write("rom.mif", "edited");
    EXPECT_TRUE(katm_update_mif_files_khd(KATM_FRAMEWORK::instance()->m_processed_mif_files));
    std::vector<std::string> contents;
    for (CDB_ATOM_NODE* atom : read->nodes(CDB_TRAVERSE::RAW)) {
        if (auto const* ram = dynamic_cast<FAM_RAM_ATOM const*>(atom)) contents.push_back(ram->get_init_contents());
    }
    EXPECT_EQ(contents, std::vector<std::string>{"edited"});
    ASSERT_TRUE(loaded.commit_design(true));

    KHD_ROOT::get().reset();
    ASSERT_TRUE(KHD_ROOT::get().bind_facade(m_facade.get()));
    KHD_DATABASE* const again = KHD_ROOT::get().get_design("")->get_database();
    ASSERT_TRUE(again->load(KHD_DATABASE_UTILS::get_latest_snapshot()));
    ASSERT_EQ(again->get_source_files().size(), 1u);
    EXPECT_EQ(again->get_source_files()[0]->get_md5_digest(), FLOW_FILE_UTIL::get_md5_digest_of_bytes("edited"));
    EXPECT_NE(again->get_source_files()[0]->get_time_stamp(), 0);
}

TEST_F(KatmMifDesign, WithoutUsableFilesOnlyTheNoFilesErrorIsPosted) {
    CDB_ATOM_NETLIST* const top = make_top_netlist();
    add_ram(top, "r1", "a.mif");
    EXPECT_FALSE(katm_update_mif_files_khd(
        KATM_FRAMEWORK::instance()->m_processed_mif_files));  // no memory-initialisation files at all
    auto messages = msg_capture_messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, MSG_KIND_ERROR);
    EXPECT_EQ(messages[0].user_text, "Found no valid Memory Initialization File to process");
    EXPECT_TRUE(U2B2_DIRECTOR::get_runs().empty());

    // Files that no memory takes: the same error.
    msg_capture_clear();
    kexe_reset_found_errors();
    write("b.mif", "b");
    m_db->add_source_file("b.mif", HDB_SOURCE_FILE_TYPE_MIF);
    EXPECT_FALSE(katm_update_mif_files_khd(KATM_FRAMEWORK::instance()->m_processed_mif_files));
    messages = msg_capture_messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].id, 39022u);
    EXPECT_TRUE(U2B2_DIRECTOR::get_runs().empty());
}

TEST_F(KatmMifDesign, FailedRereadEndsTheUpdateSilently) {
    write("a.mif", "a");
    m_db->add_source_file("a.mif", HDB_SOURCE_FILE_TYPE_MIF);
    add_ram(make_top_netlist(), "r1", "a.mif");
    ACF_MANAGER::get_acf_manager()->close_project();
    EXPECT_FALSE(katm_update_mif_files_khd(KATM_FRAMEWORK::instance()->m_processed_mif_files));
    EXPECT_TRUE(msg_capture_messages().empty());
    EXPECT_TRUE(U2B2_DIRECTOR::get_runs().empty());
}

TEST_F(KatmMifDesign, AMissingDesignOrNetlistIsAnInternalError) {
    bool const echo = msg_set_stderr_echo(false);
    expect_internal_error([] { katm_update_mif_files_khd(KATM_FRAMEWORK::instance()->m_processed_mif_files); },
                          "top_partition_state.has_hdb()");
    KHD_ROOT::get().reset();
    expect_internal_error([] { katm_update_mif_files_khd(KATM_FRAMEWORK::instance()->m_processed_mif_files); },
                          "root.has_design()");
    msg_set_stderr_echo(echo);
}

}  // namespace
