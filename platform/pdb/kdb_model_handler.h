// Model handlers of the project database, and the file layer they write to.
//
// The project database keeps one handler per model type. A handler names the
// type it handles and the file extension of its stored form, creates a new
// empty model of the type, writes a model to a file and reads it back. A
// handler with "bak" support can also write and read an exchange form whose
// extension is the type extension followed by the bak suffix ("x").
//
// KDB_FILE names one file of the database by its full path; touch() makes
// sure the file's directory exists before the file is written.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/pdb/kdb_model.h"

class KDB_FILE {
  public:
    KDB_FILE() = default;
    explicit KDB_FILE(std::string full_path) : m_full_path(std::move(full_path)) {}

    const std::string& get_full_path() const { return m_full_path; }
    // The extension without its dot ("cdb"), or "".
    std::string get_extension() const {
        std::string ext = std::filesystem::path(m_full_path).extension().string();
        return ext.empty() ? ext : ext.substr(1);
    }
    bool exists() const {
        std::error_code ec;
        return !m_full_path.empty() && std::filesystem::is_regular_file(m_full_path, ec);
    }
    // Creates the file's directory and the file itself when they are missing;
    // an existing file keeps its content.
    void touch() const {
        const std::filesystem::path parent = std::filesystem::path(m_full_path).parent_path();
        std::error_code ec;
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
        if (!m_full_path.empty() && !exists()) std::ofstream(m_full_path, std::ios::app);
    }

  private:
    std::string m_full_path;
};

class KDB_MODEL_HANDLER {
  public:
    virtual ~KDB_MODEL_HANDLER() = default;
    virtual const std::string& name_of_handled_type() const = 0;
    virtual const std::string& get_type_extension() const = 0;
    virtual KDB_MODEL* create_new_model(const KDB_PATH& path) = 0;
    virtual KDB_MODEL* read_model_from_file(const KDB_PATH& path, const KDB_FILE& file) = 0;
    virtual bool write_model_to_file(KDB_MODEL* model, const KDB_FILE& file, bool bak) = 0;
    virtual bool has_bak_support() const { return false; }
    virtual const std::string& get_bak_suffix() const { return s_bak_suffix; }
    virtual bool adopt_existing_file() const { return false; }

  protected:
    static inline const std::string s_bak_suffix = "x";
};
