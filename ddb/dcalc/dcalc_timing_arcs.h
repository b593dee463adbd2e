// Modes of a module and the configurations that select them.
//
// Model
// -----
// An instance of a module (a cell of the block netlist) is configured by
// attributes: basic attributes whose value is a name (a KSYM of the "BCM"
// namespace), and bit-vector attributes whose value is a 64-bit number. A mode
// is a named condition set over them, registered from settings written
// "attribute/value". A value that holds one of "|&()!" is a condition
// expression over the bits of a bit-vector attribute, in disjunctive normal
// form:
//
//     expression := term { '|' term }
//     term       := '(' ['('] literal { '&' literal } ')' [')']
//     literal    := ['!'] 'b' [digits]          bit index 0..63, no digits: 0
//
// with spaces (byte 32 only) allowed before every character. A term holds for
// a value v when (v & mask) == values; an expression when one of its terms
// holds.
//
// DCALC_TIMING_ARCS is the store of one module (DCALC_TIMING_BLOCK_INFO::
// m_timing_arcs):
// - the attribute catalogue: basic attributes by basic index, each with the
//   values that some mode requires and, per value, the modes requiring it;
//   bit-vector attributes by bit-vector index;
// - one DCALC_CONDITION_SET per mode (mode id = registration order), owned;
// - the parsed expressions, owned, one per distinct text and shared by every
//   condition that uses the text;
// - the (edge, mode) -> edge-data slot map and, per transition, which slots
//   received delay data while the model was built.
// Ids and indices never change once given; nothing is removed. Once built the
// store is only read, by any number of threads.
//
// Selecting modes: a configuration (DCALC_INSTANCE_CONFIG) holds one value per
// attribute index. Every set basic value adds one to the counter of each mode
// requiring it; a mode is selected when its counter reaches the number of its
// basic conditions and, only then, when it has no bit-vector condition or one
// of them holds. A mode without conditions is selected by every configuration.
//
// Usage
// -----
//     DCALC_TIMING_ARCS arcs;
//     arcs.register_attribute_settings("m_fast", {"speed/fast", "ctl/(b0&!b2)"});
//     DCALC_INSTANCE_CONFIG config;                  // ddb/dcalc/dcalc_instance_config.h
//     config.set_value(&arcs, KSYM::use(bcm_namespace(), "speed"), KSYM::use(bcm_namespace(), "fast"));
//     config.set_value(&arcs, KSYM::use(bcm_namespace(), "ctl"), std::uint64_t{1});
//     std::string name;
//     arcs.get_mode_name_from_config(config.m_symbol_settings, config.m_bitvec_settings, name);   // "m_fast"
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ddb/dcalc/dcalc_fwd.h"
#include "ddb/dcalc/dcalc_moded_data_index_map.h"
#include "ddb/dcalc/dcalc_timing_modules_interface.h"
#include "ddb/dcalc/dcalc_vector_of_pairs.h"
#include "ktl/ktl_bool_vector.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "platform/ksym/ksym.h"
#include "platform/pdb/pdb_fwd.h"

class DCALC_NETLIST_PARSER;
class DCALC_TIMING_ARCS;

// The index of an edge in its module's edge graph.
using DCALC_TIMING_EDGE_ID = std::int32_t;

// One conjunction of bit literals: holds for v when (v & m_mask) == m_values.
struct DCALC_CONJ_EXPRESSION {
    std::uint64_t m_values = 0;
    std::uint64_t m_mask = 0;

    bool holds(std::uint64_t value) const { return (value & m_mask) == m_values; }

    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DCALC_CONJ_EXPRESSION> s_thunk;
};

// A disjunction of conjunctions, with the text it was parsed from.
struct DCALC_DISJ_EXPRESSION {
    std::vector<DCALC_CONJ_EXPRESSION> m_expressions;
    std::string m_debug_str;

