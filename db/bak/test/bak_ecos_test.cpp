// Tests of the engineering-change utilities, the message table, the W93 fix
// sets and the atom parameter map.
//
// Atoms are small named test atoms of the W93 transceiver types; their
// parameters live in the built-in parameter store, so a test sets the values
// a rule reads and sees the values it writes.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "db/bak/bak_ecos.h"
#include "db/bak/bak_msgs.h"
#include "db/cdb_atom/cdb_atom_blackbox.h"
#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "platform/acf/acf_variable_names.h"
#include "platform/astr/astr.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/cdb_atom_definitions.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_namespace.h"
#include "platform/hssi/hssi_ksf.h"
#include "platform/ksym/ksym.h"
#include "platform/msg/msg.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

constexpr CDB_ATOM_TYPE HIP = CDB_ATOM_HD_ZOLPE3_HIP_ENUM;
constexpr CDB_ATOM_TYPE ADAPTATION = CDB_ATOM_PM_ADAPTATION_ENUM;
constexpr CDB_ATOM_TYPE RX = CDB_ATOM_PM_RX_ENUM;
constexpr CDB_ATOM_TYPE SD = CDB_ATOM_PM_SD_ENUM;

// A dynamic atom of one of the W93 types, with an optional definition.
class ECO_ATOM : public cdb_atom_test::TEST_ATOM {
  public:
    // The definition is borrowed: the atom keeps the bare pointer and frees nothing, so a
    // definition has to live longer than the atoms built on it. Tests that work only through the
    // parameter store leave it null.
    explicit ECO_ATOM(CDB_ATOM_TYPE type, const CDB_ATOM_DEFINITION* definition = nullptr)
        : TEST_ATOM(type, 0, 0), m_definition(definition) {}
    // Sends a visitor to its dynamic-atom branch. The parameter map reads an atom's definition
    // through this path; the blackbox atom in ParameterMapErrors takes another branch and ends in
    // default_visit.
    void accept_visitor(CDB_ATOM_VISITOR* visitor) override {
        visitor->visit_atom_dynamic(reinterpret_cast<CDB_ATOM_DYNAMIC*>(static_cast<CDB_ATOM_NODE*>(this)));
    }
    const CDB_ATOM_DEFINITION* get_atom_definition() const override { return m_definition; }

  private:
    const CDB_ATOM_DEFINITION* m_definition;
};

// An accessor that refuses every write.
class REFUSING_STORE : public CGA_PARAMETER_STORE {
  public:
    // Just the enum and uint writes are overridden, so reads still go through the base store. A
    // false result here is what the BAK_ECOS_UTIL setters report as the internal error "changed".
    bool set_enum_data(CDB_ATOM_NODE*, CGA_ENUM_DATA_ENUM, const KTL_ENUM_BASE&) override { return false; }
    bool set_uint_data(CDB_ATOM_NODE*, CGA_UINT_DATA_ENUM, unsigned) override { return false; }
};

// The length of the text becomes the bit count, so leading zeros matter: "10000" and "010000" both
// set bit 4, but give vectors of 5 and 6 bits.
KTL_BOOL_VECTOR bits(const std::string& text) {  // "010000": the rightmost character is bit 0
    KTL_BOOL_VECTOR v(static_cast<std::uint32_t>(text.size()));
    // Index i counts bits from the right. For "010000", i = 4 reads text[6 - 1 - 4] = text[1], the
    // '1', and sets bit 4.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[text.size() - 1 - i] == '1') v.set(static_cast<std::uint32_t>(i));
    return v;
}

// Fixture for tests that share process-wide state: the parameter store, user strings, KSF
// assignments, settings, captured messages and the current device. SetUp empties what could remain
// from an earlier test, and TearDown takes back what a test body sets, also when an ASSERT ended
// the body early.
class BakEco : public testing::Test {
  protected:
    void SetUp() override {
        // The previous echo state is kept so that TearDown can put it back instead of assuming a
        // default.
        m_echo = msg_set_stderr_echo(false);
        // Must come before atoms are added, because add_atom names them in this namespace. An atom
        // added as "rx" reads back as "top|rx".
        netlist.set_namespace(ns.get());
        store().clear();
        astr_clear_enum_data_user_strings();
        hssi_clear_ksf_assignments();
        msg_capture_clear();
        msg_debug_capture_clear();
    }
    void TearDown() override {
        // The current device was set from a raw pointer to m_device, which is destroyed with the
        // fixture right after this method, so the pointer has to be withdrawn first.
        DMGR_UTILITY::set_current_device(nullptr);
        // Settings are cleared one by one by name. A test that sets a further setting needs it
        // added to this list, or the value carries over into later tests.
        for (const char* name : {"bak_eco_w93_hssi", "bypass_bak_eco_w93_version_check", "bak_eco_w93_pcie_1602_1611",
                                 "bypass_bak_eco_w93_pcie_1602_1611_version_check", "msg_debug_level_BAK"})
            cfg_clear_value(name);
        store().clear();
        msg_set_stderr_echo(m_echo);
    }

    static CGA_PARAMETER_STORE& store() { return cga_parameter_store(); }

    // Adds the atom to the fixture's netlist unless another one is passed, as for a hard IP placed
    // in a blackbox's child netlist. The name is made in the fixture's namespace in both cases.
    CDB_ATOM_NODE* add_atom(CDB_ATOM_NODE* atom, const char* name, CDB_ATOM_NETLIST* into = nullptr) {
        return cdb_atom_test::add_named_atom(into != nullptr ? *into : netlist, *ns, atom, name);
    }
    CDB_ATOM_NODE* add_atom(CDB_ATOM_TYPE type, const char* name) { return add_atom(new ECO_ATOM(type), name); }

    // Takes plain numbers so that tests can set parameters by id. Ids and enum names reach the
    // same value: 56292 is CGA_ENUM_PM_RX_EQ_BW_SEL and 56317 is CGA_ENUM_PM_RX_ONE_STAGE_ENABLE.
    static void set_enum(CDB_ATOM_NODE* atom, int parameter, int value) {
        store().set_enum_data(atom, CGA_ENUM_DATA_ENUM(parameter), KTL_ENUM_BASE(value));
    }
    static int get_enum(CDB_ATOM_NODE* atom, int parameter) {
        // The tests store no -99, so a read that leaves the variable untouched shows up as a wrong
        // value and not as a plausible 0.
        KTL_ENUM_BASE value(-99);
        store().get_enum_data(atom, CGA_ENUM_DATA_ENUM(parameter), &value);
        return value.get_value();
    }
    static void set_rate(CDB_ATOM_NODE* atom, std::int64_t rate) {
        store().set_time_data(atom, CGA_TIME_PM_RX_DATARATE, BIG_TIME(rate));
    }

