// Instance names: paths, searches and creation.
#include "platform/hdb/hdb_instance_name.h"

#include <algorithm>
#include <memory>

#include "platform/hdb/hdb_namespace.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_internal_error.h"

namespace {

// Spells, searches and creates hierarchy names. A path is built by walking parent pointers upward
// and joining the collected levels in reverse; a search runs the other way, splitting text at "|"
// and stepping from child to child. Exact lookups use the parent's map of unit symbols, while
// case-insensitive ones scan the children in order. Creation validates its input first, reuses
// levels that exist, and hands each new name to the adopt method of its namespace.
constexpr const char* HDB_UNIT = "hdb/hdb_instance_name";

// A name derived from another (create_synthesized_name).
class HDB_SYNTHESIZED_INSTANCE_NAME final : public HDB_INSTANCE_NAME {
  public:
    // The origin must not be null, because get_original_iname dereferences it untested;
    // create_synthesized_name rejects a null origin before it gets here.
    HDB_SYNTHESIZED_INSTANCE_NAME(HDB_NAMESPACE* name_space, HDB_INSTANCE_NAME* parent, KSYM unit_name, unsigned flags,
                                  const HDB_SOURCE_FILE* source_file, HDB_INSTANCE_NAME* origin)
        : HDB_INSTANCE_NAME(name_space, parent, unit_name, flags, source_file), m_origin(origin) {}

    // The origin lives in the same namespace, so it lives as long as this name.
    HDB_INSTANCE_NAME* get_original_iname() override { return m_origin->get_original_iname(); }
    // Follows the chain of origins: "reg~a~b" made from "reg~a" made from "reg" ends at "reg",
    // whose base class version returns itself.
    const HDB_INSTANCE_NAME* get_original_iname() const override { return m_origin->get_original_iname(); }

  private:
    HDB_INSTANCE_NAME* m_origin;
};

// Folds only the letters A to Z, whatever the locale; other bytes, including those of multibyte
// characters, compare exactly.
char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
    // The loop indexes b with the positions of a, so the sizes must match first.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

// The line comes from the caller, so a report points at the method that was given the bad format.
void check_format(HDB_HPATH_FORMAT_TYPE format, int line) {
    if (format != HDB_HPATH_FORMAT_SHORT && format != HDB_HPATH_FORMAT_REPORT) {
        MSG_INTERNAL_ERROR::report("format == HDB_HPATH_FORMAT_SHORT || format == HDB_HPATH_FORMAT_REPORT", "HDB",
                                   HDB_UNIT, line);
    }
}

// Joins the non-empty unit names of `levels` (innermost first) from the outermost down.
std::string join_levels(const std::vector<const HDB_INSTANCE_NAME*>& levels) {
    std::string out;
    for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
        const char* unit = (*it)->get_unit_name();
        // The hidden root has an empty unit name. Skipping it, and testing `out` before adding a
        // bar, makes the levels "reg", "u1", "top", "" come out as "top|u1|reg" with no leading
        // bar.
        if (*unit == '\0') continue;
        if (!out.empty()) out += '|';
        out += unit;
    }
    return out;
}

// Splits a path at "|"; with `keep_empty` false empty levels are dropped.
std::vector<std::string_view> split_path(std::string_view path, bool keep_empty) {
    // The views point into the text behind `path`, which must outlive the result. With
    // `keep_empty`, "a||b" gives "a", "", "b", and "" gives one empty level, which lets the
    // creating methods reject such paths; without it they give "a", "b" and nothing.
    std::vector<std::string_view> levels;
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = path.find('|', start);
        const std::string_view level = path.substr(start, bar == std::string_view::npos ? bar : bar - start);
        if (keep_empty || !level.empty()) levels.push_back(level);
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    return levels;
}

}  // namespace

KSYM hdb_get_unit_name_namespace() {
    // Lookup and creation must take unit symbols from this same symbol namespace, or find_child
    // would miss names that exist.
    static const KSYM s_namespace = KSYM::use_namespace("HDB_UNIT_NAME");
    return s_namespace;
}

