// Bus bit-blasting and spaced token names: pin and timing groups whose pin or
// related-pin attribute lists several names, or a bit range, become one group
// per name or bit; timing groups written at bus level move into the bus's
// pin groups.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "ddb/dcalc/dcalc_timing_liberty_db.h"
#include "ktl/ktl_regexp.h"

namespace {

// A bus bit range such as D[7:0]: the word before the bracket and both bounds.
KTL_REGEXP bit_blasted_pin_regex_key("(\\w+)\\[(\\d+):(\\d+)\\]", true);

// The single value of attribute `name` of `group`, or null when it has none.
const DCALC_LIBERTY_TOKEN* attribute_value(const DCALC_LIBERTY_LEAF_STRING* group, const char* name) {
    if (group == nullptr || !group->leaf_exists(name)) return nullptr;
    return group->get_leaf(name)->get_only_leaf().m_value;
}

bool has_spaced_value(const DCALC_LIBERTY_LEAF_STRING* group, const char* name) {
    const DCALC_LIBERTY_TOKEN* value = attribute_value(group, name);
    return value != nullptr && value->get_string().find(' ') != std::string::npos;
}

// The visit mark of the spaced-name walk for `name` (null for names that
// keep no mark).
bool* spaced_name_mark(DCALC_LIBERTY_LEAF_STRING* group, std::string_view name) {
    if (name == "pin") return &group->m_pin_names_scanned;
    if (name == "related_pin") return &group->m_related_pin_names_scanned;
    return nullptr;
}

// A bit range in `text`: the word and both bounds. False without one, or
// when a bound does not fit a 32-bit signed integer (left unexpanded).
// `range` is a copy of bit_blasted_pin_regex_key owned by the caller (a
// search keeps its match).
bool find_bit_range(KTL_REGEXP& range, const std::string& text, std::string& word, long& first, long& last) {
    if (range.search(text, 0, text.size()) == KTL_REGEXP::not_found()) return false;
    auto bound = [](const std::string& digits, long& out) {
        errno = 0;
        out = std::strtol(digits.c_str(), nullptr, 10);
        return errno == 0 && out <= INT_MAX;
    };
    word = range.group_text(1);
    return bound(range.group_text(2), first) && bound(range.group_text(3), last);
}

// Appends `added` to the children of `parent`, then drops its marked entries.
void replace_marked_children(DCALC_LIBERTY_LEAF_STRING* parent, const std::vector<DCALC_LIBERTY_KEY_CHILD>& added) {
    parent->m_children.insert(parent->m_children.end(), added.begin(), added.end());
    parent->m_children.erase(std::remove_if(parent->m_children.begin(), parent->m_children.end(),
                                            [](const DCALC_LIBERTY_KEY_CHILD& c) { return c.m_to_remove; }),
                             parent->m_children.end());
}

}  // namespace

// A child already marked was walked under another parent (split groups share
// their sub-groups): it is not walked again, but it still makes this parent
// one to split, so that every group sharing it gets its own split copies.
bool DCALC_LIBERTY_DB_MGR::populate_spaced_token_name_helper(const char* name, DCALC_LIBERTY_LEAF_STRING* root,
                                                             std::vector<DCALC_LIBERTY_LEAF_STRING*>& parents) {
    if (root == nullptr) return true;
    std::vector<DCALC_LIBERTY_LEAF_STRING*> stack{root};
    while (!stack.empty()) {
        DCALC_LIBERTY_LEAF_STRING* group = stack.back();
        stack.pop_back();
        bool* mark = spaced_name_mark(group, name);
        if (mark != nullptr && *mark) continue;
        for (const DCALC_LIBERTY_KEY_CHILD& child : group->m_children) {
            if (child.m_value == nullptr) continue;
            const bool* child_mark = spaced_name_mark(child.m_value, name);
            if (child_mark == nullptr || !*child_mark) stack.push_back(child.m_value);
            if (has_spaced_value(child.m_value, name)) parents.push_back(group);
        }
        if (mark != nullptr) *mark = true;
    }
    return true;
}

bool DCALC_LIBERTY_DB_MGR::populate_spaced_token_name(const char* name) {
    std::vector<DCALC_LIBERTY_LEAF_STRING*> parents;
    bool result = true;
    for (std::size_t i = 0; i < m_roots.size(); ++i)
        result = populate_spaced_token_name_helper(name, m_roots[i], parents) && result;

    const std::string_view name_text(name);
    for (DCALC_LIBERTY_LEAF_STRING* parent : parents) {
        std::vector<DCALC_LIBERTY_KEY_CHILD> added;
        for (DCALC_LIBERTY_KEY_CHILD& child : parent->m_children) {
            if (child.m_key == nullptr || child.m_value == nullptr || child.m_to_remove) continue;
            const DCALC_LIBERTY_TOKEN* value = attribute_value(child.m_value, name);
            if (value == nullptr || value->get_string().find(' ') == std::string::npos) continue;
            const DCALC_LIBERTY_TOKEN* key = create_token(name);
            const std::string& text = value->get_string();
            std::size_t begin = 0;
            for (;;) {
                const std::size_t end = std::min(text.find(' ', begin), text.size());
                if (end > begin) {
                    std::vector<DCALC_LIBERTY_KEY_VALUE> key_values{
                        {key, create_token(text.substr(begin, end - begin).c_str())}};
                    for (const DCALC_LIBERTY_KEY_VALUE& kv : child.m_value->m_key_values)
                        if (kv.m_key->get_string() != name_text) key_values.push_back(kv);
                    added.push_back(
                        {child.m_key, create_string(key_values, child.m_value->m_children), nullptr, false});
                }
                if (end >= text.size()) break;
                begin = end + 1;
            }
            child.m_to_remove = true;
        }
        replace_marked_children(parent, added);
    }
    return result;
}