    // A pm_rx atom whose one-stage rule qualifies (56301 = 2, 56324 = 0).
    CDB_ATOM_NODE* add_rx(const char* name, std::int64_t rate, int one_stage) {
        CDB_ATOM_NODE* rx = add_atom(RX, name);
        set_rate(rx, rate);
        set_enum(rx, 56301, 2);
        set_enum(rx, 56324, 0);
        set_enum(rx, 56317, one_stage);
        // 5 is neither of the values the rule writes here (0 or 1), so a later 5 proves that the
        // follow-up write did not happen.
        set_enum(rx, 56292, 5);
        return rx;
    }

    // Makes a device of the given part current for the rest of the test. The device is built from
    // a pointer to the basic info, so the info has to exist first and stay alive as long as the
    // device.
    void use_device(DEV_PART_ENUM part) {
        m_info = std::make_unique<DEV_BASIC_INFO>(DEV_PART_MANAGER().get_device_of(part), part);
        m_device = std::make_unique<DEV_DEVICE>(m_info.get());
        DMGR_UTILITY::set_current_device(m_device.get());
    }

    // The ids of the posted top-level messages, in order.
    static std::vector<unsigned> posted_ids() {
        std::vector<unsigned> ids;
        // Sub-messages hang below their parent in the capture and are not walked here, so a fix
        // set that ran shows up as two ids: its parent and its summary.
        for (const MSG_CAPTURED_MESSAGE& m : msg_capture_messages())
            if (m.kind != MSG_KIND_DEBUG) ids.push_back(m.id);
        return ids;
    }

    std::unique_ptr<HDB_NAMESPACE> ns{HDB_NAMESPACE::create("rev", "top")};
    CDB_ATOM_NETLIST child;  // a blackbox's child netlist; outlives `netlist`, which may link it
    CDB_ATOM_NETLIST netlist;

  private:
    bool m_echo = true;
    // Declared before m_device so that it is destroyed after it, because the device was built with
    // a pointer to this object.
    std::unique_ptr<DEV_BASIC_INFO> m_info;
    std::unique_ptr<DEV_DEVICE> m_device;
};

// ---------------------------------------------------------------- version index
TEST_F(BakEco, VersionIndexPacksReleaseOrdinalAndBuild) {
    struct CASE {
        int year, release, build;
        std::uint32_t expected;
    };
    // The top byte holds the release ordinal and the build starts at bit 8. From year 5 on the
    // ordinals here equal 2 * (year - 4) + release: 17.1 gives 2 * 13 + 1 = 27 = 0x1B. Year 4
    // differs: 4.1 is 0, 4.2 is 1 and 4.3 is 0xFF.
    const CASE cases[] = {
        {4, 1, 0, 0x00000000u},  {4, 2, 0, 0x01000000u},
        {4, 3, 7, 0xFF000700u},  {5, 0, 0, 0x02000000u},
        {5, 1, 0, 0x03000000u},  {16, 0, 222, 0x18000000u | (222u << 8)},
        {16, 1, 0, 0x19000000u}, {17, 1, 150, 0x1B000000u | (150u << 8)},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "." + std::to_string(c.release) + " build " + std::to_string(c.build));
        // The index is a signed int, so it is cast before the comparison with the unsigned
        // pattern. 4.3 build 7 is 0xFF000700, which is negative as an int.
        EXPECT_EQ(static_cast<std::uint32_t>(BAK_ECOS_UTIL::compute_version_index(c.year, c.release, c.build)),
                  c.expected);
    }
    // Ordinals from 128 on make negative indices: windows compare signed.
    EXPECT_LT(BAK_ECOS_UTIL::compute_version_index(4, 3, 0), BAK_ECOS_UTIL::compute_version_index(4, 1, 0));
    // Years below 4 have no ordinal; the precondition stops them with an internal error instead of
    // returning some index.
    MSG_EXPECT_INTERNAL_ERROR_IN(BAK_ECOS_UTIL::compute_version_index(3, 1, 0), "BAK", "year >= 4", "db/bak/bak_ecos");
}

// ---------------------------------------------------------------- writing parameters
TEST_F(BakEco, SetEnumDataWritesOnlyWhatDiffers) {
    CDB_ATOM_NODE* rx = add_atom(RX, "rx");
    // User strings turn the numbers in the change records into texts, so 1 is reported as "high"
    // and 0 as "low" below.
    astr_set_enum_data_user_string(CGA_ENUM_PM_RX_EQ_BW_SEL, 0, "low");
    astr_set_enum_data_user_string(CGA_ENUM_PM_RX_EQ_BW_SEL, 1, "high");
    set_enum(rx, 56292, 1);
    // Taken after the seeding write above, so the later comparisons count just the writes made by
    // set_enum_data.
    const unsigned writes = store().get_write_count();

    // The value is already 1, so the setter has to skip the store. A SAME record carries the
    // current value in m_old_value and leaves m_new_value and m_assignment empty.
    BAK_ECO_CHANGE same = BAK_ECOS_UTIL::set_enum_data(rx, CGA_ENUM_PM_RX_EQ_BW_SEL, 1);
    EXPECT_EQ(same.m_type, BAK_ECO_CHANGE_TYPE::SAME);
    EXPECT_EQ(same.m_atom, rx);
    EXPECT_EQ(same.m_parameter, "PM_RX_EQ_BW_SEL");
    EXPECT_EQ(same.m_old_value, "high");
    EXPECT_EQ(same.m_new_value, "");
    EXPECT_EQ(same.m_assignment, "");
    EXPECT_EQ(store().get_write_count(), writes);

    BAK_ECO_CHANGE changed = BAK_ECOS_UTIL::set_enum_data(rx, CGA_ENUM_PM_RX_EQ_BW_SEL, 0);
    EXPECT_EQ(changed.m_type, BAK_ECO_CHANGE_TYPE::CHANGED);
    EXPECT_EQ(changed.m_old_value, "high");
    EXPECT_EQ(changed.m_new_value, "low");
    EXPECT_EQ(get_enum(rx, 56292), 0);
    EXPECT_EQ(store().get_write_count(), writes + 1);

    // A parameter the atom does not have reads as 0; a value without user string shows its number.
    BAK_ECO_CHANGE fresh = BAK_ECOS_UTIL::set_enum_data(rx, CGA_ENUM_PM_RX_ONE_STAGE_ENABLE, 3);
    EXPECT_EQ(fresh.m_type, BAK_ECO_CHANGE_TYPE::CHANGED);
    EXPECT_EQ(fresh.m_old_value, "0");
    EXPECT_EQ(fresh.m_new_value, "3");
}

