// The WV dynamic clock mux translator: which configurations it writes, the
// recorded settings it copies into the chip, the regional merge settings of
// the distribution muxes, the solver and the defaults, and the grouping of
// the DCM atoms.
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "db/u2b2_clk/clk_wv_dcm_translator_module.h"
#include "db/u2b2_clk/test/u2b2_clk_wv_fixture.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "suite/u2b2/u2b2_cdb_netlist.h"

namespace {

using namespace u2b2_clk_wv_test;
constexpr const char* k_unit = "db/u2b2_clk/clk_wv_dcm_translator_module";

// Builds the list of legal values of an attribute: values("IN_CLK", 6) gives IN_CLK0 to IN_CLK5.
std::vector<BCM_SYMBOL> values(const char* prefix, int count) {
    std::vector<BCM_SYMBOL> out;
    for (int i = 0; i < count; ++i) out.emplace_back(bcm(prefix + std::to_string(i)));
    return out;
}

// A model whose block types have the attributes the translator writes:
// powerdown_mode (default POWERUP), the sub-blocks' att_clk_sel (default
// IN_CLK0) and att_spare (default IN_CLK1), the distribution muxes' 16
// merge settings (default MUX_IN0).
struct TRANSLATOR_FIXTURE {
    // Attributes must be declared on the builder before build() makes the model, so the whole
    // declaration happens in this constructor and a test names only its block types and instances.
    TRANSLATOR_FIXTURE(std::initializer_list<std::pair<const char*, const char*>> blocks) {
        for (const auto& [type, name] : blocks) {
            f.add_block(type, name);
            const BCM_SYMBOL t(bcm(type));
            f.m_builder.add_custom_attribute(t, bcm("powerdown_mode"),
                                             {BCM_SYMBOL(bcm("POWERUP")), BCM_SYMBOL(bcm("POWERDOWN"))},
                                             BCM_SYMBOL(bcm("POWERUP")));
            // These settings are declared for tile types too, not just for the distribution muxes,
            // so that a test can read them there and see that the translator left them at MUX_IN0.
            for (const char* side : {"top", "bot"}) {
                for (int digit = 0; digit < 2; ++digit) {
                    for (int line = 0; line < 4; ++line) {
                        const std::string name = std::string("att_rclkmerge_") + side + std::to_string(digit) +
                                                 "_rclk" + std::to_string(line);
                        // Each of the 16 settings has its own pair of values: setting k uses
                        // MUX_IN 2k and 2k + 1, so the last one, k = 15, needs MUX_IN30 and
                        // MUX_IN31.
                        f.m_builder.add_custom_attribute(t, bcm(name), values("MUX_IN", 32),
                                                         BCM_SYMBOL(bcm("MUX_IN0")));
                    }
                }
            }
        }
        const BCM_SYMBOL sub(bcm("dcm_sub"));
        f.m_builder.add_custom_attribute(sub, bcm("att_clk_sel"), values("IN_CLK", 6), BCM_SYMBOL(bcm("IN_CLK0")));
        f.m_builder.add_custom_attribute(sub, bcm("att_spare"), values("IN_CLK", 6), BCM_SYMBOL(bcm("IN_CLK1")));
        f.build();
    }
    // The solver's script is static and would outlive the fixture; a failure scripted in one test
    // could then stop the translation of a block with the same name in the next.
    ~TRANSLATOR_FIXTURE() { DBCM_RBC_SOLVER::clear_script(); }
    // Reads the value from the chip, not from the configuration: of the block itself when sub is
    // null, else of its named child. An attribute that was neither written nor defaulted comes
    // back as the empty KSYM().
    KSYM get(const char* block, const char* sub, const char* attribute) {
        std::int32_t id = f.find(block);
        if (sub != nullptr) id = f.m_device->get_tree()->get_child(id, bcm(sub));
        return f.m_chip->get_instance(id).get_symbol(bcm(attribute));
    }
    WV_FIXTURE f;
    U2B2_WV_DCM_TRANSLATOR_MODULE t;
};

TEST(U2b2ClkWvDcmTranslator, TileBlocksGetTheirRecordedSettingsSolvedAndDefaulted) {
    TRANSLATOR_FIXTURE x({{"cc_dcm_io_t", "top"}, {"cc_dcm_io_m_1", "bare"}});
    U2B2_CONFIG* top = x.f.config("top");
    // Settings are recorded with symbols made by dcm() and read back from the chip with bcm(), so
    // the translator has to carry attribute and value over by name.
    top->get_properties()->set_symbol_value(dcm("powerdown_mode"), dcm("POWERDOWN"));
    x.f.sub(top, "pmux2")->get_properties()->set_symbol_value(dcm("att_clk_sel"), dcm("IN_CLK4"));
    // A key of another namespace is never written.
    x.f.sub(top, "pmux3")->get_properties()->set_symbol_value(bcm("att_clk_sel"), bcm("IN_CLK5"));
    x.t.translate(top, x.f.m_chip.get());
    EXPECT_EQ(x.get("top", nullptr, "powerdown_mode"), bcm("POWERDOWN"));
    EXPECT_EQ(x.get("top", "pmux2", "att_clk_sel"), bcm("IN_CLK4"));
    EXPECT_EQ(x.get("top", "pmux3", "att_clk_sel"), bcm("IN_CLK0"));  // the solver's default
    EXPECT_EQ(x.get("top", "pmux2", "att_spare"), bcm("IN_CLK1"));
    // The merge settings are the distribution muxes' only.
    EXPECT_EQ(x.get("top", nullptr, "att_rclkmerge_top0_rclk0"), bcm("MUX_IN0"));

    // Without a recorded power-down mode the solver gives the default.
    x.t.translate(x.f.config("bare"), x.f.m_chip.get());
    EXPECT_EQ(x.get("bare", nullptr, "powerdown_mode"), bcm("POWERUP"));

    // A sub-block type is left alone.
    x.t.translate(x.f.sub(top, "gmux0"), x.f.m_chip.get());
    EXPECT_EQ(x.get("top", "gmux0", "att_spare"), bcm("IN_CLK1"));  // from the top's solve, not a second one

    // The solver's failure stops the translation with its text.
    DBCM_RBC_SOLVER::script_failure(bcm("top"), "no rule for top");
    // The error is raised in the shared translator utilities, so the unit is not k_unit. This
    // repeated translation gets as far as the solver because the recorded values equal those
    // already on the chip.
    MSG_EXPECT_INTERNAL_ERROR_IN(x.t.translate(top, x.f.m_chip.get()), "U2B2_CLK", "no rule for top",
                                 "db/u2b2_clk/clk_translator_utils");
}

TEST(U2b2ClkWvDcmTranslator, ATypeOutsideTheTableWithTheTransceiverPrefixIsSolved) {
    TRANSLATOR_FIXTURE x({{"cc_dcm_h_x", "odd"}, {"dcm_gmux", "sub"}});
    // The creator's list has neither of the two types, so the configurations are built by hand and
    // get their children from the tree branch of the instance.
    U2B2_CONFIG odd_config(BCM_SYMBOL(bcm("dcm")), BCM_SYMBOL(bcm("cc_dcm_h_x")), x.f.m_device.get());
    odd_config.create_hier_config(x.f.m_device->get_tree()->get_branch(x.f.find("odd")));
    odd_config.get_properties()->set_symbol_value(dcm("powerdown_mode"), dcm("POWERDOWN"));
    x.t.translate(&odd_config, x.f.m_chip.get());
    EXPECT_EQ(x.get("odd", nullptr, "powerdown_mode"), bcm("POWERDOWN"));
    EXPECT_EQ(x.get("odd", "pmux0", "att_clk_sel"), bcm("IN_CLK0"));

    U2B2_CONFIG sub_config(BCM_SYMBOL(bcm("dcm")), BCM_SYMBOL(bcm("dcm_gmux")), x.f.m_device.get());
    sub_config.create_hier_config(x.f.m_device->get_tree()->get_branch(x.f.find("sub")));
    sub_config.get_properties()->set_symbol_value(dcm("powerdown_mode"), dcm("POWERDOWN"));
    x.t.translate(&sub_config, x.f.m_chip.get());
    // dcm_gmux lacks the tile prefix: the recorded mode is dropped and no solve takes place, so
    // even the defaults are missing and both reads give the empty symbol.
    EXPECT_EQ(x.get("sub", nullptr, "powerdown_mode"), KSYM());
    EXPECT_EQ(x.get("sub", "pmux0", "att_clk_sel"), KSYM());
}

TEST(U2b2ClkWvDcmTranslator, DistributionMuxesGetTheMergeTableAndSkipPowerAndSolver) {
    for (const bool flag : {false, true}) {
        SCOPED_TRACE(flag);
        TRANSLATOR_FIXTURE x({{"dr_dist_clk_mux_nowv5_edge", "dr"}});
        for (auto& row : rclk_2to1_muxing) {
            for (bool& entry : row) entry = flag;
        }
        U2B2_CONFIG* dr = x.f.config("dr");
        // The scripted failure is a trap: it would end the translation if the solver were asked
        // for this block.
        DBCM_RBC_SOLVER::script_failure(bcm("dr"), "the solver is not asked");
        x.t.translate(dr, x.f.m_chip.get());
        // k numbers the settings in the order top0, top1, bot0, bot1 with four lines each.
        // bot0_rclk2 has k = 2 x 4 + 2 = 10 and so reads MUX_IN20 for a clear flag and MUX_IN21
        // for a set one.
        int k = 0;
        for (const char* side : {"top", "bot"}) {
            for (int digit = 0; digit < 2; ++digit) {
                for (int line = 0; line < 4; ++line, ++k) {
                    const std::string name =
                        std::string("att_rclkmerge_") + side + std::to_string(digit) + "_rclk" + std::to_string(line);
                    EXPECT_EQ(x.get("dr", nullptr, name.c_str()),
                              bcm("MUX_IN" + std::to_string(2 * k + (flag ? 1 : 0))))
                        << name;
                }
            }
        }
        // Skipping the solver does not skip the defaults: attributes that nobody wrote still read
        // as theirs.
        EXPECT_EQ(x.get("dr", nullptr, "powerdown_mode"), bcm("POWERUP"));  // the default
        EXPECT_EQ(x.get("dr", "mux0", "att_spare"), bcm("IN_CLK1"));
    }
    // One flag: row 2 x top + (1 - digit), column line.
    TRANSLATOR_FIXTURE x({{"dr_dist_clk_mux", "dr"}});
    // The loop above ended with each flag set, and the table outlives the fixture, so it is
    // cleared before one flag is singled out.
    for (auto& row : rclk_2to1_muxing) {
        for (bool& entry : row) entry = false;
    }
    rclk_2to1_muxing[3][1] = true;  // top, digit 0, line 1
    x.t.translate(x.f.config("dr"), x.f.m_chip.get());
    // top0_rclk1 has k = 1, and its set flag gives 2 x 1 + 1 = 3. top1_rclk1 has k = 5 and reads
    // row 2 x 1 + (1 - 1) = 2, which is clear, hence 2 x 5 = 10. The digit runs against the row,
    // so using it unturned would mix up the two settings.
    EXPECT_EQ(x.get("dr", nullptr, "att_rclkmerge_top0_rclk1"), bcm("MUX_IN3"));
    EXPECT_EQ(x.get("dr", nullptr, "att_rclkmerge_top1_rclk1"), bcm("MUX_IN10"));
    rclk_2to1_muxing[3][1] = false;
}

TEST(U2b2ClkWvDcmTranslator, ARecordedValueThatDiffersFromTheChipsIsAConflict) {
    TRANSLATOR_FIXTURE x({{"cc_dcm_io_t", "top"}});
    U2B2_CONFIG* top = x.f.config("top");
    x.f.sub(top, "pmux1")->get_properties()->set_symbol_value(dcm("att_clk_sel"), dcm("IN_CLK3"));
    const std::int32_t pmux1 = x.f.m_device->get_tree()->get_child(x.f.find("top"), bcm("pmux1"));
    // Puts a value on the chip before the translation, as an earlier writer would. An equal value
    // is accepted; a different one must stop the translation rather than be overwritten.
    x.f.m_chip->get_instance(pmux1).set_symbol(bcm("att_clk_sel"), bcm("IN_CLK3"));
    x.t.translate(top, x.f.m_chip.get());  // the same value: written again
    EXPECT_EQ(x.get("top", "pmux1", "att_clk_sel"), bcm("IN_CLK3"));
    x.f.m_chip->get_instance(pmux1).set_symbol(bcm("att_clk_sel"), bcm("IN_CLK2"));
    MSG_EXPECT_INTERNAL_ERROR_IN(x.t.translate(top, x.f.m_chip.get()), "U2B2_CLK", "Conflicting CONSTRA settings",
                                 k_unit);
}

TEST(U2b2ClkWvDcmTranslator, GroupingPutsDcmAtomsIntoTheirBlocksConfiguration) {
    TRANSLATOR_FIXTURE x({{"cc_dcm_io_t", "top"}, {"cc_dcm_io_m_1", "mid"}});
    // Placement blocks of the die for the atoms; the model places its blocks there.
    const DYGR_PLACE_INFO* place = x.f.m_die.m_dygr.get_die().get_place_info();
    const DEV_GLOBAL_ID top_block = place->get_block_id(0, 0, 0), mid_block = place->get_block_id(1, 0, 0),
                        other_block = place->get_block_id(2, 0, 0);
    DBCM_DEVICE_BUILDER b;  // a model of the two blocks, placed at the die's blocks
    const std::int32_t top = b.add_node(-1, BCM_SYMBOL(bcm("cc_dcm_io_t")), BCM_SYMBOL(bcm("top")));
    const std::int32_t mid = b.add_node(-1, BCM_SYMBOL(bcm("cc_dcm_io_m_1")), BCM_SYMBOL(bcm("mid")));
    b.place_instance(top, top_block);
    b.place_instance(mid, mid_block);
    const std::unique_ptr<DBCM_DEVICE> device = b.build();
    U2B2_CFG_DB store;
    // The configurations go into a store of their own, made from this small model, because
    // grouping needs the instance at an atom's place and the configuration of that same instance.
    for (const std::int32_t id : {top, mid}) x.f.m_creator->create_configs(device.get(), id, &store);

    struct PLACED {
        // The kind of the location decides before the block does: the LCELL at other_block is
        // passed over though no instance stands there, while a DCM kind at the same block is an
        // error further down. Two atoms share top, so a configuration can take more than one.
        DEV_ELEMENT_ENUM kind;
        DEV_GLOBAL_ID block;
        const char* config;  // null: not grouped
    } const placed[] = {
        {DEV_ELEMENT_CC_DCM_IO_M_1, mid_block, "mid"},
        {DEV_ELEMENT_CC_DCM_IO_T, top_block, "top"},
        {DEV_ELEMENT_LCELL, other_block, nullptr},
        {DEV_ELEMENT_CC_DCM_IO_T, top_block, "top"},
    };
    KTL_INT_SET_T<unsigned, std::map<unsigned, unsigned long long>> atoms;
    std::vector<unsigned> ids;
    for (const PLACED& p : placed) {
        WV_FIXTURE::ATOM a = x.f.add_atom(CDB_ATOM_WYVERNEL_CLKBUF_ENUM);
        a.m_atom->set_location(p.kind, p.block);
        atoms.insert(a.id());
        ids.push_back(a.id());
    }
    U2B2_NETLIST::NETLIST netlist(&x.f.m_atoms);
    x.t.group_atoms(&atoms, &netlist, device.get(), &store);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // Both configurations are asked about each atom, so one that landed in the wrong
        // configuration, or in both, is found as well.
        for (const char* name : {"top", "mid"}) {
            EXPECT_EQ(store.get_config(bcm(name))->has_atom(ids[i]),
                      placed[i].config != nullptr && std::string(placed[i].config) == name)
                << i << " " << name;
        }
    }
    // A DCM location without an instance of the model is an internal error.
    WV_FIXTURE::ATOM lost = x.f.add_atom(CDB_ATOM_WYVERNEL_CLKBUF_ENUM);
    lost.m_atom->set_location(DEV_ELEMENT_CC_DCM_IO_T, other_block);
    KTL_INT_SET_T<unsigned, std::map<unsigned, unsigned long long>> one;
    one.insert(lost.id());
    MSG_EXPECT_INTERNAL_ERROR_IN(x.t.group_atoms(&one, &netlist, device.get(), &store), "U2B2_CLK",
                                 "instance.get_instance_id() != DBCM_TREE::INVALID", k_unit);
}

}  // namespace