// As in the spaced-name walk, a child already scanned under another parent
// is not walked again but still tested for this parent.
bool DCALC_LIBERTY_DB_MGR::find_bit_blasting_and_timing_bus_leafs(
    DCALC_LIBERTY_LEAF_STRING* root, std::vector<DCALC_LIBERTY_LEAF_STRING*>& blast_parents,
    std::vector<DCALC_LIBERTY_LEAF_STRING*>& timing_buses) {
    if (root == nullptr) return true;
    const DCALC_LIBERTY_TOKEN* pin = find_token("pin");
    const DCALC_LIBERTY_TOKEN* related_pin = find_token("related_pin");
    KTL_REGEXP range = bit_blasted_pin_regex_key;
    std::string word;
    long first = 0;
    long last = 0;
    std::vector<DCALC_LIBERTY_LEAF_STRING*> stack{root};
    while (!stack.empty()) {
        DCALC_LIBERTY_LEAF_STRING* group = stack.back();
        stack.pop_back();
        if (group->m_bus_scanned) continue;
        for (const DCALC_LIBERTY_KEY_CHILD& child : group->m_children) {
            if (child.m_value == nullptr) continue;
            if (!child.m_value->m_bus_scanned) stack.push_back(child.m_value);
            if (child.m_key != nullptr && child.m_key->get_string() == "timing" && group->leaf_exists("bus"))
                timing_buses.push_back(group);
            for (const DCALC_LIBERTY_KEY_VALUE& kv : child.m_value->m_key_values)
                if ((kv.m_key == pin || kv.m_key == related_pin) && kv.m_key != nullptr &&
                    find_bit_range(range, kv.m_value->get_string(), word, first, last))
                    blast_parents.push_back(group);
        }
        group->m_bus_scanned = true;
    }
    return true;
}

bool DCALC_LIBERTY_DB_MGR::bit_blast_and_expand_buses() {
    std::vector<DCALC_LIBERTY_LEAF_STRING*> blast_parents;
    std::vector<DCALC_LIBERTY_LEAF_STRING*> timing_buses;
    bool result = true;
    for (std::size_t i = 0; i < m_roots.size(); ++i)
        result = find_bit_blasting_and_timing_bus_leafs(m_roots[i], blast_parents, timing_buses) && result;

    // Bus-level timing groups go into every pin group of the bus (shared).
    for (DCALC_LIBERTY_LEAF_STRING* bus : timing_buses) {
        std::vector<DCALC_LIBERTY_KEY_CHILD> timing;
        for (DCALC_LIBERTY_KEY_CHILD& child : bus->m_children) {
            if (child.m_key == nullptr || child.m_key->get_string() != "timing") continue;
            timing.push_back(child);
            child.m_to_remove = true;
        }
        for (DCALC_LIBERTY_KEY_CHILD& child : bus->m_children)
            if (child.m_key != nullptr && child.m_key->get_string() == "pin" && child.m_value != nullptr)
                child.m_value->m_children.insert(child.m_value->m_children.end(), timing.begin(), timing.end());
        replace_marked_children(bus, {});
    }

    const DCALC_LIBERTY_TOKEN* pin = find_token("pin");
    const DCALC_LIBERTY_TOKEN* related_pin = find_token("related_pin");
    KTL_REGEXP range = bit_blasted_pin_regex_key;
    std::string word;
    long first = 0;
    long last = 0;
    for (DCALC_LIBERTY_LEAF_STRING* parent : blast_parents) {
        std::vector<DCALC_LIBERTY_KEY_CHILD> added;
        for (DCALC_LIBERTY_KEY_CHILD& child : parent->m_children) {
            if (child.m_key == nullptr || child.m_value == nullptr || child.m_to_remove) continue;
            const DCALC_LIBERTY_LEAF_STRING* group = child.m_value;
            for (const DCALC_LIBERTY_KEY_VALUE& a : group->m_key_values) {
                if (a.m_key == nullptr || (a.m_key != pin && a.m_key != related_pin)) continue;
                if (!find_bit_range(range, a.m_value->get_string(), word, first, last)) continue;
                for (long i = std::min(first, last); i <= std::max(first, last); ++i) {
                    const std::string bit = word + "[" + std::to_string(i) + "]";
                    std::vector<DCALC_LIBERTY_KEY_VALUE> key_values{{a.m_key, create_token(bit.c_str())}};
                    for (const DCALC_LIBERTY_KEY_VALUE& kv : group->m_key_values)
                        if (kv.m_key != a.m_key) key_values.push_back(kv);
                    added.push_back({child.m_key, create_string(key_values, group->m_children), nullptr, false});
                }
                child.m_to_remove = true;
            }
        }
        replace_marked_children(parent, added);
    }
    return result;
}