TEST_F(BakEco, SetUintAndBitvecDataTextsAndComparison) {
    CDB_ATOM_NODE* hip = add_atom(HIP, "hip");
    // A pm_sd parameter is set on a hard IP atom: the setter works on the atom and parameter it is
    // given and does not match their types. The parameter was not set before, so the old value
    // reads as 0.
    BAK_ECO_CHANGE u = BAK_ECOS_UTIL::set_uint_data(hip, CGA_UINT_PM_SD_SD_OUTPUT_OFF, 13u);
    EXPECT_EQ(u.m_type, BAK_ECO_CHANGE_TYPE::CHANGED);
    EXPECT_EQ(u.m_parameter, "PM_SD_SD_OUTPUT_OFF");
    EXPECT_EQ(u.m_old_value, "0");
    EXPECT_EQ(u.m_new_value, "13");
    // The first call stored 13, so the same call again finds nothing to do. Applying a fix a
    // second time is therefore reported as SAME.
    EXPECT_EQ(BAK_ECOS_UTIL::set_uint_data(hip, CGA_UINT_PM_SD_SD_OUTPUT_OFF, 13u).m_type, BAK_ECO_CHANGE_TYPE::SAME);

    // Same bits, another count: rewritten.
    store().set_bitvec_data(hip, CGA_BITVEC_HD_ZOLPE3_HIP_GEN3_COEFF_3_BER_MEAS, bits("10000"));
    BAK_ECO_CHANGE b =
        BAK_ECOS_UTIL::set_bitvec_data(hip, CGA_BITVEC_HD_ZOLPE3_HIP_GEN3_COEFF_3_BER_MEAS, bits("010000"));
    EXPECT_EQ(b.m_type, BAK_ECO_CHANGE_TYPE::CHANGED);
    EXPECT_EQ(b.m_old_value, "10000");
    EXPECT_EQ(b.m_new_value, "010000");
    // Reads the vector back to show that the bit count was stored too: 6 bits now, with bit 4
    // still set.
    KTL_BOOL_VECTOR now;
    BAK_ECOS_UTIL::get_bitvec_value(hip, CGA_BITVEC_HD_ZOLPE3_HIP_GEN3_COEFF_3_BER_MEAS, &now);
    EXPECT_EQ(now.size(), 6u);
    EXPECT_TRUE(now.test(4));
    // With equal bits and an equal count the comparison settles, so a repeated fix does not
    // rewrite the vector.
    BAK_ECO_CHANGE again =
        BAK_ECOS_UTIL::set_bitvec_data(hip, CGA_BITVEC_HD_ZOLPE3_HIP_GEN3_COEFF_3_BER_MEAS, bits("010000"));
    EXPECT_EQ(again.m_type, BAK_ECO_CHANGE_TYPE::SAME);
    EXPECT_EQ(again.m_old_value, "010000");
}

TEST_F(BakEco, RefusedWritesAndUnreadableParametersAreInternalErrors) {
    CDB_ATOM_NODE* rx = add_atom(RX, "rx");
    REFUSING_STORE refusing;
    // The store is a local object, so the previous interface is saved here and put back below
    // before the object goes out of scope.
    CGA_INTERFACE* previous = cga_set_current_interface(&refusing);
    // The unset parameter reads as 0 and 1 is wanted, so a write is tried, refused, and turned
    // into an internal error. A refused fix is thus not reported as a change.
    MSG_EXPECT_INTERNAL_ERROR_IN(BAK_ECOS_UTIL::set_enum_data(rx, CGA_ENUM_PM_RX_EQ_BW_SEL, 1), "BAK", "changed",
                                 "db/bak/bak_ecos");
    MSG_EXPECT_INTERNAL_ERROR(BAK_ECOS_UTIL::set_uint_data(rx, CGA_UINT_PM_SD_SD_OUTPUT_OFF, 2u), "BAK", "changed");
    // Nothing to write: no write is tried.
    EXPECT_EQ(BAK_ECOS_UTIL::set_enum_data(rx, CGA_ENUM_PM_RX_EQ_BW_SEL, 0).m_type, BAK_ECO_CHANGE_TYPE::SAME);
    // Put back before the remaining checks, which are about reading and not about refused writes.
    cga_set_current_interface(previous);

    // 7 is a marker: after the failed read the output argument must still hold it. The getters are
    // stricter than the setters, which take a missing parameter as 0 where get_enum_int_value
    // raises an error.
    int value = 7;
    MSG_EXPECT_INTERNAL_ERROR(BAK_ECOS_UTIL::get_enum_int_value(rx, CGA_ENUM_PM_RX_P56301, value), "BAK",
                              "\n\nCould not retrieve value for parameter 'PM_RX_P56301' from atom 'pm_rx:top|rx'\n\n");
    EXPECT_EQ(value, 7);
    KTL_BOOL_VECTOR v;
    MSG_EXPECT_INTERNAL_ERROR(BAK_ECOS_UTIL::get_bitvec_value(rx, CGA_BITVEC_HD_ZOLPE3_HIP_GEN3_COEFF_3_BER_MEAS, &v),
                              "BAK",
                              "\n\nCould not retrieve value for parameter 'HD_ZOLPE3_HIP_GEN3_COEFF_3_BER_MEAS' from "
                              "atom 'pm_rx:top|rx'\n\n");
}

TEST_F(BakEco, EnumSetByKsfRecordsTheAssignmentAndWritesNothing) {
    CDB_ATOM_NODE* ad = add_atom(ADAPTATION, "ad");
    set_enum(ad, 15892, 2);
    astr_set_enum_data_user_string(CGA_ENUM_PM_ADAPTATION_ADP_CTLE_ACGAIN_4S, 2, "gain2");
    const unsigned writes = store().get_write_count();
    // Records that an assignment fixed the value, so the rule leaves it alone. The current value
    // goes into m_old_value, m_new_value stays empty, and m_assignment joins the variable's name
    // with its user-visible name in brackets.
    BAK_ECO_CHANGE c = BAK_ECOS_UTIL::enum_set_by_ksf(ad, CGA_ENUM_PM_ADAPTATION_ADP_CTLE_ACGAIN_4S,
                                                      ACF_VARIABLE_XCVR_W93_RX_ADP_CTLE_ACGAIN_4S);
    EXPECT_EQ(c.m_type, BAK_ECO_CHANGE_TYPE::KSF_ASSIGNMENT);
    EXPECT_EQ(c.m_parameter, "PM_ADAPTATION_ADP_CTLE_ACGAIN_4S");
    EXPECT_EQ(c.m_old_value, "gain2");
    EXPECT_EQ(c.m_new_value, "");
    EXPECT_EQ(c.m_assignment, "XCVR_W93_RX_ADP_CTLE_ACGAIN_4S (RX Adaptive CTLE AC Gain 4S)");
    EXPECT_EQ(store().get_write_count(), writes);
}

TEST_F(BakEco, AtomNamesAndApplyEcoByType) {
    CDB_ATOM_NODE* sd = add_atom(SD, "u1|sd");
    // The type is the lower-case atom type name, and the instance is the full path from the top,
    // not the short name passed to add_atom.
    const auto [type, instance] = BAK_ECOS_UTIL::get_atom_type_and_instance(sd);
    EXPECT_EQ(type, "pm_sd");
    EXPECT_EQ(instance, "top|u1|sd");
    EXPECT_EQ(BAK_ECOS_UTIL::get_debug_atom_string_name(sd),
              "Atom Type: pm_sd, Atom Name: top|u1|sd, Atom Id: " + std::to_string(sd->get_id()));

    // The rule writes its use_ksf argument into the parameter name, so the test can see that
    // apply_eco hands the flag through unchanged.
    BAK_ECO_RULE rule = [](CDB_ATOM_NODE* atom, bool use_ksf) {
        return BAK_ECO_CHANGE_LIST{BAK_ECO_CHANGE::same(atom, use_ksf ? "ksf" : "plain", "v")};
    };
    // The atom is a pm_sd and the rule is meant for pm_rx, so the rule does not run and the list
    // stays empty. Rules can therefore rely on the atom type they were registered for.
    EXPECT_TRUE(BAK_ECOS_UTIL::apply_eco(sd, RX, rule, true).empty());
    BAK_ECO_CHANGE_LIST run = BAK_ECOS_UTIL::apply_eco(sd, SD, rule, true);
    ASSERT_EQ(run.size(), 1u);
    EXPECT_EQ(run[0].m_parameter, "ksf");
}

