/*
 * Checks corner keys, corner lookup, the merging of corners and the sharing of modifier
 * collections on databases filled by hand. The helpers build a model, turn it into a key and
 * insert the corner straight into the table, so no file is loaded and nothing is merged unless a
 * test asks for it. A lookup tries the key as given and then the same key with device and grade
 * revision set to zero, the wildcard. Target model names serve as labels that show which stored
 * corner a lookup reached.
 */
#include "ddb/dcalc/dcalc_timing_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_netlist_parser.h"
#include "ddb/dcalc/dcalc_timing_modifier.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/dev/dev_fwd.h"
#include "platform/msg/test/msg_expect_internal_error.h"

using STRINGS = std::vector<std::string>;
using CORNER = DCALC_TIMING_DATABASE::CORNER;

namespace {
constexpr const char* UNIT = "ddb/dcalc/dcalc_timing_database";

KSYM sym(const char* name) { return KSYM::use(bcm_namespace(), name); }

// Speed grade, voltage and temperature are fixed, so models built here differ in device and grade
// revision alone, the two fields a wildcard ignores.
DCALC_TIMING_MODEL model(std::uint32_t device, std::uint32_t grade_revision = DEV_GRADE_REVISION_A) {
    return DCALC_TIMING_MODEL{device, DEV_SPEED_1, DEV_VOLTAGE_1100MV, 85, grade_revision};
}

DCALC_TIMING_BLOCK_CORNER_KEY key(const DCALC_TIMING_MODEL& m, const char* ip_type,
                                  DCALC_TIMING_DB_VERSION_ENUM version) {
    DCALC_TIMING_BLOCK_CORNER_KEY k;
    k.m_device = m.m_device;
    k.m_speedgrade = m.m_speedgrade;
    k.m_voltage = m.m_voltage;
    k.m_temperature = m.m_temperature;
    k.m_ip_type = sym(ip_type);
    // The key stores the version in eight bits, so a number outside the enum's names, such as the
    // 200 used below, still fits.
    k.m_version = static_cast<std::uint8_t>(version);
    k.m_grade_revision = m.m_grade_revision;
    return k;
}

// Zero in both fields is the wildcard, printed as "*". The key is taken by value, so the caller's
// copy keeps its device.
DCALC_TIMING_BLOCK_CORNER_KEY wildcard(DCALC_TIMING_BLOCK_CORNER_KEY k) {
    k.m_device = 0;
    k.m_grade_revision = 0;
    return k;
}

// Without a collection the corner's modifiers stay null, which is enough for lookups that read
// just the target model.
void add(DCALC_TIMING_DATABASE& db, const DCALC_TIMING_BLOCK_CORNER_KEY& k, const char* target,
         DCALC_TIMING_MODIFIER_COLLECTION* collection = nullptr) {
    DCALC_TIMING_BLOCK_CORNER_VALUE value;
    value.m_target_model = sym(target);
    value.m_modifiers = collection;
    db.m_corners.insert_impl(k, value);
}

// Gives a failed lookup a text of its own, so that a wrong result shows up as a readable string
// comparison.
const char* target_of(const CORNER* corner) {
    return corner == nullptr ? "none" : corner->second.m_target_model.cname();
}
}  // namespace

