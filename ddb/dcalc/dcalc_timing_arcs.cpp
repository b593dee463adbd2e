/*
 * Keeps a library of named modes, where a mode is a set of attribute conditions, and finds the
 * modes that a configuration selects. Registration splits settings into attribute and value, files
 * a plain value as a basic condition or parses an expression into bit masks, then gives the mode
 * its id, which is its position in m_condition_sets. Queries use that id to get from a name, an
 * edge or a matched value back to the conditions. Attributes are numbered by first use, and
 * configuration values must come in that numbering. The edge mapping takes the current mode count,
 * so it is set up after registration.
 */
#include "ddb/dcalc/dcalc_timing_arcs.h"

#include <cstring>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_netlist_parser.h"
#include "platform/mem/mem_initializer.h"
#include "ddb/dcalc/dcalc_check.h"
#include "platform/zoltra/zoltra_fmt.h"

#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_timing_arcs"

namespace {

// One of these characters anywhere in a value makes it a bit-vector expression: "(b3)" is parsed,
// while a bare "b3" is filed as a basic value.
constexpr const char* EXPRESSION_CHARACTERS = "|&()!";
// Modes with this text in their name can be selected like others but are left out of the name that
// get_mode_name_from_config builds.
constexpr const char* ALL_MODES_SUFFIX = "_dcalc_all_modes";

bool is_expression(const std::string& value) { return value.find_first_of(EXPRESSION_CHARACTERS) != std::string::npos; }

}  // namespace

// ---------------------------------------------------------------------------
// Condition expressions
// ---------------------------------------------------------------------------

void DCALC_EXPRESSION_PARSER::parse_error(const std::string& text, int pos, char expected) {
    DCALC_FAIL(ZOLTRA::fmt_sprintf("Invalid DNF algabraic expression in %s index %d expecting %c", text.c_str(), pos,
                                   expected));
}

// Skips spaces and returns the position just after the expected character: for "  &b2" at 0 and
// '&' that is 3. An optional character that is missing gives -1, so callers keep their own
// position and move it only on a result of 0 or more. A negative position is handed back
// unchanged.
int DCALC_EXPRESSION_PARSER::slurp(const std::string& text, int pos, char expected, bool required) {
    if (pos < 0) return pos;
    const int size = static_cast<int>(text.size());
    while (pos < size && text[pos] == ' ') ++pos;
    if (pos < size && text[pos] == expected) return pos + 1;
    if (required) parse_error(text, pos, expected);
    return -1;
}

// Returns the value the bit must have and leaves pos on the bit number: "!b5" at 0 gives false and
// pos 2, "b5" gives true and pos 1.
bool DCALC_EXPRESSION_PARSER::get_bit_value(const std::string& text, int& pos) {
    const int negated = slurp(text, pos, '!', false);
    if (negated >= 0) pos = negated;
    pos = slurp(text, pos, 'b', true);
    return negated < 0;
}

