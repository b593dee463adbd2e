// The family's RAM atom: how it answers an offered memory-initialisation
// file, and that a stored netlist holding RAM atoms reads back with them.
#include "platform/fio/test/fio_temp_dir.h"
#include "suite/fam/fam_ram_atom.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "db/cdb_atom/test/cdb_atom_hier_fixture.h"
#include "platform/msg/msg.h"
#include "platform/pdb/pdb_archive.h"

namespace {

// Exercises FAM_RAM_ATOM against real files in a temporary folder. One test offers initialisation
// files through CDB_RECONFIG_INFO and compares the answer, the reported usage and the contents
// held afterwards; the other writes a netlist to an archive and reads it back. The fixture
// silences the stderr echo during a test and restores the former setting in TearDown.
class FamRamAtom : public ::testing::Test {
  protected:
    void SetUp() override {
        m_echo = msg_set_stderr_echo(false);
        // The canonical form has symbolic links resolved, so a temporary folder reached through a
        // link does not make equal files look different by name.
        m_dir = std::filesystem::canonical(m_temp.path());
    }
    void TearDown() override { msg_set_stderr_echo(m_echo); }
    std::string write(std::string const& name, std::string const& contents) {
        std::string const path = (m_dir / name).string();
        FIO_TEMP_DIR::write_file(path, contents);
        return path;
    }
    FIO_TEMP_DIR m_temp{"fam_ram_atom_test"};
    std::filesystem::path m_dir;
    bool m_echo = true;
};

TEST_F(FamRamAtom, TakesOnlyTheFileItUses) {
    std::string const a = write("a.mif", "a contents");
    std::filesystem::create_directories(m_dir / "sub");
    struct CASE {
        char const* what;
        std::string own_file;
        std::string offered;
        bool took;
        CDB_RECONFIG_INFO::MIF_FILE_USAGE usage;
        char const* contents;
    };
    // The usage and the return value are separate answers: the last two rows name the atom's own
    // file, so it counts as used, yet nothing can be read from it and the atom keeps its old
    // contents.
    CASE const cases[] = {
        {"relative name", "a.mif", a, true, CDB_RECONFIG_INFO::MIF_USED, "a contents"},
        {"folded relative name", "sub/../a.mif", a, true, CDB_RECONFIG_INFO::MIF_USED, "a contents"},
        {"absolute name", a, a, true, CDB_RECONFIG_INFO::MIF_USED, "a contents"},
        {"another file", "b.mif", a, false, CDB_RECONFIG_INFO::MIF_NOT_USED, "old"},
        {"no file", "", a, false, CDB_RECONFIG_INFO::MIF_NOT_USED, "old"},
        {"its file, unreadable", "gone.mif", (m_dir / "gone.mif").string(), false, CDB_RECONFIG_INFO::MIF_USED, "old"},
        {"its file, a directory", "sub", (m_dir / "sub").string(), false, CDB_RECONFIG_INFO::MIF_USED, "old"},
    };
    for (CASE const& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with a fresh atom that has already taken "old", so a refused offer
        // shows up as unchanged contents and not merely as empty ones.
        FAM_RAM_ATOM ram(false, "old.mif");
        write("old.mif", "old");
        CDB_RECONFIG_INFO first((m_dir / "old.mif").string(), FIO_PATH(m_dir.string()), nullptr);
        ASSERT_TRUE(ram.on_reconfig(&first));
        ram.set_mif_file(c.own_file);
        CDB_RECONFIG_INFO info(c.offered, FIO_PATH(m_dir.string()), nullptr);
        // The usage holds the illegal value until an atom has answered, which proves that the
        // value checked below was set by on_reconfig.
        EXPECT_EQ(info.get_mif_file_usage(), CDB_RECONFIG_INFO::ILLEGAL_MIF_USAGE);
        EXPECT_EQ(ram.on_reconfig(&info), c.took);
        EXPECT_EQ(info.get_mif_file_usage(), c.usage);
        EXPECT_EQ(ram.get_init_contents(), c.contents);
    }
    FAM_RAM_ATOM ram(true, "a.mif");
    EXPECT_TRUE(ram.is_lutram());
    EXPECT_FALSE(ram.is_ram());
    EXPECT_TRUE(FAM_RAM_ATOM(false, "a.mif").is_ram());
    EXPECT_FALSE(ram.on_reconfig(nullptr));
}

TEST_F(FamRamAtom, StoredNetlistReadsBackWithItsRamAtoms) {
    write("a.mif", "a contents");
    using SEGMENT = PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>;
    std::string const base = (m_dir / "netlist").string();
    {
        // The builder and the writing archive live in this inner block, so both are gone before
        // the file is opened for reading.
        cdb_atom_test::HIER_BUILDER h;
        auto* const ram = cdb_atom_test::HIER_BUILDER::add_named(h.top(), new FAM_RAM_ATOM(false, "a.mif"), "ram");
        CDB_RECONFIG_INFO info((m_dir / "a.mif").string(), FIO_PATH(m_dir.string()), nullptr);
        ASSERT_TRUE(ram->on_reconfig(&info));
        // This atom is never offered a file; it is stored with its file name alone.
        cdb_atom_test::HIER_BUILDER::add_named(h.top(), new FAM_RAM_ATOM(true, "b.hex"), "lutram");
        PDB_ARCHIVE archive;
        archive.open(base.c_str());
        pdb_write_ptr(archive, "", ".cdb", &pdb_xfr_ptr_func<SEGMENT, CDB_ATOM_NETLIST>,
                      static_cast<const void*>(h.top()), 32768, 3, CLW_COMPRESSION_DEFAULT);
        archive.close();
    }
    CDB_ATOM_NETLIST* read = nullptr;
    PDB_ARCHIVE archive;
    archive.open(base.c_str());
    pdb_read_ptr(archive, "", ".cdb", &pdb_xfr_ptr_func<SEGMENT, CDB_ATOM_NETLIST>, read, nullptr,
                 "suite/fam/test/fam_ram_atom_test", __LINE__, "FAM");
    archive.close();
    ASSERT_NE(read, nullptr);
    // The netlist read back belongs to the test, and the unique_ptr frees it even when a later
    // assertion leaves early.
    std::unique_ptr<CDB_ATOM_NETLIST> const netlist(read);
    std::vector<FAM_RAM_ATOM const*> rams;
    for (CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::RAW)) {
        // The cast succeeds only if reading rebuilt the family's own class and not a plain atom
        // node.
        auto const* ram = dynamic_cast<FAM_RAM_ATOM const*>(atom);
        ASSERT_NE(ram, nullptr);
        rams.push_back(ram);
    }
    // The checks by index below rely on the raw walk giving the atoms in the order they were
    // added: the RAM first, then the LUT RAM.
    ASSERT_EQ(rams.size(), 2u);
    EXPECT_TRUE(rams[0]->is_ram());
    EXPECT_EQ(rams[0]->get_mif_file(), "a.mif");
    EXPECT_EQ(rams[0]->get_init_contents(), "a contents");
    EXPECT_TRUE(rams[1]->is_lutram());
    EXPECT_EQ(rams[1]->get_mif_file(), "b.hex");
}

}  // namespace