// Stores the parent pointer but does not enter the name in the parent's child list, and leaves the
// id at 0. A name is therefore not findable until it has been registered through its namespace.
HDB_INSTANCE_NAME::HDB_INSTANCE_NAME(HDB_NAMESPACE* name_space, HDB_INSTANCE_NAME* parent, KSYM unit_name,
                                     unsigned flags, const HDB_SOURCE_FILE* source_file)
    : m_namespace(name_space), m_parent(parent), m_unit_name(unit_name), m_flags(flags), m_source_file(source_file) {}

// The child and member lists hold plain pointers, so destroying a name does not destroy the names
// in them.
HDB_INSTANCE_NAME::~HDB_INSTANCE_NAME() = default;

HDB_INSTANCE_NAME* HDB_INSTANCE_NAME::get_parent_iname(bool cross_namespaces) const {
    if (m_parent == nullptr) return nullptr;
    if (!cross_namespaces && m_parent->m_namespace != m_namespace) return nullptr;
    return m_parent;
}

bool HDB_INSTANCE_NAME::is_from_encrypted_file() const {
    // An unknown source file counts as not encrypted.
    return m_source_file != nullptr && m_source_file->is_encrypted();
}

bool HDB_INSTANCE_NAME::get_msg_location(MSG_TEXT_LOCATION_SCHEMA& location) const {
    if (m_source_file == nullptr) return false;
    location = MSG_TEXT_LOCATION_SCHEMA(m_source_file->get_full_path(), 0, 0);
    return true;
}

std::string& HDB_INSTANCE_NAME::get_short_hpath(std::string& out, HDB_HPATH_FORMAT_TYPE format) const {
    check_format(format, __LINE__);
    std::vector<const HDB_INSTANCE_NAME*> levels;
    // The walk ignores namespace borders, so a name in a nested namespace still gets its path from
    // the top of the design.
    for (const HDB_INSTANCE_NAME* n = this; n != nullptr; n = n->m_parent) levels.push_back(n);
    out = join_levels(levels);
    return out;
}

void HDB_INSTANCE_NAME::get_short_hpath_pair(std::string& hpath, std::string& unit_name,
                                             HDB_HPATH_FORMAT_TYPE format) const {
    get_short_hpath(hpath, format);
    unit_name = get_unit_name();
}

bool HDB_INSTANCE_NAME::is_at_or_below(const HDB_INSTANCE_NAME* ancestor) const {
    for (const HDB_INSTANCE_NAME* n = this; n != nullptr; n = n->m_parent) {
        if (n == ancestor) return true;
    }
    return false;
}

std::string HDB_INSTANCE_NAME::get_hierarchy_path(const HDB_INSTANCE_NAME* origin, bool full_path_when_outside,
                                                  HDB_HPATH_FORMAT_TYPE format) const {
    check_format(format, __LINE__);
    if (origin == nullptr) return get_short_hpath(format);
    // This test also protects the loop below, which stops only at `origin` and would run past the
    // top if `origin` were not on the parent chain.
    if (!is_at_or_below(origin)) return full_path_when_outside ? get_short_hpath(format) : std::string();
    std::vector<const HDB_INSTANCE_NAME*> levels;
    for (const HDB_INSTANCE_NAME* n = this; n != origin; n = n->m_parent) levels.push_back(n);
    return join_levels(levels);
}

HDB_INSTANCE_NAME* HDB_INSTANCE_NAME::find_child(std::string_view unit_name) const {
    const KSYM unit = KSYM::get(hdb_get_unit_name_namespace(), unit_name);
    // A null symbol cannot be the key of a child, so the map is not consulted.
    if (unit.is_null()) return nullptr;
    const auto it = m_child_by_unit.find(unit);
    return it != m_child_by_unit.end() ? it->second : nullptr;
}