    bool holds(std::uint64_t value) const {
        for (const DCALC_CONJ_EXPRESSION& term : m_expressions) {
            if (term.holds(value)) return true;
        }
        return false;
    }

    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DCALC_DISJ_EXPRESSION> s_thunk;
};

// The conditions of one mode, in the order of its settings. The expressions
// belong to the module's expression library.
struct DCALC_CONDITION_SET {
    std::vector<std::pair<KSYM, KSYM>> m_basic_set;
    std::vector<std::pair<KSYM, const DCALC_DISJ_EXPRESSION*>> m_bitvec_set;

    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DCALC_CONDITION_SET> s_thunk;
};

// The parser of condition expressions (grammar in the overview above). A
// malformed text is an internal error: expressions come from cell libraries
// that the model builder has already accepted.
class DCALC_EXPRESSION_PARSER {
  public:
    // Parses `text` into `expression` (m_debug_str = text, one term appended
    // per disjunct); returns true.
    static bool parse_expression(const std::string& text, DCALC_DISJ_EXPRESSION& expression);
    // Skips spaces from `pos` and consumes `expected`: the position after it;
    // -1 when absent and not `required`; a parse error when required. A
    // negative position is returned unchanged.
    static int slurp(const std::string& text, int pos, char expected, bool required);
    // An optional '!' then a required 'b': false when negated.
    static bool get_bit_value(const std::string& text, int& pos);
    // Spaces, then a run of decimal digits: their value, 0 without digits or for a negative position.
    static int get_bit_index(const std::string& text, int& pos);
    [[noreturn]] static void parse_error(const std::string& text, int pos, char expected);
};

namespace DCALC_ARC_ID_TYPES {
using ATTRIBUTE_ID = std::int32_t;
}

class DCALC_TIMING_ARCS {
  public:
    struct BASIC_ATTRIBUTE_INFO {
        KSYM m_sym;
        // (value, ids of the modes requiring it), in order of first registration.
        std::vector<std::pair<KSYM, std::vector<int>>> m_values;
        // value -> position in m_values; serves registration only (not stored).
        KTL_HASH_LITE<std::uint32_t, std::uint32_t> m_value_index;

        void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
        static const PDB_CLASS_THUNK<BASIC_ATTRIBUTE_INFO> s_thunk;
    };

    DCALC_TIMING_ARCS();
    ~DCALC_TIMING_ARCS();
    DCALC_TIMING_ARCS(const DCALC_TIMING_ARCS&) = delete;
    DCALC_TIMING_ARCS& operator=(const DCALC_TIMING_ARCS&) = delete;

    // Defines mode `mode_name` from settings "attribute/value".
    void register_attribute_settings(const std::string& mode_name, const std::vector<std::string>& settings);
    // Adds the condition attribute = value to `set` and enters both into the catalogue.
    void create_and_merge_condition(DCALC_CONDITION_SET& set, const std::string& attribute, const std::string& value);

    // The mode id of a name, -1 when it is no mode.
    int get_mode_id(std::string_view name) const;
    int get_mode_count() const { return static_cast<int>(m_condition_sets.size()); }
    // Appends every mode name, in the mode table's iteration order.
    void get_mode_list(std::vector<std::string>& names) const;
    // Appends the space-separated words after the first comma of `text`; nothing without a comma.
    static void split_mode_list(std::vector<std::string>& names, const std::string& text);
    // Appends (attribute, value text) of each basic condition of the mode, then
    // (attribute, 64-character bit pattern, bit 63 first) of each term of each
    // bit-vector condition.
    void get_conditions_in_mode(const std::string& mode, std::vector<std::pair<KSYM, std::string>>& conditions) const;