int DCALC_EXPRESSION_PARSER::get_bit_index(const std::string& text, int& pos) {
    if (pos < 0) return 0;
    const int size = static_cast<int>(text.size());
    while (pos < size && text[pos] == ' ') ++pos;
    // Saturates far above 63 so that a long run of digits stays an index error.
    int value = 0;
    while (pos < size && text[pos] >= '0' && text[pos] <= '9') {
        // Growth stops once the value reaches 1000, so it can't pass 9999 or overflow, yet the
        // remaining digits are still consumed and pos ends after the number.
        if (value < 1000) value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    return value;
}

// Reads an OR of parenthesised AND terms, one mask and value pair per term. "(b0&!b2)|(b1)" gives
// mask 5 with values 1, then mask 2 with values 2.
bool DCALC_EXPRESSION_PARSER::parse_expression(const std::string& text, DCALC_DISJ_EXPRESSION& expression) {
    expression.m_debug_str = text;
    int pos = 0;
    while (true) {
        pos = slurp(text, pos, '(', true);
        // The optional second parenthesis, here and at the end of a term, admits a pair around the
        // whole expression, as in "((b0&b1)|(b2))".
        if (const int second = slurp(text, pos, '(', false); second >= 0) pos = second;
        DCALC_CONJ_EXPRESSION term;
        while (true) {
            const bool required_value = get_bit_value(text, pos);
            const int bit = get_bit_index(text, pos);
            // Must come before the shift, because shifting a 64-bit value by 64 or more is
            // undefined.
            if (bit > 63) DCALC_FAIL("Currently we only support conditional expressions on bit vectors up to 64 bits");
            const std::uint64_t mask = std::uint64_t{1} << bit;
            term.m_mask |= mask;
            // A negated bit enters only m_mask, which is what tells "must be 0" from "not looked
            // at".
            if (required_value) term.m_values |= mask;
            const int next = slurp(text, pos, '&', false);
            if (next < 0) break;
            pos = next;
        }
        expression.m_expressions.push_back(term);
        pos = slurp(text, pos, ')', true);
        if (const int second = slurp(text, pos, ')', false); second >= 0) pos = second;
        const int next = slurp(text, pos, '|', false);
        if (next < 0) return true;
        pos = next;
    }
}

// ---------------------------------------------------------------------------
// Timing arcs
// ---------------------------------------------------------------------------

DCALC_TIMING_ARCS::DCALC_TIMING_ARCS() : m_expression_library(), m_mode_hash() {}

DCALC_TIMING_ARCS::~DCALC_TIMING_ARCS() {
    // Expressions are deleted through the library, which has one entry per text, and not through
    // the sets, because several sets can point to the same expression.
    for (auto& [name, set] : m_condition_sets) delete set;
    for (auto& [text, expression] : m_expression_library) delete expression;
}

void DCALC_TIMING_ARCS::register_attribute_settings(const std::string& mode_name,
                                                    const std::vector<std::string>& settings) {
    if (m_mode_hash.find_as(std::string_view(mode_name)) != m_mode_hash.end()) {
        DCALC_FAIL(ZOLTRA::fmt_sprintf("Mode %s is already defined. bcm_attribute_info cannot define duplicate modes",
                                       mode_name.c_str()));
    }
    // The set stays in a unique_ptr, and the mode gets no id or name, until its settings have been
    // accepted. Attributes and values that earlier settings brought in are already in the shared
    // tables by then.
    auto set = std::make_unique<DCALC_CONDITION_SET>();
    std::vector<std::string> pieces;
    for (const std::string& setting : settings) {
        pieces.clear();
        tokenize<char>(setting, pieces, '/', 0);
        // An expression can't contain '/', since a third piece is refused.
        if (pieces.size() != 2) {
            DCALC_FAIL(ZOLTRA::fmt_sprintf(
                "Expect attributes in the form attribute_setting : <attr_name>/<value> -> found: %s", setting.c_str()));
        }
        create_and_merge_condition(*set, pieces[0], pieces[1]);
    }

    // Read before the set is appended, so the id is the index the set is about to take; the first
    // mode gets 0.
    const int mode_id = static_cast<int>(m_condition_sets.size());
    DCALC_CONDITION_SET* owned = set.release();
    m_condition_sets.emplace_back(mode_name, owned);
    // Enters the mode under each of its basic conditions. A setting given twice is in m_basic_set
    // twice and enters the id twice, so the count that get_condition_sets_for_config compares with
    // the set's size still agrees.
    for (const auto& [attribute, value] : owned->m_basic_set) {
        BASIC_ATTRIBUTE_INFO& info = m_basic_attributes[static_cast<std::size_t>(m_basic_hash.at(attribute))];
        auto it = info.m_value_index.find(value.get_id());
        if (it == info.m_value_index.end()) DCALC_FAIL("it != m_value_index.end()");
        info.m_values[it->second].second.push_back(mode_id);
    }
    m_mode_hash.insert_impl(mode_name, mode_id);
}

// Basic and bit-vector attributes are numbered separately, both from 0. These numbers are the
// positions at which get_condition_sets_for_config looks up the values of a configuration.
void DCALC_TIMING_ARCS::create_and_merge_condition(DCALC_CONDITION_SET& set, const std::string& attribute,
                                                   const std::string& value) {
    const KSYM attr = KSYM::use(bcm_namespace(), attribute);
    if (!is_expression(value)) {
        auto found = m_basic_hash.find(attr);
        DCALC_ARC_ID_TYPES::ATTRIBUTE_ID index;
        if (found == m_basic_hash.end()) {
            index = static_cast<DCALC_ARC_ID_TYPES::ATTRIBUTE_ID>(m_basic_attributes.size());
            m_basic_hash.push_back(attr, index);
            m_basic_attributes.emplace_back();
            m_basic_attributes.back().m_sym = attr;
        } else {
            index = found->second;
        }
        // Taken only after the possible emplace_back above, which can move the elements and would
        // leave an earlier reference dangling.
        BASIC_ATTRIBUTE_INFO& info = m_basic_attributes[static_cast<std::size_t>(index)];
        const KSYM val = KSYM::use(bcm_namespace(), value);
        if (!info.m_value_index.contains(val.get_id())) {
            info.m_value_index.insert_impl(val.get_id(), static_cast<std::uint32_t>(info.m_values.size()));
            // The mode list starts empty; register_attribute_settings fills it once the mode has
            // its id.
            info.m_values.emplace_back(val, std::vector<int>());
        }
        set.m_basic_set.emplace_back(attr, val);
        return;
    }

    if (m_bitvec_hash.find(attr) == m_bitvec_hash.end()) {
        m_bitvec_hash.push_back(attr, static_cast<DCALC_ARC_ID_TYPES::ATTRIBUTE_ID>(m_bitvec_attributes.size()));
        m_bitvec_attributes.push_back(attr);
    }
    DCALC_DISJ_EXPRESSION* expression;
    // The key is the text as written, so modes with the same text share one parsed expression,
    // while "(b0&b1)" and "(b0 & b1)" are parsed separately.
    auto it = m_expression_library.find(value);
    if (it != m_expression_library.end()) {
        expression = it->second;
    } else {
        // Parsed before it enters the library, so that a malformed text leaves
        // neither a half-filled entry nor a leak behind its internal error.
        auto parsed = std::make_unique<DCALC_DISJ_EXPRESSION>();
        DCALC_EXPRESSION_PARSER::parse_expression(value, *parsed);
        expression = parsed.release();
        m_expression_library.insert_impl(value, expression);
    }
    set.m_bitvec_set.emplace_back(attr, expression);
}

// Returns -1 for an unknown name, which callers must test before using the result as an index.
int DCALC_TIMING_ARCS::get_mode_id(std::string_view name) const {
    auto it = m_mode_hash.find_as(name);
    return it == m_mode_hash.end() ? -1 : it->second;
}

// Appends in the table's iteration order, so a position in names must not be taken for a mode id.
void DCALC_TIMING_ARCS::get_mode_list(std::vector<std::string>& names) const {
    for (const auto& [name, id] : m_mode_hash) names.push_back(name);
}

// Text up to and including the first comma is passed over and the rest is split at spaces. Without
// a comma, names is left as it was.
void DCALC_TIMING_ARCS::split_mode_list(std::vector<std::string>& names, const std::string& text) {
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) return;
    tokenize<char>(text, names, ' ', static_cast<int>(comma + 1));
}

