// Scaling records, keys, the scaling table's rules, the dump and the archives.
#include "ddb/tbld/test/tbld_test_support.h"

#include <boost/algorithm/string/predicate.hpp>

#include <algorithm>

namespace {

using TSI = TBLD_SCALING_INTERFACE;
using TbldScaling = TBLD_TEST;

// Builds scaling objects from CSV tables and from archives, and checks which records land under
// which element or molecule key. The expressions in a table row select the keys; a key holds
// slots, and a slot holds a pair of lists split by scaling type. Saving writes the keys as
// strings, and loading parses them back. The current device and the static settings are shared
// state that steers loading and obtain_instance(), so tests set them before the call they affect,
// and the fixture resets them afterwards.
constexpr TBLD_CORNER_KEY HOT_ALL{DEV_SPEED_52, DEV_VOLTAGE_VID2, 100, TBLD_GRADE_REVISION_ALL};
const char* const HEADER =
    "DEVICE,SPEEDGRADE,VOLTAGE,TEMPERATURE,GRADE REVISION,ELEMENT,ANNOTATOR TYPE,DELAY PORTION,SCALING TYPE,NAME,"
    "MAX RISE,MAX FALL,MIN RISE,MIN FALL,OVERWRITE\n";

// Comparing the text form covers name, scaling type, the four values and sparse type at once, in
// list order.
std::vector<std::string> names(const TSI::SCALING_LIST& list) {
    std::vector<std::string> out;
    for (const TSI::SCALING& r : list) out.push_back(r.to_string());
    return out;
}

TEST_F(TbldScaling, ObtainInstanceFillsFromTheTable) {
    // Must be set before obtain_instance(), which reads the table. The fixture's SetUp left
    // another device's instance in the slot, so the call below builds a new one.
    TSI::s_dynamic_scaling_csv.m_value = tbld_fixture("scaling.csv");
    auto s = TSI::obtain_instance(DEV_DEVICE_SYN_W930);
    // The overwriting H_WIRE row replaced the first row's record; V_WIRE keeps it.
    EXPECT_EQ(names(s->get_scaling_list(TSI::ELEMENT_KEY{TBLD_HOT, DEV_ELEMENT_H_WIRE, TSI::RCT}, TSI::WIRE,
                                        TSI::MULTIPLICATIVE)),
              (std::vector<std::string>{"WIRE_SLOW - MULTIPLICATIVE (Max Rise:1.1, Max Fall:1.1, Min Rise:0.9, Min "
                                        "Fall:0.9, Sparse Type: NONE)"}));
    EXPECT_EQ(names(s->get_scaling_list(TSI::ELEMENT_KEY{TBLD_HOT, DEV_ELEMENT_V_WIRE, TSI::RCT}, TSI::WIRE,
                                        TSI::MULTIPLICATIVE)),
              (std::vector<std::string>{"WIRE_SLOW - MULTIPLICATIVE (Max Rise:1.05, Max Fall:1.05, Min Rise:0.95, "
                                        "Min Fall:0.95, Sparse Type: NONE)"}));
    // Additive picoseconds are stored in seconds; ".*" is all elements.
    const TSI::SCALING_LIST& tco =
        s->get_scaling_list(TSI::ELEMENT_KEY{TBLD_HOT, TSI::s_dev_element_all, TSI::BCM}, TSI::TCO, TSI::ADDITIVE);
    ASSERT_EQ(tco.size(), 1u);
    // The comparison is exact, so converting 5 picoseconds has to give the same float as the
    // literal 5e-12f.
    EXPECT_EQ(tco[0].max_rise_scale, 5e-12f);
    EXPECT_EQ(tco[0].min_fall_scale, 4e-12f);
    EXPECT_EQ(tco[0].sparse_type, PTI_EOL);
    // "NONE" is element 0; ".*" annotators give all seven, under both grade revisions.
    for (TBLD_CORNER_KEY corner : {TBLD_FAST_A, TBLD_FAST_B}) {
        // The cast relies on annotator values running from 0 to ANNOTATOR_COUNT - 1 without gaps.
        for (std::uint32_t a = 0; a < TSI::ANNOTATOR_COUNT; ++a) {
            EXPECT_EQ(s->get_scaling_list(
                           TSI::ELEMENT_KEY{corner, TSI::s_dev_element_none, static_cast<TSI::ANNOTATOR_ENUM>(a)},
                           TSI::CELL, TSI::MULTIPLICATIVE)
                          .size(),
                      1u);
        }
    }
    // Molecule rows select cell types of the device's model by whole name.
    const TBLD_CORNER_KEY cold{DEV_SPEED_53, DEV_VOLTAGE_VID2, 0, DEV_GRADE_REVISION_A};
    EXPECT_EQ(s->get_scaling_list(TSI::MOLECULE_KEY{cold, TSI::CELL_TYPE("lab"), TSI::BCM}, 0, TSI::ADDITIVE).size(),
              1u);
    // "mlab" contains "lab", so a substring search instead of a whole-name match would give it a
    // record as well.
    EXPECT_EQ(s->get_scalings(TSI::MOLECULE_KEY{cold, TSI::CELL_TYPE("mlab"), TSI::BCM}).size(), 0u);
    // Absent keys answer empty lists and create nothing.
    const std::size_t keys = s->element_map().size();
    EXPECT_TRUE(s->get_scalings(TSI::ELEMENT_KEY{TBLD_HOT, DEV_ELEMENT_FF, TSI::XTALK}).empty());
    EXPECT_EQ(s->element_map().size(), keys);

    // A default-constructed object refuses lookups, but loading, saving, dumping and element_map()
    // work on it, and the archive tests below rely on that.
    EXPECT_EQ(tbld_internal_error([] { TSI().get_scalings(TSI::ELEMENT_KEY{}); }),
              "Attempted to apply scalings with uninitialized TBLD_SCALING_INTERFACE object. Please use the "
              "constructor that takes a base device enum and/or call initialize() on the object.");
}

TEST(TbldScalingKeys, KeyStrings) {
    const TSI::ELEMENT_KEY none{HOT_ALL, TSI::s_dev_element_none, TSI::RCT};
    const TSI::ELEMENT_KEY all{
        {DEV_SPEED_52, DEV_VOLTAGE_VID2, 85, TBLD_GRADE_REVISION_ALL}, TSI::s_dev_element_all, TSI::RCT};
    EXPECT_EQ(TSI::get_key_string(none), "V52 VID2 100 ALL : NONE RCT");
    EXPECT_EQ(TSI::get_key_string(all), "V52 VID2 85 ALL : ALL RCT");
    for (const TSI::ELEMENT_KEY& key : {none, all, TSI::ELEMENT_KEY{HOT_ALL, DEV_ELEMENT_H_WIRE, TSI::DUNMISTCT}}) {
        // Archives store keys in this text form, so the special NONE and ALL elements must survive
        // the round trip just like a real element.
        EXPECT_EQ(TSI::split_key_string(TSI::get_key_string(key)), key);
    }
    const TSI::MOLECULE_KEY molecule{TBLD_HOT, TSI::CELL_TYPE("lab"), TSI::BCM};
    EXPECT_EQ(TSI::split_molecule_key_string(TSI::get_key_string(molecule)), molecule);

    // Element names in any case; a third word is ignored.
    EXPECT_EQ(std::get<1>(*TSI::split_key_string("V52 VID2 100 A : h_wire RCT extra")), DEV_ELEMENT_H_WIRE);
    // An element the device does not know, or one that converts to 0, is unknown (not all elements).
    EXPECT_FALSE(TSI::split_key_string("V52 VID2 100 A : BOGUS RCT").has_value());
    EXPECT_FALSE(TSI::split_key_string("V52 VID2 100 A : INVALID RCT").has_value());

    // The text must split at the colon into 2 parts, and the right part at spaces into 2 or 3
    // words. Two spaces in a row produce an empty second word, hence the empty value in the second
    // message. Annotator names are case-sensitive, although element names are not.
    const struct {
        const char* text;
        const char* error;
    } bad[] = {
        {"V52 VID2 100 A : H_WIRE rct", "Unexpected ANNOTATOR_ENUM string passed into string translator (val: rct)!"},
        {"V52 VID2 100 A : H_WIRE  RCT", "Unexpected ANNOTATOR_ENUM string passed into string translator (val: )!"},
        {"V52 VID2 100 A : H_WIRE : RCT", "Found unexpected number of key entries! Expected 2, found 3"},
        {"V52 VID2 100 A : H_WIRE", "Found unexpected number of key entries! Expected 2 or 3, found 1"},
    };
    for (const auto& c : bad) EXPECT_EQ(tbld_internal_error([&] { TSI::split_key_string(c.text); }), c.error);

    EXPECT_EQ(TSI::SCALING().to_string(),
              " - MULTIPLICATIVE (Max Rise:1, Max Fall:1, Min Rise:1, Min Fall:1, Sparse Type: NONE)");
}

TEST_F(TbldScaling, RowRules) {
    // Replaces s.csv on each call, so a returned object reflects only the rows passed to that
    // call. The empty last argument means no dump is written.
    auto read = [this](const std::string& rows) {
        const std::string table = write("s.csv", std::string(HEADER) + rows);
        return std::make_shared<TSI>(DEV_DEVICE_SYN_W930, table, "");
    };
    auto wire = [](const std::shared_ptr<TSI>& s, DEV_ELEMENT_ENUM element, std::uint32_t slot, TSI::TYPE_ENUM type) {
        return names(s->get_scaling_list(TSI::ELEMENT_KEY{HOT_ALL, element, TSI::RCT}, slot, type));
    };
    // Fills the first five columns, so the rows below start at ELEMENT. With ".*" as grade
    // revision, the records are found under the ALL revision that the wire helper looks up.
    const std::string key = "SYN_W930,V52,VID2,100,.*,";
    // A neutral record without OVERWRITE is dropped, even for TSU.
    EXPECT_TRUE(read(key + "H_WIRE,RCT,TSU,MULTIPLICATIVE,n,1,1,1,1,\n")->element_map().empty());
    // Identical rows store one record; rows differing in values store both; an
    // overwriting ADDITIVE row leaves the same-named MULTIPLICATIVE record alone.
    auto s =
        read(key + "H_WIRE,RCT,CELL,MULTIPLICATIVE,a,2,2,2,2,\n" + key + "H_WIRE,RCT,CELL,MULTIPLICATIVE,a,2,2,2,2,\n" +
             key + "H_WIRE,RCT,CELL,MULTIPLICATIVE,a,3,3,3,3,\n" + key + "H_WIRE,RCT,CELL,ADDITIVE,a,1,1,1,1,yes\n" +
             key + "H_WIRE,RCT,C.*,MULTIPLICATIVE,b,1,1,1,1,YES\n");
    EXPECT_EQ(wire(s, DEV_ELEMENT_H_WIRE, TSI::CELL, TSI::MULTIPLICATIVE).size(), 3u);  // a 2, a 3, b
    EXPECT_EQ(wire(s, DEV_ELEMENT_H_WIRE, TSI::CELL, TSI::ADDITIVE).size(), 1u);
    // "ALL" and "none" are expressions over element names, not the special values.
    EXPECT_TRUE(
        read(key + "ALL,RCT,CELL,MULTIPLICATIVE,x,2,2,2,2,\n" + key + "none,RCT,CELL,MULTIPLICATIVE,x,2,2,2,2,\n")
            ->element_map()
            .empty());

    // Delay portion and scaling type must each match exactly one name. "cell|WIRE" counts two
    // matches, so case is ignored there. An empty expression is an error of its own and does not
    // stand for "match everything".
    const struct {
        std::string rows;
        std::string error;
    } errors[] = {
        {key + "H_WIRE,RCT,cell|WIRE,MULTIPLICATIVE,x,2,2,2,2,\n",
         "Expected to only match with 1 apply to type, but regex 'cell|WIRE' matched 2."},
        {key + "H_WIRE,RCT,TSU,MULTIPLICATIVE,x,1,1,1,1,yes\n",
         "Tsu/Th offsets can only be additive at the current time, but received type: MULTIPLICATIVE"},
        {key + "H_WIRE,.*,TCO,ADDITIVE,x,1,1,1,1,\n",
         "Tsu/Th/Tco offsets can only be applied to the BCM annotator, but instead received: BCM"},
        {key + "nothing,TRD,MOLECULE,ADDITIVE,x,1,1,1,1,\n",
         "Molecule scalings are currently not supported for TRD and CCT delays"},
        {key + "H_WIRE,RCT,CELL,.*,x,2,2,2,2,\n",
         "Expected to only match with 1 scaling type, but regex '.*' matched 2."},
        {key + "H_WIRE,RCT,SOMETHING,ADDITIVE,x,2,2,2,2,\n",
         "Didn't find any regex matches in int range of expected type for 'SOMETHING'"},
        {key + "H_WIRE,,CELL,ADDITIVE,x,2,2,2,2,\n", "Passed in empty regex!"},
    };
    for (const auto& c : errors) EXPECT_EQ(tbld_internal_error([&] { read(c.rows); }), c.error) << c.rows;

    // MAX RISE among the last three columns: the row cannot hold its four values.
    const std::string narrow = write("n.csv",
                                     "DEVICE,SPEEDGRADE,VOLTAGE,TEMPERATURE,GRADE REVISION,ELEMENT,ANNOTATOR "
                                     "TYPE,DELAY PORTION,SCALING TYPE,NAME,MAX RISE,MAX FALL\n" +
                                         key + "H_WIRE,RCT,CELL,ADDITIVE,x,2,2\n");
    // The counts fit the columns from ELEMENT on: five up to NAME plus four values make 9, while
    // this table has five plus two, which is 7.
    EXPECT_EQ(tbld_internal_error([&] { TSI(DEV_DEVICE_SYN_W930, narrow, ""); }),
              "Invalid row length! Expected 9, but got 7!");
    // A value that does not convert, and a data selector that does not compile, name the file and line.
    for (const std::string& row :
         {key + "H_WIRE,RCT,CELL,ADDITIVE,x,2,2,oops,2,\n", key + "H_WIRE,RCT,(,ADDITIVE,x,2,2,2,2,\n",
          key + "[,RCT,CELL,ADDITIVE,x,2,2,2,2,\n"}) {
        const std::string error = tbld_velmora_error([&] { read(row); });
        EXPECT_TRUE(boost::algorithm::contains(error, "s.csv\", line 2")) << error;
    }
}

TEST_F(TbldScaling, DumpIsSorted) {
    const std::string dump = path("tbld_debug_dump.txt");
    // The constructor itself writes the dump, so the file can be read right after this line.
    TSI s(DEV_DEVICE_SYN_W930, tbld_fixture("scaling.csv"), dump);
    const std::string text = read(dump);
    // The final newline is cut off first; otherwise split() could yield an empty last piece, which
    // sorts before the other lines and would fail the order check.
    std::vector<std::string> lines = TBLD_UTILS::split(text.substr(0, text.size() - 1), '\n');
    EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end()));
    EXPECT_TRUE(boost::algorithm::contains(
        text,
        "V52 VID2 100 ALL : V_WIRE RCT WIRE -> WIRE_SLOW - MULTIPLICATIVE (Max Rise:1.05, Max Fall:1.05, Min "
        "Rise:0.95, Min Fall:0.95, Sparse Type: NONE)\n"))
        << text;
    EXPECT_TRUE(boost::algorithm::contains(text, "V53 VID2 0 ALL : lab BCM MOLECULE -> LAB_MOL - ADDITIVE")) << text;
    std::ostringstream empty;
    TSI().dump_scalings(empty);
    EXPECT_EQ(empty.str(), "");
    // A table for another device reads nothing and writes no dump.
    const std::string other = path("other.txt");
    TSI(DEV_DEVICE_SYN_W930,
        write("o.csv", std::string(HEADER) + "SYN_B200,.*,.*,.*,.*,.*,RCT,CELL,ADDITIVE,x,1,1,1,1,\n"), other);
    EXPECT_FALSE(std::filesystem::exists(other));
}