    // Replaces `mode_ids` with the ids of the modes the configuration selects, ascending.
    void get_condition_sets_for_config(const std::vector<KSYM>& basic_values,
                                       const std::vector<std::pair<std::uint64_t, bool>>& bitvec_values,
                                       std::vector<int>& mode_ids) const;
    // The selected modes' names joined by ","; "MODELESS?" for an empty
    // configuration; false (name "INVALID_MODE") when no mode but the
    // "_dcalc_all_modes" ones is selected.
    bool get_mode_name_from_config(const std::vector<KSYM>& basic_values,
                                   const std::vector<std::pair<std::uint64_t, bool>>& bitvec_values,
                                   std::string& name) const;

    // Appends, per mode under which the edge has data and which has basic
    // conditions, one list of the settings (instance id -1) that select it.
    void find_attributes_to_enable_timing_arc(
        DCALC_TIMING_EDGE_ID edge,
        std::vector<std::vector<DCALC_TIMING_MODULES_INTERFACE::ATTRIBUTE_SETTING>>& alternatives) const;

    // Builds the per-mode view of the edge-data map for the current mode count.
    void setup_mode_to_data_index_mapping();

    // "BASIC" (module, attribute/value) records, then "BITVEC" (module, attribute) records.
    void dump_description(DCALC_NETLIST_PARSER& parser, const std::string& module_name) const;

    // Catalogue lookups: the index of an attribute, or end().
    const DCALC_VECTOR_OF_PAIRS<KSYM, DCALC_ARC_ID_TYPES::ATTRIBUTE_ID>& get_basic_hash() const { return m_basic_hash; }
    const DCALC_VECTOR_OF_PAIRS<KSYM, DCALC_ARC_ID_TYPES::ATTRIBUTE_ID>& get_bitvec_hash() const {
        return m_bitvec_hash;
    }
    const std::vector<BASIC_ATTRIBUTE_INFO>& get_basic_attributes() const { return m_basic_attributes; }
    const std::vector<KSYM>& get_bitvec_attributes() const { return m_bitvec_attributes; }
    const DCALC_CONDITION_SET& get_condition_set(int mode_id) const { return *m_condition_sets[mode_id].second; }
    const std::string& get_mode_name(int mode_id) const { return m_condition_sets[mode_id].first; }
    std::size_t get_expression_count() const { return m_expression_library.size(); }

    DCALC_MODED_DATA_INDEX_MAP<DCALC_TIMING_EDGE_ID>& get_edge_data_map() { return m_edge_data_map; }
    const DCALC_MODED_DATA_INDEX_MAP<DCALC_TIMING_EDGE_ID>& get_edge_data_map() const { return m_edge_data_map; }
    // Bit s of transition t: the common model has delay data of t in edge-data slot s.
    KTL_BOOL_VECTOR& get_edge_data_transition(DCALC_WAVEFORM_TYPE_ENUM t) { return m_edge_data_transition[t]; }
    const KTL_BOOL_VECTOR& get_edge_data_transition(DCALC_WAVEFORM_TYPE_ENUM t) const {
        return m_edge_data_transition[t];
    }

    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DCALC_TIMING_ARCS> s_thunk;

    // The check of a model read from an archive reads every table.
    friend class DCALC_MODEL_VALIDATOR;

  private:
    std::vector<BASIC_ATTRIBUTE_INFO> m_basic_attributes;
    std::vector<KSYM> m_bitvec_attributes;
    DCALC_VECTOR_OF_PAIRS<KSYM, DCALC_ARC_ID_TYPES::ATTRIBUTE_ID> m_basic_hash;
    DCALC_VECTOR_OF_PAIRS<KSYM, DCALC_ARC_ID_TYPES::ATTRIBUTE_ID> m_bitvec_hash;
    KTL_HASH_LITE<std::string, DCALC_DISJ_EXPRESSION*> m_expression_library;
    std::vector<std::pair<std::string, DCALC_CONDITION_SET*>> m_condition_sets;
    KTL_HASH_LITE<std::string, int> m_mode_hash;
    DCALC_MODED_DATA_INDEX_MAP<DCALC_TIMING_EDGE_ID> m_edge_data_map;
    KTL_BOOL_VECTOR m_edge_data_transition[2];
};
