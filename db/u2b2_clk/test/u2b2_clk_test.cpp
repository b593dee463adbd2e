// The clock translators' framework: the registrars of the JD modules, the
// defaults the modules inherit, the clock symbol table, and the power
// helpers of the JD common clock translator.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "db/u2b2_clk/clk_br_hssi_p2c_config_creator_module.h"
#include "db/u2b2_clk/clk_br_hssi_p2c_translator_module.h"
#include "db/u2b2_clk/clk_br_io_p2c_config_creator_module.h"
#include "db/u2b2_clk/clk_br_io_p2c_translator_module.h"
#include "db/u2b2_clk/clk_br_sclkmux_config_creator_module.h"
#include "db/u2b2_clk/clk_br_sclkmux_translator_module.h"
#include "db/u2b2_clk/clk_br_spine_config_creator_module.h"
#include "db/u2b2_clk/clk_br_spine_translator_module.h"
#include "db/u2b2_clk/clk_jd_common_translator.h"
#include "db/u2b2_clk/clk_jd_hssi_p2c_config_creator_module.h"
#include "db/u2b2_clk/clk_jd_hssi_p2c_translator_module.h"
#include "db/u2b2_clk/clk_jd_io_p2c_config_creator_module.h"
#include "db/u2b2_clk/clk_jd_io_p2c_translator_module.h"
#include "db/u2b2_clk/clk_jd_spine_config_creator_module.h"
#include "db/u2b2_clk/clk_jd_spine_translator_module.h"
#include "db/u2b2_clk/clk_wv_dcm_config_creator_module.h"
#include "db/u2b2_clk/clk_wv_dcm_translator_module.h"
#include "db/u2b2_clk/u2b2_clk_ksym_auto.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/dbcm/dbcm_device.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dsym.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/msg/msg.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/u2b2/u2b2_thread_local_data.h"

