// Hierarchical instance names.
//
// An HDB_INSTANCE_NAME is one level of the design hierarchy: it has a unit
// name (its own level's name, "reg"), a parent (the level above) and children,
// and it belongs to one namespace (HDB_NAMESPACE, see hdb_namespace.h), which
// owns it. Every name has a process-wide unique id (get_name_id, never 0,
// never reused); its namespace's name table holds it at that index, and the
// name manager finds it from the id (HDB_NAME_MGR::get_iname).
//
// Paths. get_short_hpath with format 0 writes the unit names from the top of
// the design down to the name, "|" between levels: "top|u1|reg". The hidden
// root of a namespace tree has an empty unit name and is not written.
// get_hierarchy_path writes the levels strictly below a given origin
// ("u1|reg" below "top"); find_in_descendants is its inverse:
//
//     std::string rel = reg->get_hierarchy_path(top, false, HDB_HPATH_FORMAT_SHORT);   // "u1|reg"
//     assert(top->find_in_descendants(rel, false, HDB_SCOPE_HIERARCHY) == reg);
//     std::string full = reg->get_short_hpath(HDB_HPATH_FORMAT_SHORT);                  // "top|u1|reg"
//     assert(ns->get_design_root(false)->find_in_descendants(full, false, HDB_SCOPE_HIERARCHY) == reg);
//
// Creation. create_name makes a name (or finds the existing one) below the
// base name of a namespace's action-point tree; create_synthesized_name makes
// a sibling of a name, "<unit>~<suffix>", whose original name
// (get_original_iname) is the name it was derived from. Names are never
// deleted one by one: they live until their namespace is deleted.
//
// Source. A name may know the source file it was declared in (an entry of its
// namespace's source components); is_from_encrypted_file tells whether that
// file is encrypted.
//
// Threads: reading names is safe from any thread while no thread creates
// names in the same namespace tree; creation is for one thread at a time.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/hdb/hdb_fwd.h"
#include "platform/ksym/ksym.h"

struct MSG_TEXT_LOCATION_SCHEMA;

class HDB_INSTANCE_NAME {
  public:
    virtual ~HDB_INSTANCE_NAME();

    // The namespace that owns the name.
    HDB_NAMESPACE* get_namespace() const { return m_namespace; }
    // The name's process-wide id: its index in its namespace's name table.
    virtual unsigned get_name_id() const { return m_name_id; }
    // The name this one was derived from (create_synthesized_name), followed to
    // the first name that was not derived; a name that was not derived is its
    // own original.
    virtual HDB_INSTANCE_NAME* get_original_iname() { return this; }
    virtual const HDB_INSTANCE_NAME* get_original_iname() const { return this; }
    // The level above. With `cross_namespaces` false the walk stops at the
    // namespace's border: the parent of a name whose parent lies in another
    // namespace is null. The hidden root has no parent.
    virtual HDB_INSTANCE_NAME* get_parent_iname(bool cross_namespaces) const;

    // The unit name (this level's name) as a symbol, and as text.
    KSYM get_unit_name_ksym() const { return m_unit_name; }
    const char* get_unit_name() const { return m_unit_name.cname(); }

    // The flag bits given at creation (HDB_INSTANCE_NAME_FLAG_BITS).
    unsigned get_flags() const { return m_flags; }
    // Whether any bit of `flag` is set (16: the name is a bidirectional pin).
    bool check_flag(unsigned flag) const { return (m_flags & flag) != 0; }
    // Clears the bits of `flag` (1: the user entered the name).
    void clear_flag(unsigned flag) { m_flags &= ~flag; }
    // A number for a new unique name derived from this one: 1, 2, ... on
    // successive requests.
    unsigned get_next_unique_number() { return ++m_unique_counter; }
    // The source file the name was declared in; null when unknown.
    const HDB_SOURCE_FILE* get_source_file() const { return m_source_file; }
    // Whether the name's source file is an encrypted file.
    bool is_from_encrypted_file() const;
    // The message location of the name: its source file as a whole (line and
    // column 0). False, and `location` untouched, when the source is unknown.
    bool get_msg_location(MSG_TEXT_LOCATION_SCHEMA& location) const;

    // Writes the path of the name into `out` (replacing its content) and returns `out`.
    // Formats 0 and 1 exist; another value is an internal error (module "HDB").
    std::string& get_short_hpath(std::string& out, HDB_HPATH_FORMAT_TYPE format) const;
    // The path (as get_short_hpath) and the unit name.
    void get_short_hpath_pair(std::string& hpath, std::string& unit_name, HDB_HPATH_FORMAT_TYPE format) const;
    // The name this one was synthesized from for timing purposes; none by default.
    virtual HDB_INSTANCE_NAME* get_synthesized_from() const { return nullptr; }
    std::string get_short_hpath(HDB_HPATH_FORMAT_TYPE format) const {
        std::string out;
        return get_short_hpath(out, format);
    }

    // The levels strictly below `origin` down to this name, "|" between them;
    // "" for the origin itself. A null origin gives the full short path. When
    // the name is not below the origin: the full short path with
    // `full_path_when_outside`, else "".
    std::string get_hierarchy_path(const HDB_INSTANCE_NAME* origin, bool full_path_when_outside,
                                   HDB_HPATH_FORMAT_TYPE format) const;

