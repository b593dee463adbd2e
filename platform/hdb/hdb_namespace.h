// The hierarchy database: namespaces of hierarchical instance names.
//
// Model
// -----
// The names of a design form one tree of HDB_INSTANCE_NAMEs
// (hdb_instance_name.h). The tree is cut into namespaces (HDB_NAMESPACE); a
// namespace owns its names and deletes them with itself.
//
// - A top-level namespace, made by HDB_NAMESPACE::create(revision, top), has a
//   hidden root (unit name "", not written in paths), which is its root, the
//   name it is rooted at and the design root. When `top` is not empty the
//   namespace also has the top-entity name `top` below the root, and new
//   names are made below the top entity ("top|a"); otherwise directly below
//   the root ("a").
// - A namespace made by create_rooted_at(X) hangs below the name X of another
//   namespace (a partition): X is its root and the name it is rooted at, its
//   names have X as their topmost parent ("top|p|x" below X = "top|p"), and
//   its design root is the design root of X's namespace.
//
//     HDB_NAMESPACE* ns = HDB_NAMESPACE::create("rev", "top");
//     HDB_INSTANCE_NAME* reg = HDB_INSTANCE_NAME::create_name(
//         ns->get_action_pt_tree(), "u1|reg", 0, 0, ns->get_source_components(), true);
//     reg->get_short_hpath(HDB_HPATH_FORMAT_SHORT);                // "top|u1|reg"
//     assert(ns->get_instance_name(reg->get_name_id()) == reg);
//     HDB_NAMESPACE* part = HDB_NAMESPACE::create_rooted_at(
//         ns->get_design_root(false)->find_in_descendants("top|u1", false, HDB_SCOPE_HIERARCHY), "rev");
//     ...
//     delete part;  // namespaces below go first, or are cut off when their parent goes
//     delete ns;
//
// Name table. get_names() is indexed by name id and holds exactly the names
// of this namespace; ids of other namespaces' names are null entries (ids
// are process-wide, see HDB_NAME_MGR).
//
// The global namespace (hdb_get_global_namespace) holds the names of atoms that
// are in no netlist; it lives until the process ends. A namespace may carry a
// chip (HDB_CHIP: the target device and the short-name database), set by
// whoever sets up the project; the namespace does not own it.
//
// Deleting a namespace deletes its names and cuts off the namespaces rooted
// below it (they lose their root and become stand-alone). Threads: as for
// names, one creating thread at a time; lookups are safe meanwhile only in
// other namespace trees.
#pragma once

#include <deque>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "platform/dev/dev_fwd.h"
#include "platform/hdb/hdb_fwd.h"

// One source file of a design.
class HDB_SOURCE_FILE {
  public:
    HDB_SOURCE_FILE(std::string full_path, bool encrypted)
        : m_full_path(std::move(full_path)), m_encrypted(encrypted) {}
    const std::string& get_full_path() const { return m_full_path; }
    bool is_encrypted() const { return m_encrypted; }

  private:
    std::string m_full_path;
    bool m_encrypted;
};

// The source files of a namespace, by index. Entries never move or vanish
// while the list lives.
class HDB_SOURCE_COMPONENTS {
  public:
    // Adds a file; returns its index.
    unsigned add_source_file(std::string full_path, bool encrypted);
    // The file at `index`; null when out of range.
    const HDB_SOURCE_FILE* get_source_file(unsigned index) const;
    unsigned size() const { return static_cast<unsigned>(m_files.size()); }

  private:
    std::deque<HDB_SOURCE_FILE> m_files;
};

// Where new names of a namespace are made: the namespace and the base name
// below which create_name places them.
class HDB_ACTION_PT_TREE {
  public:
    HDB_NAMESPACE* get_namespace() const { return m_namespace; }
    HDB_INSTANCE_NAME* get_base() const { return m_base; }

  private:
    friend class HDB_NAMESPACE;
    HDB_NAMESPACE* m_namespace = nullptr;
    HDB_INSTANCE_NAME* m_base = nullptr;
};

// Short names of a chip's design: a name's short name is its unit name.
class HDB_SHORT_NAME_DB {
  public:
    // Writes the short name of `name` into `out` (unchanged for a null name); returns `out`.
    std::string& get_short_name(const HDB_INSTANCE_NAME* name, std::string& out) const;
};

// A chip of the project: its name, its target device and its short-name database.
class HDB_CHIP {
  public:
    HDB_CHIP(std::string name, DEV_DEVICE_ENUM device) : m_name(std::move(name)), m_device(device) {}
    const std::string& get_name() const { return m_name; }
    // The target device; DEV_DEVICE_INVALID (0) when none is set.
    DEV_DEVICE_ENUM get_device() const { return m_device; }
    void set_device(DEV_DEVICE_ENUM device) { m_device = device; }
    // Never null.
    const HDB_SHORT_NAME_DB* get_short_name_db() const { return &m_short_name_db; }

