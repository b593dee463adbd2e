// Clock jitter records: name and type texts, the XML element, insertion,
// merge, renumbering and the memory report.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tsm/tdb/tdb_jitter_info.h"
#include "tsm/tdb/tdb_netlist.h"

namespace {

// Gives the whole element as a string, so that the tests also catch a change in attribute order,
// quoting or the closing newline. A node_id of -1 selects the form without the node attribute.
std::string xml_of(const TDB_JITTER_INFO& info, int node_id) {
    std::ostringstream os;
    info.write_xml(os, node_id);
    return os.str();
}

}  // namespace

TEST(TdbJitterInfo, TextsGiveTheirValuesAndUnlistedTextsTheInvalidOnes) {
    struct CASE {
        const char* name;
        const char* type;
        TDB_JITTER_INFO::NAME name_value;
        TDB_JITTER_INFO::TYPE type_value;
    };
    // The match is exact: lower case, a trailing blank as in "PLLJ " and a mere prefix such as
    // "LOW" all give the invalid value. The texts printed for the invalid values read back as
    // invalid too.
    const CASE cases[] = {
        {"PLLJ", "LOW_FREQ", TDB_JITTER_INFO::NAME_PLLJ, TDB_JITTER_INFO::TYPE_LOW_FREQ},
        {"CLK", "HIGH_FREQ_RANDOM", TDB_JITTER_INFO::NAME_CLK, TDB_JITTER_INFO::TYPE_HIGH_FREQ_RANDOM},
        {"PLLSPE_SS", "LOW_FREQ_DETERMINISTIC", TDB_JITTER_INFO::NAME_PLLSPE_SS,
         TDB_JITTER_INFO::TYPE_LOW_FREQ_DETERMINISTIC},
        {"pllj", "low_freq", TDB_JITTER_INFO::NAME_INVALID, TDB_JITTER_INFO::TYPE_INVALID},
        {"", "", TDB_JITTER_INFO::NAME_INVALID, TDB_JITTER_INFO::TYPE_INVALID},
        {"INVALID_NAME", "INVALID_TYPE", TDB_JITTER_INFO::NAME_INVALID, TDB_JITTER_INFO::TYPE_INVALID},
        {"PLLJ ", "LOW", TDB_JITTER_INFO::NAME_INVALID, TDB_JITTER_INFO::TYPE_INVALID},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // The constructor takes the maximum before the minimum, and keeps both numbers even when
        // neither text is recognised.
        const TDB_JITTER_INFO info(c.name, c.type, 40, -40);
        EXPECT_EQ(info.m_name, c.name_value);
        EXPECT_EQ(info.m_type, c.type_value);
        EXPECT_EQ(info.m_max_value, 40);
        EXPECT_EQ(info.m_min_value, -40);
    }
    // Every listed value's text reads back as that value.
    for (std::uint32_t v = 0; v < TDB_JITTER_INFO::NAME_INVALID; ++v) {
        TDB_JITTER_INFO info;
        // The loop bound works only while NAME_INVALID stands after all listed names and these
        // count up from 0 without gaps. A name added behind it would escape this check.
        info.m_name = static_cast<TDB_JITTER_INFO::NAME>(v);
        EXPECT_EQ(TDB_JITTER_INFO(info.get_name_str(), "", 0, 0).m_name, info.m_name) << info.get_name_str();
    }
    // The same holds for TYPE_INVALID as the end of the types. The name text is left empty here
    // because only the type is compared.
    for (std::uint32_t v = 0; v < TDB_JITTER_INFO::TYPE_INVALID; ++v) {
        TDB_JITTER_INFO info;
        info.m_type = static_cast<TDB_JITTER_INFO::TYPE>(v);
        EXPECT_EQ(TDB_JITTER_INFO("", info.get_type_str(), 0, 0).m_type, info.m_type) << info.get_type_str();
    }
    TDB_JITTER_INFO outside;
    // 99 is no listed name, so the text falls back to that of NAME_INVALID.
    outside.m_name = static_cast<TDB_JITTER_INFO::NAME>(99);
    EXPECT_EQ(outside.get_name_str(), "INVALID_NAME");
}