    // The name with that path below this one ("u1|reg": child "u1", then its
    // child "reg"); the empty path is this name. Empty levels are skipped.
    // `ignore_case` compares unit names with ASCII case folded (first match in
    // creation order). HDB_SCOPE_NAMESPACE only passes names of this name's
    // namespace; HDB_SCOPE_HIERARCHY goes into namespaces rooted below. Null
    // when there is no such name.
    HDB_INSTANCE_NAME* find_in_descendants(std::string_view path, bool ignore_case, HDB_SCOPE_ENUM scope) const;
    // The same; a null path finds nothing.
    HDB_INSTANCE_NAME* find_in_descendants(const char* path, bool ignore_case, HDB_SCOPE_ENUM scope) const {
        return path != nullptr ? find_in_descendants(std::string_view(path), ignore_case, scope) : nullptr;
    }
    HDB_INSTANCE_NAME* find_in_descendants(const std::string& path, bool ignore_case, HDB_SCOPE_ENUM scope) const {
        return find_in_descendants(std::string_view(path), ignore_case, scope);
    }

    // The child with that unit name, or null.
    HDB_INSTANCE_NAME* find_child(std::string_view unit_name) const;
    // The children in creation order (of every namespace).
    const std::vector<HDB_INSTANCE_NAME*>& get_children() const { return m_children; }

    // A name group: a name that stands for its members (which may be groups
    // in turn); an assignment on the group applies to every member. A plain
    // name has no members. get_members appends them to `out` in the order
    // they were added.
    void get_members(std::vector<HDB_INSTANCE_NAME*>& out) const {
        out.insert(out.end(), m_members.begin(), m_members.end());
    }
    bool has_members() const { return !m_members.empty(); }
    void add_member(HDB_INSTANCE_NAME* member) {
        if (member != nullptr) m_members.push_back(member);
    }

    // Makes the name `name` below the base of `tree` in the tree's namespace,
    // or returns the existing one. With `split_path`, "|" separates levels and
    // missing levels are made too; without it `name` is one unit name. The new
    // name (and any level made on the way) gets `flags` and the source file
    // `source_index` of `sources` (none when `sources` is null or the index is
    // out of range). Null when the tree or the name is null, a unit name is
    // empty or holds "|", or an existing level belongs to another namespace.
    static HDB_INSTANCE_NAME* create_name(HDB_ACTION_PT_TREE* tree, const char* name, unsigned flags,
                                          unsigned source_index, const HDB_SOURCE_COMPONENTS* sources, bool split_path);
    // The same below `parent` in parent's namespace, `path` split at "|"
    // (levels found are taken, missing ones made). With `must_be_new` a path
    // that names an existing name gives null.
    static HDB_INSTANCE_NAME* create_name_below(HDB_INSTANCE_NAME* parent, const char* path, unsigned flags,
                                                unsigned source_index, const HDB_SOURCE_COMPONENTS* sources,
                                                bool must_be_new);

    // Makes a sibling of `origin` in origin's namespace named
    // "<origin unit>~<suffix>", whose original name is origin's original.
    // When that name exists: with `make_unique` a free name
    // "<origin unit>~<suffix>_<n>" (n = 1, 2, ...) is made, without it the
    // existing name is returned. With `inherit_source` the new name takes
    // origin's flags and source file. `*created` (when given) tells whether a
    // name was made. Null for a null origin or suffix, an origin without
    // parent, or an existing name of another namespace.
    static HDB_INSTANCE_NAME* create_synthesized_name(HDB_INSTANCE_NAME* origin, const char* suffix, bool make_unique,
                                                      bool inherit_source, bool* created = nullptr);
    // The existing name that create_synthesized_name(origin, suffix, false, ...)
    // would answer, or null; `ignore_case` compares unit names with ASCII
    // case folded.
    static HDB_INSTANCE_NAME* find_synthesized_name(const HDB_INSTANCE_NAME* origin, const char* suffix,
                                                    bool ignore_case);

    HDB_INSTANCE_NAME(const HDB_INSTANCE_NAME&) = delete;
    HDB_INSTANCE_NAME& operator=(const HDB_INSTANCE_NAME&) = delete;

  protected:
    HDB_INSTANCE_NAME(HDB_NAMESPACE* name_space, HDB_INSTANCE_NAME* parent, KSYM unit_name, unsigned flags,
                      const HDB_SOURCE_FILE* source_file);

  private:
    friend class HDB_NAMESPACE;

    void add_child(HDB_INSTANCE_NAME* child);
    void remove_child(HDB_INSTANCE_NAME* child);
    // Whether `ancestor` is this name or lies above it (across namespaces).
    bool is_at_or_below(const HDB_INSTANCE_NAME* ancestor) const;

    HDB_NAMESPACE* m_namespace;
    HDB_INSTANCE_NAME* m_parent;
    KSYM m_unit_name;
    unsigned m_name_id = 0;
    unsigned m_flags;
    unsigned m_unique_counter = 0;
    const HDB_SOURCE_FILE* m_source_file;
    std::vector<HDB_INSTANCE_NAME*> m_children;
    std::unordered_map<KSYM, HDB_INSTANCE_NAME*> m_child_by_unit;
    std::vector<HDB_INSTANCE_NAME*> m_members;  // not owned
};

// Spellings of the hierarchy.
struct HDB_INSTANCE_SCHEMA {
    // The separator of hierarchy levels.
    static constexpr const char* str_vertical_bar = "|";
};

// The symbol namespace of unit names.
KSYM hdb_get_unit_name_namespace();