// ---------------------------------------------------------------- messages
TEST_F(BakEco, MessageTableRegistersNineIdsInItsOrder) {
    const MSG_TABLE_REGISTRATION r = MSG_BAK::get_registration();
    // The ids and kinds are parallel arrays with one shared count, so entry i of one belongs to
    // entry i of the other.
    const std::vector<unsigned> ids(r.ids, r.ids + r.count);
    const std::vector<unsigned> kinds(r.kinds, r.kinds + r.count);
    // This is the table's own order, not a sorted one: 19289 stands before 19288. An id added to
    // the table has to appear at the same position in both lists.
    EXPECT_EQ(ids, (std::vector<unsigned>{19279, 19282, 19283, 19284, 19285, 19289, 19288, 19293, 19371}));
    // Kind 0 is an error, 1 an info and 2 a warning: 19293 is built by MSG_BAK::E and 19289 by
    // MSG_BAK::W.
    EXPECT_EQ(kinds, (std::vector<unsigned>{1, 1, 1, 1, 1, 2, 1, 0, 1}));
    for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(msg_registered_kind(ids[i]), int(kinds[i])) << ids[i];

    // The factories return a new message that the caller owns, hence the unique_ptr around the
    // results in these tests.
    std::unique_ptr<MSG_E> e(
        MSG_BAK::E::BAK_DATABASE_VERSION_OUTSIDE_EXPECTED_RANGE("to PCIe IP settings", "16.0.2", "16.1.1"));
    EXPECT_EQ(e->get_id(), 19293u);
    EXPECT_EQ(e->get_user_text(),
              "Imported database was exported with a version of Velmora outside the prescribed range. Fix to PCIe IP "
              "settings can only be applied to designs exported between Velmora versions 16.0.2 to 16.1.1.");
    EXPECT_EQ(e->get_trailer(), "EBAK_BAK_DATABASE_VERSION_OUTSIDE_EXPECTED_RANGE");
    std::unique_ptr<MSG_I> re(MSG_BAK::I::BAK_ECO_RE_CHANGED("a", "b"));
    EXPECT_EQ(re->get_user_text(), "Routing Element parameter changed from a to b");

    // Without an explicit level a debug message gets level 2, which is why the debug line test
    // sets the BAK level to "2".
    std::unique_ptr<MSG_D> d(MSG_BAK::DEBUG_MSG("n=%d", 4));
    EXPECT_EQ(d->get_module_tag(), "BAK");
    EXPECT_EQ(d->get_level(), MSG_D_LEVEL_2);
    EXPECT_EQ(d->get_text(), "n=4");
    EXPECT_EQ(std::unique_ptr<MSG_D>(MSG_BAK::DEBUG_MSG(MSG_D_LEVEL_3, "x"))->get_level(), MSG_D_LEVEL_3);
}

TEST_F(BakEco, SuppressedInfoAndWarningIdsGiveNullMessagesErrorsNever) {
    MSG_INDEX& index = MSG_INDEX::get_default_index();
    // Suppression takes effect when a message is built, so the three messages have to be created
    // between this line and the matching unsuppress.
    for (unsigned id : {19283u, 19289u, 19293u}) index.suppress(id);
    std::unique_ptr<MSG_I> same(MSG_BAK::I::BAK_ECO_SAME("p", "v"));
    std::unique_ptr<MSG_W> changed(MSG_BAK::W::BAK_ECO_DESIGN_CHANGED());
    std::unique_ptr<MSG_E> error(MSG_BAK::E::BAK_DATABASE_VERSION_OUTSIDE_EXPECTED_RANGE("f", "a", "b"));
    // The default index is shared by the whole process, so the ids are released again before the
    // checks. The check that builds BAK_ECO_SAME a second time also needs this to get a real
    // message.
    for (unsigned id : {19283u, 19289u, 19293u}) index.unsuppress(id);
    // A suppressed id gives a null object and not a null pointer, so callers can use the message
    // without a check; its text is empty.
    EXPECT_NE(dynamic_cast<MSG_I_NULL*>(same.get()), nullptr);
    EXPECT_EQ(same->get_text(), "");
    EXPECT_NE(dynamic_cast<MSG_W_NULL*>(changed.get()), nullptr);
    EXPECT_EQ(dynamic_cast<MSG_I_NULL*>(std::unique_ptr<MSG_I>(MSG_BAK::I::BAK_ECO_SAME("p", "v")).get()), nullptr);
    // The error was suppressed in the same way and still keeps its id and text.
    EXPECT_EQ(error->get_id(), 19293u);
    EXPECT_NE(error->get_text(), "");
}