namespace {

// The live registrar of class R (one per registrar unit).
template <typename R>
R* find_registrar() {
    // The loop runs through the whole list instead of stopping at the first match, so a second
    // registrar of class R fails the expectation. With no match the result stays null, which the
    // registration test asserts against before using it.
    R* found = nullptr;
    for (U2B2_MODULE_REGISTRAR* r : U2B2_MODULE_REGISTRAR::get_registrars()) {
        if (auto* as_r = dynamic_cast<R*>(r); as_r != nullptr) {
            EXPECT_EQ(found, nullptr) << "two registrars of one class";
            found = as_r;
        }
    }
    return found;
}

// One row per registrar: its family, block type, and tests of the creator's
// and translator's classes.
struct REGISTRATION_ROW {
    // Shown by SCOPED_TRACE, so a failure inside the loops over the table tells which row it came
    // from.
    const char* m_name;
    // A function rather than a pointer: the search runs when a test reaches the row, so a
    // duplicate registrar is reported under that row's trace and not while the table is being
    // built.
    std::function<U2B2_MODULE_REGISTRAR*()> m_registrar;
    DEV_FAMILY_ENUM m_family;
    // Borrowed, so the symbol must outlive the row: the rows point at entries of the clock symbol
    // table or, for "dcm", at a function-local static. The symbol is also the key under which the
    // module is looked up after registration.
    const KSYM* m_block_type;
    const char* m_block_type_text;
    // The device is passed along because the JD creators store it and are checked for it; the BR
    // and WV rows ignore the argument and test the class alone.
    std::function<bool(U2B2_CONFIG_CREATOR_MODULE*, DEV_DEVICE_ENUM)> m_creator_is;
    std::function<bool(U2B2_TRANSLATOR_MODULE*)> m_translator_is;
    // A device of the family the registrar refuses (DEV_DEVICE_INVALID: none).
    DEV_DEVICE_ENUM m_refused = DEV_DEVICE_INVALID;
    // The value expected from the creator's run_on_empty_blocks(); the BR spine and sector clock
    // mux rows set it to false.
    bool m_runs_on_empty_blocks = true;
    // A second family the registrar accepts (DEV_FAMILY_INVALID: none).
    DEV_FAMILY_ENUM m_other_family = DEV_FAMILY_INVALID;
    // Whether the creator keeps the empty reconfiguration map.
    bool m_default_rpi_map = true;
};

// For creators that offer get_family() and get_device(). The null test comes first, so a creator
// of another class answers false instead of being dereferenced.
template <typename C>
bool creator_is(U2B2_CONFIG_CREATOR_MODULE* creator, DEV_FAMILY_ENUM family, DEV_DEVICE_ENUM device) {
    auto* as_c = dynamic_cast<C*>(creator);
    return as_c != nullptr && as_c->get_family() == family && as_c->get_device() == device;
}

// R, C and T are the registrar, creator and translator classes. They are fixed by the template, so
// the lambdas need no captures. The members left out at the end keep their defaults: no refused
// device, runs on empty blocks, no second family, and the empty reconfiguration map.
template <typename R, typename C, typename T>
REGISTRATION_ROW jd_row(const char* name, const KSYM* block_type, const char* text) {
    return {name,
            [] { return find_registrar<R>(); },
            DEV_FAMILY_JADEON,
            block_type,
            text,
            [](U2B2_CONFIG_CREATOR_MODULE* c, DEV_DEVICE_ENUM d) { return creator_is<C>(c, DEV_FAMILY_JADEON, d); },
            [](U2B2_TRANSLATOR_MODULE* t) { return dynamic_cast<T*>(t) != nullptr; }};
}

// The BR creators keep neither family nor device.
template <typename R, typename C, typename T>
REGISTRATION_ROW br_row(const char* name, const KSYM* block_type, const char* text, DEV_DEVICE_ENUM refused,
                        bool runs_on_empty_blocks) {
    // The second lambda leaves its device unnamed and checks the class alone. Both values after
    // the lambdas are passed in, since the BR rows differ in them: the p2c rows refuse a device,
    // the other two do not run on empty blocks.
    return {name,
            [] { return find_registrar<R>(); },
            DEV_FAMILY_BRAMBLERIDGE,
            block_type,
            text,
            [](U2B2_CONFIG_CREATOR_MODULE* c, DEV_DEVICE_ENUM) { return dynamic_cast<C*>(c) != nullptr; },
            [](U2B2_TRANSLATOR_MODULE* t) { return dynamic_cast<T*>(t) != nullptr; },
            refused,
            runs_on_empty_blocks};
}

// The WV dynamic clock mux: families 50 and 15, block type "dcm".
REGISTRATION_ROW wv_row() {
    // Static because the returned row keeps the address of this symbol; an automatic variable
    // would leave that pointer dangling as soon as the function returns.
    static const KSYM dcm = KSYM::use(KSYM::from_id(KSYM_NAMESPACE_BCM), "dcm");
    // The initialisers are positional, so "no refused device" and "runs on empty blocks" are
    // written out, though they equal the defaults, in order to reach the second family and the
    // final false, which keeps rpi_map from being called with null arguments.
    return {"WV dynamic clock mux",
            [] { return find_registrar<U2B2_WV_DCM_REGISTRAR>(); },
            DEV_FAMILY_WYVERNEL_II,
            &dcm,
            "dcm",
            [](U2B2_CONFIG_CREATOR_MODULE* c, DEV_DEVICE_ENUM) {
                return dynamic_cast<U2B2_WV_DCM_CONFIG_CREATOR_MODULE*>(c) != nullptr;
            },
            [](U2B2_TRANSLATOR_MODULE* t) { return dynamic_cast<U2B2_WV_DCM_TRANSLATOR_MODULE*>(t) != nullptr; },
            DEV_DEVICE_INVALID,
            true,
            DEV_FAMILY_WYVERNEL,
            false};
}

// Built afresh for each caller. BR and JD rows share block types (SPINE_TAP, IO_P2C, HSSI_P2C), so
// registering a later row replaces the module that an earlier one left under the same key. A new
// registrar needs a row here to be covered by the two registration tests.
std::vector<REGISTRATION_ROW> registration_rows() {
    namespace B = U2B2_CLK_SYMBOLS::BCM;
    return {
        wv_row(),
        br_row<CLK_BR_SPINE_MODULE_REGISTRAR, CLK_BR_SPINE_CONFIG_CREATOR_MODULE, CLK_BR_SPINE_TRANSLATOR_MODULE>(
            "BR spine", &B::SPINE_TAP, "SPINE_TAP", DEV_DEVICE_INVALID, false),
        br_row<CLK_BR_SCLKMUX_MODULE_REGISTRAR, CLK_BR_SCLKMUX_CONFIG_CREATOR_MODULE, CLK_BR_SCLKMUX_TRANSLATOR_MODULE>(
            "BR sector clock mux", &B::SCLKMUX, "SCLKMUX", DEV_DEVICE_INVALID, false),
        br_row<CLK_BR_IO_P2C_MODULE_REGISTRAR, CLK_BR_IO_P2C_CONFIG_CREATOR_MODULE, CLK_BR_IO_P2C_TRANSLATOR_MODULE>(
            "BR I/O p2c", &B::IO_P2C, "IO_P2C", DEV_DEVICE_SYN_B327, true),
        br_row<CLK_BR_HSSI_P2C_MODULE_REGISTRAR, CLK_BR_HSSI_P2C_CONFIG_CREATOR_MODULE,
               CLK_BR_HSSI_P2C_TRANSLATOR_MODULE>("BR HSSI p2c", &B::HSSI_P2C, "HSSI_P2C", DEV_DEVICE_SYN_B327, true),
        jd_row<CLK_JD_SPINE_MODULE_REGISTRAR, CLK_JD_SPINE_CONFIG_CREATOR_MODULE, CLK_JD_SPINE_TRANSLATOR_MODULE>(
            "JD spine", &U2B2_CLK_SYMBOLS::BCM::SPINE_TAP, "SPINE_TAP"),
        jd_row<CLK_JD_IO_P2C_MODULE_REGISTRAR, CLK_JD_IO_P2C_CONFIG_CREATOR_MODULE, CLK_JD_IO_P2C_TRANSLATOR_MODULE>(
            "JD I/O p2c", &U2B2_CLK_SYMBOLS::BCM::IO_P2C, "IO_P2C"),
        jd_row<CLK_JD_HSSI_P2C_MODULE_REGISTRAR, CLK_JD_HSSI_P2C_CONFIG_CREATOR_MODULE,
               CLK_JD_HSSI_P2C_TRANSLATOR_MODULE>("JD HSSI p2c", &U2B2_CLK_SYMBOLS::BCM::HSSI_P2C, "HSSI_P2C"),
    };
}

// Holds the families the rows accept plus two that no row accepts, so each registrar sees both its
// own family and foreign ones. DEV_FAMILY_INVALID doubles as the "none" marker of m_other_family,
// which the acceptance test below has to allow for.
const DEV_FAMILY_ENUM k_families[] = {DEV_FAMILY_INVALID, DEV_FAMILY_WYVERNEL,    DEV_FAMILY_BRAMBLERIDGE,
                                      DEV_FAMILY_JADEON,  DEV_FAMILY_WYVERNEL_II, DEV_FAMILY_GENERIC};
// Two plain numbers and the one device that the BR p2c rows refuse. Having several values also
// shows that a JD creator stores the device it was given and not a constant.
const DEV_DEVICE_ENUM k_devices[] = {static_cast<DEV_DEVICE_ENUM>(0), static_cast<DEV_DEVICE_ENUM>(7),
                                     DEV_DEVICE_SYN_B327};

TEST(U2B2ClkRegistration, EachRegistrarAcceptsItsFamilyOnly) {
    const DYGR_SCOPED_DEVICE die;  // the WV creator reads the current die when it is made
    for (const REGISTRATION_ROW& row : registration_rows()) {
        SCOPED_TRACE(row.m_name);
        U2B2_MODULE_REGISTRAR* registrar = row.m_registrar();
        ASSERT_NE(registrar, nullptr);
        // Compares the text with a literal, so a row pointing at the wrong table entry fails here
        // and not as a confusing lookup failure further down.
        EXPECT_STREQ(row.m_block_type->cname(), row.m_block_type_text);
        EXPECT_EQ(row.m_block_type->get_namespace(), KSYM::from_id(KSYM_NAMESPACE_BCM));
        for (const DEV_FAMILY_ENUM family : k_families) {
            for (const DEV_DEVICE_ENUM device : k_devices) {
                SCOPED_TRACE(testing::Message() << "family " << family << " device " << device);
                // The module map is shared and keeps what earlier rows and devices registered, so
                // a refusal is judged by an unchanged size and not by an empty map.
                const std::size_t before = U2B2_MODULE::get_modules().size();
                U2B2_MODULE* module = registrar->register_module(family, device);
                // The check against DEV_FAMILY_INVALID is needed because that value is in
                // k_families. For a JD row, whose second family is "none", family
                // DEV_FAMILY_INVALID would otherwise equal the marker and count as accepted.
                const bool accepted = family == row.m_family ||
                                      (row.m_other_family != DEV_FAMILY_INVALID && family == row.m_other_family);
                // Worked case, the BR I/O p2c row with family BRAMBLERIDGE: devices 0 and 7 go on
                // to the checks below, DEV_DEVICE_SYN_B327 must be refused. A row whose m_refused
                // is the "none" marker refuses no device of its family.
                if (!accepted || (device == row.m_refused && device != DEV_DEVICE_INVALID)) {
                    EXPECT_EQ(module, nullptr);
                    EXPECT_EQ(U2B2_MODULE::get_modules().size(), before);
                    continue;
                }
                // Fatal, since the lines below dereference the module.
                ASSERT_NE(module, nullptr);
                // What create returned, registered under the block type.
                const auto found = U2B2_MODULE::get_modules().find(*row.m_block_type);
                ASSERT_NE(found, U2B2_MODULE::get_modules().end());
                // The same key is registered again for each accepted device, so this also shows
                // that the newest module takes over the entry. The map holds the module through a
                // smart pointer; the one returned by register_module is borrowed.
                EXPECT_EQ(found->second.get(), module);
                EXPECT_EQ(module->get_bcm_type(), *row.m_block_type);
                EXPECT_TRUE(row.m_creator_is(module->get_creator(), device));
                EXPECT_TRUE(row.m_translator_is(module->get_translator()));
            }
        }
    }
}

TEST(U2B2ClkRegistration, ModulesKeepTheFrameworkDefaults) {
    // Needed for the WV row, whose creator reads the current die on construction; it has to be in
    // place before the first register_module.
    const DYGR_SCOPED_DEVICE die;
    for (const REGISTRATION_ROW& row : registration_rows()) {
        SCOPED_TRACE(row.m_name);
        // Device 0 is accepted by the registrar of each row, as the test above checks, so each row
        // yields a module here.
        U2B2_MODULE* module = row.m_registrar()->register_module(row.m_family, static_cast<DEV_DEVICE_ENUM>(0));
        ASSERT_NE(module, nullptr);
        U2B2_CONFIG_CREATOR_MODULE* creator = module->get_creator();
        U2B2_TRANSLATOR_MODULE* translator = module->get_translator();
        EXPECT_EQ(creator->run_on_empty_blocks(), row.m_runs_on_empty_blocks);
        // Without an argument set_lax_mode is the getter. Calling it through a const reference
        // compiles only while that overload is const.
        const U2B2_TRANSLATOR_MODULE& query = *translator;
        // The inherited setters drop their value: after setting true, both the lax mode and the
        // firmware-read skip still read false. A module that starts to honour either one will fail
        // here.
        translator->set_lax_mode(true);
        EXPECT_FALSE(query.set_lax_mode());
        translator->set_skip_firmware_read(true);
        EXPECT_FALSE(translator->skip_firmware_read());
        // The empty defaults do nothing with null arguments.
        creator->port_map_power(nullptr, nullptr, nullptr);
        // Skipped for the WV creator, which does not keep the empty default and so is not handed
        // null pointers.
        if (row.m_default_rpi_map) creator->rpi_map(nullptr, nullptr, nullptr, nullptr);
        // Clean-up is called with no set-up before it, so the defaults must cope with serial data
        // that was never initialised.
        creator->cleanup_serial_data();
        translator->detect_blc_routing(nullptr, nullptr, nullptr, nullptr);  // no cache, no difference: nothing
        translator->postfit_work(nullptr, nullptr);
        translator->cleanup_serial_data();
    }
}

TEST(U2B2ClkSymbols, TableHoldsEveryEntryInItsNamespace) {
    std::size_t count = 0;
    const U2B2_CLK_SYMBOLS::ENTRY* entries = U2B2_CLK_SYMBOLS::get_entries(&count);
    // Fatal, because the loop below indexes by this count. It is the sum of the per-group counts
    // at the end: 3 + 147 + 4 + 2 + 34 + 4 + 3 + 1 = 198. Adding a symbol means changing both
    // places.
    ASSERT_EQ(count, 198u);
    // Used for two groups, BCM and CLK, which is why equal names in them give equal symbols.
    const KSYM bcm = KSYM::use_namespace("BCM");
    const std::map<std::string, KSYM> namespace_of = {
        {"ATOM_TYPE", KSYM::from_id(KSYM_NAMESPACE_CDB_ATOM_TYPE)},
        {"BCM", bcm},
        {"CLK", bcm},
        {"ITERM", KSYM::from_id(KSYM_NAMESPACE_DB_INPUT_PORT_TYPE)},
        {"LOCATION_ELEMENT", KSYM::from_id(KSYM_NAMESPACE_DEV_LOCATION_ELEMENT)},
        {"OTERM", KSYM::from_id(KSYM_NAMESPACE_DB_OUTPUT_PORT_TYPE)},
        {"REGISTER", KSYM::use_namespace("REGISTER")},
        {"U2B", KSYM::use_namespace("U2B")},
    };
    std::map<std::string, int> per_group;
    // Uniqueness is per group and key together: POWERDOWN may stand in both BCM and CLK, but not
    // twice in one of them.
    std::set<std::pair<std::string, std::string>> keys;
    for (std::size_t i = 0; i < count; ++i) {
        const U2B2_CLK_SYMBOLS::ENTRY& e = entries[i];
        SCOPED_TRACE(std::string(e.m_group) + "::" + e.m_key);
        const KSYM sym = *e.m_symbol;
        ASSERT_FALSE(sym.is_null());
        // at() throws for a group missing from the map, so a new group fails the test until its
        // namespace is listed above.
        EXPECT_EQ(sym.get_namespace(), namespace_of.at(e.m_group));
        EXPECT_TRUE(keys.emplace(e.m_group, e.m_key).second) << "repeated key";
        // Named entries hold their key's text; port types their enumerator's.
        if (std::strcmp(e.m_group, "ITERM") != 0 && std::strcmp(e.m_group, "OTERM") != 0) {
            EXPECT_STREQ(sym.cname(), e.m_key);
        }
        ++per_group[e.m_group];
    }
    // Comparing whole maps also catches what the total cannot: an entry moved from one group to
    // another, which leaves the sum at 198.
    EXPECT_EQ(per_group, (std::map<std::string, int>{{"ATOM_TYPE", 3},
                                                     {"BCM", 147},
                                                     {"CLK", 4},
                                                     {"ITERM", 2},
                                                     {"LOCATION_ELEMENT", 34},
                                                     {"OTERM", 4},
                                                     {"REGISTER", 3},
                                                     {"U2B", 1}}));
}

TEST(U2B2ClkSymbols, SharedNamesAndPortTypes) {
    namespace S = U2B2_CLK_SYMBOLS;
    // The two groups share one namespace, so the same text must give the same symbol and either
    // spelling may be used in code.
    EXPECT_EQ(S::CLK::POWERDOWN, S::BCM::POWERDOWN);
    EXPECT_EQ(S::CLK::powermode_dc, S::BCM::powermode_dc);
    // The symbol's text keeps "dolsgn" spelled out just as the identifier does; nothing converts
    // it on the way into the table.
    EXPECT_STREQ(S::BCM::clk_2to1_s_dolsgn_cs_dolsgn_1.cname(), "clk_2to1_s_dolsgn_cs_dolsgn_1");
    EXPECT_EQ(S::U2B::UID, KSYM::use(KSYM::from_id(KSYM_NAMESPACE_U2B), "UID"));
    // Port entries are made from enumerators, not from their key's text, so the numbers are pinned
    // here. Renumbering a port type breaks these expectations even if the names stay the same.
    EXPECT_EQ(S::ITERM::ENABLE, dsym_enum_to_symbol(static_cast<DB_INPUT_PORT_TYPE>(179)).get_symbol());
    EXPECT_EQ(S::ITERM::INCLK, dsym_enum_to_symbol(static_cast<DB_INPUT_PORT_TYPE>(3614)).get_symbol());
    EXPECT_EQ(S::OTERM::OUTCLK, dsym_enum_to_symbol(static_cast<DB_OUTPUT_PORT_TYPE>(4546)).get_symbol());
    EXPECT_EQ(S::OTERM::CLOCK_DIV4, dsym_enum_to_symbol(static_cast<DB_OUTPUT_PORT_TYPE>(15005)).get_symbol());
    EXPECT_EQ(S::ATOM_TYPE::JADEON_CLK_GATE, dsym_enum_to_symbol(CDB_ATOM_JADEON_CLK_GATE_ENUM).get_symbol());
    // The "no port type" rows moved past the clock ports; numbers between rows stay no port type.
    EXPECT_GT(dsym_get_max_enum<DB_INPUT_PORT_TYPE>(), 3614);
    EXPECT_GT(dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>(), 15005);
    // The values sit right beside rows in use: 178 and 180 around ENABLE at 179, and 3615 just
    // after INCLK at 3614. An off-by-one in the table would make one of them non-null.
    for (const int between : {21, 178, 180, 3615}) {
        EXPECT_TRUE(dsym_enum_to_symbol(static_cast<DB_INPUT_PORT_TYPE>(between)).is_null()) << between;
    }
    // Likewise for outputs: 4545 comes directly before OUTCLK at 4546, and 15002 lies in the gap
    // below CLOCK_DIV4 at 15005.
    for (const int between : {256, 4545, 15002}) {
        EXPECT_TRUE(dsym_enum_to_symbol(static_cast<DB_OUTPUT_PORT_TYPE>(between)).is_null()) << between;
    }
    // A scoped block name converts from its BCM entry.
    const KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> spine(S::BCM::SPINE_TAP);
    EXPECT_EQ(spine.get_symbol(), S::BCM::SPINE_TAP);
}

}  // namespace

