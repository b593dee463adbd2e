// Bus bit-blasting and spaced token names: pin and timing groups whose pin or
// related-pin attribute lists several names, or a bit range, become one group
// per name or bit; timing groups written at bus level move into the bus's
// pin groups.
//
// What a file asks for is bounded before groups are made: a range spans at
// most DCALC_LIBERTY_MAX_BUS_BITS bits, and the splits and expansions of a
// manager make at most DCALC_LIBERTY_MAX_EXPANDED_GROUPS groups in all;
// beyond either, and for a pin name given twice with different numbers, the
// read error names the file and the group (the tree keeps no lines). The
// walks use explicit stacks, and a parent listed several times is handled
// once where a second pass would change nothing.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "ddb/dcalc/dcalc_msgs.h"
#include "ddb/dcalc/dcalc_timing_liberty_db.h"

namespace {

// A group as "key (value)" by its first attribute, its header when the
// Liberty reader made it.
std::string group_label(const DCALC_LIBERTY_LEAF_STRING* group) {
    if (group == nullptr || group->m_key_values.empty()) return "a group";
    const DCALC_LIBERTY_KEY_VALUE& header = group->m_key_values[0];
    return header.m_key->get_string() + " (" + header.m_value->get_string() + ")";
}

// The Liberty file of a root, for the read errors of the expansions.
const char* source_of(const DCALC_LIBERTY_DB_MGR& mgr, const DCALC_LIBERTY_LEAF_STRING* root) {
    const char* file = mgr.root_file(root);
    return file[0] != '\0' ? file : "Liberty data";
}

// The single value of attribute `name` of `group` under `parent` of `root`,
// or null when it has none; values that conflict are the read error of the
// root's file, naming the group (the tree keeps no lines).
const DCALC_LIBERTY_TOKEN* attribute_value(const DCALC_LIBERTY_DB_MGR& mgr, const DCALC_LIBERTY_LEAF_STRING* root,
                                           const DCALC_LIBERTY_LEAF_STRING* parent,
                                           const DCALC_LIBERTY_LEAF_STRING* group, const char* name) {
    if (group == nullptr || !group->leaf_exists(name)) return nullptr;
    DCALC_LIBERTY_KEY_VALUE only;
    std::string error;
    if (!group->get_leaf(name)->find_only_leaf(only, error))
        dcalc_read_failed(source_of(mgr, root), 0, error + ": " + group_label(group) + " in " + group_label(parent));
    return only.m_value;
}

// The visit mark of the spaced-name walk for `name` (null for names that
// keep no mark).
bool* spaced_name_mark(DCALC_LIBERTY_LEAF_STRING* group, std::string_view name) {
    if (name == "pin") return &group->m_pin_names_scanned;
    if (name == "related_pin") return &group->m_related_pin_names_scanned;
    return nullptr;
}

bool is_word_byte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The decimal number at text[p...] (at least one digit), saturated at
// INT64_MAX; p ends past it. False without a digit.
bool read_bound(std::string_view text, std::size_t& p, std::int64_t& out) {
    const std::size_t start = p;
    constexpr std::int64_t top = std::numeric_limits<std::int64_t>::max();
    out = 0;
    for (; p < text.size() && is_digit(text[p]); ++p) {
        const int digit = text[p] - '0';
        out = out > (top - digit) / 10 ? top : out * 10 + digit;
    }
    return p > start;
}

// Whether the value of a "pin" or "related_pin" attribute has a bit range the
// expansion makes (a bound beyond 32 bits leaves it as written); a range too
// wide is the read error of the root's file, naming the group and its parent
// (the tree keeps no lines).
bool expandable_range(const DCALC_LIBERTY_DB_MGR& mgr, const DCALC_LIBERTY_LEAF_STRING* root,
                      const DCALC_LIBERTY_LEAF_STRING* parent, const DCALC_LIBERTY_LEAF_STRING* group,
                      const DCALC_LIBERTY_KEY_VALUE& kv, DCALC_LIBERTY_BIT_RANGE& range) {
    std::size_t next = 0;
    if (!dcalc_liberty_find_bit_range(kv.m_value->get_string(), 0, range, next)) return false;
    const std::string error = dcalc_liberty_bit_range_error(range);
    if (!error.empty()) {
        dcalc_read_failed(
            source_of(mgr, root), 0,
            error + ": " + kv.m_key->get_string() + " of " + group_label(group) + " in " + group_label(parent));
    }
    return dcalc_liberty_bit_range_fits(range);
}

}  // namespace

