// CDB_RECONFIG_INFO: one reconfiguration request offered to an atom
// (CDB_ATOM_NODE::on_reconfig). The one kind of request this suite makes is
// kind 0, a memory-initialisation update: "here is the memory-initialisation
// file at this full path; take its contents if you use it".
//
// The request carries the file's full path, the project directory (against
// which an atom resolves the file name it was compiled with) and the name
// space of the atom's netlist. The atom answers in two ways: on_reconfig's
// result says whether it took the file, and set_mif_file_usage records how it
// uses the file. A fresh request reports ILLEGAL_MIF_USAGE, so a memory atom
// that forgets to record its usage is caught by the caller.
//
//     CDB_RECONFIG_INFO info(path, FIO_PATH(project_dir), netlist->get_namespace());
//     bool const took = atom->on_reconfig(&info);
//     if (info.get_mif_file_usage() == CDB_RECONFIG_INFO::MIF_USED && took) ...
//
// The kind is the first member of the request, a 32-bit integer: the atom
// netlist's base on_reconfig reads it there.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/fio/fio_path.h"
#include "platform/hdb/hdb_fwd.h"

class CDB_RECONFIG_INFO {
  public:
    enum KIND : std::int32_t { MIF_UPDATE = 0 };
    enum MIF_FILE_USAGE : int {
        ILLEGAL_MIF_USAGE = 0,  // not recorded: a fault of the atom
        MIF_USED = 1,           // the atom uses the file
        MIF_NOT_USED = 2,       // the atom does not use the file
    };

    CDB_RECONFIG_INFO(std::string mif_file_path, FIO_PATH project_dir, HDB_NAMESPACE* name_space)
        : m_mif_file_path(std::move(mif_file_path)), m_project_dir(std::move(project_dir)), m_namespace(name_space) {}

    std::int32_t get_kind() const { return m_kind; }
    // The full path of the offered memory-initialisation file.
    std::string const& get_mif_file_path() const { return m_mif_file_path; }
    FIO_PATH const& get_project_dir() const { return m_project_dir; }
    HDB_NAMESPACE* get_namespace() const { return m_namespace; }

    MIF_FILE_USAGE get_mif_file_usage() const { return m_mif_file_usage; }
    void set_mif_file_usage(MIF_FILE_USAGE usage) { m_mif_file_usage = usage; }

  private:
    std::int32_t m_kind = MIF_UPDATE;  // first member: read by CDB_ATOM_NODE::on_reconfig
    MIF_FILE_USAGE m_mif_file_usage = ILLEGAL_MIF_USAGE;
    std::string m_mif_file_path;
    FIO_PATH m_project_dir;
    HDB_NAMESPACE* m_namespace;
};