namespace {

using BCM_SYMBOL = KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>;

// Equal texts give equal symbols, so a test may compare an attribute with a freshly made
// bcm("TRUE") although the fixture built its own copy earlier.
BCM_SYMBOL bcm(const char* text) { return BCM_SYMBOL(KSYM::use(KSYM::use_namespace("BCM"), text)); }

// A periphery-to-core block "p2c" with its two row clock muxes and its test
// block; the test block's kind decides how its 4:1 mux is switched off.
// powerdown_mode of the block takes TRUE/FALSE; that of the muxes only
// POWER_UP/POWER_DOWN.
struct P2C_FIXTURE {
    // WITH_CLKMUX_DFT has the attribute and also the child, to show which one wins;
    // WITH_BURSTOUT_INT has just the child; WITH_NEITHER leaves no way to switch the mux off and
    // must raise an error.
    enum TEST_BLOCK { WITH_CLKMUX_DFT, WITH_BURSTOUT_INT, WITH_NEITHER };
    explicit P2C_FIXTURE(TEST_BLOCK kind) {
        namespace B = U2B2_CLK_SYMBOLS::BCM;
        DBCM_DEVICE_BUILDER b;
        const BCM_SYMBOL block_type = bcm("p2c_type"), mux_type = bcm("mux_type"), test_type = bcm("test_type"),
                         burst_type = bcm("burst_out_type");
        // Parent -1 makes the block the root. The type names are made up, but the children's
        // instance names come from the symbol table: p2c_powerdown is given the block alone and
        // has to reach the muxes and the test block from there.
        m_block = b.add_node(-1, block_type, bcm("p2c"));
        m_top = b.add_node(m_block, mux_type, BCM_SYMBOL(B::mp2c_mux_top));
        m_bot = b.add_node(m_block, mux_type, BCM_SYMBOL(B::mp2c_mux_bot));
        m_test = b.add_node(m_block, test_type, BCM_SYMBOL(B::cc_dcm_test));
        const BCM_SYMBOL up(B::POWERUP), down(B::POWERDOWN);
        // Attributes belong to types, not nodes, so burst_type can be given its power attribute
        // even for the kind that adds no node of that type.
        for (const BCM_SYMBOL type : {block_type, mux_type, test_type, burst_type}) {
            b.add_custom_attribute(type, B::powermode_dc, {up, down}, up);
        }
        b.add_custom_attribute(block_type, B::powerdown_mode, {bcm("FALSE"), bcm("TRUE")}, bcm("FALSE"));
        const BCM_SYMBOL p_up(B::POWER_UP), p_down(B::POWER_DOWN);
        // Same attribute name as on the block but other legal values, so a helper that wrote a
        // fixed TRUE or POWER_DOWN would be wrong for one of the two.
        b.add_custom_attribute(mux_type, B::powerdown_mode, {p_up, p_down}, p_up);
        if (kind == WITH_CLKMUX_DFT) {
            b.add_custom_attribute(test_type, B::clkmux_dft, {BCM_SYMBOL(B::CLKIN0), BCM_SYMBOL(B::CLKOFF)},
                                   BCM_SYMBOL(B::CLKIN0));
        }
        // The burstout_int child exists in both other kinds; it is only used without clkmux_dft.
        if (kind != WITH_NEITHER) {
            // In the WITH_NEITHER kind this stays -1, so tests of that kind must not look the id
            // up.
            m_burst_out = b.add_node(m_test, burst_type, BCM_SYMBOL(B::burstout_int));
            b.add_custom_attribute(burst_type, B::dcm41_sel, {BCM_SYMBOL(B::CLKIN0), BCM_SYMBOL(B::CLKIN1)},
                                   BCM_SYMBOL(B::CLKIN1));
        }
        // Nodes and attributes have to be added before build(), and the chip is created last, over
        // the finished device.
        m_device = b.build();
        m_chip = std::make_unique<DBCM_CHIP>(m_device.get());
    }
    // Reads back what was written. The result is a null symbol both for an attribute the type
    // lacks and for one that was not written yet; the last value given to add_custom_attribute
    // does not show up here.
    KSYM get(std::int32_t id, KSYM name) { return m_chip->get_instance(id).get_symbol(name); }