void DCALC_TIMING_ARCS::get_conditions_in_mode(const std::string& mode,
                                               std::vector<std::pair<KSYM, std::string>>& conditions) const {
    const int mode_id = get_mode_id(mode);
    if (mode_id < 0) DCALC_FAIL(ZOLTRA::fmt_sprintf("%s does not exist in mode library", mode.c_str()));
    const DCALC_CONDITION_SET& set = *m_condition_sets[static_cast<std::size_t>(mode_id)].second;
    for (const auto& [attribute, value] : set.m_basic_set) conditions.emplace_back(attribute, value.cname());
    for (const auto& [attribute, expression] : set.m_bitvec_set) {
        // Each OR term becomes an entry of its own, so an attribute can appear several times. Bit
        // 63 is the leftmost character and X marks a bit the term ignores: "(b0&!b2)" ends in
        // "0X1".
        for (const DCALC_CONJ_EXPRESSION& term : expression->m_expressions) {
            std::string pattern(64, 'X');
            for (int bit = 0; bit < 64; ++bit) {
                const std::uint64_t mask = std::uint64_t{1} << bit;
                if (term.m_mask & mask)
                    pattern[static_cast<std::size_t>(63 - bit)] = (term.m_values & mask) ? '1' : '0';
            }
            conditions.emplace_back(attribute, pattern);
        }
    }
}