TEST_F(BakEco, PostMessageBuildsOneMessagePerChangeAndASummary) {
    CDB_ATOM_NODE* rx = add_atom(RX, "rx");
    CDB_ATOM_NODE* ad = add_atom(ADAPTATION, "ad");
    // Made through the real function so that the case covers its record as well. The atom has no
    // value for the parameter, so the expected text says "from 0".
    const BAK_ECO_CHANGE ksf = BAK_ECOS_UTIL::enum_set_by_ksf(ad, CGA_ENUM_PM_ADAPTATION_ADP_CTLE_ACGAIN_4S,
                                                              ACF_VARIABLE_XCVR_W93_RX_ADP_CTLE_ACGAIN_4S);
    struct CASE {
        BAK_ECO_CHANGE_LIST changes;
        std::vector<std::string> texts;  // the user texts of the parent's sub-messages
        // 19289 is expected as soon as one change is of type CHANGED; otherwise 19288, also for an
        // empty list or one that holds just SAME and KSF records.
        unsigned summary;
    };
    const CASE cases[] = {
        {{}, {}, 19288},
        {{BAK_ECO_CHANGE::same(rx, "P", "1"), ksf},
         {"Value of parameter P not changed from 1 since it is legal",
          "Value of parameter PM_ADAPTATION_ADP_CTLE_ACGAIN_4S not changed from 0 since it's value was set by KSF "
          "assignment XCVR_W93_RX_ADP_CTLE_ACGAIN_4S (RX Adaptive CTLE AC Gain 4S)"},
         19288},
        {{BAK_ECO_CHANGE::same(rx, "P", "1"), BAK_ECO_CHANGE::changed(ad, "Q", "2", "3")},
         {"Value of parameter P not changed from 1 since it is legal", "Value of parameter Q changed from 2 to 3"},
         19289},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.changes.size());
        msg_capture_clear();
        std::unique_ptr<MSG_I> parent(MSG_BAK::I::BAK_ECO_PCIE_GEN1_GEN2_1602_1611_ENABLED());
        // Hangs one sub-message per change below the parent, posts the parent, then posts the
        // summary. The caller keeps ownership of the parent.
        BAK_ECOS_UTIL::post_message(parent, c.changes);
        EXPECT_NE(parent, nullptr);  // still the caller's
        const std::vector<MSG_CAPTURED_MESSAGE> posted = msg_capture_messages();
        // An ASSERT, because the lines below index the vector. Both messages are expected even
        // when there are no changes.
        ASSERT_EQ(posted.size(), 2u);
        EXPECT_EQ(posted[0].id, 19279u);
        ASSERT_EQ(posted[0].sub_messages.size(), c.texts.size());
        for (std::size_t i = 0; i < c.texts.size(); ++i) {
            const MSG_CAPTURED_MESSAGE& sub = posted[0].sub_messages[i];
            EXPECT_EQ(sub.user_text, c.texts[i]);
            ASSERT_EQ(sub.sub_messages.size(), 1u);
            // Under each change message sits one more message that names the atom. It leaves out
            // the atom id, which appears just in the debug lines.
            EXPECT_EQ(sub.sub_messages[0].id, 19285u);
            EXPECT_EQ(sub.sub_messages[0].user_text, c.changes[i].m_atom == rx
                                                         ? "Atom Type: pm_rx, Atom Name: top|rx"
                                                         : "Atom Type: pm_adaptation, Atom Name: top|ad");
        }
        EXPECT_EQ(posted[1].id, c.summary);
    }
}

TEST_F(BakEco, PostMessageDebugLinesAreTextNotFormats) {
    // The debug lines are posted at level 2, so the module's level is raised to let them through;
    // TearDown clears the setting.
    cfg_set_value("msg_debug_level_BAK", "2");
    // The atom name holds a format specifier on purpose. With "50%d" and "%n" as values, text that
    // is used as a format string would come out changed or crash.
    CDB_ATOM_NODE* rx = add_atom(RX, "r%s");
    const std::string atom = "Atom Type: pm_rx, Atom Name: top|r%s, Atom Id: " + std::to_string(rx->get_id());
    // There is no factory call here for a KSF record, so one is made from a SAME record by setting
    // its type and assignment by hand.
    BAK_ECO_CHANGE ksf = BAK_ECO_CHANGE::same(rx, "K", "0");
    ksf.m_type = BAK_ECO_CHANGE_TYPE::KSF_ASSIGNMENT;
    ksf.m_assignment = "A (B)";
    // A plain message is enough as the parent, since this test looks only at the debug lines.
    std::unique_ptr<MSG_I> parent(new MSG_I);
    BAK_ECOS_UTIL::post_message(
        parent, {BAK_ECO_CHANGE::changed(rx, "P", "50%d", "%n"), BAK_ECO_CHANGE::same(rx, "S", "1"), ksf});
    std::vector<std::string> lines;
    for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines())
        if (line.module_tag == "BAK") lines.push_back(line.text);
    EXPECT_EQ(lines,
              (std::vector<std::string>{
                  "Value of parameter P CHANGED from 50%d to %n, " + atom,
                  "Value of parameter S NOT CHANGED from 1 since it is equal to the ECO value, " + atom,
                  "Value of parameter K NOT CHANGED from 0 since it's value was set via KSF assignment A (B), " + atom,
              }));
}

