// Clock jitter records: their name and type texts, XML element, renumbering,
// merge, memory report and stored form.
#include "tsm/tdb/tdb_jitter_info.h"

#include "platform/mem/mem_initializer.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_stl.h"
#include "platform/pdb/pdb_thunk.h"
#include "platform/xml/xml_writer.h"
#include "tsm/tdb/tdb_fsa_sys.h"
#include "tsm/tdb/tdb_node.h"

#include <algorithm>
#include <utility>

namespace {

// Two fixed tables translate jitter names and types between text and enum, and the records use
// them both when built from text and when written as XML. The manager keeps the records in a map
// from node id to list, and its merge and reorder methods rewrite the keys of that map while the
// records stay unchanged. Records without a node share the key -1, which also tells write_xml to
// leave out the node id.
MEM_INITIALIZER s_mem_initializer("TDB");

using NAME = TDB_JITTER_INFO::NAME;
using TYPE = TDB_JITTER_INFO::TYPE;

// CLK joined the list after PLLSPE; its value stays 12.
const TDB_FSA<NAME> s_name_map(TDB_JITTER_INFO::NAME_INVALID, "INVALID_NAME",
                               {{TDB_JITTER_INFO::NAME_PIN, "PIN"},
                                {TDB_JITTER_INFO::NAME_INBUF, "INBUF"},
                                {TDB_JITTER_INFO::NAME_OUTBUF, "OUTBUF"},
                                {TDB_JITTER_INFO::NAME_PLLJ, "PLLJ"},
                                {TDB_JITTER_INFO::NAME_PLLSPE, "PLLSPE"},
                                {TDB_JITTER_INFO::NAME_CLK, "CLK"},
                                {TDB_JITTER_INFO::NAME_PLLSPE_SS, "PLLSPE_SS"},
                                {TDB_JITTER_INFO::NAME_PLLSPE_FS, "PLLSPE_FS"},
                                {TDB_JITTER_INFO::NAME_PLLSPE_TT, "PLLSPE_TT"},
                                {TDB_JITTER_INFO::NAME_PLLSPE_FF, "PLLSPE_FF"},
                                {TDB_JITTER_INFO::NAME_PLL_CCNT0, "PLL_CCNT0"},
                                {TDB_JITTER_INFO::NAME_PLL_CCNT1, "PLL_CCNT1"},
                                {TDB_JITTER_INFO::NAME_PLL_CCNT2, "PLL_CCNT2"}});

// The first two arguments are the fallback pair: an unlisted text looks up as TYPE_INVALID, and
// that value reads back as "INVALID_TYPE".
const TDB_FSA<TYPE> s_type_map(TDB_JITTER_INFO::TYPE_INVALID, "INVALID_TYPE",
                               {{TDB_JITTER_INFO::TYPE_HIGH_FREQ_DETERMINISTIC, "HIGH_FREQ_DETERMINISTIC"},
                                {TDB_JITTER_INFO::TYPE_HIGH_FREQ_RANDOM, "HIGH_FREQ_RANDOM"},
                                {TDB_JITTER_INFO::TYPE_LOW_FREQ, "LOW_FREQ"},
                                {TDB_JITTER_INFO::TYPE_LOW_FREQ_DETERMINISTIC, "LOW_FREQ_DETERMINISTIC"}});

}  // namespace

// The arguments come name first, but m_type is initialised first because the class declares it
// first. The two values are stored as given, with no check that the maximum is the larger.
TDB_JITTER_INFO::TDB_JITTER_INFO(const std::string& name, const std::string& type, int max_value, int min_value)
    : m_type(s_type_map.lookup_enum(type.c_str())),
      m_name(s_name_map.lookup_enum(name.c_str())),
      m_max_value(max_value),
      m_min_value(min_value) {}

const std::string& TDB_JITTER_INFO::get_name_str() const { return s_name_map.lookup_text(m_name); }

const std::string& TDB_JITTER_INFO::get_type_str() const { return s_type_map.lookup_text(m_type); }

void TDB_JITTER_INFO::write_xml(std::ostream& os, int node_id) const {
    XML_WRITER element("jitter", XML_ELEMENT_EMPTY);
    if (node_id != -1) element.add_attribute("node_id", std::to_string(node_id));
    element.add_attribute("jitter_name", get_name_str());
    element.add_attribute("jitter_type", get_type_str());
    element.add_attribute("jitter_max", std::to_string(m_max_value));
    element.add_attribute("jitter_min", std::to_string(m_min_value));
    element.start(os);
    element.end(os);
}