    // Declared before the chip so that it is destroyed after it: the chip is created from a raw
    // pointer to this device.
    std::unique_ptr<DBCM_DEVICE> m_device;
    std::unique_ptr<DBCM_CHIP> m_chip;
    std::int32_t m_block = -1, m_top = -1, m_bot = -1, m_test = -1, m_burst_out = -1;
};

TEST(U2B2ClkCommonPower, PowerValuesFollowTheAttributesLegalValues) {
    namespace B = U2B2_CLK_SYMBOLS::BCM;
    P2C_FIXTURE f(P2C_FIXTURE::WITH_CLKMUX_DFT);
    // Not initialised with serial data: the power helpers work from the instance alone and need no
    // current device.
    const CLK_JD_COMMON_TRANSLATOR common;
    // An instance is a handle, not a copy: what the helpers write through it is read back from the
    // chip by id.
    DBCM_INSTANCE block = f.m_chip->get_instance(f.m_block);
    DBCM_INSTANCE mux = f.m_chip->get_instance(f.m_top);
    DBCM_INSTANCE test_block = f.m_chip->get_instance(f.m_test);
    common.powerup(block);
    common.p2c_powerup(mux);
    common.powerup(test_block);
    EXPECT_EQ(f.get(f.m_block, B::powermode_dc), B::POWERUP);
    EXPECT_EQ(f.get(f.m_block, B::powerdown_mode), bcm("FALSE").get_symbol());
    EXPECT_EQ(f.get(f.m_top, B::powerdown_mode), B::POWER_UP);
    // No powerdown_mode: only powermode_dc is written.
    EXPECT_EQ(f.get(f.m_test, B::powermode_dc), B::POWERUP);
    EXPECT_TRUE(f.get(f.m_test, B::powerdown_mode).is_null());
    // The same call gives TRUE on the block and POWER_DOWN on the mux, each taken from the legal
    // values of its own type.
    common.powerdown(block);
    common.powerdown(mux);
    EXPECT_EQ(f.get(f.m_block, B::powermode_dc), B::POWERDOWN);
    EXPECT_EQ(f.get(f.m_block, B::powerdown_mode), bcm("TRUE").get_symbol());
    EXPECT_EQ(f.get(f.m_top, B::powerdown_mode), B::POWER_DOWN);
}

// A translation's definitions write what the plain forms write, over more
// intents than the table keeps at once (their entries are taken over and
// found again) and of every mix of the attributes it holds.
TEST(U2B2ClkCommonPower, DefinitionsOfATranslationWriteAsThePlainForms) {
    namespace B = U2B2_CLK_SYMBOLS::BCM;
    using DEFINITIONS = CLK_JD_COMMON_TRANSLATOR::DEFINITIONS;
    DBCM_DEVICE_BUILDER b;
    const std::int32_t top = b.add_node(-1, bcm("defs_top_t"), bcm("defs_top"));
    std::vector<std::int32_t> ids;
    // 40 types with two nodes each make 80 instances. The cases below repeat every four types, so
    // each mix of attributes occurs in ten of them.
    constexpr int k_types = 40;
    for (int t = 0; t < k_types; ++t) {
        const BCM_SYMBOL type = bcm(("defs_t" + std::to_string(t)).c_str());
        switch (t % 4) {
            case 0:  // power and a select
                b.add_custom_attribute(type, B::powermode_dc, {BCM_SYMBOL(B::POWERUP), BCM_SYMBOL(B::POWERDOWN)},
                                       BCM_SYMBOL(B::POWERUP));
                b.add_custom_attribute(type, B::sel, {BCM_SYMBOL(B::CLK1), BCM_SYMBOL(B::CLK2)}, BCM_SYMBOL(B::CLK1));
                break;
            case 1:  // power with a TRUE/FALSE power-down mode
                b.add_custom_attribute(type, B::powermode_dc, {BCM_SYMBOL(B::POWERUP), BCM_SYMBOL(B::POWERDOWN)},
                                       BCM_SYMBOL(B::POWERUP));
                b.add_custom_attribute(type, B::powerdown_mode, {bcm("FALSE"), bcm("TRUE")}, bcm("FALSE"));
                break;
            case 2:  // only a POWER_UP/POWER_DOWN power-down mode; a select of one value
                b.add_custom_attribute(type, B::powerdown_mode, {BCM_SYMBOL(B::POWER_UP), BCM_SYMBOL(B::POWER_DOWN)},
                                       BCM_SYMBOL(B::POWER_UP));
                b.add_custom_attribute(type, B::sel, {BCM_SYMBOL(B::CLK2)}, BCM_SYMBOL(B::CLK2));
                break;
            default:  // a gate's settings, no power
                b.add_custom_attribute(type, B::clkgate_cfg, {BCM_SYMBOL(B::COMB)}, BCM_SYMBOL(B::COMB));
                b.add_direct_attribute(type, B::clkgate_dft, 2);
                break;
        }
        // Two nodes per type, so that an entry made for one node can be found again for the other.
        for (int k = 0; k < 2; ++k) {
            ids.push_back(b.add_node(top, type, bcm(("defs_i" + std::to_string(t) + "_" + std::to_string(k)).c_str())));
        }
    }
    const std::unique_ptr<DBCM_DEVICE> device = b.build();
    // Two chips over one device, so ids and legal values agree. `plain` is written by the plain
    // forms and `cached` through the definitions; the dumps at the end compare them.
    DBCM_CHIP plain(device.get()), cached(device.get());
    const CLK_JD_COMMON_TRANSLATOR common;
    DEFINITIONS definitions;
    for (int round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < ids.size(); ++i) {
            // Every intent in turn, then the same again from the other end.
            const std::int32_t id = ids[round == 1 ? ids.size() - 1 - i : (i % 2) * (ids.size() / 2) + i / 2];
            SCOPED_TRACE(std::to_string(round) + " " + std::to_string(id));
            DBCM_INSTANCE a = plain.get_instance(id), c = cached.get_instance(id);
            // The parity flips with the round, so a node powered up in round 0 is powered down in
            // round 1 and up again in round 2; stale entries for the other direction would show.
            if ((round + id) % 2 == 0) {
                common.powerup(a);
                common.powerup(c, definitions);
            } else {
                common.powerdown(a);
                common.powerdown(c, definitions);
            }
            // In round 2 CLK1 is asked for, which the types with a one-value select do not list,
            // and other types have no select at all. No result is spelled out: the cached form
            // must give the same answer as the plain one, success or not.
            const KSYM select = round == 2 ? B::CLK1 : B::CLK2;
            EXPECT_EQ(definitions.set(c, DEFINITIONS::SEL, B::sel, select), a.set_symbol(B::sel, select));
            EXPECT_EQ(definitions.set(c, DEFINITIONS::CLKGATE_CFG, B::clkgate_cfg, B::COMB),
                      a.set_symbol(B::clkgate_cfg, B::COMB));
            EXPECT_EQ(definitions.set(c, DEFINITIONS::CLKGATE_DFT, B::clkgate_dft, B::TEST_OFF),
                      a.set_symbol(B::clkgate_dft, B::TEST_OFF));
        }
    }
    // An empty instance must be tolerated by a table already in use. This comes before the dumps,
    // so a stray write to the cached chip would show up in the comparison.
    DBCM_INSTANCE none;
    common.powerup(none, definitions);
    EXPECT_FALSE(definitions.set(none, DEFINITIONS::SEL, B::sel, B::CLK1));
    std::ostringstream expected, written;
    plain.write_heir_debug_file(expected, top);
    cached.write_heir_debug_file(written, top);
    EXPECT_EQ(written.str(), expected.str());
    // Two dumps without any settings would be equal as well; these two lines make sure that both
    // styles of power-down value were really written.
    EXPECT_NE(expected.str().find("powerdown_mode = TRUE"), std::string::npos);
    EXPECT_NE(expected.str().find("powerdown_mode = POWER_UP"), std::string::npos);
}