HDB_INSTANCE_NAME* HDB_INSTANCE_NAME::find_in_descendants(std::string_view path, bool ignore_case,
                                                          HDB_SCOPE_ENUM scope) const {
    const HDB_INSTANCE_NAME* current = this;
    for (std::string_view level : split_path(path, false)) {
        const HDB_INSTANCE_NAME* next = nullptr;
        if (ignore_case) {
            // The map is keyed by exact symbols, so folding case needs a linear scan; of "Reg" and
            // "REG" the one created first wins.
            for (const HDB_INSTANCE_NAME* child : current->m_children) {
                if (same_ignoring_case(child->get_unit_name(), level)) {
                    next = child;
                    break;
                }
            }
        } else {
            next = current->find_child(level);
        }
        if (next == nullptr) return nullptr;
        // Compares with the namespace of the start name, not of the previous level, so a path
        // cannot leave that namespace and come back. An empty path skips the loop and returns the
        // start name.
        if (scope == HDB_SCOPE_NAMESPACE && next->m_namespace != m_namespace) return nullptr;
        current = next;
    }
    return const_cast<HDB_INSTANCE_NAME*>(current);
}

void HDB_INSTANCE_NAME::add_child(HDB_INSTANCE_NAME* child) {
    m_children.push_back(child);
    // emplace keeps an existing entry, so if two children shared a unit name, the map would go on
    // answering with the first one.
    m_child_by_unit.emplace(child->m_unit_name, child);
}

void HDB_INSTANCE_NAME::remove_child(HDB_INSTANCE_NAME* child) {
    m_children.erase(std::remove(m_children.begin(), m_children.end(), child), m_children.end());
    const auto it = m_child_by_unit.find(child->m_unit_name);
    // Erases the entry only if it belongs to this child; the entry of another child with the same
    // unit name stays.
    if (it != m_child_by_unit.end() && it->second == child) m_child_by_unit.erase(it);
}

HDB_INSTANCE_NAME* HDB_INSTANCE_NAME::create_name(HDB_ACTION_PT_TREE* tree, const char* name, unsigned flags,
                                                  unsigned source_index, const HDB_SOURCE_COMPONENTS* sources,
                                                  bool split_path_levels) {
    if (tree == nullptr || name == nullptr) return nullptr;
    HDB_NAMESPACE* name_space = tree->get_namespace();
    HDB_INSTANCE_NAME* current = tree->get_base();
    if (name_space == nullptr || current == nullptr) return nullptr;

    std::vector<std::string_view> levels;
    if (split_path_levels) {
        levels = split_path(name, true);
    } else {
        levels.push_back(name);
    }
    for (std::string_view level : levels) {
        // Checks all levels before making any, so a bad path such as "u1||reg" leaves no partial
        // hierarchy behind. The "|" test matters for the unsplit form, where a bar inside a unit
        // name would make its path ambiguous.
        if (level.empty() || level.find('|') != std::string_view::npos) return nullptr;
    }

    // Applies to the levels made below; a level that already exists keeps its own flags and source
    // file.
    const HDB_SOURCE_FILE* source_file = sources != nullptr ? sources->get_source_file(source_index) : nullptr;
    for (std::string_view level : levels) {
        HDB_INSTANCE_NAME* child = current->find_child(level);
        if (child == nullptr) {
            const KSYM unit = KSYM::use(hdb_get_unit_name_namespace(), level);
            child = new HDB_INSTANCE_NAME(name_space, current, unit, flags, source_file);
            name_space->adopt(child);
        } else if (child->m_namespace != name_space) {
            return nullptr;
        }
        current = child;
    }
    return current;
}