TEST_F(TbldScaling, ArchivesRoundTripAndFilter) {
    TSI source(DEV_DEVICE_SYN_W930, tbld_fixture("scaling.csv"), "");
    const std::string archive = path("scalings");
    source.save_scaling_map(archive);

    // No current device: every entry as archived.
    TSI loaded;
    // The archive was saved under the bare name; it is opened with ".ddb" here and without it
    // below, so both spellings must reach the same file. This load has to come before
    // make_part_current(), which switches the filter on.
    loaded.load_scaling_map(DEV_DEVICE_SYN_W930, archive + ".ddb");
    std::ostringstream a, b;
    source.dump_scalings(a);
    loaded.dump_scalings(b);
    EXPECT_EQ(a.str(), b.str());

    // A current part of revision A: ALL keys land under A, keys the part does
    // not offer (the fast M47 corner) are dropped unless hidden grades are allowed.
    make_part_current();
    TSI filtered;
    filtered.load_scaling_map(DEV_DEVICE_SYN_W930, archive);
    filtered.initialize(DEV_DEVICE_SYN_W930);  // nothing more to read; marks it initialized
    EXPECT_EQ(
        filtered
            .get_scaling_list(TSI::ELEMENT_KEY{TBLD_HOT, DEV_ELEMENT_V_WIRE, TSI::RCT}, TSI::WIRE, TSI::MULTIPLICATIVE)
            .size(),
        1u);
    // The ALL key is moved to revision A, not copied, so nothing remains under its archived form.
    EXPECT_TRUE(filtered.get_scalings(TSI::ELEMENT_KEY{HOT_ALL, DEV_ELEMENT_V_WIRE, TSI::RCT}).empty());
    EXPECT_TRUE(filtered.get_scalings(TSI::ELEMENT_KEY{TBLD_FAST_A, TSI::s_dev_element_none, TSI::BCM}).empty());
    // Keys are filtered while an archive loads, so the setting has to change before a fresh object
    // is filled; `filtered` has already dropped its keys.
    TBLD_CORNER::s_allow_hidden_speedgrades.m_value = true;
    TSI hidden;
    hidden.append_scalings_from_ddb(DEV_DEVICE_SYN_W930, archive);
    // Reads element_map() directly because `hidden` was never initialized, and get_scalings()
    // would raise an error.
    EXPECT_TRUE(hidden.element_map().contains(TSI::ELEMENT_KEY{TBLD_FAST_A, TSI::s_dev_element_none, TSI::BCM}));

    // Loading over present keys adds records; an overwriting record replaces its namesake.
    TSI twice;
    twice.load_scaling_map(DEV_DEVICE_SYN_W930, archive);
    twice.load_scaling_map(DEV_DEVICE_SYN_W930, archive);
    // The revision A part is still current, so ALL keys were moved to A and are looked up through
    // TBLD_HOT.
    const auto& h = twice.element_map().find(TSI::ELEMENT_KEY{TBLD_HOT, DEV_ELEMENT_H_WIRE, TSI::RCT})->second;
    EXPECT_EQ(h[TSI::WIRE].first.size(), 1u);  // the archived record overwrites
    const auto& v = twice.element_map().find(TSI::ELEMENT_KEY{TBLD_HOT, DEV_ELEMENT_V_WIRE, TSI::RCT})->second;
    // This record does not overwrite and loading does not merge identical ones, so two loads of
    // one record leave 2.
    EXPECT_EQ(v[TSI::WIRE].first.size(), 2u);

    EXPECT_EQ(tbld_internal_error([] { TSI().save_scaling_map(""); }), "PDB filename not specified");
    TSI untouched;
    // An empty archive name is an error when saving but is quietly ignored here.
    untouched.append_scalings_from_ddb(DEV_DEVICE_SYN_W930, "");
    EXPECT_TRUE(untouched.element_map().empty());
}