TEST(U2B2ClkCommonPower, P2cPowerdownSwitchesTheTestMuxOff) {
    namespace B = U2B2_CLK_SYMBOLS::BCM;
    const CLK_JD_COMMON_TRANSLATOR common;
    {
        SCOPED_TRACE("clkmux_dft");
        // Each scope builds its own fixture, so values written in one case cannot satisfy the
        // expectations of the next.
        P2C_FIXTURE f(P2C_FIXTURE::WITH_CLKMUX_DFT);
        DBCM_INSTANCE block = f.m_chip->get_instance(f.m_block);
        common.p2c_powerdown(block);
        // Only the block was passed in, so this checks that the power-down spreads to both muxes
        // and the test block.
        for (const std::int32_t id : {f.m_block, f.m_top, f.m_bot, f.m_test}) {
            EXPECT_EQ(f.get(id, B::powermode_dc), B::POWERDOWN) << id;
        }
        EXPECT_EQ(f.get(f.m_test, B::clkmux_dft), B::CLKOFF);
        // burstout_int is not touched when clkmux_dft exists.
        EXPECT_TRUE(f.get(f.m_burst_out, B::dcm41_sel).is_null());
        EXPECT_TRUE(f.get(f.m_burst_out, B::powermode_dc).is_null());
    }
    {
        SCOPED_TRACE("burstout_int");
        P2C_FIXTURE f(P2C_FIXTURE::WITH_BURSTOUT_INT);
        DBCM_INSTANCE block = f.m_chip->get_instance(f.m_block);
        common.p2c_powerdown(block);
        // CLKIN0 is not the value the fixture gave last for this attribute, so it has to come from
        // the power-down itself. The child is also powered down here, unlike in the clkmux_dft
        // case.
        EXPECT_EQ(f.get(f.m_burst_out, B::dcm41_sel), B::CLKIN0);
        EXPECT_EQ(f.get(f.m_burst_out, B::powermode_dc), B::POWERDOWN);
        EXPECT_EQ(f.get(f.m_bot, B::powerdown_mode), B::POWER_DOWN);
    }
    {
        SCOPED_TRACE("neither");
        // Keeps the expected error off the test's output; the earlier setting is remembered and
        // put back at the end of the scope.
        const bool echo = msg_set_stderr_echo(false);
        P2C_FIXTURE f(P2C_FIXTURE::WITH_NEITHER);
        DBCM_INSTANCE block = f.m_chip->get_instance(f.m_block);
        // Pins the message's module, its text and the source it is raised from, so rewording the
        // error or moving the helper means changing this line too.
        MSG_EXPECT_INTERNAL_ERROR_IN(common.p2c_powerdown(block), "U2B2_CLK",
                                     "Unable to configure the 4:1 mux in the cc_dcm_test",
                                     "db/u2b2_clk/clk_jd_common_translator");
        msg_set_stderr_echo(echo);
    }
}

