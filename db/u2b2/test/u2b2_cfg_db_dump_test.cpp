// The manager's debug dumps: the exact text of both on a small fixture.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "db/cdb_re/cdb_re_routing_sys.h"
#include "db/u2b2/test/u2b2_test_fixture.h"
#include "db/u2b2/u2b2_cfg_db.h"
#include "db/u2b2/u2b2_cfg_db_manager.h"
#include "db/u2b2/u2b2_config.h"
#include "platform/dbcm/dbcm_device.h"
#include "platform/fio/test/fio_temp_dir.h"

namespace {

using u2b2_test::U2B2Test;

// Formats a symbol through the same stream operator on a string stream, so the expected dumps
// below are built from whatever the symbols print as and not from spelled-out names.
template <class SYM>
std::string text(SYM sym) {
    std::ostringstream out;
    out << sym;
    return out.str();
}

// Layers 0 and 1: a configuration on layer 1 with atoms 2 and 0 and BLC ids
// 4 and 6, another without an instance owning id 8, and a detached id 9.
class U2B2CfgDbDumpTest : public U2B2Test {
  protected:
    void SetUp() override {
        U2B2Test::SetUp();
        DBCM_DEVICE_BUILDER builder;
        builder.add_node(-1, bcm("lab_type"), bcm("X0Y0"));
        m_lab = builder.add_node(-1, bcm("lab_type"), bcm("X2Y0"));
        m_device = builder.build();
        m_mgr = U2B2_CFG_DB_MANAGER::get_or_create_instance();
        // Three entries, ids 0 to 2. This has to come before set_location(2, ...), since an id
        // past the table raises an internal error. Atom 1 gets neither a location nor a
        // configuration, so it shows how empty entries print.
        m_mgr->set_atom_netlist_size(3);
        m_mgr->set_location(2, U2B2_COORD(12, 40, 3, 1));
        m_store = m_mgr->get_or_create(1);
        m_a = new U2B2_CONFIG(bcm("M"), bcm("T"), m_device.get());
        m_a->set_instance_id(m_lab);
        m_store->add_config(bcm("cfg_a"), m_a, false);
        // Also enters the configuration in the manager's atom table, which the third section of
        // the log prints. Atoms go in as 2, 0 and come out as "0 2", so the dump lists them in
        // ascending order.
        m_a->add_atom(2);
        m_a->add_atom(0);
        m_b = new U2B2_CONFIG(bcm("M"), bcm("U"), m_device.get());
        m_mgr->get_or_create(3)->add_config(bcm("cfg_b"), m_b, false);
    }

    // The configurations and the dumps take this device as a raw pointer; as a member it lives on
    // through TearDown().
    std::unique_ptr<DBCM_DEVICE> m_device;
    int m_lab = -1;
    U2B2_CFG_DB_MANAGER* m_mgr = nullptr;
    U2B2_CFG_DB* m_store = nullptr;
    // Not deleted here: the store a configuration was added to owns it.
    U2B2_CONFIG* m_a = nullptr;
    U2B2_CONFIG* m_b = nullptr;
};

TEST_F(U2B2CfgDbDumpTest, LogNamesEverySection) {
    // An id bound to null stays in the table and prints as "nullptr".
    m_mgr->set_config_for_blc_re_id(9, nullptr);
    // A new layer makes the table layer + 1 + half the old size: layer 1 gives 1 + 1 + 0 = 2
    // entries, layer 3 then gives 3 + 1 + 1 = 5. The log therefore runs up to layer 4, which has
    // no store.
    ASSERT_EQ(m_mgr->get_layer_table_size(), 5u);
    const FIO_TEMP_DIR dir("u2b2_cfg_db_dump_test");
    {
        // The inner scope closes the file, so its text is flushed before it is read back.
        std::ofstream out(dir.at("dump.log"));
        m_mgr->dump_log(m_device.get(), out);
    }
    std::ifstream in(dir.at("dump.log"));
    std::stringstream dump;
    dump << in.rdbuf();
    const std::string a = text(bcm("cfg_a"));
    const std::string b = text(bcm("cfg_b"));
    const std::string m = text(bcm("M"));
    const std::string t = text(bcm("T"));
    const std::string lab = text(bcm("X2Y0"));
    // The layer section starts at 1, without a line for layer 0. The configuration on layer 3 has
    // no atoms but still gets its indented, empty list line.
    EXPECT_EQ(dump.str(),
              "Layer ID\n\tUID U2B2_MODULE\n\t\tAtom ID list\n"
              "1\n\t" +
                  a + " " + m +
                  " \n\t\t0 2 \n"
                  "2\n\tNo cfg db exists for layer\n"
                  "3\n\t" +
                  b + " " + m +
                  " \n\t\t\n"
                  "4\n\tNo cfg db exists for layer\n"
                  "\n\nAtom ID => U2B2_COORD (X Y Z Layer)\n"
                  "\t0 => 0 0 0 -1\n\t1 => 0 0 0 -1\n\t2 => 12 40 3 1\n"
                  "\n\nAtom ID => U2B2_CONFIG (type module uid - DBCM_INSTANCE ID)\n"
                  "\t0 => " +
                  t + " " + m + " " + lab + " - ID " + std::to_string(m_lab) +
                  "\n"
                  "\t1 => nullptr\n"
                  "\t2 => " +
                  t + " " + m + " " + lab + " - ID " + std::to_string(m_lab) +
                  "\n"
                  "\n\nBLC RE ID => U2B2_CONFIG (type module uid - ID)\n"
                  "\t9 => nullptr\n\n");
}

// Ids that are no live node of the store are named as such and the dump goes
// on; configurations without an instance and detached ids are left out.
TEST_F(U2B2CfgDbDumpTest, BlcIdsWithoutRoutingNodesAreNamed) {
    m_mgr->set_config_for_blc_re_id(4, m_a);
    // A negative id keeps its sign in the dump.
    m_mgr->set_config_for_blc_re_id(-6, m_a);
    m_mgr->set_config_for_blc_re_id(8, m_b);
    m_mgr->set_config_for_blc_re_id(9, nullptr);
    const CDB_RE_ROUTING routing;
    std::ostringstream out;
    m_mgr->dump_blc_re_id_to_config(m_device.get(), m_store, &routing, nullptr, out);
    const std::string head = " | " + std::to_string(m_lab) + " | " + text(bcm("X2Y0")) + " | " + text(bcm("T")) + "\n";
    const std::string line4 = "\tBLC | 4 (no routing node)\n";
    const std::string line6 = "\tBLC | -6 (no routing node)\n";
    // The heading comes once for both ids; their order is left open, so either one passes.
    EXPECT_TRUE(out.str() == head + line4 + line6 || out.str() == head + line6 + line4) << out.str();

    std::ostringstream none;
    // A separate manager with no ids, given a null store, writes nothing at all, not even a
    // heading.
    U2B2_CFG_DB_MANAGER other;
    other.dump_blc_re_id_to_config(m_device.get(), nullptr, &routing, nullptr, none);
    EXPECT_EQ(none.str(), "");
}

}  // namespace