TEST(DcalcTimingCornerKey, TextsAndNameTables) {
    EXPECT_EQ(DCALC_TIMING_BLOCK_CORNER_KEY::to_temperature_enum("85"), 85);
    // A leading "n" stands for the minus sign. Temperatures outside the table, such as 25, and a
    // null text give the invalid marker instead of an error.
    EXPECT_EQ(DCALC_TIMING_BLOCK_CORNER_KEY::to_temperature_enum("n40"), -40);
    EXPECT_EQ(DCALC_TIMING_BLOCK_CORNER_KEY::to_temperature_enum("25"), DCALC_INVALID_TEMPERATURE);
    EXPECT_EQ(DCALC_TIMING_BLOCK_CORNER_KEY::to_temperature_enum(nullptr), DCALC_INVALID_TEMPERATURE);
    EXPECT_STREQ(DCALC_TIMING_BLOCK_CORNER_KEY::get_debug_string(-40), "n40");
    EXPECT_STREQ(DCALC_TIMING_BLOCK_CORNER_KEY::get_debug_string(25), "DCALC_INVALID_TEMPERATURE");
    EXPECT_EQ(DCALC_TIMING_BLOCK_CORNER_KEY::to_dcalc_version_enum("1"), VERSION_1);
    EXPECT_EQ(DCALC_TIMING_BLOCK_CORNER_KEY::to_dcalc_version_enum("VERSION_HSSI_HV"), VERSION_HSSI_HV);
    // Version names are matched with their case, and an unknown text falls back to VERSION_DEFAULT
    // without a complaint.
    EXPECT_EQ(DCALC_TIMING_BLOCK_CORNER_KEY::to_dcalc_version_enum("version_hs"), VERSION_DEFAULT);
    EXPECT_STREQ(DCALC_TIMING_BLOCK_CORNER_KEY::get_debug_string(VERSION_1), "1");
    // The fallback works in the other direction too, so VERSION_ANY cannot be told from the
    // default version by its text.
    EXPECT_STREQ(DCALC_TIMING_BLOCK_CORNER_KEY::get_debug_string(VERSION_ANY), "VERSION_DEFAULT");

    DCALC_TIMING_BLOCK_CORNER_KEY k = key(model(0, 0), "lab", VERSION_HS);
    STRINGS texts;
    k.get_strings(texts);
    EXPECT_EQ(texts, (STRINGS{"*", "C1", "1100MV", "85", "lab", "VERSION_HS", "*"}));
    // The scaling key holds the same seven texts as get_strings in another order: the block type
    // moves up to second place, and the grade revision stands before the version.
    EXPECT_EQ(k.get_scaling_key(), "* lab C1 1100MV 85 * VERSION_HS");
    k.m_device = DEV_DEVICE_SYN_W100;
    k.m_grade_revision = DEV_GRADE_REVISION_B;
    k.m_temperature = -40;
    EXPECT_EQ(k.get_scaling_key(), "SYN_W100 lab C1 1100MV n40 B VERSION_HS");
    // The saved record has the order of get_strings, not that of the scaling key.
    DCALC_NETLIST_PARSER records;
    k.save_corner_data(records);
    ASSERT_EQ(records.get_data("CORNER").size(), 1u);
    EXPECT_EQ(records.get_data("CORNER")[0], (STRINGS{"SYN_W100", "C1", "1100MV", "n40", "lab", "VERSION_HS", "B"}));

    // The device that the device override's warning names.
    EXPECT_EQ(dstr_get_user_string(static_cast<DEV_DEVICE_ENUM>(601)), "SYN_J601");
    EXPECT_EQ(dstr_get_user_string(DEV_DEVICE_INVALID), "");
}