void DCALC_TIMING_ARCS::get_condition_sets_for_config(const std::vector<KSYM>& basic_values,
                                                      const std::vector<std::pair<std::uint64_t, bool>>& bitvec_values,
                                                      std::vector<int>& mode_ids) const {
    const std::size_t mode_count = m_condition_sets.size();
    // The output vector first serves as one counter per mode, holding how many of its basic
    // conditions the configuration meets.
    mode_ids.assign(mode_count, 0);
    // Attributes beyond the end of a short configuration count as unset, and surplus values are
    // ignored.
    const std::size_t basic_count = std::min(basic_values.size(), m_basic_attributes.size());
    for (std::size_t i = 0; i < basic_count; ++i) {
        if (basic_values[i].is_null()) continue;
        for (const auto& [value, modes] : m_basic_attributes[i].m_values) {
            if (value != basic_values[i]) continue;
            for (int mode : modes) ++mode_ids[static_cast<std::size_t>(mode)];
            // A value is listed once per attribute, so no later entry can match.
            break;
        }
    }

    std::size_t selected = 0;
    for (std::size_t mode = 0; mode < mode_count; ++mode) {
        const DCALC_CONDITION_SET& set = *m_condition_sets[mode].second;
        // The bit-vector conditions are evaluated only for a mode whose basic
        // conditions all hold: a configuration need not set the bit-vector
        // attributes of modes it does not select.
        bool chosen = static_cast<std::size_t>(mode_ids[mode]) >= set.m_basic_set.size();
        // A mode without basic conditions also gets this far, since 0 >= 0 holds.
        if (chosen && !set.m_bitvec_set.empty()) {
            chosen = false;
            for (const auto& [attribute, expression] : set.m_bitvec_set) {
                auto it = m_bitvec_hash.find(attribute);
                DCALC_CHECK(it != m_bitvec_hash.end(), "it != m_bitvec_hash.end()");
                const std::size_t index = static_cast<std::size_t>(it->second);
                // The flag tells whether the attribute was given a value; a position past the end
                // is treated the same way.
                if (index >= bitvec_values.size() || !bitvec_values[index].second) {
                    DCALC_FAIL(ZOLTRA::fmt_sprintf("Expected bitvec attribute value for %s", attribute.cname()));
                }
                if (expression->holds(bitvec_values[index].first)) {
                    // The first bit-vector condition that holds selects the mode, and those after
                    // it are not evaluated, so their attributes may be unset.
                    chosen = true;
                    break;
                }
            }
        }
        // Overwrites the counters in place, which works because selected never exceeds mode and
        // this mode's counter has been read. Counters 2, 0, 1 for sets of 2, 1 and 1 basic
        // conditions leave ids 0 and 2.
        if (chosen) mode_ids[selected++] = static_cast<int>(mode);
    }
    mode_ids.resize(selected);
}

// Joins the selected names with commas in ascending id order. The result is false, with
// "INVALID_MODE" as the name, when no mode is selected or the selected ones all carry the
// all-modes suffix.
bool DCALC_TIMING_ARCS::get_mode_name_from_config(const std::vector<KSYM>& basic_values,
                                                  const std::vector<std::pair<std::uint64_t, bool>>& bitvec_values,
                                                  std::string& name) const {
    if (basic_values.empty() && bitvec_values.empty()) {
        name = "MODELESS?";
        return true;
    }
    name = "INVALID_MODE";
    std::vector<int> modes;
    get_condition_sets_for_config(basic_values, bitvec_values, modes);
    bool named = false;
    for (int mode : modes) {
        const std::string& mode_name = m_condition_sets[static_cast<std::size_t>(mode)].first;
        if (mode_name.find(ALL_MODES_SUFFIX) != std::string::npos) continue;
        if (!named) {
            name = mode_name;
            named = true;
        } else {
            name += ',';
            name += mode_name;
        }
    }
    return named;
}

// Appends one alternative per mode listed for the edge, holding that mode's basic settings, which
// apply together. An edge outside the table adds nothing.
void DCALC_TIMING_ARCS::find_attributes_to_enable_timing_arc(
    DCALC_TIMING_EDGE_ID edge,
    std::vector<std::vector<DCALC_TIMING_MODULES_INTERFACE::ATTRIBUTE_SETTING>>& alternatives) const {
    const auto& lists = m_edge_data_map.m_elem_to_mode_list;
    if (edge < 0 || static_cast<std::size_t>(edge) >= lists.size()) return;
    for (const auto& pair : lists[static_cast<std::size_t>(edge)]) {
        const DCALC_CONDITION_SET& set = *m_condition_sets[static_cast<std::size_t>(pair.mode_id)].second;
        // A mode with only bit-vector conditions, or none, has no basic setting to offer and is
        // skipped.
        if (set.m_basic_set.empty()) continue;
        std::vector<DCALC_TIMING_MODULES_INTERFACE::ATTRIBUTE_SETTING> settings;
        settings.reserve(set.m_basic_set.size());
        for (const auto& [attribute, value] : set.m_basic_set) settings.push_back({attribute, value, -1});
        alternatives.push_back(std::move(settings));
    }
}

void DCALC_TIMING_ARCS::setup_mode_to_data_index_mapping() {
    m_edge_data_map.setup_mode_to_data_index_mapping(static_cast<int>(m_condition_sets.size()));
}

void DCALC_TIMING_ARCS::dump_description(DCALC_NETLIST_PARSER& parser, const std::string& module_name) const {
    for (const BASIC_ATTRIBUTE_INFO& info : m_basic_attributes) {
        for (const auto& [value, modes] : info.m_values) {
            // Writes attribute and value joined by '/', the form register_attribute_settings
            // splits, in order of first use.
            parser.push_line("BASIC", {module_name, std::string(info.m_sym.cname()) + "/" + value.cname()});
        }
    }
    for (KSYM attribute : m_bitvec_attributes) parser.push_line("BITVEC", {module_name, attribute.cname()});
}

static MEM_INITIALIZER s_dcalc_timing_arcs_memory_scope("DCALC");