TEST(TdbJitterInfo, XmlElement) {
    // Node 0 is a valid id and keeps its attribute, so leaving the node out must not be decided by
    // a test for zero.
    EXPECT_EQ(xml_of(TDB_JITTER_INFO("PLLJ", "LOW_FREQ", -5, -9), 0),
              "<jitter node_id=\"0\" jitter_name=\"PLLJ\" jitter_type=\"LOW_FREQ\" jitter_max=\"-5\" "
              "jitter_min=\"-9\"/>\n");
    // The dump's form leaves the node out; the default record writes the invalid texts.
    EXPECT_EQ(xml_of(TDB_JITTER_INFO(), -1),
              "<jitter jitter_name=\"INVALID_NAME\" jitter_type=\"INVALID_TYPE\" jitter_max=\"-2147483647\" "
              "jitter_min=\"-2147483647\"/>\n");
    // Name and type are looked up separately: the unknown name turns invalid while the type beside
    // it is kept.
    EXPECT_EQ(xml_of(TDB_JITTER_INFO("nope", "HIGH_FREQ_RANDOM", 3, 1), 12),
              "<jitter node_id=\"12\" jitter_name=\"INVALID_NAME\" jitter_type=\"HIGH_FREQ_RANDOM\" jitter_max=\"3\" "
              "jitter_min=\"1\"/>\n");
}

TEST(TdbJitterInfo, InsertKeepsOneOfEachRecordPerNode) {
    TDB_NETLIST netlist;
    TDB_NODE* node = netlist.create_node(TDB_NODE_OBJ_COMB, new TDB_MOCK_NODE_INFO, -1, false, -1);
    // This manager stands apart from the netlist's own one; the node only supplies its m_id as the
    // key.
    TDB_JITTER_INFO_MANAGER mgr;
    const TDB_JITTER_INFO a("PIN", "LOW_FREQ", 10, 1);
    // Differs from a in the minimum alone, so a duplicate is judged by the full record and not by
    // name and type.
    const TDB_JITTER_INFO b("PIN", "LOW_FREQ", 10, 2);
    mgr.insert_jitter_for_node(node, a);
    mgr.insert_jitter_for_node(node, b);
    // The repeated record is dropped and the list keeps its insertion order, a before b.
    mgr.insert_jitter_for_node(node, a);
    // A record without a node is filed under key -1 instead of being refused.
    mgr.insert_jitter_for_node(nullptr, a);
    EXPECT_EQ(mgr.m_node_to_jitter_map.at(node->m_id), (std::vector<TDB_JITTER_INFO>{a, b}));
    EXPECT_EQ(mgr.m_node_to_jitter_map.at(-1), (std::vector<TDB_JITTER_INFO>{a}));

    // Deleting the node drops its records.
    netlist.m_jitter_info_mgr->insert_jitter_for_node(node, a);
    // Deletion has to reach the netlist's own manager. Asking for an empty map afterwards avoids
    // touching the deleted node.
    netlist.delete_node(node, false);
    EXPECT_TRUE(netlist.m_jitter_info_mgr->m_node_to_jitter_map.empty());
}

TEST(TdbJitterInfo, MergeReplacesListsInMapperOrder) {
    const TDB_JITTER_INFO mine("PIN", "LOW_FREQ", 1, 1);
    const TDB_JITTER_INFO one("INBUF", "LOW_FREQ", 2, 2);
    const TDB_JITTER_INFO two("OUTBUF", "LOW_FREQ", 3, 3);
    TDB_JITTER_INFO_MANAGER mgr;
    mgr.m_node_to_jitter_map[5] = {mine};
    mgr.m_node_to_jitter_map[8] = {mine};
    TDB_JITTER_INFO_MANAGER other;
    other.m_node_to_jitter_map[1] = {one};
    other.m_node_to_jitter_map[2] = {two};
    // Each pair leads from an id in other to an id in mgr. Ids 1 and 2 both lead to 5, which ends
    // as {two}: lists are replaced, not joined with {one} or {mine}.
    TDB_ID_MAPPER nodes;
    nodes.add_mapping(1, 5);
    nodes.add_mapping(2, 5);  // the later pair wins
    nodes.add_mapping(3, 8);  // no records for 3: node 8 keeps its own
    mgr.merge(other, nodes);
    EXPECT_EQ(mgr.m_node_to_jitter_map.at(5), (std::vector<TDB_JITTER_INFO>{two}));
    EXPECT_EQ(mgr.m_node_to_jitter_map.at(8), (std::vector<TDB_JITTER_INFO>{mine}));
    // Only keys 5 and 8 remain, so the ids of other have not leaked into mgr as keys of their own.
    EXPECT_EQ(mgr.m_node_to_jitter_map.size(), 2u);
}