TEST_F(TbldScaling, ArchiveEntryOfUnknownElementIsSkipped) {
    TSI writer;
    TSI::SLOT_LIST slots(TSI::s_element_slots);
    // The record is neutral, yet the H_WIRE key is still there after loading: the rule that drops
    // neutral table rows does not apply to archive entries.
    slots[TSI::CELL].first.push_back(TSI::SCALING());
    // Writes to the string-keyed map behind the archive, since the typed element map cannot hold a
    // name the device does not know.
    TBLD_TEST_ACCESS::ddb_scale_map(writer)["V52 VID2 100 A : BOGUS RCT"] = slots;
    TBLD_TEST_ACCESS::ddb_scale_map(writer)["V52 VID2 100 A : H_WIRE RCT"] = slots;
    writer.save_scaling_map(path("unknown"));
    TSI reader;
    reader.append_scalings_from_ddb(DEV_DEVICE_SYN_W930, path("unknown"));
    EXPECT_EQ(reader.element_map().size(), 1u);
    // Guards against a failed name lookup being taken for "all elements", which would spread the
    // record far beyond its intended key.
    EXPECT_FALSE(reader.element_map().contains(TSI::ELEMENT_KEY{TBLD_HOT, TSI::s_dev_element_all, TSI::RCT}));
}

TEST_F(TbldScaling, InstalledArchiveUsesTheLowerCaseName) {
    // The fixture points DD_DDB_DATA_DIR at the test folder, so an archive saved there under this
    // name counts as installed. No table is set, which leaves the archive as the source of the
    // records found below.
    TSI(DEV_DEVICE_SYN_W930, tbld_fixture("scaling.csv"), "").save_scaling_map(path("ddb_syn_w930_timing_scalings"));
    const TSI::ELEMENT_KEY key{HOT_ALL, DEV_ELEMENT_V_WIRE, TSI::RCT};
    EXPECT_FALSE(TSI::obtain_instance(DEV_DEVICE_SYN_W930)->get_scalings(key).empty());
    TSI::s_disable_prebuilt_scalings.m_value = true;
    // Builds an object directly because obtain_instance() may return the one already filled above.
    // With the archive disabled and no table set it is initialized but empty, so the lookup gives
    // an empty result and no error.
    EXPECT_TRUE(TSI(DEV_DEVICE_SYN_W930).get_scalings(key).empty());
}

}  // namespace