TEST(U2B2ClkCommonPower, SetUpNeedsTheCurrentDevicesDie) {
    const bool echo = msg_set_stderr_echo(false);
    // The current device is global state shared with the other tests, so it is saved here and
    // restored before the second half installs its own.
    const DEV_DEVICE* before = DMGR_UTILITY::get_current_device();
    DMGR_UTILITY::set_current_device(nullptr);
    CLK_JD_COMMON_TRANSLATOR unbound;
    // The expected text is the asserted condition itself, so rewriting that condition in the
    // translator changes what has to stand here.
    MSG_EXPECT_INTERNAL_ERROR_IN(unbound.initialize_serial_data(), "U2B2_CLK",
                                 "m_route_info && m_route_info->is_data_loaded()",
                                 "db/u2b2_clk/clk_jd_common_translator");
    DMGR_UTILITY::set_current_device(before);
    msg_set_stderr_echo(echo);
    {
        // Makes a device current for this scope and is declared before the translator, so it
        // outlives it.
        DYGR_SCOPED_DEVICE device;
        CLK_JD_COMMON_TRANSLATOR common;
        common.initialize_serial_data();
        // Compares pointers: the translator must use the route info that belongs to the current
        // device, not one of its own.
        EXPECT_EQ(common.get_route_info(), dygr_get_route_info(DMGR_UTILITY::get_current_device()));
        EXPECT_NE(common.get_place_info(), nullptr);
        // Bound once: a later call keeps what was bound.
        const DYGR_ROUTE_INFO* bound = common.get_route_info();
        common.initialize_serial_data();
        EXPECT_EQ(common.get_route_info(), bound);
    }
}

}  // namespace

