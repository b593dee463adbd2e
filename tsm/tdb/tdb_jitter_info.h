// Clock jitter records of a timing netlist.
//
// Model
// -----
// A TDB_JITTER_INFO names where a jitter comes from (NAME), what kind it is
// (TYPE) and carries its maximum and minimum value; nothing in the library
// interprets the values. The names and kinds are fixed lists with a text
// each; a text that is not listed (compared exactly, case-sensitively)
// gives the INVALID value, which writes back as "INVALID_NAME" or
// "INVALID_TYPE". Two records are the same record when all four fields are.
//
// TDB_JITTER_INFO_MANAGER holds one netlist's records per timing node id,
// in ascending id order, each node's records in the order they came
// (`TDB_NETLIST::m_jitter_info_mgr`). The XML reader adds them through
// insert_jitter_for_node; the XML writer and the netlist dump write them
// with write_xml; the netlist merges, renumbers, measures, stores them and
// drops a deleted node's records.
//
//     TDB_JITTER_INFO info("PLLJ", "LOW_FREQ", 40, -40);   // NAME_PLLJ, TYPE_LOW_FREQ
//     netlist.m_jitter_info_mgr->insert_jitter_for_node(node, info);
//     info.write_xml(os, node->m_id);
//     // <jitter node_id="7" jitter_name="PLLJ" jitter_type="LOW_FREQ" jitter_max="40" jitter_min="-40"/>
#pragma once

#include "platform/pdb/pdb_fwd.h"
#include "tsm/tdb/tdb_fwd.h"
#include "tsm/tdb/tdb_id_mapper.h"
#include "tsm/tdb/tdb_memory.h"
#include "tsm/tdb/tdb_permutation.h"

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

class TDB_JITTER_INFO {
  public:
    enum NAME : std::uint32_t {
        NAME_PIN = 0,
        NAME_INBUF = 1,
        NAME_OUTBUF = 2,
        NAME_PLLJ = 3,
        NAME_PLLSPE = 4,
        NAME_PLLSPE_SS = 5,
        NAME_PLLSPE_FS = 6,
        NAME_PLLSPE_TT = 7,
        NAME_PLLSPE_FF = 8,
        NAME_PLL_CCNT0 = 9,
        NAME_PLL_CCNT1 = 10,
        NAME_PLL_CCNT2 = 11,
        NAME_CLK = 12,
        NAME_INVALID = 13,
    };
    enum TYPE : std::uint32_t {
        TYPE_HIGH_FREQ_DETERMINISTIC = 0,
        TYPE_HIGH_FREQ_RANDOM = 1,
        TYPE_LOW_FREQ = 2,
        TYPE_LOW_FREQ_DETERMINISTIC = 3,
        TYPE_INVALID = 4,
    };

    // The invalid name and type, both values unset (-2147483647).
    TDB_JITTER_INFO() = default;
    // Name and type from their texts (INVALID when not listed).
    TDB_JITTER_INFO(const std::string& name, const std::string& type, int max_value, int min_value);

    const std::string& get_name_str() const;
    const std::string& get_type_str() const;

    // One element "jitter" (attributes only): "node_id" unless node_id is
    // -1, then "jitter_name", "jitter_type", "jitter_max", "jitter_min".
    void write_xml(std::ostream& os, int node_id) const;

    bool operator==(const TDB_JITTER_INFO&) const = default;

    // Stored form: "m_type", "m_name" (unsigned 32-bit), "m_max_value",
    // "m_min_value" (signed 32-bit).
    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<TDB_JITTER_INFO> s_thunk;

    TYPE m_type = TYPE_INVALID;
    NAME m_name = NAME_INVALID;
    std::int32_t m_max_value = -2147483647;
    std::int32_t m_min_value = -2147483647;
};

class TDB_JITTER_INFO_MANAGER {
  public:
    // Appends a record to the node's list (key -1 for a null node) unless
    // the list holds the same record already.
    void insert_jitter_for_node(const TDB_NODE* node, const TDB_JITTER_INFO& info);
    // Drops the records of a node (its node was deleted).
    void erase_jitter_for_node(int node_id) { m_node_to_jitter_map.erase(node_id); }

    // For each (old, new) pair of the mapper in order whose old id has
    // records in `other`: the new id's list becomes a copy of them.
    void merge(const TDB_JITTER_INFO_MANAGER& other, const TDB_ID_MAPPER& nodes);
    void reorder(const TDB_FULL_PERMUTATION& nodes);
    void reorder(const TDB_PARTIAL_PERMUTATION& nodes);
    // One line "Jitter"; nothing for an empty manager.
    void get_memory_usage(TDB_MEMORY& report) const;

    // Stored form: "m_node_to_jitter_map", per node in ascending id order
    // the id and its list of records.
    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<TDB_JITTER_INFO_MANAGER> s_thunk;

    std::map<int, std::vector<TDB_JITTER_INFO>> m_node_to_jitter_map;
};