// The type goes before the name here, the reverse of the constructor's arguments; this order is
// the stored order.
void TDB_JITTER_INFO::operator<<(PDB_BASE_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_type);
    PDB_XFR_MEMBER(segment, m_name);
    PDB_XFR_MEMBER(segment, m_max_value);
    PDB_XFR_MEMBER(segment, m_min_value);
    segment.end_object();
}

void TDB_JITTER_INFO_MANAGER::insert_jitter_for_node(const TDB_NODE* node, const TDB_JITTER_INFO& info) {
    // Indexing creates an empty list on a node's first record. The duplicate search compares all
    // four fields, so records that differ only in m_max_value are both kept.
    std::vector<TDB_JITTER_INFO>& list = m_node_to_jitter_map[node != nullptr ? node->m_id : -1];
    if (std::find(list.begin(), list.end(), info) == list.end()) list.push_back(info);
}

// The mapper's pairs drive the walk, so records in `other` under an id the mapper lacks, such as
// the -1 key, stay behind.
void TDB_JITTER_INFO_MANAGER::merge(const TDB_JITTER_INFO_MANAGER& other, const TDB_ID_MAPPER& nodes) {
    for (const auto& [old_id, new_id] : nodes.m_mappings) {
        // A node mapped to no node takes nothing over.
        if (new_id == TDB_ILLEGAL_ID) continue;
        const auto it = other.m_node_to_jitter_map.find(old_id);
        // This replaces the list and does not append. With pairs (7, 0) and (9, 0), node 0 ends
        // with the records of 9 if it has any, else with those of 7.
        if (it != other.m_node_to_jitter_map.end()) m_node_to_jitter_map[new_id] = it->second;
    }
}

void TDB_JITTER_INFO_MANAGER::reorder(const TDB_FULL_PERMUTATION& nodes) {
    if (m_node_to_jitter_map.empty()) return;
    // In ascending old id order, so that of two old ids with one new id the
    // higher wins; an id the permutation drops has no node any more.
    std::map<int, std::vector<TDB_JITTER_INFO>> renumbered;
    for (auto& [old_id, list] : m_node_to_jitter_map) {
        const int new_id = nodes.get_new_id(old_id);
        if (new_id != TDB_ILLEGAL_ID) renumbered[new_id] = std::move(list);
    }
    m_node_to_jitter_map = std::move(renumbered);
}

// Ids that are not listed keep their key and records, unless a listed id moves onto that key and
// replaces them.
void TDB_JITTER_INFO_MANAGER::reorder(const TDB_PARTIAL_PERMUTATION& nodes) {
    if (m_node_to_jitter_map.empty()) return;
    const std::vector<int>& listed = nodes.get_listed_ids();
    std::vector<std::pair<int, std::vector<TDB_JITTER_INFO>>> taken;
    taken.reserve(std::min(listed.size(), m_node_to_jitter_map.size()));
    for (const int old_id : listed) {
        auto it = m_node_to_jitter_map.find(old_id);
        if (it == m_node_to_jitter_map.end()) continue;
        // Lists are taken out before any is put back, because a new id may be another node's old
        // id. Swapping 3 and 5 collects (5, list of 3) and (3, list of 5); writing straight into
        // the map would overwrite the list of 5 before it had moved.
        taken.emplace_back(nodes.get_new_id(old_id), std::move(it->second));
        m_node_to_jitter_map.erase(it);
    }
    for (auto& [new_id, list] : taken) m_node_to_jitter_map[new_id] = std::move(list);
}

void TDB_JITTER_INFO_MANAGER::get_memory_usage(TDB_MEMORY& report) const {
    std::uint64_t bytes = 0;
    // An estimate of 32 bytes per node plus 16 per record slot, the size of four 32-bit fields.
    // Capacity counts, not size: two nodes with capacities 1 and 4 give 48 + 96 = 144.
    for (const auto& entry : m_node_to_jitter_map) bytes += 32 + 16 * entry.second.capacity();
    report.add_line("Jitter", m_node_to_jitter_map.size(), bytes);
}

void TDB_JITTER_INFO_MANAGER::operator<<(PDB_BASE_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_node_to_jitter_map);
    segment.end_object();
}