namespace {

// The translators' per-thread data: set on one thread, another sees none.
TEST(U2B2ClkCore, ThreadLocalDataBelongsToItsThread) {
    // Relies on earlier tests in this process leaving the main thread's pointer unset, just as
    // this test does at its end.
    EXPECT_EQ(u2b2_get_thread_local_data(), nullptr);
    DBCM_DEVICE_BUILDER b;
    b.add_node(-1, KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>(U2B2_CLK_SYMBOLS::BCM::SPINE_TAP),
               KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>(U2B2_CLK_SYMBOLS::BCM::SPINE_TAP));
    const std::unique_ptr<DBCM_DEVICE> device = b.build();
    DBCM_CHIP chip(device.get());
    U2B2_THREAD_LOCAL_DATA data{&chip};
    u2b2_set_thread_local_data(&data);
    // Starts non-null, so a null afterwards proves that the other thread ran and stored its own
    // answer.
    const U2B2_THREAD_LOCAL_DATA* seen = &data;
    // join() makes the thread finish before `seen` is read, so the captured reference needs no
    // lock.
    std::thread([&seen] { seen = u2b2_get_thread_local_data(); }).join();
    EXPECT_EQ(seen, nullptr);
    ASSERT_EQ(u2b2_get_thread_local_data(), &data);
    EXPECT_EQ(u2b2_get_thread_local_data()->m_chip, &chip);
    // `data` and `chip` are locals of this test; without the reset the thread would keep a
    // dangling pointer for whatever test runs next.
    u2b2_set_thread_local_data(nullptr);
    EXPECT_EQ(u2b2_get_thread_local_data(), nullptr);
}

}  // namespace