TEST(TdbJitterInfo, ReorderMovesListsWithTheirNodes) {
    const TDB_JITTER_INFO a("PIN", "LOW_FREQ", 1, 1);
    const TDB_JITTER_INFO b("CLK", "LOW_FREQ", 2, 2);
    TDB_JITTER_INFO_MANAGER mgr;
    mgr.m_node_to_jitter_map[0] = {a};
    mgr.m_node_to_jitter_map[3] = {b};
    TDB_FULL_PERMUTATION full(4);
    // The n-th value appended is the old id of new node n: 3 comes first, so old 3 becomes 0 and
    // old 0 becomes 3. Ids 1 and 2 have no records and gain no list that is checked here.
    for (int old_id : {3, 2, 1, 0}) full.append(old_id);
    full.finalize();
    mgr.reorder(full);
    EXPECT_EQ(mgr.m_node_to_jitter_map.at(3), (std::vector<TDB_JITTER_INFO>{a}));
    EXPECT_EQ(mgr.m_node_to_jitter_map.at(0), (std::vector<TDB_JITTER_INFO>{b}));

    // 3 and 6 swap; 0 is not listed and stays.
    mgr.m_node_to_jitter_map.erase(0);
    mgr.m_node_to_jitter_map[0] = {b};
    // Key 3 still holds {a} from the first reorder. The two records here show that a list moves as
    // a whole and keeps its order.
    mgr.m_node_to_jitter_map[6] = {b, a};
    TDB_PARTIAL_PERMUTATION partial;
    // Only the ids that change are appended; 6 before 3 reverses their numeric order and so makes
    // them trade places.
    partial.append(6);
    partial.append(3);
    partial.finalize();
    mgr.reorder(partial);
    EXPECT_EQ(mgr.m_node_to_jitter_map.at(6), (std::vector<TDB_JITTER_INFO>{a}));
    EXPECT_EQ(mgr.m_node_to_jitter_map.at(3), (std::vector<TDB_JITTER_INFO>{b, a}));
    EXPECT_EQ(mgr.m_node_to_jitter_map.at(0), (std::vector<TDB_JITTER_INFO>{b}));
}

TEST(TdbJitterInfo, MemoryLineCountsReservedRecords) {
    TDB_JITTER_INFO_MANAGER mgr;
    TDB_MEMORY empty;
    mgr.get_memory_usage(empty);
    EXPECT_TRUE(empty.m_lines.empty());
    // Reserving 3 but adding one record separates size from capacity: with a capacity of 3 the
    // line reports 32 + 16 * 3 = 80 bytes, where counting by size would give 48.
    mgr.m_node_to_jitter_map[1].reserve(3);
    mgr.m_node_to_jitter_map[1].emplace_back();
    TDB_MEMORY report;
    mgr.get_memory_usage(report);
    ASSERT_EQ(report.m_lines.size(), 1u);
    EXPECT_EQ(report.m_lines[0].m_name, "Jitter");
    EXPECT_EQ(report.m_lines[0].m_entries, 1u);
    // The capacity is read from the vector because reserve may allocate more than was asked for.
    EXPECT_EQ(report.m_lines[0].m_bytes, 32u + 16u * mgr.m_node_to_jitter_map[1].capacity());
}