bool dcalc_liberty_find_bit_range(std::string_view text, std::size_t from, DCALC_LIBERTY_BIT_RANGE& range,
                                  std::size_t& next) {
    for (std::size_t open = text.find('[', from); open != std::string_view::npos; open = text.find('[', open + 1)) {
        std::size_t begin = open;
        while (begin > from && is_word_byte(text[begin - 1])) --begin;
        if (begin == open) continue;
        std::size_t p = open + 1;
        std::int64_t first = 0;
        std::int64_t last = 0;
        if (!read_bound(text, p, first) || p >= text.size() || text[p] != ':') continue;
        ++p;
        if (!read_bound(text, p, last) || p >= text.size() || text[p] != ']') continue;
        ++p;
        range.m_text = text.substr(begin, p - begin);
        range.m_word = text.substr(begin, open - begin);
        range.m_first = first;
        range.m_last = last;
        next = p;
        return true;
    }
    next = text.size();
    return false;
}

bool dcalc_liberty_bit_range_fits(const DCALC_LIBERTY_BIT_RANGE& range) {
    constexpr std::int64_t top = std::numeric_limits<std::int32_t>::max();
    return range.m_first <= top && range.m_last <= top;
}

std::string dcalc_liberty_bit_range_error(const DCALC_LIBERTY_BIT_RANGE& range) {
    constexpr std::size_t SHOWN = 80;
    const std::string shown =
        range.m_text.size() <= SHOWN ? std::string(range.m_text) : std::string(range.m_text.substr(0, SHOWN)) + "...";
    if (!dcalc_liberty_bit_range_fits(range)) return "";
    const std::int64_t bits =
        (range.m_first > range.m_last ? range.m_first - range.m_last : range.m_last - range.m_first) + 1;
    if (bits > DCALC_LIBERTY_MAX_BUS_BITS) {
        return "bus range " + shown + " spans " + std::to_string(bits) + " bits, more than " +
               std::to_string(DCALC_LIBERTY_MAX_BUS_BITS);
    }
    return "";
}

std::string dcalc_liberty_bus_ranges_error(std::string_view text) {
    DCALC_LIBERTY_BIT_RANGE range;
    for (std::size_t from = 0; dcalc_liberty_find_bit_range(text, from, range, from);) {
        std::string error = dcalc_liberty_bit_range_error(range);
        if (!error.empty()) return error;
    }
    return "";
}

namespace {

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
            const DCALC_LIBERTY_TOKEN* value = attribute_value(*this, root, group, child.m_value, name);
            if (value != nullptr && value->get_string().find(' ') != std::string::npos) parents.push_back(group);
        }
        if (mark != nullptr) *mark = true;
    }
    return true;
}

void DCALC_LIBERTY_DB_MGR::count_expanded_groups(std::size_t& counter, std::size_t groups,
                                                 const DCALC_LIBERTY_LEAF_STRING* root,
                                                 const DCALC_LIBERTY_LEAF_STRING* parent,
                                                 const DCALC_LIBERTY_LEAF_STRING* group) const {
    counter += groups;
    if (counter <= DCALC_LIBERTY_MAX_EXPANDED_GROUPS) return;
    dcalc_read_failed(source_of(*this, root), 0,
                      "expanding pin name lists and bus ranges makes more than " +
                          std::to_string(DCALC_LIBERTY_MAX_EXPANDED_GROUPS) + " groups: " + group_label(group) +
                          " in " + group_label(parent));
}

