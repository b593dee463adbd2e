// The project-database service and the state of one design snapshot.
//
// Model
// -----
// KDB_SERVICE stores models below one folder (the design database's "db/"):
// a model of path p and type t is the file
//
//     <root>/<p's snapshot element>/<p's model name>.<t's type extension>
//
// written and read by the handler registered for t, plus a one-line type
// record "<root>/<snapshot>/<model name>.kdbtype" ("type=<t>"), so that a
// stored model is found by its path alone. Model names in patterns take "*"
// as a wildcard (any run of characters).
//
// KDB_BASIC_STATE is the project-database state of a snapshot: its path (the
// snapshot's KDB_PATH) and the models it holds by name. The state owns them
// and destroys them with itself; when its models are owned by the snapshot,
// a model the state removes stays alive with the snapshot until the state
// goes.
//
//     KDB_SERVICE service("/work/proj/db");
//     service.register_handler(new MY_HANDLER, false, nullptr);   // kept for the service's life
//     KDB_PATH path = state.get_path();
//     path.set_name("top");
//     KDB_MODEL* model = service.create_model(path, "my_type", options);
//     bool ok = false;
//     service.write_model(model, &ok, false);
//
// Threads: create, write and release may be called from several threads at
// once; everything else from one thread at a time.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/pdb/kdb_model.h"
#include "platform/pdb/kdb_model_handler.h"

// The archive file name of a model name and a suffix: the name, then "_" and
// the suffix when there is one. The third argument (a folder) is unused: the
// name is kept relative.
std::string gen_generate_pdb_filename(const std::string& name, const std::string& suffix, const char* folder);

class KDB_SERVICE {
  public:
    explicit KDB_SERVICE(std::string root_directory);
    ~KDB_SERVICE();
    KDB_SERVICE(const KDB_SERVICE&) = delete;
    KDB_SERVICE& operator=(const KDB_SERVICE&) = delete;

    const std::string& get_root_directory() const { return m_root; }

    // ---- handler registry: one handler per handled-type name, kept (and
    // destroyed) by the service. The two further arguments are unused.
    bool has_handler(const std::string& type) const;
    KDB_MODEL_HANDLER* get_handler(const std::string& type) const;
    void register_handler(KDB_MODEL_HANDLER* handler, bool replace, void* user_data);

    // ---- models
    // A new, empty model of `type` under `path` (the type's handler makes
    // it); null for a type without handler. Not stored until written.
    KDB_MODEL* create_model(const KDB_PATH& path, const std::string& type, const int& options);
    // The stored model of `path`, read by its type's handler; null when
    // nothing is stored (or the stored form cannot be read).
    KDB_MODEL* load_model(const KDB_PATH& path, void* filter, bool read_only);
    // Appends every stored model whose name matches the model-name pattern
    // of `pattern` (same snapshot), in name order.
    void list_models(const KDB_PATH& pattern, std::vector<KDB_MODEL*>& models, bool read_only);
    // Writes the model through its type's handler; *success tells whether it
    // was written. Returns the same.
    bool write_model(KDB_MODEL* model, bool* success, bool bak);
    // Forgets the model (the service keeps none); the caller destroys it.
    void release_model(KDB_MODEL* model);
    // The names of the stored models that match the pattern, in name order.
    std::vector<std::string> list_model_names(const KDB_PATH& pattern) const { return matching_names(pattern); }
    // Removes every stored model whose name matches the pattern.
    void delete_models(const KDB_PATH& pattern, bool keep_backups);
    bool model_exists(const KDB_PATH& path) const;

    // The file of a model of `path` stored with `handler`.
    std::string get_model_file(const KDB_PATH& path, const KDB_MODEL_HANDLER& handler) const;

  private:
    std::string snapshot_directory(const KDB_PATH& path) const;
    // The stored type of `path`'s model; "" when none is stored.
    std::string stored_type(const KDB_PATH& path) const;
    // The model names of the snapshot of `pattern` that match it.
    std::vector<std::string> matching_names(const KDB_PATH& pattern) const;

    std::string m_root;
    mutable std::mutex m_mutex;
    std::map<std::string, std::unique_ptr<KDB_MODEL_HANDLER>> m_handlers;
};

class KDB_BASIC_STATE {
  public:
    KDB_BASIC_STATE(KDB_PATH path, bool models_are_owned_by_snapshot);
    virtual ~KDB_BASIC_STATE();
    KDB_BASIC_STATE(const KDB_BASIC_STATE&) = delete;
    KDB_BASIC_STATE& operator=(const KDB_BASIC_STATE&) = delete;

    const KDB_PATH& get_path() const { return m_path; }
    void set_path(KDB_PATH path) { m_path = std::move(path); }
    bool models_are_owned_by_snapshot() const { return m_owned_by_snapshot; }

    // The model of that name: the one held, else the stored one read through
    // the service (when `read` is set), else a new empty one; the state holds
    // it. Never null for a type the service handles.
    KDB_MODEL* get_or_create_model(KDB_SERVICE* service, const std::string& name, const std::string& type,
                                   const int& options, bool read);
    // Holds the model (replacing and destroying one of the same name).
    void add_model(KDB_MODEL* model);
    // Stops holding the model of that name and destroys it (keeps it with the
    // snapshot instead when models are owned by the snapshot).
    void remove_model(const std::string& name);
    KDB_MODEL* find_model(const std::string& name) const;

  private:
    KDB_PATH m_path;
    bool m_owned_by_snapshot;
    // Found by their current names (a model may be renamed while held).
    std::vector<std::unique_ptr<KDB_MODEL>> m_models;
    std::vector<std::unique_ptr<KDB_MODEL>> m_snapshot_models;
};