TEST(DcalcTimingDatabaseLookup, ExactThenWildcardAndVersions) {
    DCALC_TIMING_DATABASE db;
    // Starts with an entry so that clearing the result can be seen.
    std::vector<const CORNER*> found{nullptr};
    db.get_corners({model(DEV_DEVICE_SYN_W100)}, found, sym("lab"), VERSION_ANY);
    EXPECT_TRUE(found.empty()) << "an empty table finds nothing and clears the result";
    EXPECT_EQ(db.get_any_corner(sym("lab")), nullptr);

    const DCALC_TIMING_MODEL w100 = model(DEV_DEVICE_SYN_W100);
    const DCALC_TIMING_MODEL j300 = model(DEV_DEVICE_SYN_J300, DEV_GRADE_REVISION_B);
    // The lab block has an exact corner and a wildcard at one version but just a wildcard at the
    // default one; dsp exists for a single device.
    add(db, key(w100, "lab", VERSION_HSSI_LV), "w100_lv");
    add(db, wildcard(key(w100, "lab", VERSION_HSSI_LV)), "any_lv");
    add(db, wildcard(key(w100, "lab", VERSION_DEFAULT)), "any_default");
    add(db, key(j300, "dsp", VERSION_HS), "j300_hs");

    // The exact corner wins over the wildcard that fits as well. The other device has no exact one
    // and gets the wildcard. A version stored under neither key finds nothing, and no other
    // version takes its place.
    EXPECT_STREQ(target_of(db.get_corner(key(w100, "lab", VERSION_HSSI_LV))), "w100_lv");
    EXPECT_STREQ(target_of(db.get_corner(key(j300, "lab", VERSION_HSSI_LV))), "any_lv");
    EXPECT_STREQ(target_of(db.get_corner(key(w100, "lab", VERSION_HS))), "none");

    // The default version is preferred where it exists, even though this device has an exact
    // corner at another version. Otherwise a version that has a corner is returned, and
    // VERSION_ANY says that there is none.
    EXPECT_EQ(db.get_default_version(w100, sym("lab")), VERSION_DEFAULT);
    EXPECT_EQ(db.get_default_version(j300, sym("dsp")), VERSION_HS);
    EXPECT_EQ(db.get_default_version(w100, sym("dsp")), VERSION_ANY);

    // Versions ascending within each model and block type; two models may
    // meet on one wildcard corner.
    db.get_corners({w100, j300}, found, std::vector<KSYM>{sym("lab"), sym("dsp")}, VERSION_ANY);
    STRINGS targets;
    for (const CORNER* c : found) targets.emplace_back(target_of(c));
    // The first model gives w100_lv and any_default for lab and nothing for dsp. The second gives
    // any_lv and any_default for lab, then j300_hs for dsp. So any_default is listed twice.
    EXPECT_EQ(targets, (STRINGS{"w100_lv", "any_default", "any_lv", "any_default", "j300_hs"}));
    // With a given version each pair of model and block type gives at most one corner, and the
    // five earlier results are replaced.
    db.get_corners({j300}, found, sym("lab"), VERSION_HSSI_LV);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_STREQ(target_of(found[0]), "any_lv");

    // Some corner of the block type, at its default version.
    EXPECT_STREQ(target_of(db.get_any_corner(sym("lab"))), "any_default");
    EXPECT_STREQ(target_of(db.get_any_corner(sym("dsp"))), "j300_hs");
    EXPECT_EQ(db.get_any_corner(sym("io")), nullptr);

    // A stored corner of a version no lookup asks for is the corner of its
    // type (a damaged archive may hold one).
    add(db, key(w100, "io", static_cast<DCALC_TIMING_DB_VERSION_ENUM>(200)), "io_other");
    EXPECT_STREQ(target_of(db.get_any_corner(sym("io"))), "io_other");
}