// A parent that stands in `parents` several times (once per child to split)
// is split once: its new groups hold no list, so a second pass would change
// nothing but cost a walk over all its children.
bool DCALC_LIBERTY_DB_MGR::populate_spaced_token_name(const char* name, const std::vector<bool>& unchanged_roots) {
    std::vector<DCALC_LIBERTY_LEAF_STRING*> parents;
    std::vector<std::size_t> root_ends;  // parents[root_ends[i - 1], root_ends[i]) came from root i
    bool result = true;
    for (std::size_t i = 0; i < m_roots.size(); ++i) {
        if (i >= unchanged_roots.size() || !unchanged_roots[i])
            result = populate_spaced_token_name_helper(name, m_roots[i], parents) && result;
        root_ends.push_back(parents.size());
    }

    const std::string_view name_text(name);
    // The parts of every list, counted and made tokens before a group is
    // made: a file that asks for too many, or for a part that is no name, is
    // refused as it stands.
    {
        std::size_t planned = m_expanded_groups;
        std::unordered_set<const DCALC_LIBERTY_LEAF_STRING*> seen;
        std::size_t root = 0;
        for (std::size_t p = 0; p < parents.size(); ++p) {
            while (p >= root_ends[root]) ++root;
            if (!seen.insert(parents[p]).second) continue;
            for (const DCALC_LIBERTY_KEY_CHILD& child : parents[p]->m_children) {
                if (child.m_key == nullptr || child.m_value == nullptr) continue;
                const DCALC_LIBERTY_TOKEN* value =
                    attribute_value(*this, m_roots[root], parents[p], child.m_value, name);
                if (value == nullptr) continue;
                const std::string& text = value->get_string();
                if (text.find(' ') == std::string::npos) continue;
                std::size_t begin = 0;
                for (;;) {
                    const std::size_t end = std::min(text.find(' ', begin), text.size());
                    if (end > begin) {
                        count_expanded_groups(planned, 1, m_roots[root], parents[p], child.m_value);
                        // A part is a name as any value is a token; one that
                        // makes none (a number list such as ",") is the file's.
                        std::string error;
                        if (create_token(text.substr(begin, end - begin).c_str(), error) == nullptr) {
                            dcalc_read_failed(source_of(*this, m_roots[root]), 0,
                                              error + ": " + std::string(name_text) + " list of " +
                                                  group_label(child.m_value) + " in " + group_label(parents[p]));
                        }
                    }
                    if (end >= text.size()) break;
                    begin = end + 1;
                }
            }
        }
    }
    std::unordered_set<const DCALC_LIBERTY_LEAF_STRING*> done;
    std::size_t root = 0;
    for (std::size_t p = 0; p < parents.size(); ++p) {
        while (p >= root_ends[root]) ++root;
        DCALC_LIBERTY_LEAF_STRING* parent = parents[p];
        if (!done.insert(parent).second) continue;
        std::vector<DCALC_LIBERTY_KEY_CHILD> added;
        for (DCALC_LIBERTY_KEY_CHILD& child : parent->m_children) {
            if (child.m_key == nullptr || child.m_value == nullptr || child.m_to_remove) continue;
            const DCALC_LIBERTY_TOKEN* value = attribute_value(*this, m_roots[root], parent, child.m_value, name);
            if (value == nullptr || value->get_string().find(' ') == std::string::npos) continue;
            const DCALC_LIBERTY_TOKEN* key = create_token(name);
            const std::string& text = value->get_string();
            std::size_t begin = 0;
            for (;;) {
                const std::size_t end = std::min(text.find(' ', begin), text.size());
                if (end > begin) {
                    count_expanded_groups(m_expanded_groups, 1, m_roots[root], parent, child.m_value);
                    // Every part makes a token: the count above tried each.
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
    DCALC_LIBERTY_BIT_RANGE range;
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
                    expandable_range(*this, root, group, child.m_value, kv, range))
                    blast_parents.push_back(group);
        }
        group->m_bus_scanned = true;
    }
    return true;
}

// A bus or a parent that stands in its list several times (once per timing
// group, once per ranged child) is handled once when a second pass would
// change nothing: a bus has no timing groups left, and a parent none unless a
// new group kept a second range (a group whose pin and related pin both
// carry one), whose pass is repeated as the list says.
bool DCALC_LIBERTY_DB_MGR::bit_blast_and_expand_buses(const std::vector<bool>& unchanged_roots) {
    std::vector<DCALC_LIBERTY_LEAF_STRING*> blast_parents;
    std::vector<DCALC_LIBERTY_LEAF_STRING*> timing_buses;
    std::vector<std::size_t> root_ends;  // blast_parents[root_ends[i - 1], root_ends[i]) came from root i
    bool result = true;
    for (std::size_t i = 0; i < m_roots.size(); ++i) {
        if (i >= unchanged_roots.size() || !unchanged_roots[i])
            result = find_bit_blasting_and_timing_bus_leafs(m_roots[i], blast_parents, timing_buses) && result;
        root_ends.push_back(blast_parents.size());
    }

    // Bus-level timing groups go into every pin group of the bus (shared).
    std::unordered_set<const DCALC_LIBERTY_LEAF_STRING*> done;
    for (DCALC_LIBERTY_LEAF_STRING* bus : timing_buses) {
        if (!done.insert(bus).second) continue;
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
    DCALC_LIBERTY_BIT_RANGE range;
    std::size_t next = 0;
    auto bits = [](const DCALC_LIBERTY_BIT_RANGE& r) {
        return static_cast<std::size_t>(std::max(r.m_first, r.m_last) - std::min(r.m_first, r.m_last)) + 1;
    };
    auto expandable = [&](const DCALC_LIBERTY_KEY_VALUE& a) {
        return a.m_key != nullptr && (a.m_key == pin || a.m_key == related_pin) &&
               dcalc_liberty_find_bit_range(a.m_value->get_string(), 0, range, next) &&
               dcalc_liberty_bit_range_fits(range) && dcalc_liberty_bit_range_error(range).empty();
    };
    // The bits of every range, counted before a group is made (a pass that
    // the list repeats is counted as it goes).
    done.clear();
    {
        std::size_t planned = m_expanded_groups;
        std::size_t root = 0;
        for (std::size_t p = 0; p < blast_parents.size(); ++p) {
            while (p >= root_ends[root]) ++root;
            if (!done.insert(blast_parents[p]).second) continue;
            for (const DCALC_LIBERTY_KEY_CHILD& child : blast_parents[p]->m_children) {
                if (child.m_key == nullptr || child.m_value == nullptr) continue;
                for (const DCALC_LIBERTY_KEY_VALUE& a : child.m_value->m_key_values)
                    if (expandable(a))
                        count_expanded_groups(planned, bits(range), m_roots[root], blast_parents[p], child.m_value);
            }
        }
    }
    done.clear();
    std::size_t root = 0;
    for (std::size_t p = 0; p < blast_parents.size(); ++p) {
        while (p >= root_ends[root]) ++root;
        DCALC_LIBERTY_LEAF_STRING* parent = blast_parents[p];
        if (done.count(parent) != 0) continue;
        bool again = false;  // a new group kept a range
        std::vector<DCALC_LIBERTY_KEY_CHILD> added;
        for (DCALC_LIBERTY_KEY_CHILD& child : parent->m_children) {
            if (child.m_key == nullptr || child.m_value == nullptr || child.m_to_remove) continue;
            const DCALC_LIBERTY_LEAF_STRING* group = child.m_value;
            int ranges = 0;
            for (const DCALC_LIBERTY_KEY_VALUE& a : group->m_key_values) {
                // The scan refused the ranges too wide to expand; one it did not
                // meet here is left as written, as is one beyond 32 bits.
                if (!expandable(a)) continue;
                ++ranges;
                count_expanded_groups(m_expanded_groups, bits(range), m_roots[root], parent, group);
                const std::string word(range.m_word);
                for (std::int64_t i = std::min(range.m_first, range.m_last); i <= std::max(range.m_first, range.m_last);
                     ++i) {
                    const std::string bit = word + "[" + std::to_string(i) + "]";
                    std::vector<DCALC_LIBERTY_KEY_VALUE> key_values{{a.m_key, create_token(bit.c_str())}};
                    for (const DCALC_LIBERTY_KEY_VALUE& kv : group->m_key_values)
                        if (kv.m_key != a.m_key) key_values.push_back(kv);
                    added.push_back({child.m_key, create_string(key_values, group->m_children), nullptr, false});
                }
                child.m_to_remove = true;
            }
            again = again || ranges > 1;
        }
        replace_marked_children(parent, added);
        if (!again) done.insert(parent);
    }
    return result;
}