// ---------------------------------------------------------------- W93 rules
TEST_F(BakEco, PmRxOneStageEnableDataRatesAndFollowUp) {
    struct CASE {
        const char* name;
        std::int64_t rate;
        int one_stage;
        // The middle number is the change type as an int: 0 is CHANGED and 1 is SAME.
        // "PM_RX_ONE_STAGE_ENABLE:1:" therefore means left at its value, with no new value.
        std::vector<std::string> changes;  // parameter:type:new value
    };
    // The rule covers rates up to 17400000000; one unit more gives no change at all. The follow-up
    // on PM_RX_EQ_BW_SEL appears only where one stage was really changed, and its value depends on
    // the rate: 1 at 8000000000 and 0 at 6000000000.
    const CASE cases[] = {
        {"rx_8g", 8000000000, 1, {"PM_RX_ONE_STAGE_ENABLE:0:0", "PM_RX_EQ_BW_SEL:0:1"}},
        {"rx_already", 8000000000, 0, {"PM_RX_ONE_STAGE_ENABLE:1:"}},
        {"rx_below_max", 17400000000, 1, {"PM_RX_ONE_STAGE_ENABLE:0:0", "PM_RX_EQ_BW_SEL:0:1"}},
        {"rx_at_max", 17400000001, 1, {}},
        {"rx_6g", 6000000000, 1, {"PM_RX_ONE_STAGE_ENABLE:0:0", "PM_RX_EQ_BW_SEL:0:0"}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        CDB_ATOM_NODE* rx = add_rx(c.name, c.rate, c.one_stage);
        std::vector<std::string> got;
        // The rule is called directly, so settings, device and version window play no part here.
        for (const BAK_ECO_CHANGE& ch : BAK_ECO_W93_PCIE_1602_1611::pm_rx__one_stage_enable(rx, false))
            got.push_back(ch.m_parameter + ":" + std::to_string(int(ch.m_type)) + ":" + ch.m_new_value);
        EXPECT_EQ(got, c.changes);
    }
    // 56301 outside 1..3 (negative included) or 56324 = 1: nothing.
    int n = 0;
    for (auto [p56301, p56324] : {std::pair{0, 0}, {4, 0}, {-1, 0}, {2, 1}}) {
        // Starts from an atom that qualifies and then overrides one parameter, so an empty result
        // can be put down to that parameter alone. The counter keeps the atom names distinct.
        CDB_ATOM_NODE* rx = add_rx(("rx_off" + std::to_string(n++)).c_str(), 8000000000, 1);
        set_enum(rx, 56301, p56301);
        set_enum(rx, 56324, p56324);
        EXPECT_TRUE(BAK_ECO_W93_PCIE_1602_1611::pm_rx__one_stage_enable(rx, false).empty()) << p56301 << p56324;
    }
    // Neither the rate nor 56301 is set on this atom, yet the error names the rate. The rule thus
    // reads the data rate before 56301 could end it, so a pm_rx atom without a rate is an error
    // and not a case to skip.
    CDB_ATOM_NODE* no_rate = add_atom(RX, "no_rate");
    MSG_EXPECT_INTERNAL_ERROR(BAK_ECO_W93_PCIE_1602_1611::pm_rx__one_stage_enable(no_rate, false), "BAK",
                              "cga_current_interface()->get_time_data( atom, CGA_TIME_PM_RX_DATARATE, &datar)");
}

TEST_F(BakEco, PcieSetRunsItsRulesInOrderOverTheFlattenedNetlist) {
    use_device(DEV_PART_SYN_W930_C1);
    cfg_set_value("bak_eco_w93_pcie_1602_1611", "on");
    // The transceiver set is on by default, so it is switched off here to leave the messages of
    // the PCIe set alone in the capture.
    cfg_set_value("bak_eco_w93_hssi", "off");
    CDB_ATOM_NODE* sd = add_atom(SD, "sd");
    set_enum(sd, 16124, 4);
    set_enum(sd, 16129, 0);
    CDB_ATOM_NODE* ad = add_atom(ADAPTATION, "ad");
    set_enum(ad, 15986, 3);
    set_enum(ad, 15987, 1);
    set_enum(ad, 15892, 1);
    // The hard IP sits in a blackbox's child netlist.
    auto* bb = new CDB_ATOM_BLACKBOX();
    netlist.add_node(bb);
    // The child gets the same namespace as the parent netlist, so the names of both are made in
    // one place.
    child.set_namespace(ns.get());
    bb->set_child_netlist(&child);
    CDB_ATOM_NODE* hip = add_atom(new ECO_ATOM(HIP), "hip", &child);
    // With 0 the PCIe rule of the hard IP qualifies; the version window test uses 1 to keep the
    // same rule quiet.
    set_enum(hip, 56114, 0);
    set_enum(hip, 56142, 1);  // the transceiver set is off: untouched
    CDB_ATOM_NODE* rx = add_rx("rx", 8000000000, 1);

    // 16.1 build 0 is 0x19000000 and lies inside the PCIe window, which runs from 16.0 build 222
    // (0x1800DE00) to 16.1 build 200 (0x1900C800).
    BAK_ECO_W93::apply(&netlist, BAK_ECOS_UTIL::compute_version_index(16, 1, 0), false);

    KTL_BOOL_VECTOR coeff;
    store().get_bitvec_data(hip, CGA_BITVEC_HD_ZOLPE3_HIP_GEN3_COEFF_3_BER_MEAS, &coeff);
    EXPECT_EQ(coeff.size(), 6u);
    unsigned off = 0;
    store().get_uint_data(sd, CGA_UINT_PM_SD_SD_OUTPUT_OFF, &off);
    EXPECT_EQ(off, 13u);
    EXPECT_EQ(get_enum(ad, 15892), 0);
    EXPECT_EQ(get_enum(rx, 56317), 0);
    EXPECT_EQ(get_enum(rx, 56292), 1);
    EXPECT_EQ(get_enum(hip, 56142), 1);

    const std::vector<MSG_CAPTURED_MESSAGE> posted = msg_capture_messages();
    ASSERT_EQ(posted.size(), 2u);
    std::vector<std::string> order;
    // "Value of parameter " is 19 characters long, so the search for a blank starts at the
    // parameter name and the cut falls right after it.
    for (const MSG_CAPTURED_MESSAGE& sub : posted[0].sub_messages)
        order.push_back(sub.user_text.substr(0, sub.user_text.find(' ', 19)));
    // One atom can give several entries, in the order of its rules. The hard IP from the child
    // netlist stands between the adaptation and rx atoms, at the place where its blackbox was
    // added.
    EXPECT_EQ(order, (std::vector<std::string>{
                         "Value of parameter PM_SD_SD_OUTPUT_OFF", "Value of parameter PM_ADAPTATION_RRX_PCIE_EQZ",
                         "Value of parameter PM_ADAPTATION_ADP_CTLE_ACGAIN_4S",
                         "Value of parameter HD_ZOLPE3_HIP_GEN3_COEFF_3_BER_MEAS",
                         "Value of parameter PM_RX_ONE_STAGE_ENABLE", "Value of parameter PM_RX_EQ_BW_SEL"}));
    EXPECT_EQ(posted[1].id, 19289u);
}

TEST_F(BakEco, KsfAssignmentsAreHonouredOnlyWithUseKsf) {
    use_device(DEV_PART_SYN_W930_C1);
    cfg_set_value("bak_eco_w93_pcie_1602_1611", "on");
    cfg_set_value("bak_eco_w93_hssi", "off");
    CDB_ATOM_NODE* rx = add_rx("rx", 8000000000, 1);
    CDB_ATOM_NODE* ad = add_atom(ADAPTATION, "ad");
    set_enum(ad, 15986, 1);
    set_enum(ad, 15987, 1);
    set_enum(ad, 15892, 1);
    // Assigns the value the atom already has, 1, where the rule would write 0. Keeping 1 then
    // shows that the assignment won over the rule.
    hssi_set_ksf_assignment(rx, ACF_VARIABLE_XCVR_W93_RX_ONE_STAGE_ENABLE, "1");
    hssi_set_ksf_assignment(ad, ACF_VARIABLE_XCVR_W93_RX_ADP_CTLE_ACGAIN_4S, "1");
    const int version = BAK_ECOS_UTIL::compute_version_index(16, 1, 0);

    BAK_ECO_W93::apply(&netlist, version, true);
    EXPECT_EQ(get_enum(rx, 56317), 1);
    // The follow-up belongs to a real change of one stage. As the assignment kept that value, the
    // 5 from add_rx is still there.
    EXPECT_EQ(get_enum(rx, 56292), 5);
    EXPECT_EQ(get_enum(ad, 15892), 1);
    // The KSF getter is set up once for the whole run and taken down at the end, not once per
    // atom. The two reads are for the one stage and the AC gain parameters.
    HSSI_KSF_CALL_COUNTS counts = hssi_ksf_call_counts();
    EXPECT_EQ(counts.m_init, 1u);
    EXPECT_EQ(counts.m_get, 2u);
    EXPECT_EQ(counts.m_destroy, 1u);
    EXPECT_FALSE(hssi_ksf_getter_is_active());
    const std::vector<MSG_CAPTURED_MESSAGE> posted = msg_capture_messages();
    ASSERT_EQ(posted.size(), 2u);
    // rx was added before the adaptation atom, so its sub-message comes first: the messages follow
    // the atoms in the netlist and not a fixed order of types.
    std::vector<unsigned> subs;  // one stage by assignment, rrx_pcie_eqz already 1, acgain by assignment
    for (const MSG_CAPTURED_MESSAGE& sub : posted[0].sub_messages) subs.push_back(sub.id);
    EXPECT_EQ(subs, (std::vector<unsigned>{19284, 19283, 19284}));
    EXPECT_EQ(posted[1].id, 19288u);  // nothing written: the design is the same

    // Also takes the call counters back to 0; otherwise the sum checked below would still hold the
    // 4 calls of the first run.
    hssi_clear_ksf_assignments();
    // The assignment is set again to show that with use_ksf false it is not even looked up: the
    // counters stay at 0 and the rule writes its own value.
    hssi_set_ksf_assignment(rx, ACF_VARIABLE_XCVR_W93_RX_ONE_STAGE_ENABLE, "1");
    BAK_ECO_W93::apply(&netlist, version, false);
    counts = hssi_ksf_call_counts();
    EXPECT_EQ(counts.m_init + counts.m_get + counts.m_destroy, 0u);
    EXPECT_EQ(get_enum(rx, 56317), 0);
    EXPECT_EQ(get_enum(ad, 15892), 0);
}

TEST_F(BakEco, VersionWindowsAreClosedAndSettingsGateTheSets) {
    use_device(DEV_PART_SYN_W930_C1);
    CDB_ATOM_NODE* hip = add_atom(HIP, "hip");
    // The four bounds belong to their windows. The PCIe window ends at 16.1 build 200 and the
    // transceiver window starts at 16.1 build 203, so no version is in both.
    const int pcie_lo = BAK_ECOS_UTIL::compute_version_index(16, 0, 222);
    const int pcie_hi = BAK_ECOS_UTIL::compute_version_index(16, 1, 200);
    const int hssi_lo = BAK_ECOS_UTIL::compute_version_index(16, 1, 203);
    const int hssi_hi = BAK_ECOS_UTIL::compute_version_index(17, 1, 150);
    struct CASE {
        const char* name;
        std::vector<std::pair<const char*, const char*>> settings;
        int version;
        std::vector<unsigned> posted;  // top-level message ids (0: the transceiver set's parent)
        bool hssi_fixed;
    };
    // Adding or subtracting 256 moves by one build, since the build starts at bit 8: hssi_hi is
    // 0x1B009600 (17.1 build 150), and 256 more is build 151. Outside its window the transceiver
    // set stays silent, while the PCIe set posts error 19293. PCIe treats -1 as outside its
    // window.
    const CASE cases[] = {
        {"defaults, transceiver lower bound", {}, hssi_lo, {0, 19289}, true},
        {"defaults, transceiver upper bound", {}, hssi_hi, {0, 19289}, true},
        {"defaults, above the transceiver window", {}, hssi_hi + 256, {}, false},
        {"defaults, below the transceiver window", {}, hssi_lo - 256, {}, false},
        {"transceiver bypass", {{"bypass_bak_eco_w93_version_check", "on"}}, hssi_hi + 256, {0, 19289}, true},
        {"pcie lower bound",
         {{"bak_eco_w93_pcie_1602_1611", "on"}, {"bak_eco_w93_hssi", "off"}},
         pcie_lo,
         {19279, 19288},
         false},
        {"pcie upper bound",
         {{"bak_eco_w93_pcie_1602_1611", "on"}, {"bak_eco_w93_hssi", "off"}},
         pcie_hi,
         {19279, 19288},
         false},
        {"pcie outside",
         {{"bak_eco_w93_pcie_1602_1611", "on"}, {"bak_eco_w93_hssi", "off"}},
         pcie_hi + 256,
         {19293},
         false},
        {"pcie -1", {{"bak_eco_w93_pcie_1602_1611", "on"}, {"bak_eco_w93_hssi", "off"}}, -1, {19293}, false},
        {"pcie bypass",
         {{"bak_eco_w93_pcie_1602_1611", "on"},
          {"bypass_bak_eco_w93_pcie_1602_1611_version_check", "on"},
          {"bak_eco_w93_hssi", "off"}},
         -1,
         {19279, 19288},
         false},
        {"both sets off", {{"bak_eco_w93_hssi", "off"}}, -1, {}, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [name, value] : c.settings) cfg_set_value(name, value);
        // An earlier row may have fixed this parameter to 0, so it goes back to 1 before each run;
        // otherwise hssi_fixed would be met without a write.
        set_enum(hip, 56142, 1);
        set_enum(hip, 56114, 1);  // the PCIe rule of the hard IP does not qualify
        msg_capture_clear();
        BAK_ECO_W93::apply(&netlist, c.version, false);
        EXPECT_EQ(posted_ids(), c.posted);
        EXPECT_EQ(get_enum(hip, 56142), c.hssi_fixed ? 0 : 1);
        // Clearing brings the defaults back, so the settings of one row cannot affect the next.
        for (const auto& [name, value] : c.settings) cfg_clear_value(name);
    }

    // -1 stops the transceiver set, also with the bypass on.
    MSG_EXPECT_INTERNAL_ERROR(BAK_ECO_W93::apply(&netlist, -1, false), "BAK", "version_index != -1");
    // The bypass skips the comparison with the window but not the check for -1, so the same error
    // is expected again.
    cfg_set_value("bypass_bak_eco_w93_version_check", "on");
    MSG_EXPECT_INTERNAL_ERROR(BAK_ECO_W93::apply(&netlist, -1, false), "BAK", "version_index != -1");
}

TEST_F(BakEco, FamilyAndPartTraitDecideWhichSetsRun) {
    CDB_ATOM_NODE* hip = add_atom(HIP, "hip");
    cfg_set_value("bak_eco_w93_pcie_1602_1611", "on");
    // 17.0 build 0 lies inside the transceiver window but above the PCIe window. With this bypass
    // one version lets both sets run, and the device alone decides.
    cfg_set_value("bypass_bak_eco_w93_pcie_1602_1611_version_check", "on");
    const int version = BAK_ECOS_UTIL::compute_version_index(17, 0, 0);
    struct CASE {
        const char* name;
        DEV_PART_ENUM part;  // DEV_PART_INVALID: no current device
        std::vector<unsigned> posted;
    };
    // When both sets run, the PCIe set posts its parent and summary before the transceiver set
    // starts. Without a W93 device the whole call does nothing and posts no error.
    const CASE cases[] = {
        {"no device", DEV_PART_INVALID, {}},
        {"another family", DEV_PART_SYN_J300_C1, {}},
        {"W93", DEV_PART_SYN_W930_C1, {19279, 19288, 0, 19289}},
        {"W93 part with trait 35: the PCIe set only", DEV_PART_SYN_W930_N1, {19279, 19288}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // Withdraws the device of the previous row before use_device replaces it, and leaves the
        // first row with no device at all.
        DMGR_UTILITY::set_current_device(nullptr);
        if (c.part != DEV_PART_INVALID) use_device(c.part);
        set_enum(hip, 56142, 1);
        set_enum(hip, 56114, 1);
        msg_capture_clear();
        BAK_ECO_W93::apply(&netlist, version, false);
        EXPECT_EQ(posted_ids(), c.posted);
    }
    // Relies on the last row of the loop: its part, DEV_PART_SYN_W930_N1, is still the current
    // device. A row added after it would change what is tested here.
    EXPECT_TRUE(BAK_ECOS_DEVICE_UTIL::test_part_trait_of(DEV_PART_TRAIT_35));
    EXPECT_FALSE(BAK_ECOS_DEVICE_UTIL::test_part_trait_of(DEV_PART_TRAIT_NOT_FOR_COMPILATION));
    DMGR_UTILITY::set_current_device(nullptr);
    EXPECT_FALSE(BAK_ECOS_DEVICE_UTIL::test_part_trait_of(DEV_PART_TRAIT_35));
    const DEV_BASIC_INFO* no_info = nullptr;
    // A device can exist without basic info. Family and trait questions are then answered with
    // false, just as when no device is set.
    DEV_DEVICE bare(no_info);
    DMGR_UTILITY::set_current_device(&bare);
    EXPECT_FALSE(BAK_ECOS_DEVICE_UTIL::is_family_matches(DEV_FAMILY_WYVERNEL_II));
    EXPECT_FALSE(BAK_ECOS_DEVICE_UTIL::test_part_trait_of(DEV_PART_TRAIT_35));
}

// ---------------------------------------------------------------- parameter map
TEST_F(BakEco, ParameterMapLearnsOneDefinitionPerType) {
    const KSYM cga = KSYM_SCOPED_SYMBOL<CGA_PARAM_NAMESPACE>::get_namespace_symbol();
    // Together the two definitions below use the parameter kinds 0 to 6, so each kind the map
    // accepts here is covered; kind 7 is the error case in the next test.
    CDB_ATOM_DEFINITION rx_def;
    rx_def.add_param_definition({"one_stage", 1, CDB_ATOM_DEFINITION_PARAM_DATA(KSYM::use(cga, "PM_RX_ONE_STAGE_EN"))});
    rx_def.add_param_definition({"rate", 6, CDB_ATOM_DEFINITION_PARAM_DATA(KSYM::use(cga, "PM_RX_DATARATE"))});
    rx_def.add_param_definition({"flag", 2, CDB_ATOM_DEFINITION_PARAM_DATA(KSYM::use(cga, "PM_RX_P1201"))});
    rx_def.add_param_definition({"count", 4, CDB_ATOM_DEFINITION_PARAM_DATA(KSYM::use(cga, "PM_RX_P1202"))});
    rx_def.add_param_definition({"label", 5, CDB_ATOM_DEFINITION_PARAM_DATA(KSYM::use(cga, "PM_RX_P1203"))});
    rx_def.add_param_definition(
        {"one_stage_2", 1, CDB_ATOM_DEFINITION_PARAM_DATA(KSYM::use(cga, "PM_RX_ONE_STAGE_ENABLE"))});
    CDB_ATOM_DEFINITION hip_def;
    hip_def.add_param_definition(
        {"coeff", 0, CDB_ATOM_DEFINITION_PARAM_DATA(KSYM::use(cga, "HD_ZOLPE3_HIP_GEN3_COEFF_3_BER_MEAS"))});
    hip_def.add_param_definition({"off", 3, CDB_ATOM_DEFINITION_PARAM_DATA(KSYM::use(cga, "PM_SD_SD_OUTPUT_OFF"))});
    // Gives PM_RX_P1201 another name than rx_def does. The name "other" must not turn up in any
    // result, since the pm_rx entry was made from the first atom.
    CDB_ATOM_DEFINITION other_rx_def;
    other_rx_def.add_param_definition({"other", 2, CDB_ATOM_DEFINITION_PARAM_DATA(KSYM::use(cga, "PM_RX_P1201"))});
    // The definitions are declared before the atoms because the atoms keep pointers to them.
    ECO_ATOM rx(RX, &rx_def), rx2(RX, &other_rx_def), hip(HIP, &hip_def);

    BAK_ECOS_PARAMETER_UTIL map;
    std::ostringstream empty;
    map.show_parameters_map(empty);
    EXPECT_EQ(empty.str(), "");

    // An alias resolves to its member's canonical name; a later parameter of the same name replaces the earlier one.
    EXPECT_EQ(map.get_wysiwyg_parameter_name(&rx, "PM_RX_ONE_STAGE_ENABLE"), "one_stage_2");
    EXPECT_EQ(map.get_wysiwyg_parameter_name(&rx2, "PM_RX_P1201"),
              "flag");  // the first atom of the type shaped the map
    // An unknown parameter gives an empty name. The lookup also leaves an entry behind:
    // PM_RX_NOT_LISTED appears in the listing below with nothing after "WYS:".
    EXPECT_EQ(map.get_wysiwyg_parameter_name(&rx2, "PM_RX_NOT_LISTED"), "");
    // Fills the entry for the type directly. For the pm_rx atoms the first name lookup did this,
    // so no separate call was needed.
    map.set_parameters_map(&hip);
    std::ostringstream out;
    map.show_parameters_map(out);
    // The listing is sorted by type name and then by parameter name, not by order of insertion:
    // hd_zolpe3_hip was added last and comes first.
    EXPECT_EQ(out.str(),
              "Atom Type: hd_zolpe3_hip\n"
              "CGA: HD_ZOLPE3_HIP_GEN3_COEFF_3_BER_MEAS WYS: coeff\n"
              "CGA: PM_SD_SD_OUTPUT_OFF WYS: off\n"
              "Atom Type: pm_rx\n"
              "CGA: PM_RX_DATARATE WYS: rate\n"
              "CGA: PM_RX_NOT_LISTED WYS: \n"
              "CGA: PM_RX_ONE_STAGE_ENABLE WYS: one_stage_2\n"
              "CGA: PM_RX_P1201 WYS: flag\n"
              "CGA: PM_RX_P1202 WYS: count\n"
              "CGA: PM_RX_P1203 WYS: label\n");
}

TEST_F(BakEco, ParameterMapErrors) {
    const KSYM cga = KSYM_SCOPED_SYMBOL<CGA_PARAM_NAMESPACE>::get_namespace_symbol();
    CDB_ATOM_DEFINITION bad_kind;
    bad_kind.add_param_definition({"weird", 7, CDB_ATOM_DEFINITION_PARAM_DATA(KSYM::use(cga, "PM_RX_P1201"))});
    CDB_ATOM_DEFINITION bad_namespace;
    // A symbol from another namespace, to show that the map takes just names from CGA_PARAM and
    // does not match on the bare text "lab".
    const KSYM bcm_sym = KSYM::use(KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>::get_namespace_symbol(), "lab");
    bad_namespace.add_param_definition({"lab", 1, CDB_ATOM_DEFINITION_PARAM_DATA(bcm_sym)});
    // Two different atom types, so the second call has to read its own definition and cannot be
    // answered from an entry for the first.
    ECO_ATOM rx(RX, &bad_kind), sd(SD, &bad_namespace);
    CDB_ATOM_BLACKBOX bb;

    BAK_ECOS_PARAMETER_UTIL map;
    MSG_EXPECT_INTERNAL_ERROR(map.set_parameters_map(&rx), "BAK", "Unsupported param type: weird");
    MSG_EXPECT_INTERNAL_ERROR(map.set_parameters_map(&sd), nullptr,
                              "Symbol BCM::lab does not belong to namespace CGA_PARAM");
    // A blackbox is not a dynamic atom, so the visit ends in the default branch, which raises an
    // error instead of leaving the type out of the map.
    MSG_EXPECT_INTERNAL_ERROR(map.set_parameters_map(&bb), "BAK",
                              "BAK_ECOS_PARAMETER_UTIL::default_visit not implemented");
}

}  // namespace