  private:
    std::string m_name;
    DEV_DEVICE_ENUM m_device;
    HDB_SHORT_NAME_DB m_short_name_db;
};

class HDB_NAMESPACE {
  public:
    // A new top-level namespace (see the overview). Null strings count as "".
    static HDB_NAMESPACE* create(const char* revision, const char* top);
    // A new namespace rooted at `rooted_at`, a name of another namespace; null
    // for a null name.
    static HDB_NAMESPACE* create_rooted_at(HDB_INSTANCE_NAME* rooted_at, const char* revision);

    virtual ~HDB_NAMESPACE();

    // The namespace itself (derived namespaces may answer another one).
    virtual HDB_NAMESPACE* get_namespace() { return this; }

    const std::string& get_revision_name() const { return m_revision; }

    // The name table, indexed by name id; entries of other namespaces' ids are null.
    const std::vector<HDB_INSTANCE_NAME*>& get_names() const { return m_names; }
    // The name with that id in this namespace; null when there is none.
    HDB_INSTANCE_NAME* get_instance_name(unsigned name_id) const;
    // The name whose path (get_short_hpath, format 0) is `hpath`; null when none.
    HDB_INSTANCE_NAME* get_instance_name(const std::string& hpath) const;

    // The compiled hierarchy of `revision` stored in `db_dir` with file type
    // `file_type` (`flags`, when not null, receives 0). Nothing is read here:
    // the database-UI model's compilation record of the revision answers
    // (DBMUI_MANAGER::set_compilation_result); null when it has none. The
    // caller owns the namespace.
    static HDB_NAMESPACE* read_pdb(const std::string& db_dir, const std::string& revision, int file_type,
                                   unsigned* flags);
    // Whether the compilation this namespace was read from completed.
    bool complete_successfully() const { return m_complete_successfully; }

    // Appends to `options` every assignment of `variable` in the current
    // project on a name of this namespace, in name-id order.
    void get_all_generated_options(ACF_VARIABLE_TYPE_ENUM variable, std::list<HDB_OPTION>& options,
                                   bool include_inherited) const;

    // The root name (the hidden root, or the name a rooted namespace hangs below).
    HDB_INSTANCE_NAME* get_root() const { return m_root; }
    // The name the namespace is rooted at; its root.
    HDB_INSTANCE_NAME* get_rooted_at() const { return m_root; }
    // The hidden root at the top of the namespace tree. Null when a namespace
    // above was deleted; with `must_exist` that is an internal error (module "HDB").
    HDB_INSTANCE_NAME* get_design_root(bool must_exist) const;
    // The namespace of the name this one is rooted at; null for a top-level one.
    HDB_NAMESPACE* get_parent_namespace() const { return m_parent; }

    // Where create_name makes the names of this namespace.
    HDB_ACTION_PT_TREE* get_action_pt_tree() { return &m_action_pt_tree; }
    HDB_SOURCE_COMPONENTS* get_source_components() { return &m_source_components; }
    const HDB_SOURCE_COMPONENTS* get_source_components() const { return &m_source_components; }

    // The chip of the namespace; null when none is set. Not owned.
    HDB_CHIP* get_chip() const { return m_chip; }
    void set_chip(HDB_CHIP* chip) { m_chip = chip; }

    HDB_NAMESPACE(const HDB_NAMESPACE&) = delete;
    HDB_NAMESPACE& operator=(const HDB_NAMESPACE&) = delete;

  protected:
    explicit HDB_NAMESPACE(std::string revision);

  private:
    friend class HDB_INSTANCE_NAME;

    // Takes ownership of a new name, gives it its id and enters it in the tables.
    void adopt(HDB_INSTANCE_NAME* name);

    std::string m_revision;
    HDB_NAMESPACE* m_parent = nullptr;
    std::vector<HDB_NAMESPACE*> m_rooted_below;
    HDB_INSTANCE_NAME* m_root = nullptr;
    std::vector<std::unique_ptr<HDB_INSTANCE_NAME>> m_owned;
    std::vector<HDB_INSTANCE_NAME*> m_names;
    HDB_ACTION_PT_TREE m_action_pt_tree;
    HDB_SOURCE_COMPONENTS m_source_components;
    HDB_CHIP* m_chip = nullptr;
    bool m_complete_successfully = false;
};

// The namespace of names that belong to no netlist (top entity "", so its
// names print without a leading level). Never deleted.
HDB_NAMESPACE* hdb_get_global_namespace();

// Whether the hierarchy database runs in simple-name mode (names in a
// partition are written relative to the partition's root). Off at start.
bool hdb_is_simple_name_mode();
void hdb_set_simple_name_mode(bool on);