TEST(DcalcTimingDatabaseLookup, CollapseByDeviceAndGrade) {
    DCALC_TIMING_DATABASE db;
    // Both collections are empty, so the io corners below can differ just in which object they
    // point to: collections are compared by address, not by content.
    DCALC_TIMING_MODIFIER_COLLECTION shared, other;
    const DCALC_TIMING_MODEL w100 = model(DEV_DEVICE_SYN_W100);
    const DCALC_TIMING_MODEL j300 = model(DEV_DEVICE_SYN_J300, DEV_GRADE_REVISION_B);
    add(db, key(w100, "lab", VERSION_1), "lab", &shared);  // agree: one wildcard
    add(db, key(j300, "lab", VERSION_1), "lab", &shared);
    add(db, key(w100, "dsp", VERSION_1), "dsp_a", &shared);  // target models differ
    add(db, key(j300, "dsp", VERSION_1), "dsp_b", &shared);
    add(db, key(w100, "io", VERSION_1), "io", &shared);  // collections differ
    add(db, key(j300, "io", VERSION_1), "io", &other);
    // A corner that has no partner agrees with itself and becomes a wildcard too.
    add(db, key(w100, "pll", VERSION_1), "pll", &other);  // alone
    db.collapse_corner_map_by_device_and_grade();

    // Seven corners went in. The two for lab become one, pll stays one, and dsp and io keep two
    // each: 1 + 1 + 2 + 2 = 6.
    EXPECT_EQ(db.m_corners.size(), 6u);
    for (const char* ip : {"lab", "pll"}) {
        const auto it = db.m_corners.find(wildcard(key(w100, ip, VERSION_1)));
        ASSERT_NE(it, db.m_corners.end()) << ip;
        EXPECT_STREQ(it->second.m_target_model.cname(), ip);
    }
    // A group that disagrees stays whole under its exact keys and gets no wildcard, which would
    // otherwise answer for devices with a different model.
    for (const char* ip : {"dsp", "io"}) {
        EXPECT_EQ(db.m_corners.find(wildcard(key(w100, ip, VERSION_1))), db.m_corners.end()) << ip;
        EXPECT_NE(db.m_corners.find(key(w100, ip, VERSION_1)), db.m_corners.end()) << ip;
        EXPECT_NE(db.m_corners.find(key(j300, ip, VERSION_1)), db.m_corners.end()) << ip;
    }
}

TEST(DcalcTimingDatabaseLookup, FamiliesAndDebugModelFiles) {
    EXPECT_EQ(DCALC_TIMING_DATABASE::get_family_enum("jadeon"), DEV_FAMILY_JADEON);
    EXPECT_EQ(DCALC_TIMING_DATABASE::get_family_enum("no such family"), DEV_FAMILY_INVALID);
    EXPECT_EQ(DCALC_TIMING_DATABASE::get_family_enum(nullptr), DEV_FAMILY_INVALID);

    std::string path;
    ASSERT_TRUE(DCALC_TIMING_DATABASE::get_default_timing_debug_model_installed_file(DEV_FAMILY_JADEON, "Lab_X", path,
                                                                                     true, VERSION_DEFAULT));
    std::string folder;
    DEV_FAMILY_MANAGER::get_debug_ddb_fullpath_of(DEV_FAMILY_JADEON, folder);
    // The folder may come with or without a trailing slash, and an empty one has to leave a bare
    // file name, not a path at the root.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    EXPECT_EQ(path, folder + "ddb_jadeon_lab_x_model_debug");
    MSG_EXPECT_INTERNAL_ERROR_IN(DCALC_TIMING_DATABASE::get_default_timing_debug_model_installed_file(
                                     DEV_FAMILY_INVALID, "lab", path, true, VERSION_DEFAULT),
                                 "DCALC", "family_enum != DEV_FAMILY_INVALID", UNIT);

    std::string debug_name;
    // The suffix goes behind the whole name, so the directory part is kept.
    EXPECT_TRUE(DCALC_TIMING_DATABASE::get_debug_timing_model_file_name_from_model_file_name("a/b_model", debug_name));
    EXPECT_EQ(debug_name, "a/b_model_debug");
}