HDB_INSTANCE_NAME* HDB_INSTANCE_NAME::find_synthesized_name(const HDB_INSTANCE_NAME* origin, const char* suffix,
                                                            bool ignore_case) {
    if (origin == nullptr || suffix == nullptr || origin->m_parent == nullptr) return nullptr;
    const std::string unit_text = std::string(origin->get_unit_name()) + "~" + suffix;
    const HDB_INSTANCE_NAME* parent = origin->m_parent;
    HDB_INSTANCE_NAME* found = nullptr;
    if (ignore_case) {
        for (HDB_INSTANCE_NAME* child : parent->m_children) {
            if (same_ignoring_case(child->get_unit_name(), unit_text)) {
                found = child;
                break;
            }
        }
    } else {
        found = parent->find_child(unit_text);
    }
    // The sibling may be the root of another namespace under the same parent; such a match is
    // treated as not found.
    return found != nullptr && found->m_namespace == origin->m_namespace ? found : nullptr;
}

HDB_INSTANCE_NAME* HDB_INSTANCE_NAME::create_synthesized_name(HDB_INSTANCE_NAME* origin, const char* suffix,
                                                              bool make_unique, bool inherit_source, bool* created) {
    if (created != nullptr) *created = false;
    if (origin == nullptr || suffix == nullptr || origin->m_parent == nullptr) return nullptr;
    // A bar in the suffix would be read as a level separator when the path is split again.
    if (std::string_view(suffix).find('|') != std::string_view::npos) return nullptr;
    HDB_INSTANCE_NAME* parent = origin->m_parent;
    HDB_NAMESPACE* name_space = origin->m_namespace;

    const std::string base = std::string(origin->get_unit_name()) + "~" + suffix;
    std::string unit_text = base;
    if (HDB_INSTANCE_NAME* existing = parent->find_child(unit_text)) {
        if (!make_unique) return existing->m_namespace == name_space ? existing : nullptr;
        // The first test sees the taken base name, so numbering starts at 1: with "reg~dup" and
        // "reg~dup_1" present, the loop ends at "reg~dup_2".
        for (unsigned n = 1; parent->find_child(unit_text) != nullptr; ++n) {
            unit_text = base + "_" + std::to_string(n);
        }
    }

    const KSYM unit = KSYM::use(hdb_get_unit_name_namespace(), unit_text);
    // Without `inherit_source` the name starts with no flags and an unknown source. The direct
    // origin is stored, even if it was itself derived.
    auto* name = new HDB_SYNTHESIZED_INSTANCE_NAME(name_space, parent, unit, inherit_source ? origin->m_flags : 0,
                                                   inherit_source ? origin->m_source_file : nullptr, origin);
    name_space->adopt(name);
    if (created != nullptr) *created = true;
    return name;
}

HDB_INSTANCE_NAME* HDB_INSTANCE_NAME::create_name_below(HDB_INSTANCE_NAME* parent, const char* path, unsigned flags,
                                                        unsigned source_index, const HDB_SOURCE_COMPONENTS* sources,
                                                        bool must_be_new) {
    if (parent == nullptr || path == nullptr) return nullptr;
    HDB_NAMESPACE* name_space = parent->m_namespace;
    if (name_space == nullptr) return nullptr;
    // Empty levels are kept so that "", "a||b" and "a|" are refused below instead of being
    // shortened silently.
    const std::vector<std::string_view> levels = split_path(path, true);
    for (std::string_view level : levels) {
        if (level.empty()) return nullptr;
    }
    const HDB_SOURCE_FILE* source_file = sources != nullptr ? sources->get_source_file(source_index) : nullptr;
    HDB_INSTANCE_NAME* current = parent;
    bool made = false;
    for (std::string_view level : levels) {
        HDB_INSTANCE_NAME* child = current->find_child(level);
        if (child == nullptr) {
            const KSYM unit = KSYM::use(hdb_get_unit_name_namespace(), level);
            child = new HDB_INSTANCE_NAME(name_space, current, unit, flags, source_file);
            name_space->adopt(child);
            made = true;
        } else if (child->m_namespace != name_space) {
            return nullptr;
        }
        current = child;
    }
    // One new level is enough to count as new: with "u1" present, "u1|reg" succeeds if "reg" was
    // missing and gives null if both existed.
    return must_be_new && !made ? nullptr : current;
}
