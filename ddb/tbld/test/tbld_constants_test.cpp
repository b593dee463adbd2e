// Timing constants: lookups, the constants table, the dump and the archives.
#include "ddb/tbld/test/tbld_test_support.h"

#include <boost/algorithm/string/predicate.hpp>

namespace {

using TCI = TBLD_CONSTANTS_INTERFACE;
using TbldConstants = TBLD_TEST;

// A lookup compares this key as written: ALL is a revision value of its own here, not a wildcard,
// and TBLD_HOT is the same corner under revision A. Tables read through the plain constructor in
// these tests store a ".*" grade cell under ALL.
constexpr TBLD_CORNER_KEY HOT_ALL{DEV_SPEED_52, DEV_VOLTAGE_VID2, 100, TBLD_GRADE_REVISION_ALL};
const char* const HEADER = "DEVICE,SPEEDGRADE,VOLTAGE,TEMPERATURE,GRADE REVISION,TYPE,NAME,VALUE,OVERWRITE\n";
// Fills the five key cells and ends in a comma, so a test appends only TYPE, NAME and VALUE, with
// OVERWRITE where it matters.
const char* const HOT = "SYN_W930,V52,VID2,100,.*,";

TEST_F(TbldConstants, LookupsOfTheFixtureTable) {
    // The setting must be in place before obtain_instance builds the object. The slot compares
    // only the device, so a later change does not reach an instance already made for it.
    TCI::s_dynamic_constants_csv.m_value = tbld_fixture("constants.csv");
    auto c = TCI::obtain_instance(DEV_DEVICE_SYN_W930);
    std::string text;
    c->get_string_constant(TCI::CCT_METAL, TBLD_HOT, text);
    EXPECT_EQ(text, "m2");                                             // the OVERWRITE "yes" row replaced "m1"
    EXPECT_EQ(c->get_float_constant(TCI::CCT_METAL, TBLD_HOT), 0.5f);  // same name, another type
    EXPECT_TRUE(c->get_bool_constant(TCI::APPLY_RCT_SCALING_TO_REDTAX, TBLD_HOT));
    EXPECT_EQ(c->get_float_constant("SIGMA", TBLD_FAST_B), 1e-3f);
    // SIGMA exists at this corner, but as a float. The boolean lookup does not see it and hands
    // back the default.
    EXPECT_FALSE(c->get_bool_constant_with_default("SIGMA", TBLD_FAST_B, false));
    // The text still holds "m2" here, so the empty result shows that a miss clears the output
    // instead of leaving it alone.
    c->get_string_constant_if_exists("cct_metal", TBLD_HOT, text);  // names are case-sensitive
    EXPECT_EQ(text, "");
    c->get_string_constant_if_exists(TCI::CCT_METAL, HOT_ALL, text);  // no fallback to ALL
    EXPECT_EQ(text, "");

    // This corner holds only the float SIGMA. A string lookup therefore fails on the key itself,
    // while the float lookup below gets past the key, fails on the name and lists what is there.
    EXPECT_EQ(tbld_internal_error([&] { c->get_string_constant(TCI::CCT_METAL, TBLD_FAST_A, text); }),
              "No string constants found for key M47 900MV 0 A!");
    EXPECT_EQ(tbld_internal_error([&] { c->get_bool_constant("SIGMA", TBLD_FAST_A); }),
              "No boolean constant found for key M47 900MV 0 A with name SIGMA!");
    EXPECT_EQ(tbld_internal_error([&] { c->get_float_constant("X", TBLD_FAST_A); }),
              "No float constant found for key M47 900MV 0 A with name X! Valid entries are:\nSIGMA : 0.001000\n");
    // The double blank after "key" and the tabs around the entries belong to the expected text.
    EXPECT_EQ(tbld_internal_error([&] { c->get_string_constant("X", TBLD_HOT, text); }),
              "No string constant found for key  V52 VID2 100 A with name X! Valid entries are:\n\tCCT_METAL : m2\n\t");
}

TEST_F(TbldConstants, EmptyAndUninitialized) {
    // An empty table path gives an initialized object without constants: lookups with a default
    // still answer, plain ones raise an error.
    TCI empty(DEV_DEVICE_SYN_W930, "", "");
    EXPECT_FALSE(empty.has_constants());
    EXPECT_EQ(empty.get_memory_usage(), 144u);
    EXPECT_TRUE(empty.get_bool_constant_with_default("X", TBLD_HOT, true));
    std::string text;
    EXPECT_EQ(tbld_internal_error([&] { empty.get_float_constant("X", TBLD_HOT); }),
              "Attempted to lookup timing constants on device that has none!");
    EXPECT_EQ(tbld_internal_error([&] { TCI().get_string_constant_if_exists("X", TBLD_HOT, text); }),
              "Attempted to lookup constants with uninitialized TBLD_CONSTANTS_INTERFACE object. Please use the "
              "constructor that takes a base device enum and/or call initialize() on the object.");
    // The default stands in for a missing constant, not for a missing initialization, so even this
    // lookup raises on a default-constructed object.
    EXPECT_EQ(tbld_internal_error([&] { TCI().get_bool_constant_with_default("X", TBLD_HOT, true); }),
              "Attempted to apply constants with uninitialized TBLD_CONSTANTS_INTERFACE object. Please use the "
              "constructor that takes a base device enum and/or call initialize() on the object.");
    TCI one(DEV_DEVICE_SYN_W930, write("c.csv", std::string(HEADER) + HOT + "FLOAT,abc,2.5x\n"), "");
    // The sum starts from 144, the figure the empty object gives above.
    EXPECT_EQ(one.get_memory_usage(), 144u + 56u + 3u + 4u);
    EXPECT_EQ(one.get_float_constant("ABC", HOT_ALL), 2.5f);  // the number before the letters
}

TEST_F(TbldConstants, TableRules) {
    auto read = [this](const std::string& rows) {
        return std::make_shared<TCI>(DEV_DEVICE_SYN_W930, write("c.csv", std::string(HEADER) + rows), "");
    };
    // Columns in another order, no OVERWRITE column.
    auto reordered = std::make_shared<TCI>(
        DEV_DEVICE_SYN_W930,
        write("r.csv", std::string("DEVICE,SPEEDGRADE,VOLTAGE,TEMPERATURE,GRADE REVISION,VALUE,NAME,TYPE\n") + HOT +
                           "FALSE,flag,bOOl\n"),
        "");
    // Columns are found by their header names. The type and the boolean value match in any case,
    // and the name "flag" is stored as "FLAG".
    EXPECT_FALSE(reordered->get_bool_constant("FLAG", HOT_ALL));
    // The default is true, so false can only come from the second row, whose "Yes" lets it replace
    // the first.
    EXPECT_TRUE(read(std::string(HOT) + "BOOL,F,true\n" + HOT + "BOOL,F,False,Yes\n")
                    ->get_bool_constant_with_default("F", HOT_ALL, true) == false);

    const struct {
        std::string rows;
        std::string error;
    } errors[] = {
        {std::string(HOT) + "STRING,N,a\n" + HOT + "STRING,N,b\n",
         "Tried to overwrite entry with name 'N' in map (Key: 'V52 VID2 100 ALL')"},
        {std::string(HOT) + ".*,N,a\n", "Expected to only match with 1 scaling type, but regex '.*' matched 3."},
        {std::string(HOT) + "INT,N,a\n", "Didn't find any regex matches in int range of expected type for 'INT'"},
        {std::string(HOT) + ",N,a\n", "Passed in empty regex!"},
        {std::string(HOT) + "BOOL,N,1\n", "Invalid boolean constant 1 found for key V52 VID2 100 ALL with name N!"},
        {std::string(HOT) + "BOOL,N,yes\n", "Invalid boolean constant yes found for key V52 VID2 100 ALL with name N!"},
    };
    // TYPE is a selector that must pick exactly one of three types: ".*" picks three and "INT"
    // none, and both are errors. A boolean must be spelled out, although the dump prints it as 1.
    for (const auto& c : errors) EXPECT_EQ(tbld_internal_error([&] { read(c.rows); }), c.error) << c.rows;
    // TYPE is the column that counts here: OVERWRITE is absent too, but the reordered table above
    // shows that it is optional.
    EXPECT_EQ(tbld_internal_error([&] {
                  TCI(DEV_DEVICE_SYN_W930,
                      write("m.csv", "DEVICE,SPEEDGRADE,VOLTAGE,TEMPERATURE,GRADE REVISION,NAME,VALUE\n" +
                                         std::string(HOT) + "N,1\n"),
                      "");
              }),
              "Couldn't find one of the expected columns!");
    // A value without a leading number raises a VELMORA error that names file and line, unlike the
    // internal errors above; "2.5x" passed because it begins with one.
    const std::string error = tbld_velmora_error([&] { read(std::string(HOT) + "FLOAT,N,x1\n"); });
    EXPECT_TRUE(boost::algorithm::contains(error, "c.csv\", line 2")) << error;
}

TEST_F(TbldConstants, DumpAndArchives) {
    const std::string dump = path("tbld_debug_dump.txt");
    TCI source(DEV_DEVICE_SYN_W930, tbld_fixture("constants.csv"), dump);
    // The constructor wrote this dump to its third argument. CCT_METAL appears twice because
    // floats and strings are kept apart, the float first.
    EXPECT_EQ(read(dump),
              "M47 900MV 0 ALL : SIGMA = 0.001000\n"
              "V52 VID2 100 ALL : APPLY_RCT_SCALING_TO_REDTAX = 1\n"
              "V52 VID2 100 ALL : CCT_METAL = 0.500000\n"
              "V52 VID2 100 ALL : CCT_METAL = m2\n");
    source.save_constants_map(path("constants"));
    source.save_constants_map(path("constants"));  // the archive maps were emptied: same archive

    TCI loaded(DEV_DEVICE_SYN_W930, "", "");
    // Saving took the path without an extension. Loading accepts both forms, because
    // archive_base_path drops a final ".ddb".
    loaded.load_constants_map(DEV_DEVICE_SYN_W930, path("constants.ddb"));
    std::ostringstream a, b;
    source.dump_constants(a);
    loaded.dump_constants(b);
    EXPECT_EQ(a.str(), b.str());

    // Load keeps present values; append refuses to redefine them.
    loaded.load_constants_map(DEV_DEVICE_SYN_W930, path("constants"));
    EXPECT_EQ(tbld_internal_error([&] { loaded.append_constants_from_ddb(DEV_DEVICE_SYN_W930, path("constants")); }),
              "Tried to overwrite entry with name 'CCT_METAL' in map (Key: 'V52 VID2 100 ALL')");

    // With a current part of revision A, ALL keys land under A; the fast M47 key is not offered.
    make_part_current();
    TCI part(DEV_DEVICE_SYN_W930, "", "");
    part.append_constants_from_ddb(DEV_DEVICE_SYN_W930, path("constants"));
    std::string text;
    part.get_string_constant(TCI::CCT_METAL, TBLD_HOT, text);
    EXPECT_EQ(text, "m2");
    // The object does hold constants, so the error names the dropped key instead of saying that
    // the device has none.
    EXPECT_EQ(tbld_internal_error([&] { part.get_float_constant("SIGMA", TBLD_FAST_A); }),
              "No float constants found for key M47 900MV 0 A!");
    EXPECT_THROW(part.load_constants_map(DEV_DEVICE_SYN_W930, path("absent")), VELMORA_EXCEPTION);
}

}  // namespace
