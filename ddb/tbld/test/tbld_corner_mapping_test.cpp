// Corner mappings: keys, the table with its block groups, the dump and the archives.
#include "ddb/tbld/test/tbld_test_support.h"

#include <boost/algorithm/string/predicate.hpp>

namespace {

using TCM = TBLD_CORNER_MAPPING;
using TbldCornerMapping = TBLD_TEST;

// The constructor tests store a ".*" grade cell under this literal ALL revision; a lookup under
// revision A does not find it.
constexpr TBLD_CORNER_KEY HOT_ALL{DEV_SPEED_52, DEV_VOLTAGE_VID2, 100, TBLD_GRADE_REVISION_ALL};
const char* const HEADER =
    "DEVICE,SPEEDGRADE,VOLTAGE,TEMPERATURE,GRADE REVISION,BLOCK,LIB PVT,LIB METAL,SPEF METAL,SPEF TEMPERATURE\n";
// Covers the five key cells, so a test goes on with BLOCK and the four corner columns.
const char* const HOT = "SYN_W930,V52,VID2,100,.*,";

// A missing key raises an error in get_corner_mappings, so each use of this helper also checks
// that the key is present.
std::string pvt(const TCM& m, const TCM::KEY& key) { return m.get_corner_mappings(key).lib_pvt_corner; }

TEST_F(TbldCornerMapping, ReadsTheTableAndBlockGroups) {
    TCM m(DEV_FAMILY_WYVERNEL_II, tbld_fixture("corners.csv"), tbld_fixture("block_groups.json"), "");
    EXPECT_EQ(m.block_groups().size(), 2u);  // "empty" lists no block
    EXPECT_EQ(m.block_groups().find("core")->second, (std::vector<std::string>{"lab", "mlab"}));
    // The table names groups, but the map is keyed by single blocks: a row for "core" is stored
    // once for "lab" and once for "mlab", with the same record.
    EXPECT_EQ(pvt(m, {HOT_ALL, DEV_DEVICE_SYN_W930, "lab"}), "ss_100");
    EXPECT_EQ(pvt(m, {HOT_ALL, DEV_DEVICE_SYN_W930, "mlab"}), "ss_100");
    const TCM::CORNER_INFO& io = m.get_corner_mappings({HOT_ALL, DEV_DEVICE_SYN_W930, "io_pad"});
    EXPECT_EQ(io, (TCM::CORNER_INFO{{}, "ss_hot", "cmax2", "cworst2", -40}));  // "!core", the later row wins
    EXPECT_EQ(pvt(m, {{DEV_SPEED_47, DEV_VOLTAGE_900MV, 0, TBLD_GRADE_REVISION_ALL}, DEV_DEVICE_SYN_W930, "lab"}),
              "ff_0");

    // Block names are compared exactly in a lookup, whereas group names in the BLOCK cell match in
    // any case, as "CORE|io" shows further down.
    EXPECT_EQ(tbld_internal_error([&] {
                  m.get_corner_mappings({HOT_ALL, DEV_DEVICE_SYN_W930, "LAB"});
              }),
              "Couldn't find corner mapping for provided Velmora corner key: V52 VID2 100 ALL : SYN_W930 LAB");
    // The constructor stored the row under ALL, and a lookup for revision A does not fall back to
    // it.
    EXPECT_EQ(tbld_internal_error([&] {
                  m.get_corner_mappings({TBLD_HOT, DEV_DEVICE_SYN_W930, "lab"});
              }),
              "Couldn't find corner mapping for provided Velmora corner key: V52 VID2 100 A : SYN_W930 lab");
    EXPECT_EQ(tbld_internal_error([] { TCM().get_corner_mappings({}); }),
              "Attempted to lookup corners with uninitialized TBLD_CORNER_MAPPING object. Please use the constructor "
              "that takes a family enum and/or call initialize() on the object.");
    // An initialized object without mappings has its own error, distinct from the one for an
    // object that was never initialized.
    EXPECT_EQ(tbld_internal_error([] { TCM(DEV_FAMILY_WYVERNEL_II, "", "", "").get_corner_mappings({}); }),
              "Attempted to lookup timing corners on family that has none!");

    // Through the settings: the grade-revision flag is on.
    TCM::s_dynamic_corners_csv.m_value = tbld_fixture("corners.csv");
    TCM::s_dynamic_corners_ddb.m_value = path("groups");
    // The archive has to exist before obtain_instance runs, because the shared instance is built
    // during that call and needs the groups to resolve the BLOCK cells of the table.
    m.save_corner_map(path("groups"));  // carries the block groups
    auto shared = TCM::obtain_instance(DEV_FAMILY_WYVERNEL_II);
    // The same table and corner as in the failed lookup above, now found under revision A because
    // the flag turns a ".*" grade cell into real revisions.
    EXPECT_EQ(pvt(*shared, {TBLD_HOT, DEV_DEVICE_SYN_W930, "lab"}), "ss_100");
}

TEST(TbldCornerMappingKeys, KeyStrings) {
    const TCM::KEY keys[] = {{{DEV_SPEED_52, DEV_VOLTAGE_VID2, -40, TBLD_GRADE_REVISION_ALL}, TBLD_DEVICE_ALL, "lab"},
                             {TBLD_FAST_B, DEV_DEVICE_SYN_W930, "io_pad"}};
    EXPECT_EQ(TCM::get_key_string(keys[0]), "V52 VID2 -40 ALL : ALL lab");
    // Archives keep these keys as text, so splitting has to give back exactly the key that was
    // printed, negative temperature and ALL values included.
    for (const TCM::KEY& key : keys) EXPECT_EQ(TCM::split_key_string(TCM::get_key_string(key)), key);
    // The string is split at colons first and the device and block part at blanks next. A block
    // name holding either one cannot be read back: "a:b" makes three entries instead of two, and
    // "a b" makes three words.
    EXPECT_EQ(tbld_internal_error([] { TCM::split_key_string("V52 VID2 0 A : ALL a:b"); }),
              "Found unexpected number of key entries! Expected 2, found 3 (key string: V52 VID2 0 A : ALL a:b)");
    EXPECT_EQ(tbld_internal_error([] { TCM::split_key_string("V52 VID2 0 A : ALL a b"); }),
              "Found unexpected number of block entries! Expected 2, found 3 (key string: V52 VID2 0 A : ALL a b)");
}

TEST_F(TbldCornerMapping, BlockCellRules) {
    const std::string groups = write("g.json", "{\"block_groups\" : {\"core\" : [\"lab\"], \"io\" : [\"pad\"]}}");
    const std::string io_only = write("io.json", "{\"block_groups\" : {\"io\" : [\"pad\"]}}");
    // Builds a mapping from a single row with the given BLOCK cell. An empty json argument stands
    // for the two-group file. The table file is rewritten on each call, which is harmless because
    // the constructor has finished reading it by then.
    auto read = [&](const std::string& block, const std::string& json = std::string()) {
        const std::string table = write("c.csv", std::string(HEADER) + HOT + block + ",p,m,s,1\n");
        return std::make_shared<TCM>(DEV_FAMILY_WYVERNEL_II, table, json.empty() ? groups : json, "");
    };
    // The cell selects both groups, "core" in spite of its case. Each has one block, which makes
    // two entries.
    EXPECT_EQ(read("CORE|io")->corner_map().size(), 2u);
    // Negating the only group leaves no block. That is a valid empty result, while a name that
    // matches no group is an error.
    EXPECT_TRUE(read("!io", io_only)->corner_map().empty());
    const struct {
        const char* block;
        const char* error;
    } errors[] = {
        {"core|!io",
         "Found negated mapping for block !io (regex: core|!io)! This can only be done with a single block group "
         "(e.g. !mct is okay, but not !mct|!cct)"},
        {"core||io", "Found mapping that produced an empty block name. Resulting key: (). Block list: (core||io)."},
        {"", "Found mapping that produced an empty block name. Resulting key: (). Block list: ()."},
        {"nosuch", "Couldn't match mapping to known blocks!"},
    };
    // The cell is cut at each "|", so "core||io" yields "core", an empty name and "io", and the
    // empty one fails the whole row.
    for (const auto& c : errors) EXPECT_EQ(tbld_internal_error([&] { read(c.block); }), c.error) << c.block;
    // A temperature that is not a number is reported as a VELMORA error with file and line, not as
    // an internal error.
    const std::string error = tbld_velmora_error([&] {
        TCM(DEV_FAMILY_WYVERNEL_II, write("t.csv", std::string(HEADER) + HOT + "core,p,m,s,hot\n"), groups, "");
    });
    EXPECT_TRUE(boost::algorithm::contains(error, "t.csv\", line 2")) << error;
    EXPECT_EQ(tbld_internal_error([&] {
                  TCM(DEV_FAMILY_WYVERNEL_II,
                      write("n.csv", "DEVICE,SPEEDGRADE,VOLTAGE,TEMPERATURE,GRADE REVISION,LIB PVT\n" +
                                         std::string(HOT) + "p\n"),
                      groups, "");
              }),
              "Couldn't find one of the expected columns!");
}

TEST_F(TbldCornerMapping, BlockGroupFileErrors) {
    // The table has no rows, so an error in this test can only come from the block group file.
    const std::string table = write("c.csv", std::string(HEADER));
    // The returned closure copies both paths, so it does not depend on the lifetime of the
    // argument.
    auto read = [&](const std::string& json) { return [=] { TCM(DEV_FAMILY_WYVERNEL_II, table, json, ""); }; };
    const std::string empty = write("empty.json", "");
    EXPECT_EQ(tbld_internal_error(read(empty)), "Empty block group file (" + empty + ") provided!");
    // A file that does not exist gives the same error as an empty one.
    EXPECT_EQ(tbld_internal_error(read(path("absent.json"))),
              "Empty block group file (" + path("absent.json") + ") provided!");
    EXPECT_EQ(tbld_internal_error(read(write("k.json", "{\"block_groups\" : {}, \"other\" : {}}"))),
              "Expected main JSON entry to be 'block_groups', but instead found 'other'");
    // Input that ends too early trips a position check and reports its expression, while a wrong
    // character, as in the next case, gets a parse error with its line.
    EXPECT_EQ(tbld_internal_error(read(write("cut.json", "{\"block_groups\" : {\"a\" : [\"x\""))), "m_pos <= m_end");
    EXPECT_EQ(tbld_internal_error(read(write("bad.json", "{\"block_groups\" :\n {\"a\" : [\"x\"}}"))),
              "line 2: parse error, expecting ',' or ']'");
    // An empty JSON object is valid and means no groups, unlike a file with no content at all.
    TCM none(DEV_FAMILY_WYVERNEL_II, table, write("o.json", " { } "), "");
    EXPECT_TRUE(none.block_groups().empty());
}

TEST_F(TbldCornerMapping, DumpAndArchives) {
    const std::string dump = path("tbld_debug_dump.txt");
    TCM source(DEV_FAMILY_WYVERNEL_II, tbld_fixture("corners.csv"), tbld_fixture("block_groups.json"), dump);
    // One line per block, ordered by corner and then by block name, so "io_pad" comes before
    // "lab". The expected text has to follow that order.
    EXPECT_EQ(
        read(dump),
        "M47 900MV 0 ALL : SYN_W930 lab - (PVT=ff_0, Lib Metal=cmin, SPEF Metal=cbest, SPEF Temperature=0)\n"
        "M47 900MV 0 ALL : SYN_W930 mlab - (PVT=ff_0, Lib Metal=cmin, SPEF Metal=cbest, SPEF Temperature=0)\n"
        "V52 VID2 100 ALL : SYN_W930 io_pad - (PVT=ss_hot, Lib Metal=cmax2, SPEF Metal=cworst2, SPEF "
        "Temperature=-40)\n"
        "V52 VID2 100 ALL : SYN_W930 lab - (PVT=ss_100, Lib Metal=cmax, SPEF Metal=cworst, SPEF Temperature=100)\n"
        "V52 VID2 100 ALL : SYN_W930 mlab - (PVT=ss_100, Lib Metal=cmax, SPEF Metal=cworst, SPEF "
        "Temperature=100)\n");
    source.save_corner_map(path("corners"));
    // Starts out uninitialized; the load both initializes the object and fills it.
    TCM loaded;
    loaded.load_corner_map(DEV_FAMILY_WYVERNEL_II, path("corners.ddb"));
    std::ostringstream a, b;
    source.dump_corners(a);
    loaded.dump_corners(b);
    EXPECT_EQ(a.str(), b.str());
    EXPECT_EQ(loaded.block_groups().find("core")->second, (std::vector<std::string>{"lab", "mlab"}));

    // Append replaces a present key's record and lists a block once.
    TCM merged(DEV_FAMILY_WYVERNEL_II, write("m.csv", std::string(HEADER) + HOT + "core,other,m,s,1\n"),
               write("g.json", "{\"block_groups\" : {\"core\" : [\"lab\", \"x\"]}}"), "");
    // Unlike the constants, where an append refuses a name already present, here the archive wins:
    // "other" gives way to "ss_100".
    merged.append_corners_from_ddb(DEV_FAMILY_WYVERNEL_II, path("corners"));
    EXPECT_EQ(pvt(merged, {HOT_ALL, DEV_DEVICE_SYN_W930, "lab"}), "ss_100");
    // The object's own list keeps its order, and only blocks it lacks are added at the end: "lab"
    // is skipped and "mlab" follows "x".
    EXPECT_EQ(merged.block_groups().find("core")->second, (std::vector<std::string>{"lab", "x", "mlab"}));
    EXPECT_EQ(tbld_internal_error([] { TCM().save_corner_map(""); }), "PDB filename not specified");
}

TEST_F(TbldCornerMapping, LoadKeepsTheCurrentDeviceAndTheAllDevice) {
    // Puts records straight into the string-keyed archive map, so a test can store keys that no
    // table read would produce. The PVT field repeats the key and thus tells where a record came
    // from. Each call overwrites the same archive.
    auto archive = [this](const std::vector<std::string>& keys) {
        TCM writer;
        for (const std::string& key : keys)
            TBLD_TEST_ACCESS::ddb_corner_map(writer)[key] = TCM::CORNER_INFO{{}, key, "", "", 0};
        writer.save_corner_map(path("a"));
        return path("a");
    };
    make_part_current();  // SYN_W930, grade revision A
    TCM m;
    m.load_corner_map(DEV_FAMILY_WYVERNEL_II, archive({"V52 VID2 100 ALL : SYN_W930 lab", "V52 VID2 100 A : ALL mlab",
                                                       "V52 VID2 100 A : SYN_B200 io", "V52 VID2 100 B : SYN_W930 io",
                                                       "M47 900MV 0 A : SYN_W930 lab"}));
    // Two of five keys remain: the first because ALL stands for the current revision, the second
    // because the ALL device stands for the current one.
    ASSERT_EQ(m.corner_map().size(), 2u);  // B200's, revision B's and the fast corner the part lacks are dropped
    // Both entries are stored under the real device and revision A, although one archive key says
    // revision ALL and the other device ALL.
    EXPECT_TRUE(m.corner_map().contains({TBLD_HOT, DEV_DEVICE_SYN_W930, "lab"}));
    EXPECT_TRUE(m.corner_map().contains({TBLD_HOT, DEV_DEVICE_SYN_W930, "mlab"}));

    // One corner and block under both the device and ALL: the duplicate error.
    TCM twice;
    // Both keys turn into the same SYN_W930 key on loading, so neither record may silently win.
    // Only the first 29 characters of the message are compared.
    EXPECT_EQ(tbld_internal_error([&] {
                  twice.load_corner_map(DEV_FAMILY_WYVERNEL_II,
                                        archive({"V52 VID2 100 A : SYN_W930 lab", "V52 VID2 100 A : ALL lab"}));
              }).substr(0, 29),
              "Found duplicate mapping for k");

    // A generic part keeps every revision; the duplicate text names "GENERIC".
    make_part_current(DEV_PART_GENERIC);
    TCM generic;
    // The error itself proves that revision B was kept: had it been filtered out, as for the part
    // above, there would be no duplicate.
    EXPECT_TRUE(boost::algorithm::ends_with(
        tbld_internal_error([&] {
            generic.load_corner_map(DEV_FAMILY_WYVERNEL_II,
                                    archive({"V52 VID2 100 B : SYN_W930 lab", "V52 VID2 100 B : ALL lab"}));
        }),
        "(current grade rev: GENERIC)"));
}

}  // namespace