TEST(DcalcTimingModifierCollections, MatchersAndSharedCollections) {
    DCALC_TIMING_EDGE_MATCHER clk{"clk", "*|clk", "*|q"};
    DCALC_TIMING_EDGE_MATCHER data{"data", "*|d", "*|q"};
    DCALC_TIMING_OFFSET_MODIFIER offset("o");
    // Adding a matcher twice, or two matchers with the same target pattern, must not repeat a
    // pattern: three calls leave two sources and one destination.
    offset.union_ports(&clk);
    offset.union_ports(&clk);
    offset.union_ports(&data);
    EXPECT_EQ(offset.m_src_pin_regexes, (STRINGS{"*|clk", "*|d"}));
    EXPECT_EQ(offset.m_dst_pin_regexes, (STRINGS{"*|q"}));

    DCALC_TIMING_DATABASE db;
    auto* a = new DCALC_TIMING_OFFSET_MODIFIER("A");
    auto* b = new DCALC_TIMING_INPUT_TRANSISTION_MODIFIER("B");
    auto* x = new DCALC_TIMING_OFFSET_MODIFIER("x");
    auto* y_z = new DCALC_TIMING_OFFSET_MODIFIER("y-z");
    auto* x_y = new DCALC_TIMING_OFFSET_MODIFIER("x-y");
    auto* y = new DCALC_TIMING_OFFSET_MODIFIER("y");
    auto* z = new DCALC_TIMING_OFFSET_MODIFIER("z");
    // Filed by hand under their own names, as the collections below are made of modifiers of this
    // database.
    for (DCALC_TIMING_MODIFIER* m : std::vector<DCALC_TIMING_MODIFIER*>{a, b, x, y, y_z, x_y, z}) {
        db.m_modifiers.insert_impl(m->m_name, m);
    }
    DCALC_TIMING_BLOCK_CORNER_VALUE v1, v2, none1, none2;
    db.add_modifiers(v1, {a, b});
    db.add_modifiers(v2, {a, b});
    // Equal lists share one collection, filed under the modifier names joined by "-". The empty
    // list is shared in the same way.
    EXPECT_EQ(v1.m_modifiers, v2.m_modifiers);
    EXPECT_EQ(db.m_modifier_collections.find("A-B")->second, v1.m_modifiers);
    // The collection also keeps the input transition modifiers in a list of their own, which the
    // offset "A" does not enter.
    EXPECT_EQ(v1.m_modifiers->m_transition_time_modifiers, (std::vector<DCALC_TIMING_MODIFIER*>{b}));
    db.add_modifiers(none1, {});
    db.add_modifiers(none2, {});
    EXPECT_EQ(none1.m_modifiers, none2.m_modifiers);
    EXPECT_TRUE(none1.m_modifiers->m_all_modifiers.empty());

    // Lists whose "-" names meet keep their own modifiers.
    struct CASE {
        std::vector<const DCALC_TIMING_MODIFIER*> list;
        const char* filed_as;
    } const cases[] = {
        {{x_y, z}, "x-y-z"}, {{x, y_z}, "x,y-z"}, {{x, y_z}, "x,y-z"},  // met again: shared
        {{x, y}, "x-y"},     {{x_y}, "x-y,"},                           // a single name gets the "," after it
        {{x_y}, "x-y,"},
    };
    for (const CASE& c : cases) {
        DCALC_TIMING_BLOCK_CORNER_VALUE value;
        db.add_modifiers(value, c.list);
        const std::vector<DCALC_TIMING_MODIFIER*> all = value.m_modifiers->m_all_modifiers;
        // The name alone would not show a mix-up, so the members are compared with the list, in
        // order.
        EXPECT_TRUE(std::equal(all.begin(), all.end(), c.list.begin(), c.list.end())) << c.filed_as;
        const auto it = db.m_modifier_collections.find(c.filed_as);
        ASSERT_NE(it, db.m_modifier_collections.end()) << c.filed_as;
        EXPECT_EQ(it->second, value.m_modifiers) << c.filed_as;
    }

    // A corner gets its collection once; a second call for the same value is refused instead of
    // replacing it.
    MSG_EXPECT_INTERNAL_ERROR_IN(db.add_modifiers(v1, {a}), "DCALC", "modifiers already initialized for corner", UNIT);
    DCALC_TIMING_BLOCK_CORNER_VALUE fresh;
    // A null entry under the name that the list joins to is found by the lookup and has to be
    // refused, not handed to the corner.
    db.m_modifier_collections.insert_impl("broken", nullptr);
    DCALC_TIMING_OFFSET_MODIFIER named("broken");
    MSG_EXPECT_INTERNAL_ERROR_IN(db.add_modifiers(fresh, {&named}), "DCALC", "col != NULL", UNIT);
}
